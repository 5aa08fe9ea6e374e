// Tests for aligning the formulas of two versions: pairs, moves, order, limits.
#include "compare/align.h"
#include "compare/align_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One formula as written in a case: "id:tokens" or "tokens", tokens split on spaces.
struct version {
  // The entries of formulas hold pointers into this vector, so it must not grow or shrink once
  // they exist. Moving a version keeps the elements where they are, but a copy's formulas would
  // still point at the tokens of the version it was copied from.
  std::vector<forest> tokens;
  std::vector<std::string> ids;
  std::vector<align_formula> formulas;
};

// Only the first colon splits a case, so a formula written without an id must not contain one.
// "p:a @" gives the id p and the tokens a and @; an empty string gives no id and an empty token
// list, which still counts as a formula.
version make(const std::vector<std::string>& written) {
  version v;
  for (const std::string& w : written) {
    std::size_t colon = w.find(':');
    v.ids.push_back(colon == std::string::npos ? "" : w.substr(0, colon));
    std::istringstream in(colon == std::string::npos ? w : w.substr(colon + 1));
    forest f;
    for (std::string t; in >> t;) f.push_back(t);
    v.tokens.push_back(f);
  }
  // A second loop, because it takes the address of each token list: an address taken while the
  // first loop was still appending could dangle after the vector reallocated. The third member,
  // the hash, is left unset here, and the tests that need one fill it in afterwards.
  for (std::size_t k = 0; k < v.tokens.size(); ++k) v.formulas.push_back({v.ids[k], &v.tokens[k], {}});
  return v;
}

std::string index_text(std::int32_t k) { return k == no_pos ? "-" : std::to_string(k); }

// first, then the parts (appending, which GCC 12's -Wrestrict does not misread).
std::string cat(std::string first, const std::vector<std::string>& parts) {
  for (const std::string& p : parts) first += p;
  return first;
}

// Entries as "kind src dst", joined by ", "; a changed pair that moved is "changed+moved".
std::string describe(const alignment& a) {
  // Indexed by the numeric value of align_kind, so the words must stay in the order of that enum.
  // check_invariants relies on the same numbering for its counts.
  static const char* const kinds[] = {"unchanged", "moved", "changed", "added", "removed"};
  std::string out;
  for (const align_entry& e : a.entries) {
    if (!out.empty()) out += ", ";
    out += kinds[static_cast<int>(e.kind)];
    // The flag is written out for changed pairs only, since for the kinds moved and unchanged the
    // word already says it and check_invariants tests that the flag agrees. A changed pair from 0
    // to 3 that moved reads "changed+moved 0 3".
    if (e.kind == align_kind::changed && e.moved) out += "+moved";
    out += cat(" ", {index_text(e.src), " ", index_text(e.dst)});
  }
  return out;
}

// Every source and target index once, the counts agreeing with the entries, moved
// exactly on the kinds that say so.
void check_invariants(const alignment& a, std::size_t n, std::size_t m, const std::string& name) {
  std::vector<int> seen_s(n, 0), seen_t(m, 0);
  std::size_t counts[5] = {};
  for (const align_entry& e : a.entries) {
    // An added entry has no source and a removed one no target, hence the tests for no_pos. Access
    // through at() turns an index outside the document into an exception instead of a write past
    // the vector.
    if (e.src != no_pos) ++seen_s.at(e.src);
    if (e.dst != no_pos) ++seen_t.at(e.dst);
    ++counts[static_cast<int>(e.kind)];
    if (e.kind == align_kind::moved || e.kind == align_kind::unchanged) {
      EXPECT_EQ(e.moved, e.kind == align_kind::moved) << name;
    }
  }
  // Counting the indices seen exactly once catches both kinds of error: an index left out stays at
  // 0 and one used twice reaches 2, and either makes the count fall short of n.
  EXPECT_EQ(std::count(seen_s.begin(), seen_s.end(), 1), static_cast<std::ptrdiff_t>(n)) << name;
  EXPECT_EQ(std::count(seen_t.begin(), seen_t.end(), 1), static_cast<std::ptrdiff_t>(m)) << name;
  EXPECT_EQ(counts[0], a.unchanged) << name;
  EXPECT_EQ(counts[1], a.moved) << name;
  EXPECT_EQ(counts[2], a.changed) << name;
  EXPECT_EQ(counts[3], a.added) << name;
  EXPECT_EQ(counts[4], a.removed) << name;
}

