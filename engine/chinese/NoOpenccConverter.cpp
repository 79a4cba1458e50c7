// A build without OpenCC (the Windows programs until it is built for them):
// nothing converts, and a face says conversion is not available.
#include "OpenccConverter.h"

namespace quillan {

std::variant<std::shared_ptr<const ChineseConverter>, CorruptDictionary, std::monostate>
MakeOpenccConverter(const OpenccSetup&, std::map<std::string, ReadFile>&) {
    return std::monostate{};
}

bool ChineseConversionBuiltIn() {
    return false;
}

}  // namespace quillan
