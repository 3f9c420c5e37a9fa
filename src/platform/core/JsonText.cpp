/*
 * Turns text into JSON values without throwing, and values into text of bounded length. Parse runs
 * the library's event parser over a handler that builds the value while counting open containers.
 * Excerpt works the other way: Append writes recursively into one string until the budget is used
 * up, and Excerpt then makes room for the cut mark.
 */
#include "platform/core/JsonText.h"

namespace Engine::JsonText {

using Json = nlohmann::json;

namespace {

// The DOM parser, keeping the parser's message instead of throwing it, and refusing to go
// deeper than the limit.
struct BoundedParser : nlohmann::detail::json_sax_dom_parser<Json> {
    BoundedParser(Json& out, int maxDepth) : json_sax_dom_parser(out, false), maxDepth(maxDepth) {}

    // These methods hide the base's rather than override them. The limit holds because sax_parse
    // is given a BoundedParser pointer; through a base pointer it would be bypassed.
    bool start_object(std::size_t size) { return Enter() && json_sax_dom_parser::start_object(size); }
    bool start_array(std::size_t size) { return Enter() && json_sax_dom_parser::start_array(size); }
    bool end_object() {
        --depth;
        return json_sax_dom_parser::end_object();
    }
    bool end_array() {
        --depth;
        return json_sax_dom_parser::end_array();
    }
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& ex) {
        message = ex.what();
        return false;
    }

    // Runs before the container is created. With a limit of 2, "[[1]]" passes and the third
    // bracket of "[[[" stops the parse. The end methods count back down, so siblings do not add
    // up.
    bool Enter() {
        if (++depth <= maxDepth) return true;
        message = "nested deeper than " + std::to_string(maxDepth) + " levels";
        return false;
    }

    int maxDepth;
    int depth = 0;
    std::string message;
};

// Appends at most `budget` characters of the value; false once the budget ran out.
bool Append(const Json& value, std::string& out, size_t budget) {
    // The budget is for the whole of `out`, not for this value, so recursive calls pass it on
    // unchanged. `out` never grows beyond it, which keeps the subtraction from wrapping.
    auto put = [&](std::string_view text) {
        if (out.size() + text.size() > budget) {
            out.append(text.substr(0, budget - out.size()));
            return false;
        }
        out.append(text);
        return true;
    };
    switch (value.type()) {
    case Json::value_t::object: {
        if (!put("{")) return false;
        bool first = true;
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!first && !put(",")) return false;
            first = false;
            if (!put(Json(it.key()).dump(-1, ' ', false, Json::error_handler_t::replace)) || !put(":") ||
                !Append(it.value(), out, budget))
                return false;
        }
        return put("}");
    }
    case Json::value_t::array: {
        if (!put("[")) return false;
        bool first = true;
        for (const Json& item : value) {
            if (!first && !put(",")) return false;
            first = false;
            if (!Append(item, out, budget)) return false;
        }
        return put("]");
    }
    case Json::value_t::string: {
        // A long string is cut before it is quoted, so a huge one costs no more than a short one.
        const std::string& s = value.get_ref<const std::string&>();
        // The cut may split a UTF-8 character; the replace handler below substitutes the broken
        // bytes where the default would throw. The added quotes push a cut string over the budget,
        // so it is reported as cut.
        Json head = s.size() > budget ? Json(s.substr(0, budget)) : value;
        return put(head.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
    default:
        return put(value.dump());
    }
}

} // namespace

Parsed Parse(std::string_view text, int maxDepth) {
    Json out;
    BoundedParser parser(out, maxDepth);
    // Strict by default: anything but whitespace after the value is an error too.
    bool ok = Json::sax_parse(text.begin(), text.end(), &parser);
    if (!ok || !parser.message.empty())
        return {std::nullopt, parser.message.empty() ? "not valid JSON" : parser.message};
    return {std::move(out), ""};
}

std::string Excerpt(const Json& value, size_t maxChars) {
    constexpr std::string_view kCut = "...";
    // The mark takes three characters, so smaller limits count as 4; the subtraction below would
    // wrap otherwise.
    if (maxChars < kCut.size() + 1) maxChars = kCut.size() + 1;
    std::string out;
    out.reserve(maxChars);
    if (Append(value, out, maxChars)) return out;
    // With a limit of 10, the string abcdefghijkl arrives as a quote and nine letters, shrinks to
    // a quote and six, and ends with the mark at exactly 10.
    out.resize(maxChars - kCut.size());
    // Not in the middle of a character.
    while (!out.empty() && (static_cast<unsigned char>(out.back()) & 0xC0) == 0x80)
        out.pop_back();
    // The loop removed the continuation bytes, so their lead byte must go too. A complete
    // multi-byte character at the end is dropped as well.
    if (!out.empty() && static_cast<unsigned char>(out.back()) >= 0xC0) out.pop_back();
    out.append(kCut);
    return out;
}

} // namespace Engine::JsonText