// Aligns with the default memory limit and checks the invariants on each result, so a test that
// goes through here need only check what is special to it. A refused alignment is recorded as a
// failure and comes back empty, which lets the caller go on to its next case. The result is read
// by index alone, so callers may pass temporaries.
alignment run(const version& x, const version& y, const std::string& name) {
  std::optional<alignment> a = align_formulas(x.formulas, y.formulas);
  EXPECT_TRUE(a) << name;
  if (!a) return {};
  check_invariants(*a, x.formulas.size(), y.formulas.size(), name);
  return *a;
}

// Formulas are written in prefix order, with "@" closing a node, so each of these is a single
// leaf. Two different ones have nothing in common and can pair as changed only through the rule
// for tiny formulas alone in a gap.
const std::string a = "a @", b = "b @", c = "c @", d = "d @", e = "e @", x = "x @", y = "y @";
const std::string b2 = "<msup> b @ 2 @ @";
// These differ in one leaf of three. With two features a leaf and the row itself not counted, they
// share 4 of 6, a likeness of 2/3, which is enough to pair even when the formula has moved.
const std::string sum1 = "<mrow> a @ + @ 1 @ @", sum2 = "<mrow> a @ + @ 2 @ @";
// These two share no leaf, so they never pair with each other by likeness. Many cases use them as
// fixed neighbours that keep their order while another formula moves past them.
const std::string pqr = "<mrow> p @ q @ r @ @", uvw = "<mrow> u @ v @ w @ @";
const std::string z3 = "<mrow> z @ 3 @ ! @ @", k = "k @", b1 = "<mrow> b @ + @ 1 @ @";
const std::string c2 = "<msup> c @ 2 @ @";
// As KaTeX writes them: one symbol in a row in semantics.
const std::string g1 = "<semantics> <mrow> <msub> G @ 1 @ @ @ @", x1 = "<semantics> <mrow> <msub> X @ 1 @ @ @ @";
// Of the four leaves only G and X differ here, whereas g1 and x1 have just the 1 in common. That
// is why this pair may move while changed and the shorter pair may not.
const std::string g1y = "<mrow> <msub> G @ 1 @ @ + @ y @ @", x1y = "<mrow> <msub> X @ 1 @ @ + @ y @ @";

// A row of one-letter leaves: two features a leaf, so likeness counts shared leaves.
std::string flat(const std::string& letters) {
  // flat("abc") gives "<mrow> a @ b @ c @ @". Two rows of five letters with three in common
  // therefore have likeness 3/5.
  std::string f = "<mrow>";
  for (char l : letters) f += cat(" ", {std::string(1, l), " @"});
  return f + " @";
}

