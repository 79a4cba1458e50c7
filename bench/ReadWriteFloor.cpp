// The floor of the benchmark: reads a book in 256 KiB blocks and writes the
// pieces that quillan's modes would write, cut at fixed byte counts without
// looking at a single byte. What quillan takes beyond this program is what
// its scanning, translation and threads cost; the files, the reads and the
// writes are the same.
//
//   quillan_floor --size=KB | --parts=N | --chars=N BOOK OUTPUTPREFIX
//
// --size gives pieces of KB * 1024 bytes, --chars pieces of 2 * N bytes (the
// last one shorter); --parts gives N pieces of length / N bytes, the last one
// taking the rest. Pieces are named OUTPUTPREFIX + stem + 000.txt, 001.txt, ...
// as quillan names them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace {

constexpr std::size_t kBlockSize = 256 * 1024;

struct Plan {
    std::uint64_t pieceSize = 0;
    std::uint64_t pieceCount = 0;
};

// A positive decimal number, or 0 for anything else.
std::uint64_t ReadCount(std::string_view text) {
    std::uint64_t value = 0;
    if (text.empty() || text.size() > 12) return 0;
    for (const char digit : text) {
        if (digit < '0' || digit > '9') return 0;
        value = value * 10 + static_cast<std::uint64_t>(digit - '0');
    }
    return value;
}

// The plan for `mode` (e.g. "--size=500") on a book of `length` bytes, or a
// plan of no pieces when the mode is not understood.
Plan PlanPieces(std::string_view mode, std::uint64_t length) {
    const std::size_t equals = mode.find('=');
    if (equals == std::string_view::npos) return {};
    const std::string_view name = mode.substr(0, equals);
    const std::uint64_t value = ReadCount(mode.substr(equals + 1));
    if (value == 0) return {};
    std::uint64_t size = 0;
    if (name == "--parts") return {length / value, value};
    if (name == "--size") size = value * 1024;
    if (name == "--chars") size = value * 2;
    if (size == 0) return {};
    return {size, length == 0 ? 1 : (length + size - 1) / size};
}

// The book's file name without folder and extension.
std::string Stem(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    if (slash != std::string_view::npos) path.remove_prefix(slash + 1);
    return std::string(path.substr(0, path.rfind('.')));
}

std::string PieceName(const std::string& prefix, const std::string& stem, std::uint64_t index) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%03llu", static_cast<unsigned long long>(index));
    return prefix + stem + digits + ".txt";
}

// Reports a failure, with the system's reason when there is one.
bool Fail(const std::string& path, const char* what) {
    if (errno != 0) {
        std::fprintf(stderr, "quillan_floor: %s: %s: %s\n", path.c_str(), what,
                     std::strerror(errno));
    } else {
        std::fprintf(stderr, "quillan_floor: %s: %s\n", path.c_str(), what);
    }
    return false;
}

// Writes all of `data`; a write may take less than it was given.
bool WriteAll(int file, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(file, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// The book, read in blocks; hands out the bytes of the current block.
class Book {
public:
    Book(int file, std::string path)
        : m_file(file),
          m_path(std::move(path)),
          m_block(std::make_unique<std::uint8_t[]>(kBlockSize)) {}

    const std::string& Path() const { return m_path; }

    // Writes the book's next `due` bytes to `piece`: one write per block, or
    // per part of a block where a piece ends inside it.
    bool CopyTo(int piece, const std::string& name, std::uint64_t due) {
        while (due > 0) {
            if (m_held == 0 && !ReadBlock()) return false;
            const std::size_t part = due < m_held ? static_cast<std::size_t>(due) : m_held;
            if (!WriteAll(piece, m_block.get() + m_at, part)) return Fail(name, "cannot write");
            m_at += part;
            m_held -= part;
            due -= part;
        }
        return true;
    }

private:
    bool ReadBlock() {
        for (;;) {
            const ssize_t got = read(m_file, m_block.get(), kBlockSize);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return Fail(m_path, "cannot read");
            if (got == 0) {
                errno = 0;
                return Fail(m_path, "ended before its length");
            }
            m_held = static_cast<std::size_t>(got);
            m_at = 0;
            return true;
        }
    }

    int m_file;
    std::string m_path;
    std::unique_ptr<std::uint8_t[]> m_block;
    std::size_t m_held = 0;  // bytes of the block not yet written
    std::size_t m_at = 0;    // where they start
};

bool WritePieces(Book& book, const Plan& plan, std::uint64_t length, const std::string& prefix) {
    const std::string stem = Stem(book.Path());
    std::uint64_t left = length;
    for (std::uint64_t index = 0; index < plan.pieceCount; ++index) {
        const std::string name = PieceName(prefix, stem, index);
        const int piece = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
        if (piece < 0) return Fail(name, "cannot create");
        const std::uint64_t due = index + 1 < plan.pieceCount ? plan.pieceSize : left;
        left -= due;
        const bool copied = book.CopyTo(piece, name, due);
        if (close(piece) != 0 && copied) return Fail(name, "cannot close");
        if (!copied) return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s --size=KB | --parts=N | --chars=N BOOK OUTPUTPREFIX\n",
                     argv[0]);
        return 2;
    }
    const std::string bookPath = argv[2];
    const int book = open(bookPath.c_str(), O_RDONLY);
    struct stat status;
    if (book < 0 || fstat(book, &status) != 0) {
        Fail(bookPath, "cannot open");
        return 1;
    }
    const auto length = static_cast<std::uint64_t>(status.st_size);
    const Plan plan = PlanPieces(argv[1], length);
    if (plan.pieceCount == 0) {
        std::fprintf(stderr, "quillan_floor: %s: not a mode with a positive number\n", argv[1]);
        return 2;
    }
    Book source(book, bookPath);
    const bool written = WritePieces(source, plan, length, argv[3]);
    close(book);
    return written ? 0 : 1;
}
