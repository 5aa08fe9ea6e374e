// A file's formulas and the text between them as plain lines, for tools that only know
// line diffs.
#pragma once

#include <iosfwd>
#include <string>

#include "compare/request.h"

/// Writes each formula of the file at path ("-": standard input): a line "formula N,
/// line L" (N from 1, as --all counts), then one line per node, its label indented
/// two spaces per depth up to depth 32 and, deeper, "(depth D) " before it, with
/// invisible characters shown by name; and the text before, between and after the
/// formulas as lines "text: ..." (one per paragraph: blank lines and the ends of
/// block elements part them, markup is dropped). A file without formulas is
/// written as it is, one that is not MathML too (with a warning on err), a binary
/// one as one line with its size and checksum, so that a line diff of the output
/// always shows a change. Returns 0, or 2 with an error line when the file cannot
/// be read.
/// read says how the file is read (detect: by its name and content, as a comparison
/// reads it).
int textconv(const std::string& path, const frontends::notation* read, std::ostream& out,
             std::ostream& err);
