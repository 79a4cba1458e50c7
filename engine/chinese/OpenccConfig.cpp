#include "OpenccConfig.h"

#include <algorithm>

#include "JsonValue.h"

namespace quillan {

namespace {

bool IsString(const JsonValue* value, std::string_view text) {
    return value && value->kind == JsonValue::Kind::String && value->text == text;
}

std::optional<DictionarySpec> DictionaryOf(const JsonValue* dict) {
    if (!dict || dict->kind != JsonValue::Kind::Object) return std::nullopt;
    const JsonValue* type = dict->Member("type");
    if (IsString(type, "ocd2")) {
        const JsonValue* file = dict->Member("file");
        if (!file || file->kind != JsonValue::Kind::String || file->text.empty())
            return std::nullopt;
        return DictionarySpec{file->text, {}};
    }
    if (!IsString(type, "group")) return std::nullopt;
    const JsonValue* dicts = dict->Member("dicts");
    if (!dicts || dicts->kind != JsonValue::Kind::Array || dicts->items.empty())
        return std::nullopt;
    DictionarySpec group;
    for (const JsonValue& member : dicts->items) {
        std::optional<DictionarySpec> one = DictionaryOf(&member);
        if (!one) return std::nullopt;
        group.group.push_back(std::move(*one));
    }
    return group;
}

void CollectFiles(const DictionarySpec& spec, std::vector<std::string>& files) {
    if (!spec.IsGroup()) {
        if (std::ranges::find(files, spec.file) == files.end()) files.push_back(spec.file);
        return;
    }
    for (const DictionarySpec& member : spec.group) CollectFiles(member, files);
}

}  // namespace

std::optional<ConfigSpec> ReadConfigSpec(std::string_view json) {
    const std::optional<JsonValue> root = ReadJson(json);
    if (!root || root->kind != JsonValue::Kind::Object) return std::nullopt;
    const JsonValue* segmentation = root->Member("segmentation");
    if (!segmentation || !IsString(segmentation->Member("type"), "mmseg")) return std::nullopt;
    std::optional<DictionarySpec> segments = DictionaryOf(segmentation->Member("dict"));
    const JsonValue* chain = root->Member("conversion_chain");
    if (!segments || !chain || chain->kind != JsonValue::Kind::Array || chain->items.empty())
        return std::nullopt;
    ConfigSpec spec{std::move(*segments), {}};
    for (const JsonValue& step : chain->items) {
        if (step.kind != JsonValue::Kind::Object) return std::nullopt;
        std::optional<DictionarySpec> dict = DictionaryOf(step.Member("dict"));
        if (!dict) return std::nullopt;
        spec.chain.push_back(std::move(*dict));
    }
    return spec;
}

std::vector<std::string> FilesOf(const ConfigSpec& spec) {
    std::vector<std::string> files;
    CollectFiles(spec.segmentation, files);
    for (const DictionarySpec& step : spec.chain) CollectFiles(step, files);
    return files;
}

}  // namespace quillan
