/*
 * Turns a stored text into its map of values and back, inside a small envelope that names the kind
 * and the version. Read checks that envelope from the outside in and stops at the first mismatch,
 * returning nothing with a message in `reason`. Write builds the envelope that Read expects, so
 * both sides must be given the same format string.
 */
#include "platform/services/StoredBody.h"

namespace Engine::StoredBody {

namespace {
constexpr int kVersion = 1;
}

std::optional<Json> Read(std::string_view text, std::string_view format, std::string& reason) {
    JsonText::Parsed parsed = JsonText::Parse(text);
    if (!parsed.value) {
        reason = "not valid JSON: " + parsed.error;
        return std::nullopt;
    }
    Json& body = *parsed.value;
    if (!body.is_object()) {
        reason = "expected an object, got " + JsonTypeName(body);
        return std::nullopt;
    }
    auto field = body.find("format");
    // The end() test comes first because an end iterator must not be dereferenced; the message
    // below makes the same distinction.
    if (field == body.end() || !field->is_string()) {
        reason = field == body.end() ? "no \"format\"" : "\"format\" is " + JsonTypeName(*field);
        return std::nullopt;
    }
    if (field->get_ref<const std::string&>() != format) {
        reason = "\"format\" is " + JsonText::Excerpt(*field) + ", not \"" + std::string(format) + "\"";
        return std::nullopt;
    }
    // A body without a version is accepted. One that is present must be a whole number from 1 to
    // kVersion: with kVersion at 1, both 0 and 2 are turned down, each with its own message.
    if (auto version = body.find("version"); version != body.end()) {
        int64_t v = 0;
        std::string error;
        if (!ReadWholeNumber(*version, v, error) || v < 1) {
            reason = "\"version\" is " + JsonTypeName(*version);
            return std::nullopt;
        }
        if (v > kVersion) {
            reason = "written by a newer version of the game (version " + std::to_string(v) + ")";
            return std::nullopt;
        }
    }
    auto values = body.find("values");
    if (values == body.end() || !values->is_object()) {
        reason = values == body.end() ? "no \"values\"" : "\"values\" is " + JsonTypeName(*values);
        return std::nullopt;
    }
    // The iterator points into `parsed`, which ends with this call, so the object is moved out
    // rather than copied.
    return std::move(*values);
}

std::string Write(std::string_view format, const Json& values, bool pretty) {
    Json body = {{"format", format}, {"version", kVersion}, {"values", values}};
    return pretty ? body.dump(1, '\t', false, Json::error_handler_t::replace)
                  : body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

} // namespace Engine::StoredBody
