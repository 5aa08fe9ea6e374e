// The edit distance engine: the memoised rightmost-root recursion between two forests.
//
// Two engines compute the same scripts. dist/match/lineno are the plain reference:
// every request copies its lists and csto is searched entry by entry. solve is the
// fast engine used by the program; it must agree with the reference byte for byte.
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
var dist(forest src, ints srclines, forest dst, ints dstdepths, std::int32_t lo,
         std::int32_t hi);

/// The pairing candidate: the rightmost trees of src and dst are paired, their left
/// parts and their children compared by dist.
var match(forest src, ints srclines, forest dst, ints dstdepths);

/// The source line at which an insert at target position index belongs, after
/// replaying partial's inserts and deletes on lines; -1 when none is found.
std::int32_t lineno(ints lines, std::int32_t index, var partial);

/// The fast engine: the same script as dist(src, srclines, dst, all zero depths, 0,
/// last line) with an empty csto. src must be non-empty and both forests well formed.
/// Throws std::bad_alloc when memory runs out, and also, when memory_limit is not 0,
/// once the process's peak resident memory passes memory_limit bytes (so that the
/// system does not kill the process first). If entries is given, it receives the
/// number of results stored.
var solve(const forest& src, const ints& srclines, const forest& dst,
          std::size_t* entries = nullptr, std::size_t memory_limit = 0);
