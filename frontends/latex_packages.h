// The macros of a LaTeX document's own packages and class: the .sty and .cls files
// it loads (\usepackage, \RequirePackage, \documentclass, \LoadClass) that stand
// beside it or in a folder of TEXINPUTS, read by the same definition reader as the
// document's preamble (latex::read_document). Packages found nowhere (amsmath, a
// system's) are left to the converter, which has their macros or not.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frontends/latex_document.h"

namespace frontends {

/// Every definition of the packages and class text loads, in the order TeX would
/// make them (a package's own \RequirePackage first), each file read once, at most
/// 64 files of at most 16 MB and 64 MB in all, 8 deep. Files are looked for in dir
/// ("" for the working directory) and then in each folder of TEXINPUTS; a name that
/// is absolute or holds ".." is not looked for. Files that cannot be read are a line each in notes.
std::vector<latex::definition> package_definitions(std::string_view text, const std::string& dir,
                                                   std::vector<std::string>& notes);

/// text with each \NewDocumentCommand (\RenewDocumentCommand, \ProvideDocumentCommand,
/// \DeclareDocumentCommand) whose argument signature is plain (m arguments, the first
/// perhaps o or O{default}) written as the \newcommand it is, lines kept.
std::string document_commands_as_newcommand(std::string_view text);

}  // namespace frontends
