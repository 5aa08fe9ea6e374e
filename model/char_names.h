// Names of the characters a reader cannot see: invisible operators, spaces, controls.
#pragma once

#include <string>
#include <string_view>

/// The Unicode name of c when c is invisible or a space ("INVISIBLE TIMES" for
/// U+2062, "NO-BREAK SPACE" for U+00A0, "LINE FEED" for U+000A); empty for any
/// character that shows itself, and for the plain space (labels hold none but the
/// one each side of " to " in a modify).
std::string_view char_name(char32_t c);

/// label as a reader can see it: a label that is one such character becomes
/// "U+2062 INVISIBLE TIMES"; inside a longer label each one becomes
/// "[U+2062 INVISIBLE TIMES]". A byte that starts no UTF-8 sequence becomes
/// "[byte 0xFF]". Every other character is kept as it is.
std::string shown_label(std::string_view label);