// Each case compares the whole description, so the order of the entries is tested along with the
// pairing. In the first, a, b, c becomes c, a, b2: a keeps its place as 0 to 1, c has moved from 2
// to 0, and b and b2 are left alone after a, so they pair as changed in place.
TEST(Align, Cases) {
  struct Case {
    const char* name;
    // An empty list is a document without formulas, while an empty string in a list is one formula
    // without tokens. Both occur in the cases and have different results.
    std::vector<std::string> old_side, new_side;
    const char* want;
  };
  // The threshold cases vary how many letters of abcde survive. With abcxy three of five do, 0.6,
  // which just allows a move; with abwxy two do, 0.4, which is too little to move but just enough
  // in place; with avwxy one does, 0.2, so the formula is removed and another added even between
  // the same neighbours.
  const Case cases[] = {
      {"moved and changed in place", {a, b, c}, {c, a, b2},
       "moved 2 0, unchanged 0 1, changed 1 2"},
      {"one moved to the front", {a, b, c, d}, {d, a, b, c},
       "moved 3 0, unchanged 0 1, unchanged 1 2, unchanged 2 3"},
      {"the shorter block moves", {a, b, c, d, e}, {d, e, a, b, c},
       "moved 3 0, moved 4 1, unchanged 0 2, unchanged 1 3, unchanged 2 4"},
      {"changed and moved", {sum1, b, c, d}, {b, c, d, sum2},
       "unchanged 1 0, unchanged 2 1, unchanged 3 2, changed+moved 0 3"},
      {"unlike ones alone in a gap are added and removed", {a, pqr, c}, {a, uvw, c},
       "unchanged 0 0, removed 1 -, added - 1, unchanged 2 2"},
      {"tiny ones alone in a gap are changed", {a, b, c}, {a, x, c},
       "unchanged 0 0, changed 1 1, unchanged 2 2"},
      {"an empty one alone in a gap is changed", {a, "", c}, {a, pqr, c},
       "unchanged 0 0, changed 1 1, unchanged 2 2"},
      {"added at the end", {a, b}, {a, b, c}, "unchanged 0 0, unchanged 1 1, added - 2"},
      {"removed at the start", {a, b}, {b}, "removed 0 -, unchanged 1 0"},
      {"too little alike to move", {b, c, d}, {c, d, b2},
       "removed 0 -, unchanged 1 0, unchanged 2 1, added - 2"},
      {"duplicates pair in order", {x, a, x, b}, {b, x, a, x},
       "moved 3 0, unchanged 0 1, unchanged 1 2, unchanged 2 3"},
      {"the duplicate in order pairs", {x, a, x}, {a, x},
       "removed 0 -, unchanged 1 0, unchanged 2 1"},
      {"more duplicates on the new side", {x, y}, {x, y, x, y},
       "unchanged 0 0, unchanged 1 1, added - 2, added - 3"},
      {"ids pair first", {cat("p:", {a}), b}, {a, cat("p:", {sum1})},
       "added - 0, changed 0 1, removed 1 -"},
      {"equal ids, equal tokens, moved", {cat("p:", {a}), cat("q:", {b}), c}, {c, cat("q:", {b}), cat("p:", {a})},
       "moved 2 0, unchanged 1 1, moved 0 2"},  // the least displaced stays
      {"of twins the one in order is kept: no move", {a, k, b1, k, c2, k}, {a, k, k, b1, k, c2},
       "unchanged 0 0, unchanged 1 1, added - 2, unchanged 2 3, unchanged 3 4, unchanged 4 5, "
       "removed 5 -"},
      {"a twin out of order is added and removed", {k, pqr, uvw, k}, {pqr, uvw, k, k},
       "removed 0 -, unchanged 1 0, unchanged 2 1, added - 2, unchanged 3 3"},
      {"ids numbering places are ignored",
       {cat("p1.m1:", {pqr}), cat("p2.m1:", {uvw}), cat("p3.m1:", {sum1})},
       {cat("p1.m1:", {z3}), cat("p2.m1:", {pqr}), cat("p3.m1:", {uvw}), cat("p4.m1:", {sum1})},
       "added - 0, unchanged 0 1, unchanged 1 2, unchanged 2 3"},
      {"ids naming formulas pair across an insertion",
       {cat("e:", {pqr}), cat("f:", {sum1})}, {z3, cat("e:", {uvw}), cat("f:", {sum1})},
       "added - 0, changed 0 1, unchanged 1 2"},
      {"two symbols never move changed", {g1, pqr, uvw}, {pqr, uvw, x1},
       "removed 0 -, unchanged 1 0, unchanged 2 1, added - 2"},
      {"three symbols move changed", {g1y, pqr, uvw}, {pqr, uvw, x1y},
       "unchanged 1 0, unchanged 2 1, changed+moved 0 2"},
      {"moved at likeness 0.6 exactly", {flat("abcde"), pqr, uvw}, {pqr, uvw, flat("abcxy")},
       "unchanged 1 0, unchanged 2 1, changed+moved 0 2"},
      {"not moved below 0.6", {flat("abcde"), pqr, uvw}, {pqr, uvw, flat("abwxy")},
       "removed 0 -, unchanged 1 0, unchanged 2 1, added - 2"},
      {"in place at likeness 0.4 exactly", {a, flat("abcde"), b, pqr}, {a, flat("abwxy"), flat("ghijk"), pqr},
       "unchanged 0 0, changed 1 1, removed 2 -, added - 2, unchanged 3 3"},
      {"not in place below 0.4", {a, flat("abcde"), pqr}, {a, flat("avwxy"), pqr},
       "unchanged 0 0, removed 1 -, added - 1, unchanged 2 2"},
      {"in place beats moved at equal likeness", {a, flat("abcde"), pqr}, {a, flat("abcdx"), pqr, flat("abcdy")},
       "unchanged 0 0, changed 1 1, unchanged 2 2, added - 3"},
      {"at equal distance the earlier target", {a, flat("ghijk"), flat("abcde"), pqr},
       {a, flat("abcdx"), flat("mnopq"), flat("abcdy"), pqr},
       "unchanged 0 0, removed 1 -, changed 2 1, added - 2, added - 3, unchanged 3 4"},
      {"one removed and two added in a gap stay apart", {a, b, pqr}, {a, x, y, pqr},
       "unchanged 0 0, removed 1 -, added - 1, added - 2, unchanged 2 3"},
      {"empty old side", {}, {a, b}, "added - 0, added - 1"},
      {"empty new side", {a, b}, {}, "removed 0 -, removed 1 -"},
      {"both empty", {}, {}, ""},
      {"empty formulas are equal", {"", a, b}, {a, b, ""}, "unchanged 1 0, unchanged 2 1, moved 0 2"},
  };
  for (const Case& k : cases) {
    version o = make(k.old_side), n = make(k.new_side);
    EXPECT_EQ(describe(run(o, n, k.name)), k.want) << k.name;
  }
}

