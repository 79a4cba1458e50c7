// The readers' window's survey of a book, as the window makes it when the
// book is opened (its chapters listed and its text counted): runs it once and
// prints the chapters found, for bench/survey.sh to time against
// `quillan --list-chapters` of the same book.
//
//   quillan_survey BOOK
#include <cstdio>
#include <filesystem>
#include <variant>

#include "BookSurvey.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s BOOK\n", argv[0]);
        return 2;
    }
    const auto survey =
        quillan::model::SurveyBook({std::filesystem::path(argv[1]).wstring(), {}, {}});
    const auto* made = std::get_if<quillan::model::BookSurvey>(&survey);
    if (made == nullptr) {
        std::fprintf(stderr, "%s: no survey\n", argv[1]);
        return 1;
    }
    std::printf("%zu chapters, %llu lines\n", made->chapters.size(),
                static_cast<unsigned long long>(made->counts.lines));
    return 0;
}
