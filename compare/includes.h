// The files a LaTeX document's \input and \include name, read from the document's
// folder only, within what is left of the side's input limit.
#pragma once

#include <cstddef>
#include <string>

#include "frontends/latex_document.h"

namespace compare {

/// Reads NAME.tex, else NAME, below folder ("." for the working directory). Refused
/// as missing (the document goes on without them, with a note): names that are
/// absolute or hold "..", any symbolic link on the way (a link could lead anywhere),
/// what is not a regular file (a FIFO would block). The document's used bytes and
/// every byte read, a file read twice counted twice, count against limit (0: none):
/// a file past it refuses the whole document. Files are named "chapters/one.tex", as
/// below folder.
latex::file_reader include_reader(std::string folder, std::size_t limit, std::size_t used);

/// A reader for a document without a folder: every file is missing, for the reason
/// given ("a document given as text has no folder").
latex::file_reader no_include_reader(std::string why);

}  // namespace compare
