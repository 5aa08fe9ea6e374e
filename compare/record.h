// Batch records: one comparison asked for by one JSON object on one line.
//
// A record is an object with an "id" (any JSON value, echoed) and one of
//   "source" and "target": two file paths, compared as `mathdiff SOURCE TARGET`;
//   "source_mathml" and "target_mathml": two MathML texts;
//   "source_NAME" and "target_NAME", for each notation NAME of frontends/notations.h
//   that takes formulas as text: two formulas ("source_latex", "source_asciimath");
//   "tokens": the three token lists in one text, as on standard input;
// and any comparison option by its key ("ignore_grouping": true, "nth": "2,3",
// "keep_attributes": "mathcolor" or ["mathcolor"], "read_as": "html"); a key's value
// overrides the defaults, false included ("normalise": false undoes --normalise).
// "all": true compares every formula of two documents ("source" and "target", or two
// texts), answered by one record holding the alignment. Any other key is an error, and
// so is a NUL byte anywhere in the line.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "compare/request.h"

namespace compare {

/// JSON's white space, between the tokens of a record.
inline bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

/// What one line asks for: the request, or the error that stands for its result.
struct record {
  /// The "id" as JSON text, "null" when the line has none.
  std::string id = "null";
  std::optional<request> req;
  std::string error;
  /// The token text a "tokens" record is read from (req->token_input reads it).
  std::shared_ptr<byte_stream> tokens;
};

/// The record of input line number (from 1); defaults are the options the line's own
/// keys add to. An error names the line ("line 5 is not JSON: ...").
record read_record(const std::string& line, std::size_t number, const request& defaults);

}  // namespace compare
