// JsonText: JSON that comes from outside (content files, stored files, browser texts) is parsed
// here, with the limits every reader keeps: no exceptions (the browser build has none), and a
// bound on nesting, since copying, printing and comparing a value recurse once per level (a
// file nested 100k deep would overflow the stack). Excerpt() gives a value for a message,
// never longer than asked, however large or deep the value is.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace Engine::JsonText {

// Deeper than any file the game writes or ships (the deepest content is about 20 levels).
constexpr int kMaxDepth = 128;

struct Parsed {
    std::optional<nlohmann::json> value;
    std::string error; // the parser's message when there is no value
};

Parsed Parse(std::string_view text, int maxDepth = kMaxDepth);

// The value as compact JSON, cut to at most maxChars characters ("..." marks a cut).
std::string Excerpt(const nlohmann::json& value, size_t maxChars = 80);

} // namespace Engine::JsonText
