// The reference engine: the memoised rightmost-root recursion written as plainly as
// possible. Every request copies its lists and csto is searched entry by entry, so it
// is slow; it exists to check the fast engine (engine/engine.h) against, and is linked
// only by tests, the benchmark and the fuzz targets.
#pragma once

#include <cstdint>
#include <vector>

#include "model/forest.h"
#include "model/records.h"

/// The reference memo table: every non-trivial request, in the order it finished.
extern std::vector<cost1> csto;

/// The script turning src (with one line per token) into dst (with one depth per
/// token). lo and hi bound the lines reported for inserts. Both forests must be well
/// formed. Requests are memoised in csto by (src, dst, srclines) alone.
var dist(forest src, ints srclines, forest dst, ints dstdepths, std::int32_t lo, std::int32_t hi);

/// The pairing candidate: the rightmost trees of src and dst are paired, their left
/// parts and their children compared by dist.
var match(forest src, ints srclines, forest dst, ints dstdepths);

/// The source line at which an insert at target position index belongs, after
/// replaying partial's inserts and deletes on lines; no_line when none is found.
std::int32_t lineno(ints lines, std::int32_t index, var partial);
