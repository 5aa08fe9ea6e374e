// Text and attribute values made safe to place in an HTML page.
#pragma once

#include <string>
#include <string_view>

/// s as HTML character data or a quoted attribute value: &, <, >, " and ' become
/// character references; a byte that starts no UTF-8 sequence, a control character
/// other than tab and line feed, and a noncharacter become U+FFFD, so that the page
/// stays valid UTF-8 and every label reads as text.
std::string html_escape(std::string_view s);
