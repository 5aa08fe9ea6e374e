// mathdiff as a library: compare two MathML expressions and get the edit script's
// report, as the mathdiff program writes it.
//
// Every function may be called from several threads at once; nothing is shared
// between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#if defined(__GNUC__)
#define MATHDIFF_API __attribute__((visibility("default")))
#else
#define MATHDIFF_API
#endif

namespace mathdiff {

/// max_memory's default: 80% of the physical or control group memory.
constexpr std::size_t default_memory = static_cast<std::size_t>(-1);

/// How a comparison runs.
struct options {
  /// Bytes one comparison may take before it stops with an error, as the program's
  /// --max-memory; 0: no limit.
  std::size_t max_memory = default_memory;
  /// Read MathML texts as HTML (bare "&" is literal) instead of XML.
  bool html = false;
};

/// The bytes default_memory stands for: 80% of the physical or control group memory
/// (0 when unknown). Callers that run several comparisons at once can share it out.
MATHDIFF_API std::size_t default_budget();

/// One comparison's outcome.
struct result {
  /// Empty on success; otherwise the error line `mathdiff` would write for the same
  /// pair, without its "mathdiff: error: " prefix. The other fields are then empty.
  std::string error;
  double cost = 0;
  std::int32_t count = 0;
  /// The report exactly as `mathdiff` writes it.
  std::string text;
  /// The object exactly as `mathdiff --json` writes it.
  std::string json;

  explicit operator bool() const { return error.empty(); }
};

/// Compares the first <math> element of two MathML texts. Errors in a text name it
/// "source" or "target" where the program names a file ("source:3: what").
MATHDIFF_API result diff(const std::string& source, const std::string& target,
                         const options& o = {});

/// Compares the first <math> element of two files, as `mathdiff SOURCE TARGET`.
MATHDIFF_API result diff_files(const std::string& source_path, const std::string& target_path,
                               const options& o = {});

/// Compares the three token lists in one text, as `mathdiff` reads them on standard
/// input: source tokens ".", target tokens ".", one line per source token, -1.
MATHDIFF_API result diff_tokens(const std::string& tokens, const options& o = {});

/// One `mathdiff --batch` output line (without line end) for one input line; number
/// is the line's number (from 1) for the errors that name it. ok, when given, is
/// set false for an error record.
MATHDIFF_API std::string batch_line(const std::string& line, std::size_t number = 1,
                                    const options& o = {}, bool* ok = nullptr);

}  // namespace mathdiff
