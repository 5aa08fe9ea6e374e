// LaTeX documents: every formula of a .tex file with its place, and the document's
// own macro definitions, as KaTeX is to be given them. No conversion happens here.
//
//   - formulas: $...$, \(...\), \begin{math}, inline; $$...$$, \[...\], displaymath,
//     equation, align, gather, multline, eqnarray, flalign, alignat (and starred),
//     display. Only the body counts when there is a \begin{document} (one that
//     stands in no comment, verbatim text or \iffalse); the preamble and anything
//     after \end{document} give definitions only;
//   - skipped: comments (% to the end of the line, with the line end), \$ and other
//     escapes, verbatim, Verbatim, lstlisting, minted and comment environments,
//     \verb and \lstinline, \iffalse ... \fi (up to an \else, whose branch counts),
//     the address of \url and \href (its % is no comment); a byte order mark;
//   - in a formula: comments, \label (its argument is the formula's label), \tag,
//     \nonumber, \notag, \shoveleft and \shoveright are dropped; align, flalign and
//     eqnarray become aligned, gather and multline gathered, alignat alignedat, as
//     KaTeX has no display environments of their kind but these;
//   - definitions: \newcommand, \renewcommand (both as \def, so that they replace
//     what KaTeX has), \providecommand, \def, \gdef, \edef, \xdef, \let,
//     \DeclareMathOperator and \DeclarePairedDelimiter, their bodies braced or
//     not; a macro with an optional argument becomes a \def that looks for "[" with
//     \@ifnextchar, so that KaTeX expands it as LaTeX would;
//   - \input{NAME}, \input NAME and \include{NAME}: the file is read where the
//     command stands (at most 16 deep and 256 files), through a file_reader, which
//     decides what may be read; a file that includes itself, directly or through
//     others, makes the document an error.
// Lines count from 1; columns count characters (UTF-8 sequences) from 1.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace latex {

/// A place in a file: the file ("" for the document itself, else the name the
/// file_reader gave it), line and column.
struct place {
  std::string file;
  std::int32_t line = 0, column = 0;
};

/// One formula of the document.
struct formula {
  std::string tex;      // what KaTeX is given (see the file comment)
  std::string written;  // the formula's content as written, comments and all
  bool display = false;
  std::string label;    // the argument of its first \label, "" when it has none
  place at;             // where its opening delimiter begins
  std::int32_t end_line = 0;  // the line of its closing delimiter
  std::size_t definitions = 0;  // how many of document::definitions come before it
};

/// A definition of the document's, as TeX that KaTeX runs in its global group.
struct definition {
  std::string tex;
  place at;
};

/// What reading a document found.
struct document {
  std::vector<formula> formulas;
  std::vector<definition> definitions;
  /// What was met but not understood, one line each ("paper.tex:12:3: $ is never
  /// closed", "cannot read preamble.tex").
  std::vector<std::string> notes;
  /// Why the document cannot be read at all ("main.tex:3:1: \input ch: ..."): an
  /// include loop, or what the file_reader refused outright; "" when it can.
  std::string error;
  /// The text is one formula rather than a document: no \documentclass,
  /// \begin{document}, \usepackage, \input, \include, \section or the like, no
  /// formula outside a brace group ("x \text{ if $y$}"), and
  /// no prose (two words of two letters or more in a row outside braces, or a blank
  /// line between two pieces of text).
  bool is_formula = false;
};

/// What a file_reader found for a name as \input or \include writes it.
struct included {
  enum kind_t {
    read,     // text holds the file
    missing,  // not read: why says why, and the document goes on without it
    refused,  // not read, and the document cannot be read: why is the error
  } kind = missing;
  std::string text;
  /// How places name the file ("ch.tex"), the same for every name of one file.
  std::string file;
  std::string why;
};

/// Reads a file named by \input or \include ("preamble", "chapters/one.tex").
using file_reader = std::function<included(const std::string& name)>;

/// Every formula and definition of text, a document named name in notes. self is
/// how the file_reader would name the document itself ("" when it has no such name),
/// so that a file including it is seen to loop.
document read_document(std::string_view text, const std::string& name,
                       const file_reader& include = {}, const std::string& self = "");

}  // namespace latex

#include "mathml/prose_word.h"

namespace latex {

/// The prose of a LaTeX document: the words of its body (all of text when it has no
/// \begin{document}) outside formulas (as read_document finds them), comments,
/// verbatim and comment environments, \verb and \lstinline, and \iffalse ... \fi; a
/// command is a word of its own ("\emph"), \begin{NAME} and \end{NAME} are one word
/// each, braces and ~ part words, an escaped character (\%, \&, \$) is that
/// character. A paragraph ends at a blank line and at \par.
std::vector<mathml::prose_word> body_prose(std::string_view text);

}  // namespace latex
