// Aligning the formulas of two versions of a document as a reader pairs them.
//
// The rules, in the order they are applied:
//  1. Ids, where they name formulas. A formula whose id the other version also holds
//     pairs with the formula of that id there (the k-th formula of an id with the k-th
//     of the same id, where a version repeats one), whatever their content: unchanged
//     or moved when the tokens are equal, changed otherwise. Ids that number formulas
//     by their place (as a converter's p1.m1, p2.m1, ... shift when a formula is
//     inserted) are not used: the ids are ignored when more formulas carry an id
//     whose formula in the other version has other tokens, while their own tokens are
//     found there under another (non-empty) id, than carry an id whose formula there
//     has the same tokens.
//  2. Identical formulas kept in order. Among the formulas left, those of equal
//     tokens form groups. The kept pairs are a longest chain (see below) of pairs of
//     a group's members, found as patience and histogram diffs find lines: the groups
//     with the fewest possible pairs first (each at most identical_group_cap, together
//     at most 4 (n + m) + identical_group_cap for a part of n and m formulas), their
//     best chain with the pairs of rule 1 and, of each group left out, its k-th
//     members in order; then the same again in each gap between two pairs found,
//     with what is left in it of the groups left out. A formula that fits the
//     order is so kept, and of identical twins the one that fits is kept, the other
//     removed or added. Only a group none of whose members is kept pairs its members
//     out of order (moved), the k-th left with the k-th left.
//  3. Changed formulas pair by likeness, moved or not. A formula's features are its
//     labels and its (parent label, child label) pairs, as a multiset, without the
//     rows, styles and semantics that wrap the whole formula (<mrow>, <mstyle>,
//     <semantics>, however nested); a formula compared as TeX text has its TeX tokens
//     (control words, control symbols, single characters) and the pairs of each with
//     the one before it. The likeness of two formulas is the Dice coefficient of
//     their features, 2 |A ∩ B| / (|A| + |B|). The landmarks are the pairs of rules
//     1-2 in the longest chain of those pairs; a source and a target are in place
//     when they lie between the same two landmarks. A pair is taken when its likeness
//     is at least in_place_min (0.4) in place, or at least moved_min (0.6) otherwise;
//     a formula of at most tiny_symbols (2) symbols (leaves, or TeX tokens) never
//     pairs out of place. Candidates are bounded: for each source formula, the
//     in_place_candidates unpaired targets in place nearest its expected place, and
//     for each of its rare_features rarest features (held by the fewest unpaired
//     targets) the rare_candidates targets holding it nearest its expected place.
//     That place is as far from the best candidate of the previous source between the
//     same landmarks as the formula is from that source, or else as far from the
//     landmark before it; so it follows the text where many formulas before it are
//     gone. Pairs are then taken greedily: the highest likeness first; on a tie, a
//     pair in place first, then the one nearer its expected place, then the earlier
//     source and target. So pairing in order wins when scores tie. Since the search is
//     bounded, a formula that changed and moved far, and has no feature that few
//     others have, may not be found: it is then removed at its old place and added at
//     its new.
//  4. A removed and an added formula that are the only ones left between the same two
//     formulas kept in order (in the longest chain of all pairs so far) are one
//     changed formula when they are alike in place (likeness at least in_place_min)
//     or both tiny (x against y), or when one is empty (a formula filled in);
//     otherwise they stay removed and added.
//  5. What is left is removed (source) or added (target).
//
// Order and moves. Of all pairs, the ones left in order are a longest chain: a set of
// pairs increasing on both sides, chosen for the most identical pairs, then the most
// pairs, then the smallest total displacement |source index - target index|. Every
// pair outside the chain is moved. So old [a, b, c] against new [c, a, b²] gives c
// moved, a unchanged, b changed: the chains {a, b} and {c} hold one identical pair
// each, and {a, b} holds more. Old [a, k, b+1, k, c², k] against new [a, k, k, b+1,
// k, c²] keeps a, b+1, c² and two k in order, the first k of the new version (the
// least displaced), and gives one k added and one removed: no move.
//
// Equality is decided by hashes and checked once per formula against its group's
// first member, so a hash collision never pairs different formulas. The inner loops
// compare hashes and feature signatures, never token lists. Time is about
// O((n + m) log(n + m)) plus the tokens read once, times the depth of the gaps
// searched again (small unless many large groups nest); memory is linear
// (align_memory).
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
/// hash that is equal for equal token lists). tex_text: the formula is its TeX text,
/// one leaf, which rule 3 reads as TeX tokens.
struct align_formula {
  std::string_view id;
  const forest* tokens = nullptr;
  std::optional<std::uint64_t> hash;
  bool tex_text = false;
};

/// The TeX tokens of a text: control words (\alpha), control symbols (\{) and single
/// characters (UTF-8 sequences), in order.
std::vector<std::string_view> tex_tokens(std::string_view tex);

/// A 64-bit hash of a token list, equal for equal lists.
std::uint64_t formula_hash(const forest& tokens);

/// The thresholds and bounds of rules 2-4 above.
constexpr double in_place_min = 0.4;
constexpr double moved_min = 0.6;
constexpr std::size_t tiny_symbols = 2;
constexpr int in_place_candidates = 8;
constexpr int rare_features = 8;
constexpr int rare_candidates = 4;
constexpr std::size_t identical_group_cap = 4096;  // source count * target count

enum class align_kind : std::uint8_t { unchanged, moved, changed, added, removed };

/// One entry of an alignment. src and dst are 0-based formula indices, no_pos where the
/// side does not apply. moved: the pair is out of order (always for kind moved, never
/// for unchanged; a changed pair may be moved too). by_id: paired by rule 1.
/// similarity: the likeness of a changed pair (1 for identical pairs).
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
