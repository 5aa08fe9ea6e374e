// Aligning the formulas of two versions of a document as a reader pairs them.
//
// The rules, in the order they are applied:
//  1. Ids first. A formula whose id the other version also holds pairs with the formula
//     of that id there (the k-th formula of an id with the k-th of the same id, where a
//     version repeats one), whatever their content: unchanged or moved when the tokens
//     are equal, changed otherwise.
//  2. Identical formulas pair wherever they are. Among the formulas left, equal token
//     lists pair; where a formula occurs the same number of times on both sides, the
//     k-th occurrence pairs with the k-th. Where the counts differ, the occurrences
//     that pair are the ones that keep the most pairs in order (a longest chain, see
//     below); the rest of the smaller side then pairs in order with what is left. A
//     group whose source count times target count exceeds identical_group_cap, or
//     that would take the choices past 4 (n + m) + identical_group_cap for n and m
//     formulas, pairs in order from the start instead.
//  3. Changed formulas pair by structural similarity, moved or not. A formula's
//     features are its labels and its (parent label, child label) pairs, as a multiset;
//     the similarity of two formulas is the Dice coefficient of their features,
//     2 |A ∩ B| / (|A| + |B|). The landmarks are the pairs of rules 1-2 in the longest
//     chain of those pairs (see below); a source and a target are in place when they
//     lie between the same two landmarks. A pair is taken when its similarity is at
//     least in_place_min (0.2) in place, or at least moved_min (0.5) otherwise.
//     Candidates are bounded: for each source formula, the in_place_candidates
//     unpaired targets in place nearest its expected place, and for each of its
//     rare_features rarest features (held by the fewest unpaired targets) the
//     rare_candidates targets holding it nearest its expected place. That place is as
//     far from the best candidate of the previous source between the same landmarks
//     as the formula is from that source, or else as far from the landmark before it;
//     so it follows the text where many formulas before it are gone. Pairs are then
//     taken greedily: the highest similarity first; on a tie, a pair in place first,
//     then the one nearer its expected place, then the earlier source and target. So
//     pairing in order wins when scores tie. Since the search is bounded, a formula
//     that changed and moved far, and has no feature that few others have, may not be
//     found: it is then removed at its old place and added at its new.
//  4. What is left is removed (source) or added (target).
//
// Order and moves. Of all pairs, the ones left in order are a longest chain: a set of
// pairs increasing on both sides, chosen for the most pairs, then the most identical
// pairs, then the smallest total displacement |source index - target index|. Every
// pair outside the chain is moved. So old [a, b, c] against new [c, a, b²] gives c
// moved, a unchanged, b changed: the chain {a, b} beats {c}.
//
// Equality is decided by hashes and checked once per formula against its group's
// first member, so a hash collision never pairs different formulas. The inner loops
// compare hashes and feature signatures, never token lists. Time is about
// O((n + m) log(n + m)) plus the tokens read once; memory is linear (align_memory).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "model/forest.h"

/// One formula of one version. tokens is not owned and must outlive the call; id is ""
/// for a formula without one. hash, when given, must be formula_hash(*tokens) (or any
/// hash that is equal for equal token lists).
struct align_formula {
  std::string_view id;
  const forest* tokens = nullptr;
  std::optional<std::uint64_t> hash;
};

/// A 64-bit hash of a token list, equal for equal lists.
std::uint64_t formula_hash(const forest& tokens);

/// The thresholds and bounds of rule 3 and 2 above.
constexpr double in_place_min = 0.2;
constexpr double moved_min = 0.5;
constexpr int in_place_candidates = 8;
constexpr int rare_features = 8;
constexpr int rare_candidates = 4;
constexpr std::size_t identical_group_cap = 4096;  // source count * target count

enum class align_kind : std::uint8_t { unchanged, moved, changed, added, removed };

/// One entry of an alignment. src and dst are 0-based formula indices, no_pos where the
/// side does not apply. moved: the pair is out of order (always for kind moved, never
/// for unchanged; a changed pair may be moved too). by_id: paired by rule 1.
/// similarity: the Dice coefficient of a changed pair (1 for identical pairs).
struct align_entry {
  align_kind kind = align_kind::unchanged;
  std::int32_t src = no_pos, dst = no_pos;
  bool moved = false, by_id = false;
  double similarity = 1;
};

/// Entries in a reader's order: every target formula in target order (unchanged,
/// moved, changed or added), and each removed one after the entry of the nearest
/// in-order paired source formula before it (at the start when there is none), removed
/// neighbours in source order. Every source and every target index occurs exactly once.
struct alignment {
  std::vector<align_entry> entries;
  std::size_t unchanged = 0, moved = 0, changed = 0, added = 0, removed = 0;
};

/// An upper bound on the bytes align_formulas allocates for these sides (beyond the
/// inputs themselves), found from their counts and token totals before any work.
std::size_t align_memory(std::span<const align_formula> src, std::span<const align_formula> dst);

/// Aligns src (the old version) with dst (the new one) by the rules above. Nothing when
/// budget is not 0 and align_memory(src, dst) exceeds it. Either side may be empty.
std::optional<alignment> align_formulas(std::span<const align_formula> src,
                                        std::span<const align_formula> dst,
                                        std::size_t budget = 0);
