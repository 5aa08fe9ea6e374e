// Token input: the source tokens ended by ".", the target tokens ended by ".", and one
// line per source token ended by -1, as white-space-separated words.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "compare/read.h"
#include "model/forest.h"

/// The three lists read from the input.
struct input {
  forest src;
  forest dst;
  ints lines;
  // The lines an empty source reports its inserts between (a <math/> element's own);
  // a source with tokens uses 0 and its last line.
  std::int32_t empty_lo = 0, empty_hi = 0;
};

/// Reads and checks token input. On bad input returns nothing and sets error to a
/// one-line description; a read error or an input over the stream's limit is
/// "standard input: ...".
std::optional<input> read_input(byte_stream& in, std::string& error);

/// The same from a stream, without a limit.
std::optional<input> read_input(std::istream& in, std::string& error);
