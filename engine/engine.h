// The edit distance engine: the memoised rightmost-root recursion between two forests.
//
// Vocabulary:
//  - request: one step of the recursion: a source forest (tokens with their lines), a
//    target forest (tokens with the depths the layout rules give them) and the line
//    bounds lo/hi an insert there may be placed between. A request asks for the
//    pairing of the rightmost roots (left parts, then the roots' children), then the
//    insert of the target's root, then the delete of the source's root.
//  - key: what a result is stored under: the source forest with its lines and the
//    target's tokens alone, without depths or bounds.
//  - cell: one key's place in the count table, row = source forest, column = target
//    token forest. Its count and winner depend on the key alone.
//  - variant: which target forest of its column (tokens with depths) a request had;
//    it gives the depth an operation is weighted at.
//  - bounds: a request's lo/hi, numbered per source forest.
//  Weights: every operation a cell adds weighs 1/(d+1), d the depth of the target's
//  rightmost root in the cell's first request (0 for an empty target). A delete too is
//  weighted by the target root's depth, not by where the deleted node sat.
//
// The files, in the order the data flows through them:
//  fast_forest   every subforest hash-consed to a small id (plain, source, target);
//  fast_reach    the forests the top request can reach, numbered densely, every move
//                of the recursion and the line bounds precomputed;
//  fast_table    the count table: byte cells, runs of larger counts in 16-bit blocks
//                (16 or 32-bit cells when too many do not fit them), rows and columns
//                ordered by size;
//  fast_bound    the counts from the top cell down, only where a bound on them leaves
//                them able to matter: near-identical pairs need a few cells;
//  fast_fill     otherwise every count from smaller forests, tile by tile on one or
//                more threads;
//  fast_first    the walk down the winners from the top cell, and the replay of the
//                request order that finds the first request of each walked cell;
//  fast_rebuild  the script and its anchors from the walked cells, with fast_script
//                (shared operation lists) and fast_lineno (insert line estimates);
//  solve.cc      the steps above in turn. reference_*: the plain recursion it is
//                checked against.
//
// Checking a change to the engine (Release build in B, the shared fixtures beside the
// checkout):
//   cmake --build B -j4
//   ctest --test-dir B -R 'Engine|Solve|Anchors|Differential|FastTable|Driver|Library|interfaces'
//   scripts/fuzz 60   # the differential fuzz target among them
//   bench/run.sh B    # the figures against the C++ APTED
//
// What is deliberate and may surprise:
//  - The memo key leaves out target depths and the line bounds lo/hi, so the first
//    request of a key decides the weights and insert lines of its result, and every
//    later request of that key gets the same result even where its own depths or
//    bounds differ.
//  - So the order of requests is part of the output: every request asks for its
//    pairing, then its insert, then its delete, and keeps the smallest count with ties
//    going to the insert, then the delete, then the pairing (choose in
//    model/records.h).
//  - The count of a key and its winning candidate depend on the key alone, so the
//    counts are filled in any order (smallest forests first, on many threads), or
//    found from the top down where bounds show the rest cannot matter, and the
//    winners are recomputed from them for the cells the script is made of. What the
//    first request decided, its variant and bounds, is found for those cells alone by
//    replaying the request order. A cell's script is its own operation plus the
//    scripts of the cells its winner asked for, the same wherever it is met again.
//
// The plain reference engine (engine/reference.h) must agree with this one byte for
// byte; the differential test and fuzz target check that.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

#include "model/forest.h"
#include "model/records.h"

/// What one comparison may use. memory: bytes, 0 for no limit. threads: how many may
/// fill a table of threaded_from cells or more (0 or 1: the calling thread alone); the
/// result is the same for every number. progress: called now and then on the calling
/// thread while the table fills, with the cells filled and their total; it must not
/// throw. cancel: when set and it turns true, the fill stops soon and solve throws
/// cancelled.
struct limits {
  std::size_t memory = 0;
  unsigned threads = 1;
  std::size_t threaded_from = std::size_t{1} << 22;
  std::function<void(std::uint64_t done, std::uint64_t total)> progress;
  const std::atomic<bool>* cancel = nullptr;
};

/// Thrown when limits::cancel turned true before the comparison was done.
struct cancelled {};

/// Thrown before any large allocation that would take a comparison past the memory
/// limit: needed and limit in bytes. (Byte cells are tried first; when too many counts
/// do not fit them, the need is that of the wider cells.)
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
/// anyway. If entries is given, it receives the number of cells whose counts were
/// worked out (the whole table's, or the few a near-identical pair needs). Keeps no
/// state between calls: calls from several threads at once are safe.
anchored solve(const forest& src, const ints& srclines, const forest& dst, std::int32_t lo,
               std::int32_t hi, const limits& lim = {}, std::size_t* entries = nullptr);
