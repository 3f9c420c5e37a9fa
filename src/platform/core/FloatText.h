// FloatText: float <-> text as std::to_chars and std::from_chars write and read it (the shortest
// text that reads back as the same float, plain or with an exponent, whichever is shorter; no
// leading '+' or spaces), also where the standard library lacks their floating-point forms
// (the web build's libc++). The portable forms are always built, so native tests check them
// against the standard library.
#pragma once

#include <charconv>

namespace Engine {

std::to_chars_result FloatToChars(char* first, char* last, float value);
std::from_chars_result FloatFromChars(const char* first, const char* last, float& value);

// The portable implementations behind the two above where the library has none.
std::to_chars_result PortableFloatToChars(char* first, char* last, float value);
std::from_chars_result PortableFloatFromChars(const char* first, const char* last, float& value);

} // namespace Engine
