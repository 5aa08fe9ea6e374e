// Edit records: one operation, one script, one memo entry, and the choice among candidates.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

/// One edit operation: what is inserted, deleted or relabelled, and its source lines.
struct ty {
  std::int32_t line1 = 0;
  std::int32_t line2 = 0;
  std::string label;
};

/// One edit script: its weighted cost, its number of operations and the three lists.
struct var {
  double cost = 0.0;
  std::int32_t count = 0;
  std::vector<ty> ins;
  std::vector<ty> del;
  std::vector<ty> mod;
};

/// Where one operation, or one pair of nodes kept, sits in the two whole forests:
/// the token index of the node's label in the top-level source and target forests
/// (-1 where a side does not apply), and the target depth its weight was taken from.
struct anchor {
  std::int32_t src = -1;
  std::int32_t dst = -1;
  std::int32_t depth = 0;
};

/// A script with every operation anchored: ins[i] belongs to script.ins[i], del[i] to
/// script.del[i], mod[i] to script.mod[i]. matches holds every pair of nodes kept
/// (unchanged or modified) in source token order, so that deletes, inserts and
/// matches together are the whole mapping.
struct anchored {
  var script;
  std::vector<anchor> ins, del, mod, matches;
};

/// One stored memo entry: the chosen result and the key it was computed for.
struct cost1 {
  var res;
  std::vector<std::string> src;
  std::vector<std::string> dst;
  std::vector<std::int32_t> srclines;
};

/// The count of a candidate that does not exist. No script reaches it, so min never
/// prefers it to a real script, however long.
constexpr std::int32_t unavailable_count = std::numeric_limits<std::int32_t>::max();

/// An unavailable candidate: cost 0, no operations, count unavailable_count.
var unavailable();

/// A missing line: what the insert line estimate yields when it finds none, and the
/// end marker it appends to the lines it replays on.
constexpr std::int32_t no_line = -1;

/// The depth a delete is charged at when the target of its request is empty (there is
/// no target root to take a depth from): such a delete weighs 1.
constexpr std::int32_t empty_target_depth = 0;

/// Which candidate a request keeps.
enum class pick : std::uint8_t { pairing, insert, remove };

/// The choice among the three candidates by count alone: the smallest wins; ties go to
/// the insert, then the delete, then the pairing.
template <class Count>
constexpr pick choose(Count pairing, Count insert, Count remove) {
  if (insert <= pairing && insert <= remove) return pick::insert;
  if (remove <= insert && remove <= pairing) return pick::remove;
  return pick::pairing;
}

/// Weight of an operation charged to a target position of depth d: 1/(d+1).
inline long double weight(std::int32_t depth) {
  return 1.0L / (static_cast<long double>(depth) + 1.0L);
}

/// cost + w, formed in extended precision and rounded to double once.
inline double add_cost(double cost, long double w) {
  return static_cast<double>(static_cast<long double>(cost) + w);
}

/// Returns a copy of whichever of x, y, z has the smallest count;
/// ties go to y, then z, then x. cost is never looked at.
var min(var x, var y, var z);

/// Appends op to list and charges it: count + 1, cost + 1/(depth+1).
void add_op(var& v, std::vector<ty> var::*list, ty op, std::int32_t depth);

/// Appends the operations of tail after those of head (mod, then ins, then del)
/// and adds its count and cost.
void append(var& head, const var& tail);