// Both pairs stay in place, so what differs is how they were found: the first by its id in spite
// of a changed leaf, the second by identical tokens, which gives likeness 1 and leaves by_id
// false.
TEST(Align, ByIdAndSimilarity) {
  version o = make({cat("p:", {sum1}), b}), n = make({cat("p:", {sum2}), b});
  alignment r = run(o, n, "by id");
  // Fatal on a mismatch, because the checks below index the entries.
  ASSERT_EQ(r.entries.size(), 2u);
  EXPECT_TRUE(r.entries[0].by_id);
  EXPECT_DOUBLE_EQ(r.entries[0].similarity, 2.0 / 3);  // 4 of 6 features shared, not the row
  EXPECT_FALSE(r.entries[1].by_id);
  EXPECT_DOUBLE_EQ(r.entries[1].similarity, 1);
}

// Giving every formula the same hash forces a collision between a and b. An aligner that trusted
// the hash alone would pair them by place and report two unchanged formulas; the expected move
// shows that the tokens are compared as well.
TEST(Align, EqualHashesOfDifferentFormulasDoNotPair) {
  version o = make({a, b}), n = make({b, a});
  for (version* v : {&o, &n})
    for (align_formula& f : v->formulas) f.hash = 7;
  EXPECT_EQ(describe(run(o, n, "collision")), "moved 1 0, unchanged 0 1");
}

