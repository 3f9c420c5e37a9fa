// StoredBody: the text both persistent stores keep, on the desktop in a durable file and in the
// browser under a storage name:
//   {"format": "tumbler-prefs" | "tumbler-save", "version": 1, "values": {...}}
// A text that is not JSON, is nested too deeply, is of another kind, or has a field of the
// wrong type is unusable as a whole: its reader sets it aside and starts on defaults.
#pragma once

#include "platform/core/Reflection.h"

#include <optional>
#include <string>
#include <string_view>

namespace Engine::StoredBody {

// The "values" object, or nothing with the reason in `reason`.
std::optional<Json> Read(std::string_view text, std::string_view format, std::string& reason);
// The text for `values`; `pretty` indents it (the desktop's files are read by people too).
// Strings that are not valid UTF-8 are written with the bad bytes replaced rather than failing.
std::string Write(std::string_view format, const Json& values, bool pretty);

} // namespace Engine::StoredBody
