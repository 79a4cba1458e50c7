// Several books into one folder: each is split as a command of one book
// would split it, on a few threads, and its lines are kept until it ends, so
// that they reach the terminal whole and in the order the books were given.
#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "Commands.h"
#include "Interruption.h"
#include "OutputFolder.h"
#include "PieceName.h"
#include "Translation.h"

#ifdef _WIN32
#include <cwctype>
#endif

namespace quillan::cli {

namespace {

// One book's lines, on both channels, in the order they were written.
class BookTranscript final : public TextSink {
public:
    BookTranscript() = default;
    // Its error side writes into its own lines: it stays where it is made.
    BookTranscript(const BookTranscript&) = delete;
    BookTranscript& operator=(const BookTranscript&) = delete;

    void Write(const std::wstring& text) override { m_lines.push_back({false, text}); }
    TextSink& Err() { return m_err; }

    void PlayTo(TextSink& out, TextSink& err) const {
        for (const Line& line : m_lines) (line.toErr ? err : out).Write(line.text);
    }

private:
    struct Line {
        bool toErr;
        std::wstring text;
    };
    class ErrSide final : public TextSink {
    public:
        explicit ErrSide(std::vector<Line>& lines) : m_lines(lines) {}
        void Write(const std::wstring& text) override { m_lines.push_back({true, text}); }

    private:
        std::vector<Line>& m_lines;
    };

    std::vector<Line> m_lines;
    ErrSide m_err{m_lines};
};

struct BookEnd {
    int status = kExitFailure;
    std::unique_ptr<BookTranscript> transcript = std::make_unique<BookTranscript>();
    std::exception_ptr escaped;  // what the book's run raised past its own report
};

// The one hand-off of the books' threads: each takes the next book to run,
// and puts its end in its place, where the printing thread waits for the
// books in order. It holds no more than one end per book given.
class BookHandOff {
public:
    explicit BookHandOff(std::size_t books) : m_ends(books) {}

    // The next book to run, or nothing once every book is taken or the
    // user has interrupted the command.
    std::optional<std::size_t> Take() {
        const std::lock_guard lock(m_mutex);
        if (m_nNext == m_ends.size() || InterruptionRequested()) return std::nullopt;
        return m_nNext++;
    }
    void Put(std::size_t book, BookEnd end) {
        {
            const std::lock_guard lock(m_mutex);
            m_ends[book] = std::move(end);
        }
        m_ended.notify_all();
    }
    // Waits for `book` to end; nothing when it will never run.
    std::optional<BookEnd> Await(std::size_t book) {
        std::unique_lock lock(m_mutex);
        m_ended.wait(lock, [&] { return m_ends[book] || m_nRunning == 0; });
        if (!m_ends[book]) return std::nullopt;
        return std::move(m_ends[book]);
    }
    void AddRunner() {
        const std::lock_guard lock(m_mutex);
        ++m_nRunning;
    }
    void RemoveRunner() {
        {
            const std::lock_guard lock(m_mutex);
            --m_nRunning;
        }
        m_ended.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ended;
    std::vector<std::optional<BookEnd>> m_ends;
    std::size_t m_nNext = 0;
    std::size_t m_nRunning = 0;
};

// The name two books' pieces would share: their stems, compared as the file
// system compares names.
std::wstring StemKey(const std::wstring& source) {
    std::wstring stem = SourceStem(source);
#ifdef _WIN32
    for (wchar_t& c : stem) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
#endif
    return stem;
}

// Why the books cannot go into OUTPUT side by side, if they cannot.
std::optional<std::wstring> RefusalOf(const Options& options) {
    if (!NamesAFolder(*options.output)) {
        return Format(Translate("OUTPUT \"{1}\" is no folder: several SOURCEs need a folder, "
                                "an existing one or a name that ends in a separator"),
                      {*options.output});
    }
    std::map<std::wstring, const std::wstring*> first;
    for (const std::wstring& source : options.sources) {
        const auto [at, isNew] = first.try_emplace(StemKey(source), &source);
        if (!isNew) {
            return Format(Translate("\"{1}\" and \"{2}\" have the same name, and their pieces "
                                    "would overwrite each other in \"{3}\""),
                          {*at->second, source, *options.output});
        }
    }
    return std::nullopt;
}

void RunBooks(BookHandOff& books, const Options& options, const Clock& clock) {
    while (const std::optional<std::size_t> book = books.Take()) {
        Options one = options;
        one.source = options.sources[*book];
        one.sources = {one.source};
        BookEnd end;
        try {
            end.status = SplitCommand(one, *end.transcript, end.transcript->Err(), clock);
        } catch (...) {
            end.escaped = std::current_exception();
        }
        books.Put(*book, std::move(end));
    }
    books.RemoveRunner();
}

unsigned JobsFor(const Options& options) {
    const unsigned asked =
        options.jobs != 0 ? options.jobs : std::max(1U, std::thread::hardware_concurrency());
    return static_cast<unsigned>(std::min<std::size_t>(asked, options.sources.size()));
}

std::wstring SummaryLine(std::size_t written, std::size_t failed) {
    if (failed == 0) {
        return Format(TranslatePlural("{1} book written.", "{1} books written.", written),
                      {std::to_wstring(written)});
    }
    return Format(
        TranslatePlural("{1} book written, {2} failed.", "{1} books written, {2} failed.", written),
        {std::to_wstring(written), std::to_wstring(failed)});
}

}  // namespace

int BooksCommand(const Options& options, TextSink& out, TextSink& err, const Clock& clock) {
    if (const std::optional<std::wstring> refusal = RefusalOf(options)) {
        return RefuseUsage(err, *refusal);
    }
    BookHandOff books(options.sources.size());
    std::size_t written = 0;
    std::size_t failed = 0;
    bool interrupted = false;
    {
        std::vector<std::jthread> runners;
        for (unsigned job = 0; job < JobsFor(options); ++job) {
            books.AddRunner();
            runners.emplace_back([&] { RunBooks(books, options, clock); });
        }
        for (std::size_t book = 0; book < options.sources.size() && !interrupted; ++book) {
            std::optional<BookEnd> end = books.Await(book);
            if (!end || end->status == kExitInterrupted) {
                interrupted = true;
                continue;
            }
            if (end->escaped) std::rethrow_exception(end->escaped);
            end->transcript->PlayTo(out, err);
            ++(end->status == kExitSuccess ? written : failed);
        }
    }
    if (interrupted || InterruptionRequested()) return kExitInterrupted;
    if (failed > 0) {
        err.Write(SummaryLine(written, failed) + L"\n");
        return kExitFailure;
    }
    if (options.verbosity != Verbosity::Quiet) out.Write(SummaryLine(written, failed) + L"\n");
    return kExitSuccess;
}

}  // namespace quillan::cli
