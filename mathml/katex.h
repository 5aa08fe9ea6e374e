// KaTeX as a converter process: many formulas, and the definitions they use, through
// one run of node, within a time, output and memory limit.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace latex {

/// One thing for KaTeX to do: convert a formula, or make a definition (\def, \let,
/// \providecommand...) that the later formulas see.
struct katex_item {
  std::string tex;
  bool display = true;      // display mode (a formula only)
  bool definition = false;  // run in KaTeX's global group, for its macros
};

/// What became of one item.
struct katex_result {
  enum kind_t { converted, tex_error, converter_failed } kind = converter_failed;
  /// The MathML for converted; else one line: KaTeX's message for tex_error ("KaTeX
  /// parse error: ..."), or what stopped the converter on this item ("the converter
  /// ran out of memory", "... did not finish within 30 seconds", "... output passed
  /// its limit of 256 MB").
  std::string text;
};

/// Runs the items in order through one converter process; a formula that kills it
/// (memory, output) fails alone and the process is started again after it, with the
/// definitions made so far. All share one time limit. Returns a result per item, or
/// nothing when the converter cannot run at all, error then saying why ("node: No
/// such file or directory; install the Debian package katex ...").
///
/// The converter is node with the katex module of the Debian package katex, loaded
/// from its installed path only (never from node_modules of the working directory),
/// with its heap and address space capped. MATHDIFF_LATEX_CONVERTER names another
/// program to run in its place, once per formula (TeX, the definitions before it
/// first, on standard input; MathML on standard output; status 1 and the message on
/// standard error for an error in the formula); MATHDIFF_LATEX_TIMEOUT sets the time
/// limit in seconds (default 30). The output of all runs together is at most
/// max_output bytes, and never more than max_katex_output: an item past it fails.
constexpr std::size_t max_katex_output = std::size_t{256} << 20;
std::optional<std::vector<katex_result>> run_katex(const std::vector<katex_item>& items,
                                                   std::string& error,
                                                   std::size_t max_output = max_katex_output);

/// text on one line with every control character (C0, DEL, C1) written as \xHH or
/// \u00HH, so that a message cannot move the cursor or retitle a terminal.
std::string one_line(std::string_view text);

}  // namespace latex
