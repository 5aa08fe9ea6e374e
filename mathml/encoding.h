// Documents in any character encoding, decoded to UTF-8 before parsing, so that
// lines, columns and references are counted on the document's own characters.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mathml/document.h"

namespace mathml {

/// s with its ASCII capitals made small: markup names and encoding labels compare so.
std::string ascii_lower(std::string_view s);

/// The encoding of text: its byte order mark, else the first bytes of "<?" in
/// UTF-16, else the XML declaration, else (HTML) a <meta> charset in the first
/// 1024 bytes, else UTF-8. A lower-case label as iconv knows it.
std::string encoding_of(std::string_view text, syntax kind);

/// text as UTF-8 without a byte order mark. An XML document must be valid in its
/// encoding (UTF-8 is left for the parser to check); in an HTML page each byte
/// that starts no character becomes U+FFFD, as in a browser. On failure returns
/// nothing and sets error to "LINE: what".
std::optional<std::string> to_utf8(std::string_view text, syntax kind, std::string& error);

}  // namespace mathml
