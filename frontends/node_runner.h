// Converters written in JavaScript (KaTeX, MathJax) run by node as a separate
// process: many formulas, and the definitions they use, through one run, within a
// time, output and memory limit; restarted after a formula that kills it.
//
// Safety: the converter's module is loaded by its absolute path only (never a bare
// name, which node would search for in node_modules of the working directory and
// every parent), NODE_OPTIONS and NODE_PATH are emptied, node's heap and address
// space are capped, and the program runs by argument vector, never through a shell.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace frontends {

/// One thing for a converter to do: convert a formula, or make a definition (a
/// macro, for converters that have them) that the later formulas see.
struct conversion_item {
  std::string text;
  bool display = true;      // display mode (a formula only)
  bool definition = false;  // a definition, not a formula
};

/// What became of one item.
struct conversion_result {
  enum kind_t { converted, input_error, converter_failed } kind = converter_failed;
  /// The MathML for converted (empty for a definition); else one line: the
  /// converter's message for input_error (an error in the formula), or what stopped
  /// the converter on this item ("the converter ran out of memory", "... did not
  /// finish within 30 seconds", "... output passed its limit of 256 MB").
  std::string text;
  /// Names the converter did not know and drew as named symbols ("\sheaf").
  std::vector<std::string> unknown;
};

/// A JavaScript converter: what to load and how to name it.
struct node_converter {
  std::string name;     // in messages: "KaTeX"
  std::string package;  // its npm package, looked for in node_modules_dir()
  /// Absolute module paths tried when the npm package is not installed (a Debian
  /// package's), in order; using one is reported through run_node_converter's fallback.
  std::vector<std::string> system_modules;
  /// The program node runs. It gets the module's absolute path as process.argv[1],
  /// a JSON array of items ({"text", "display", "def"}) on standard input, and
  /// writes one JSON line per item, as soon as it is done: {"mathml": M} (with
  /// "unknown": [names] when it drew some), {"ok": true} for a definition, or
  /// {"error": MESSAGE, "input": true when the formula is at fault}. Exit status 3:
  /// the module cannot be loaded.
  std::string script;
  std::string install_hint;      // "install ... (scripts/install-deps does)"
  std::string program_variable;  // names another program to run in node's place
  std::string timeout_variable;  // the time limit in seconds (default 30)
};

/// Where scripts/install-deps puts npm packages: $XDG_CACHE_HOME/mathdiff/npm/
/// node_modules, else ~/.cache/mathdiff/npm/node_modules; "" when neither is an
/// absolute path.
std::string node_modules_dir();

/// Runs the items in order through one process of converter c; a formula that kills
/// it (memory, output) fails alone and the process is started again after it, with
/// the definitions made so far. All share one time limit. Returns a result per item,
/// or nothing when the converter cannot run at all, error then saying why ("node: No
/// such file or directory; install ..."). fallback, when given, is set to whether a
/// system module stood in for the npm package.
///
/// When c.program_variable names another program, it runs once per formula instead
/// (the text, the definitions before it first, on standard input; MathML on standard
/// output; status 1 and the message on standard error for an error in the formula).
/// The output of all runs together is at most max_output bytes (0: no bound of its
/// own), and never more than max_converter_output: an item past it fails.
constexpr std::size_t max_converter_output = std::size_t{256} << 20;
std::optional<std::vector<conversion_result>> run_node_converter(
    const node_converter& c, const std::vector<conversion_item>& items, std::string& error,
    bool* fallback = nullptr, std::size_t max_output = 0);

/// text on one line with every control character (C0, DEL, C1) written as \xHH or
/// \u00HH, so that a message cannot move the cursor or retitle a terminal.
std::string one_line(std::string_view text);

}  // namespace frontends