// Hashes filled in by the caller with formula_hash must lead to the same pairs as hashes left
// unset.
TEST(Align, GivenHashesAreUsed) {
  version o = make({a, b}), n = make({a, b});
  for (version* v : {&o, &n})
    for (align_formula& f : v->formulas) f.hash = formula_hash(*f.tokens);
  EXPECT_EQ(describe(run(o, n, "given")), "unchanged 0 0, unchanged 1 1");
  EXPECT_NE(formula_hash(*o.formulas[0].tokens), formula_hash(*o.formulas[1].tokens));
  // Both lists join to the same text "ab@", so the hash has to take in where each token ends and
  // not just the characters.
  EXPECT_NE(formula_hash({"ab", "@"}), formula_hash({"a", "b@"}));
}

// A family of distinct formulas, alike enough to be candidates for each other.
std::string numbered(int k, const char* op = "+") {
  // numbered(7) is a row of x with subscript 7, then + and y. Two members of the family differ in
  // the subscript leaf alone, and passing another op changes one more leaf without touching the
  // number.
  return cat("<mrow> <msub> x @ ", {std::to_string(k), " @ @ ", op, " @ y @ @"});
}

// Of 8193 old formulas, number 100 is dropped and number 5000 gets another operator, leaving 8192
// new ones, 8191 of them identical to an old one. Everything after 100 moves up by one, so the
// changed formula goes from 5000 to 4999 and still counts as in place.
TEST(Align, PastEightThousandFormulasOneRemovedOneChanged) {
  std::vector<std::string> old_side, new_side;
  for (int k = 0; k < 8193; ++k) old_side.push_back(numbered(k));
  for (int k = 0; k < 8193; ++k)
    if (k != 100) new_side.push_back(k == 5000 ? numbered(k, "-") : numbered(k));
  version o = make(old_side), n = make(new_side);
  alignment r = run(o, n, "8193");
  EXPECT_EQ(r.unchanged, 8191u);
  EXPECT_EQ(r.changed, 1u);
  EXPECT_EQ(r.removed, 1u);
  EXPECT_EQ(r.added + r.moved, 0u);
  auto changed = std::find_if(r.entries.begin(), r.entries.end(),
                              [](const align_entry& e) { return e.kind == align_kind::changed; });
  // Must hold before the iterator is dereferenced below.
  ASSERT_NE(changed, r.entries.end());
  EXPECT_EQ(changed->src, 5000);
  EXPECT_EQ(changed->dst, 4999);
  EXPECT_FALSE(changed->moved);
  // Formulas 0 to 99 fill the first hundred entries, and a removed formula is listed right after
  // the nearest kept one before it, so it lands at entry 100.
  EXPECT_EQ(r.entries[100].kind, align_kind::removed);
  EXPECT_EQ(r.entries[100].src, 100);
}

// The gap between a and c holds two old formulas and one new one. numbered(7) comes first but
// shares only the + with sum2, while sum1 shares a and +, so pairing in order of appearance would
// give the wrong answer.
TEST(Align, ChangedNextToRemovedPairsWithTheLikerOne) {
  version o = make({a, numbered(7), sum1, c}), n = make({a, sum2, c});
  EXPECT_EQ(describe(run(o, n, "neighbours")),
            "unchanged 0 0, removed 1 -, changed 2 1, unchanged 3 2");
}

// Formulas of 200 tokens, all alike but for one leaf (k); changed ones have another.
std::string near_identical(int k, bool changed) {
  std::string f = "<mrow>";
  // 99 leaves of two tokens each, plus the opening and closing of the row, make the 200 tokens. A
  // changed formula shares 98 leaves with its own old form and 97 with that of any other k, so the
  // right partner wins by a single leaf.
  for (int leaf = 0; leaf < 99; ++leaf)
    f += leaf == 50 ? cat(" ", {std::to_string(k), " @"}) : leaf == 30 && changed ? " w @" : " t @";
  return f + " @";
}

