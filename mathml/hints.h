// Hints for a file that is not a MathML document: what it looks like and what to
// run instead, added to the error line.
#pragma once

#include <string>
#include <string_view>

namespace mathml {

/// The hint for a file path with content text that failed to convert, starting
/// "; ", or "" when it looks like nothing else: token lists ("; the file looks like
/// token lists; use mathdiff < PATH"), LaTeX ("; the file looks like LaTeX; use
/// --latex"), or, when html_like (the XML error is one typical of HTML pages),
/// "; if this is an HTML page, use --html-input".
std::string hint(std::string_view text, const std::string& path, bool html_like);

}  // namespace mathml
