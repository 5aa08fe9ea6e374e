// The edit distance engine: the memoised rightmost-root recursion between two forests.
//
// What is deliberate and may surprise:
//  - The memo key is (source forest with its lines, target forest tokens). Target
//    depths and the line bounds lo/hi are left out, so the first request of a key
//    decides the weights and insert lines of its result, and every later request of
//    that key gets the same result even where its own depths or bounds differ.
//  - So the order of requests is part of the output: every request asks for its
//    pairing (left parts, then children), then its insert, then its delete, and keeps
//    the smallest count with ties going to the insert, then the delete, then the
//    pairing (choose in model/records.h).
//  - The count of a key and its winning candidate depend on the key alone. A cell of
//    the result table therefore holds only the count, the winner, and what the first
//    request decided: its target depth and, for an insert winner, its line bounds. The
//    script is rebuilt afterwards by walking the winners down from the top request:
//    a cell's script is its own operation plus the scripts of the cells its winner
//    asked for, the same wherever in the forests the cell is met again.
//
// The plain reference engine (engine/reference.h) must agree with this one byte for
// byte; the differential test and fuzz target check that.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "model/forest.h"
#include "model/records.h"

/// What one comparison may use. memory: bytes, 0 for no limit. threads: how many may
/// fill a table of threaded_from cells or more (0 or 1: the calling thread alone); the
/// result is the same for every number. progress: called now and then on the calling
/// thread while the table fills, with the cells filled and their total; it must not
/// throw.
struct limits {
  std::size_t memory = 0;
  unsigned threads = 1;
  std::size_t threaded_from = std::size_t{1} << 22;
  std::function<void(std::uint64_t done, std::uint64_t total)> progress;
};

/// Thrown before any large allocation when a comparison would need more than the
/// memory limit: needed and limit in bytes.
struct too_large {
  std::size_t needed, limit;
};

/// The script turning src (one line per token in srclines) into dst, with all target
/// depths 0 at the start, as the top-level request with line bounds lo and hi
/// (normally 0 and the last source line). Either forest may be empty; both must be
/// well formed. Every operation is anchored to its node in src and dst (token index of
/// its label) with the depth its weight was charged at, which is the first request's
/// of its cell; matches are in source order, paired roots with their cell's depth,
/// nodes of equal subforests with the depth of the target tree they lie in. Throws
/// too_large when lim.memory would be exceeded, std::bad_alloc if memory runs out
/// anyway. If entries is given, it receives the number of results stored. Keeps no
/// state between calls: calls from several threads at once are safe.
anchored solve(const forest& src, const ints& srclines, const forest& dst, std::int32_t lo,
               std::int32_t hi, const limits& lim = {}, std::size_t* entries = nullptr);
