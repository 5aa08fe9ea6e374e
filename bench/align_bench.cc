// Benchmark of the document alignment on generated versions: prints one line per case
// with its formula counts, seconds, the memory estimate and the entry counts.
// Usage: mathdiff_align_bench [CASE...]   (cases: edits distinct duplicates near near-all 8193
// twins prose); prose compares the text of two documents instead.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/heap_count.h"
#include "compare/align.h"
#include "compare/prose.h"

namespace {

using side = std::vector<forest>;

// A formula of about 30 tokens, different for every k.
forest distinct(int k, const char* op = "+") {
  return {"<mrow>", "<msub>", "x", "@", std::to_string(k), "@", "@", op, "@",
          "<mfrac>", "<mrow>", "y", "@", "+", "@", std::to_string(k % 97), "@", "@",
          "<msup>", "z", "@", std::to_string(k % 13), "@", "@", "@", "=", "@", "0", "@", "@"};
}

// A 200-token formula, the same for every k but one leaf.
forest near_identical(int k, bool changed) {
  forest f{"<mrow>"};
  for (int leaf = 0; leaf < 99; ++leaf) {
    std::string label(1, 't');  // t0 ... t9
    label += std::to_string(leaf % 10);
    f.push_back(leaf == 50 ? std::to_string(k) : leaf == 30 && changed ? "w" : label);
    f.push_back("@");
  }
  f.push_back("@");
  return f;
}

// A formula of another shape than distinct's.
forest other(int k) {
  return {"<msqrt>", "<mrow>", "n", "@", "!", "@", std::to_string(k), "@", "@", "@"};
}

// 20,000 formulas; the new version has 1% of them removed, 1% added (of another
// shape), 1% changed, 1% moved elsewhere and 0.5% moved and changed.
void edits(side& x, side& y) {
  std::mt19937 random(7);
  std::size_t made[6] = {};  // removed, added, changed, moved, moved and changed, kept
  for (int k = 0; k < 20000; ++k) x.push_back(distinct(k));
  std::vector<forest> moving;
  for (int k = 0; k < 20000; ++k) {
    unsigned r = random() % 1000;
    ++made[r < 10 ? 0 : r < 20 ? 1 : r < 30 ? 2 : r < 40 ? 3 : r < 45 ? 4 : 5];
    if (r < 10) {
      continue;  // removed
    } else if (r < 20) {
      y.push_back(distinct(k));
      y.push_back(other(k));  // added
    } else if (r < 30) {
      y.push_back(distinct(k, "-"));  // changed
    } else if (r < 45) {
      moving.push_back(distinct(k, r < 40 ? "+" : "-"));  // moved, moved and changed
    } else {
      y.push_back(distinct(k));
    }
    // Moving formulas land some way further on.
    if (moving.size() > 10) y.push_back(moving.front()), moving.erase(moving.begin());
  }
  y.insert(y.end(), moving.begin(), moving.end());
  std::printf("edits made: removed %zu added %zu changed %zu moved %zu moved and changed %zu\n",
              made[0], made[1], made[2], made[3], made[4]);
}

// 20,000 formulas against 20,000 others: nothing pairs, every one is searched.
void all_distinct(side& x, side& y) {
  for (int k = 0; k < 20000; ++k) x.push_back(distinct(k)), y.push_back(distinct(20000 + k));
}

// 4,000 near-identical 200-token formulas, one in a hundred changed (near) or all (near-all).
void near(side& x, side& y, bool all) {
  for (int k = 0; k < 4000; ++k) {
    x.push_back(near_identical(k, false));
    y.push_back(near_identical(k, all || k % 100 == 0));
  }
}

// 20,000 formulas of 2,000 kinds in random order, more of some kinds on one side.
void duplicates(side& x, side& y) {
  std::mt19937 random(11);
  for (int k = 0; k < 20000; ++k) x.push_back(distinct(random() % 2000));
  for (int k = 0; k < 20000; ++k) y.push_back(distinct(random() % 2000));
}

// 8,193 formulas; the new version lacks one and has one changed.
void one_removed_one_changed(side& x, side& y) {
  for (int k = 0; k < 8193; ++k) x.push_back(distinct(k));
  for (int k = 0; k < 8193; ++k)
    if (k != 100) y.push_back(distinct(k, k == 5000 ? "-" : "+"));
}

// 20,000 formulas, a quarter of them one of 8 small ones (x, n, ...), the rest
// distinct; the new version has 50 of the small ones added and 50 removed here and
// there, so that every later twin shifts.
void twins(side& x, side& y) {
  std::mt19937 random(5);
  auto small = [](int k) { return forest{std::string(1, static_cast<char>('a' + k)), "@"}; };
  for (int k = 0; k < 20000; ++k) x.push_back(k % 4 == 0 ? small(static_cast<int>(random() % 8)) : distinct(k));
  y = x;
  for (int k = 0; k < 50; ++k) {
    y.insert(y.begin() + static_cast<std::ptrdiff_t>(random() % y.size()), small(static_cast<int>(random() % 8)));
    std::size_t at = random() % y.size();
    while (y[at].size() != 2) at = (at + 1) % y.size();
    y.erase(y.begin() + static_cast<std::ptrdiff_t>(at));
  }
}

// Two versions of 200,000 words of prose in 4,000 paragraphs, 1,000 words changed,
// 100 paragraphs added.
void prose() {
  std::mt19937 random(9);
  std::vector<mathml::prose_word> x, y;
  for (int k = 0; k < 200000; ++k) {
    x.push_back({std::string("w").append(std::to_string(random() % 5000)), 1 + k / 10});
    if (k % 50 == 49) x.push_back({mathml::paragraph_end, 1 + k / 10});
  }
  y = x;
  for (int k = 0; k < 1000; ++k) y[random() % y.size()].text.assign("changed");
  for (int k = 0; k < 100; ++k) {
    std::size_t at = random() % y.size();
    y.insert(y.begin() + static_cast<std::ptrdiff_t>(at), {{"new", 1}, {"words", 1}, {mathml::paragraph_end, 1}});
  }
  std::size_t before = heap_live;
  heap_peak = heap_live;
  auto start = std::chrono::steady_clock::now();
  std::vector<compare::text_change> got = compare::compare_prose(x, y);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-10s %6zu %6zu %7.3f s  heap %6.1f MB  passages %zu\n", "prose", x.size(), y.size(),
              seconds, (heap_peak - before) / 1048576.0, got.size());
}

