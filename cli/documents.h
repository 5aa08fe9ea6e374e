// Whole documents: every formula of one version against every formula of another.
//
// Formulas are paired first by id attribute (where both versions hold the same id),
// then the rest by the longest common subsequence of whole formulas (equal token
// streams match); between two matched formulas the unmatched ones are paired in
// order as changed, and what is left over is added or removed. Formulas are numbered
// from 0 in document order.
//
// Text report, one block per changed, added or removed formula, blocks separated by
// an empty line, then a summary line:
//   Formula 3 (line 40) -> formula 4 (line 42):
//   <the single-pair report>
//
//   Added formula 5 (line 50)
//
//   Removed formula 2 (line 30)
//
//   12 formulas unchanged
// JSON report: an array with one object per changed, added or removed formula:
// "kind" ("changed", "added" or "removed"), "source_index" and "source_line" (not
// for added), "target_index" and "target_line" (not for removed), and for a changed
// formula the fields of the single-pair JSON object.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "cli/memory_limit.h"
#include "mathml/convert.h"

/// One version of a document: its path and its text. It is read as HTML or XML as a
/// file of that name and content is, and named in errors as the program names files;
/// with latex, as a LaTeX document (mathml/latex.h), its \input files looked for in
/// include_dir (by default beside name).
struct document_text {
  std::string name;
  std::string text;
  bool latex = false;
  std::string include_dir = "";
};

/// What comparing two documents found.
struct documents_report {
  std::string text;  // the text or JSON report
  std::size_t changed = 0, added = 0, removed = 0, unchanged = 0;
  std::vector<std::string> notes;  // LaTeX: one line each, formulas KaTeX cannot convert
};

/// Compares every formula of old_doc with every formula of new_doc. Either may be
/// absent (a document added or deleted: all its formulas added or removed). On an
/// unreadable document or a comparison out of memory returns nothing and sets error
/// to one line ("NAME:LINE: what", without "mathdiff: error: "). memory caps each
/// comparison (0: no cap); kind, when given, forces how both are read; options are
/// the normalisation the formulas are converted with.
std::optional<documents_report> compare_documents(const std::optional<document_text>& old_doc,
                                                  const std::optional<document_text>& new_doc,
                                                  bool json, std::string& error,
                                                  std::size_t memory = memory_limit(),
                                                  std::optional<mathml::syntax> kind = {},
                                                  const mathml::convert_options& options = {});
