// UTF-8: the one decoder and encoder of the program.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace utf8 {

/// The length of the well-formed UTF-8 sequence at s[i] (1 to 4), or 0 when the bytes
/// there start none: a stray continuation byte, an overlong form, a surrogate, a code
/// point past U+10FFFF, or a sequence cut short. i must be below s.size().
std::size_t length_at(std::string_view s, std::size_t i);

/// The code point of the sequence at s[i], moving i past it; or nothing when the
/// bytes there start no well-formed sequence, moving i past exactly one byte, so
/// that the byte after a bad lead byte is never swallowed.
std::optional<char32_t> next(std::string_view s, std::size_t& i);

/// Appends the UTF-8 form of c (which must be a Unicode scalar value) to out.
void append(std::string& out, char32_t c);

}  // namespace utf8
