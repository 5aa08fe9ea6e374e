// Hints for a file that is not a MathML document: what it looks like and what to
// run instead, added to the error line.
#pragma once

#include <string>
#include <string_view>

namespace mathml {

/// What kind of binary file text is ("a PNG image", "gzip data", ..., "NUL bytes"
/// for a NUL byte in its first 8000 bytes, "control bytes" when more than a 32nd of
/// them are control bytes other than white space, "bytes that are not UTF-8" when
/// more than a quarter are, in a text that names no encoding); "" for text, UTF-16 and
/// UTF-32 with a byte order mark included.
std::string binary_kind(std::string_view text);

/// The hint for a file path with content text that failed to convert, starting
/// "; ", or "" when it looks like nothing else: token lists ("; the file looks like
/// token lists; use mathdiff < PATH"); "; if this is an HTML page, use --html-input"
/// when html_like (the XML error is one typical of HTML pages) or the text is no
/// markup but holds a <math> element (Markdown); else the first notation of
/// frontends/notations.h whose evidence the text has ("; the file looks like LaTeX;
/// use --latex" for a "$", a "\\command", a "^" or a "_" outside markup).
std::string hint(std::string_view text, const std::string& path, bool html_like);

}  // namespace mathml