void run(const char* name) {
  if (!std::strcmp(name, "prose")) return prose();
  side x, y;
  if (!std::strcmp(name, "edits")) edits(x, y);
  else if (!std::strcmp(name, "distinct")) all_distinct(x, y);
  else if (!std::strcmp(name, "near")) near(x, y, false);
  else if (!std::strcmp(name, "near-all")) near(x, y, true);
  else if (!std::strcmp(name, "duplicates")) duplicates(x, y);
  else if (!std::strcmp(name, "8193")) one_removed_one_changed(x, y);
  else if (!std::strcmp(name, "twins")) twins(x, y);
  else { std::fprintf(stderr, "mathdiff_align_bench: no case %s\n", name); return; }
  std::vector<align_formula> fx, fy;
  for (const forest& f : x) fx.push_back({"", &f, {}});
  for (const forest& f : y) fy.push_back({"", &f, {}});
  std::size_t before = heap_live;
  heap_peak = heap_live;
  auto start = std::chrono::steady_clock::now();
  std::optional<alignment> a = align_formulas(fx, fy);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("%-10s %6zu %6zu %7.3f s  heap %6.1f MB of estimated %6.1f MB  "
              "unchanged %zu moved %zu changed %zu added %zu removed %zu\n",
              name, fx.size(), fy.size(), seconds, (heap_peak - before) / 1048576.0,
              align_memory(fx, fy) / 1048576.0, a->unchanged, a->moved, a->changed, a->added,
              a->removed);
}

}  // namespace

int main(int argc, char** argv) {
  const char* all[] = {"edits", "distinct", "duplicates", "near", "near-all", "8193", "twins", "prose"};
  if (argc == 1)
    for (const char* name : all) run(name);
  for (int k = 1; k < argc; ++k) run(argv[k]);
}
