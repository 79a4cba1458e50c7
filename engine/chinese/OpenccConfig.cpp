/*
 * Turns the text of a configuration into a tree of DictionaryEntry and lists the files that tree
 * names. ReadOpenccSetup checks the shape of each part it needs and gives nothing at the first
 * misfit, so a caller gets a whole setup or none. DictionaryOf reads the segmentation's dictionary
 * and each step's alike, calling itself for the members of a group.
 */
#include "OpenccConfig.h"

#include <algorithm>

#include "JsonValue.h"

namespace quillan {

namespace {

// A null value gives false, so what Member returns can be passed in unchecked.
bool IsString(const JsonValue* value, std::string_view text) {
    return value && value->kind == JsonValue::Kind::String && value->text == text;
}

std::optional<DictionaryEntry> DictionaryOf(const JsonValue* dict) {
    if (!dict || dict->kind != JsonValue::Kind::Object) return std::nullopt;
    const JsonValue* type = dict->Member("type");
    if (IsString(type, "ocd2")) {
        const JsonValue* file = dict->Member("file");
        // An empty name is refused because IsGroup would take the entry for a group.
        if (!file || file->kind != JsonValue::Kind::String || file->text.empty())
            return std::nullopt;
        return DictionaryEntry{file->text, {}};
    }
    if (!IsString(type, "group")) return std::nullopt;
    const JsonValue* dicts = dict->Member("dicts");
    if (!dicts || dicts->kind != JsonValue::Kind::Array || dicts->items.empty())
        return std::nullopt;
    DictionaryEntry group;
    for (const JsonValue& member : dicts->items) {
        std::optional<DictionaryEntry> one = DictionaryOf(&member);
        // One unreadable member refuses the whole group, rather than leaving it shorter than the
        // configuration has it.
        if (!one) return std::nullopt;
        group.group.push_back(std::move(*one));
    }
    return group;
}

void CollectFiles(const DictionaryEntry& entry, std::vector<std::string>& files) {
    if (!entry.IsGroup()) {
        // The search through the list keeps the order of first naming: a, b, a gives a, b.
        if (std::ranges::find(files, entry.file) == files.end()) files.push_back(entry.file);
        return;
    }
    for (const DictionaryEntry& member : entry.group) CollectFiles(member, files);
}

}  // namespace

std::optional<OpenccSetup> ReadOpenccSetup(std::string_view json) {
    const std::optional<JsonValue> root = ReadJson(json);
    if (!root || root->kind != JsonValue::Kind::Object) return std::nullopt;
    // Member's pointers lead into root, which must outlive them; DictionaryOf copies the names
    // out.
    const JsonValue* segmentation = root->Member("segmentation");
    if (!segmentation || !IsString(segmentation->Member("type"), "mmseg")) return std::nullopt;
    std::optional<DictionaryEntry> segments = DictionaryOf(segmentation->Member("dict"));
    const JsonValue* chain = root->Member("conversion_chain");
    if (!segments || !chain || chain->kind != JsonValue::Kind::Array || chain->items.empty())
        return std::nullopt;
    OpenccSetup setup{std::move(*segments), {}};
    for (const JsonValue& step : chain->items) {
        if (step.kind != JsonValue::Kind::Object) return std::nullopt;
        std::optional<DictionaryEntry> dict = DictionaryOf(step.Member("dict"));
        if (!dict) return std::nullopt;
        setup.chain.push_back(std::move(*dict));
    }
    return setup;
}

std::vector<std::string> FilesOf(const OpenccSetup& setup) {
    std::vector<std::string> files;
    CollectFiles(setup.segmentation, files);
    for (const DictionaryEntry& step : setup.chain) CollectFiles(step, files);
    return files;
}

}  // namespace quillan
