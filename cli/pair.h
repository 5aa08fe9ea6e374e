// One comparison from any of the forms a pair arrives in, with its error worded as
// the single-pair command words it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "cli/json.h"
#include "cli/memory_limit.h"
#include "model/records.h"

/// A comparison's result: the script, or one error line without "mathdiff: error: ";
/// with the two token lists and, for MathML, the places of their tokens.
struct pair_result {
  std::optional<anchored> script;
  std::string error;
  forest src, dst;
  std::optional<std::vector<place>> src_places, dst_places;
};

/// The result as the --json object.
std::string pair_json(const pair_result& r);

/// The three token lists in one text, as on standard input. memory caps the bytes
/// the comparison may take (0: no cap). No progress line is drawn.
pair_result compare_tokens(const std::string& text, std::size_t memory = memory_limit());

/// The first <math> of two MathML texts, read as HTML when html is set or the text is
/// an HTML page, else as XML. Errors name the side as the command names a file:
/// "source:LINE: what" or "target:LINE: what".
pair_result compare_texts(std::string_view source, std::string_view target, bool html = false,
                      std::size_t memory = memory_limit());

/// The first <math> of two files, exactly as `mathdiff SOURCE TARGET`.
pair_result compare_paths(const std::string& source, const std::string& target,
                      std::size_t memory = memory_limit());

/// Sets up the XML parser once; call before the first comparison on other threads.
void prepare_threads();
