// Which syntax a file is read with: by its name, or by its content when that is
// an HTML page whatever the name says.
#pragma once

#include <string_view>

#include "mathml/document.h"

namespace mathml {

/// HTML for names ending in .html or .htm (any case), XML otherwise.
syntax syntax_for(std::string_view path);

/// Whether text is an HTML page: after any byte order mark, XML declaration,
/// comments and white space, an HTML doctype (one that does not name XHTML), or an
/// <html> root without the XHTML namespace.
bool is_html_page(std::string_view text);

/// HTML when the name says so or the content (its start decoded first when a byte
/// order mark says UTF-16 or UTF-32) is an HTML page; XML otherwise.
syntax detect(std::string_view path, std::string_view text);

}  // namespace mathml
