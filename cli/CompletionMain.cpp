// quillan-completion FILE: writes quillan's bash completion to FILE, made at
// build time from the table of options that quillan itself parses by.
#include <cstdio>
#include <string>

#include "BashCompletion.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: quillan-completion FILE\n", stderr);
        return 2;
    }
    const std::string script = quillan::cli::BashCompletion();
    std::FILE* file = std::fopen(argv[1], "wb");
    if (file == nullptr) return 1;
    const bool written = std::fwrite(script.data(), 1, script.size(), file) == script.size();
    return std::fclose(file) == 0 && written ? 0 : 1;
}
