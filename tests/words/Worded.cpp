// What the engine's words check is to find, and what it is to let be: a
// sentence in a comment is no text of the program.
#include <stdexcept>
#include <string>

namespace quillan {

std::string Glued(int count) {
    return "line " + std::to_string(count) + " comes after the last";  // found: line 9
}

std::wstring Whole() {
    return L"The cover image cannot be read";  // found: line 13
}

const char* Joined() {
    return "names with titles "  // found: line 17, joined with the next
           "do not fit";
}

const char* Raw() {
    return R"(text conversion failed)";  // found: line 22
}

void Fault() {
    throw std::logic_error("a cut rule ended a piece before it began");  // a fault: let be
}

const char* Markup() {
    return "<p class=\"first line\">";  // markup: let be
}

const char* Name() {
    return "Chapter N";  // a name: let be
}

const char* Word() {
    return "UTF-8";  // one word: let be
}

char Quote() {
    return '"';  // a quote character starts no text
}

}  // namespace quillan