// No formula is identical across the two sides, so nothing splits the documents into smaller gaps
// and each new formula has hundreds of close candidates. Dropping every k with k % 50 equal to 7
// removes 8 of 400, which leaves 392 changed pairs whose indices have shifted.
TEST(Align, NearIdenticalFormulasAllChangedPairWithTheirOwn) {
  std::vector<std::string> old_side, new_side;
  for (int k = 0; k < 400; ++k) {
    old_side.push_back(near_identical(k, false));
    if (k % 50 != 7) new_side.push_back(near_identical(k, true));
  }
  version o = make(old_side), n = make(new_side);
  alignment r = run(o, n, "near-identical");
  EXPECT_EQ(r.changed, 392u);
  EXPECT_EQ(r.removed, 8u);
  for (const align_entry& e : r.entries) {
    if (e.kind == align_kind::removed) {
      EXPECT_EQ(e.src % 50, 7);
    } else {
      EXPECT_EQ(e.kind, align_kind::changed);
      EXPECT_FALSE(e.moved);
      // Subtracts the formulas dropped before this one. For source 60 those are 7 and 57: 60 / 50
      // counts one for the full block, and 60 % 50 = 10 is past 7 and counts the other, so the
      // target is 58.
      EXPECT_EQ(e.src - e.src / 50 - (e.src % 50 > 7), e.dst);
    }
  }
}

// For a permutation of distinct formulas, the moves are exactly those outside one
// longest increasing subsequence.
TEST(Align, PermutationsMoveAllButALongestIncreasingSubsequence) {
  std::mt19937 random(12345);
  for (int round = 0; round < 50; ++round) {
    // Sizes run from 1 to 13 and are never 0, which max_element below needs in order to have an
    // element to point at.
    int size = 1 + round % 13;
    std::vector<int> perm(size);
    for (int k = 0; k < size; ++k) perm[k] = k;
    std::shuffle(perm.begin(), perm.end(), random);
    std::vector<std::string> old_side, new_side;
    for (int k = 0; k < size; ++k) old_side.push_back(cat("f", {std::to_string(k), " @"}));
    for (int k : perm) new_side.push_back(cat("f", {std::to_string(k), " @"}));
    std::vector<int> lis(size, 1);  // by the plain quadratic recurrence
    // lis[j] is the length of the longest increasing run of picks that ends at j. For the
    // permutation 2, 0, 1 it becomes 1, 1, 2, so two formulas stay unchanged and one has moved.
    for (int j = 0; j < size; ++j)
      for (int i = 0; i < j; ++i)
        if (perm[i] < perm[j]) lis[j] = std::max(lis[j], lis[i] + 1);
    version o = make(old_side), n = make(new_side);
    alignment r = run(o, n, "permutation");
    EXPECT_EQ(r.unchanged, static_cast<std::size_t>(*std::max_element(lis.begin(), lis.end())));
    EXPECT_EQ(r.unchanged + r.moved, static_cast<std::size_t>(size));
    // The new side was written in the order of perm, so the formula at dst can only have come from
    // old position perm[dst].
    for (const align_entry& e : r.entries) EXPECT_EQ(e.src, perm[e.dst]);
  }
}

// A group past identical_group_cap offers its members in order, k-th with k-th; a
// unique formula does not outweigh them.
TEST(Align, GroupsPastTheCapKeepTheirOrder) {
  // 65 copies of k followed by pqr become pqr followed by 65 copies of k. Keeping the copies in
  // place costs one move; keeping pqr instead would move all 65.
  std::vector<std::string> old_side(65, k), new_side{pqr};
  old_side.push_back(pqr);
  for (int n = 0; n < 65; ++n) new_side.push_back(k);
  // 65 copies on each side make 4225 possible pairs. If the cap were raised beyond that, the test
  // would still pass without reaching the capped path, so this stops it.
  ASSERT_GT(65u * 65u, identical_group_cap);
  alignment r = run(make(old_side), make(new_side), "cap");
  EXPECT_EQ(r.unchanged, 65u);
  EXPECT_EQ(r.moved, 1u);
  // One more on the new side at the front: the first 65 pair in order, as they may,
  // and the one left is added.
  new_side = std::vector<std::string>(66, k);
  old_side.pop_back();
  r = run(make(old_side), make(new_side), "cap, one added");
  EXPECT_EQ(r.unchanged, 65u);
  EXPECT_EQ(r.added, 1u);
  EXPECT_EQ(r.moved, 0u);
}

// A formula compared as TeX text is alike by its TeX tokens: one argument changed in a
// long control word's formula still pairs, moved; one of another command does not.
TEST(Align, TeXTextIsAlikeByItsTokens) {
  version o = make({"\\xymatrix{A\\ar[r]&B} @", pqr, uvw}),
          n = make({pqr, uvw, "\\xymatrix{A\\ar[r]&C} @"});
  // Reads the first character of the first token, so each formula here needs at least one token.
  // The TeX text itself has no space in it, because make would split it there.
  for (version* v : {&o, &n})
    for (align_formula& f : v->formulas) f.tex_text = f.tokens->front().front() == '\\';
  // The two other formulas keep their order and the TeX one passes both, so it has to reach the
  // higher likeness asked of a move, not just the one for a change in place.
  EXPECT_EQ(describe(run(o, n, "tex")), "unchanged 1 0, unchanged 2 1, changed+moved 0 2");
  for (version* v : {&o, &n})
    for (align_formula& f : v->formulas) f.tex_text = false;  // one leaf: nothing alike
  EXPECT_EQ(describe(run(o, n, "one leaf")), "removed 0 -, unchanged 1 0, unchanged 2 1, added - 2");
}

// Generated versions with twins, moves, ties, ids and changes near the thresholds,
// aligned by both aligners: the fast one gives one of the alignments the rules allow.
TEST(Align, AgreesWithTheReferenceOnGeneratedDocuments) {
  std::mt19937 random(2024);
  // A plain remainder rather than a standard distribution, whose results differ between libraries:
  // with the fixed seed, a round number in a failure message names the same documents everywhere.
  // n must be above 0.
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  // Rows of letters from a small alphabet (one letter changed moves likeness across
  // the thresholds), tiny ones, and some in KaTeX's wrappers.
  auto formula = [&]() -> std::string {
    int kind = pick(6);
    if (kind == 0) return std::string(1, static_cast<char>('a' + pick(3))) + " @";
    if (kind == 1) return cat("<msub> ", {std::string(1, static_cast<char>('a' + pick(3))), " @ 1 @ @"});
    std::string letters;
    // Three to five letters out of six, so unrelated rows often share some and their likeness
    // falls on either side of the thresholds.
    for (int k = 3 + pick(3); k > 0; --k) letters += static_cast<char>('a' + pick(6));
    return kind == 2 ? cat("<semantics> ", {flat(letters), " @"}) : flat(letters);
  };
  // Each letter from a to f is replaced one time in three, possibly by itself, so the result can
  // equal the input. Letters within tag names count too, such as the b of msub. The length never
  // changes, which matters for the ids given below.
  auto changed = [&](std::string f) {
    for (char& c : f)
      if (c >= 'a' && c <= 'f' && pick(3) == 0) c = static_cast<char>('a' + pick(6));
    return f;
  };
  std::size_t compared = 0, unique = 0;
  for (int round = 0; round < 10000; ++round) {
    // Both the old side and the insertions draw from these four formulas, which is what makes
    // twins frequent.
    std::vector<std::string> pool;
    for (int k = 0; k < 4; ++k) pool.push_back(formula());
    std::vector<std::string> old_side;
    for (int k = pick(7); k > 0; --k) old_side.push_back(pick(3) == 0 ? pool[pick(4)] : formula());
    std::vector<std::string> new_side = old_side;
    for (int edits = 1 + pick(3); edits > 0; --edits) {
      // at may equal the size, which is a valid place to insert but not to erase or change. An
      // operation whose condition fails falls through to the last branch, which adds a twin if
      // there is room.
      int at = pick(static_cast<int>(new_side.size()) + 1), op = pick(5);
      if (op == 0 && at < static_cast<int>(new_side.size())) {
        new_side.erase(new_side.begin() + at);
      } else if (op == 1) {
        new_side.insert(new_side.begin() + at, pick(2) ? pool[pick(4)] : formula());
      } else if (op == 2 && !new_side.empty()) {  // a move
        // Copied before the erase, which would otherwise destroy it. With twins the first equal
        // one is taken out, which makes no difference to the text of the document beyond its
        // order.
        std::string f = new_side[pick(static_cast<int>(new_side.size()))];
        new_side.erase(std::find(new_side.begin(), new_side.end(), f));
        new_side.insert(new_side.begin() + pick(static_cast<int>(new_side.size()) + 1), f);
      } else if (op == 3 && at < static_cast<int>(new_side.size())) {
        new_side[at] = changed(new_side[at]);
      } else if (new_side.size() < 8 && !new_side.empty()) {  // a twin
        new_side.insert(new_side.begin() + at, new_side[pick(static_cast<int>(new_side.size()))]);
      }
    }
    // Ids now and then: numbering places, or naming formulas.
    if (int ids = pick(4); ids > 0) {
      // By place, the k-th formula gets pk, so an insertion shifts the ids of all that follow it.
      // Otherwise the id comes from the length of the text modulo 5: a formula keeps it when it
      // moves or has letters replaced, and different formulas in one document can end up with the
      // same id.
      auto label = [&](std::vector<std::string>& side, bool by_place) {
        for (std::size_t k = 0; k < side.size(); ++k)
          side[k] = cat(by_place ? "p" : "n", {std::to_string(by_place ? k : side[k].size() % 5), ":", side[k]});
      };
      label(old_side, ids == 1);
      label(new_side, ids == 1);
    }
    version o = make(old_side), n = make(new_side);
    std::string name = "round " + std::to_string(round);
    std::optional<std::vector<alignment>> allowed = reference_alignments(o.formulas, n.formulas);
    // Runs before the check for a missing reference answer, so the invariants are tested in every
    // round, including those that cannot be compared.
    alignment fast = run(o, n, name);
    if (!allowed) continue;
    // Distinct alignments can have the same description, so a set is used and a round counts as
    // unique when one text is left.
    std::set<std::string> wants;
    for (const alignment& r : *allowed) wants.insert(describe(r));
    ++compared;
    unique += wants.size() == 1;
    EXPECT_TRUE(wants.count(describe(fast))) << name << ": got " << describe(fast) << "\nallowed "
                                             << *wants.begin() << " (of " << wants.size() << ")";
  }
  // The bounds bind rarely, and most cases have one answer.
  EXPECT_GT(compared, 8000u);
  EXPECT_GT(unique, compared / 2);
}

TEST(Align, MemoryBudget) {
  version o = make({a, b, c}), n = make({c, a, b2});
  std::size_t need = align_memory(o.formulas, n.formulas);
  // Also keeps need - 1 below from wrapping around to the largest size, which would lift the limit
  // instead of tightening it.
  EXPECT_GT(need, 0u);
  // The limit is inclusive: one byte less than the estimate is refused and the exact estimate is
  // accepted.
  EXPECT_FALSE(align_formulas(o.formulas, n.formulas, need - 1));
  EXPECT_TRUE(align_formulas(o.formulas, n.formulas, need));
  // Only the estimate is computed for the thousand formulas; they are not aligned.
  version big = make(std::vector<std::string>(1000, sum1));
  EXPECT_GT(align_memory(big.formulas, big.formulas), need);
}

}  // namespace
