// Whole documents: every formula of one version against every formula of another.
#include "cli/documents.h"

#include <algorithm>
#include <map>
#include <new>
#include <tuple>
#include <vector>

#include "cli/driver.h"
#include "cli/formulas.h"
#include "cli/json.h"
#include "cli/memory_limit.h"
#include "mathml/latex.h"

namespace {

using formulas = std::vector<formula_entry>;

// Beyond this many cells the alignment keeps only the common start and end.
constexpr std::size_t max_cells = std::size_t{1} << 26;

// Compares tokens alone, so a formula that only moved to another line or has a new id still counts
// as equal.
bool same(const formula_entry& a, const formula_entry& b) { return a.expr.tokens == b.expr.tokens; }

// Gives the formulas of one side, or nullopt when the text can't be converted. Notes are appended,
// so those of both documents gather in one list.
std::optional<formulas> read(const std::optional<document_text>& doc,
                             std::optional<mathml::syntax> kind,
                             const mathml::convert_options& options, std::string& error,
                             std::vector<std::string>& notes) {
  // A missing document reads as an empty list, which makes all formulas of the other side come out
  // as added or removed.
  if (!doc) return formulas{};
  if (!doc->latex) return file_formulas(doc->name, doc->text, error, kind, options);
  std::optional<mathml::latex_formulas> f =
      mathml::convert_latex_document(doc->text, doc->name, error, options, doc->include_dir);
  if (!f) return std::nullopt;
  notes.insert(notes.end(), f->notes.begin(), f->notes.end());
  return std::move(f->formulas);
}

// Pairs equal formulas of the unpaired ones, a[i] with b[j], by longest common
// subsequence; src_of[j] receives the partner of b[j].
void align(const formulas& x, const formulas& y, const std::vector<int>& a,
           const std::vector<int>& b, std::vector<int>& src_of) {
  // The common start and end are paired first, which leaves [lo, n) of a and [lo, m) of b for the
  // table and keeps it small when little has changed.
  std::size_t lo = 0, n = a.size(), m = b.size();
  while (lo < n && lo < m && same(x[a[lo]], y[b[lo]])) src_of[b[lo]] = a[lo], ++lo;
  while (n > lo && m > lo && same(x[a[n - 1]], y[b[m - 1]])) src_of[b[m - 1]] = a[n - 1], --n, --m;
  std::size_t rows = n - lo, cols = m - lo;
  // At four bytes a cell the limit holds the table to about 256 MiB. Past it the middle stays
  // unpaired here, and pair_formulas later pairs it by position.
  if (rows == 0 || cols == 0 || rows * cols > max_cells) return;
  // len[i][j]: the longest common subsequence of the rows from i and the columns from j.
  std::vector<std::uint32_t> len((rows + 1) * (cols + 1), 0);
  // The extra last row and column stay 0, as the base case for an empty remainder.
  auto at = [&](std::size_t i, std::size_t j) -> std::uint32_t& { return len[i * (cols + 1) + j]; };
  // Filling from the end lets the walk below go forward through both lists.
  for (std::size_t i = rows; i-- > 0;)
    for (std::size_t j = cols; j-- > 0;)
      at(i, j) = same(x[a[lo + i]], y[b[lo + j]]) ? at(i + 1, j + 1) + 1
                                                  : std::max(at(i + 1, j), at(i, j + 1));
  for (std::size_t i = 0, j = 0; i < rows && j < cols;) {
    // Taking an equal pair at once never shortens the common subsequence.
    if (same(x[a[lo + i]], y[b[lo + j]])) {
      src_of[b[lo + j]] = a[lo + i];
      ++i, ++j;
    } else if (at(i + 1, j) >= at(i, j + 1)) {
      // On a tie the source side is skipped: for source A B and target B A, A is passed over and B
      // is paired.
      ++i;
    } else {
      ++j;
    }
  }
}

// src_of[j]: the source formula paired with target formula j, or -1.
std::vector<int> pair_formulas(const formulas& x, const formulas& y) {
  std::vector<int> src_of(y.size(), -1);
  std::vector<char> taken(x.size(), 0);
  // Filled from the last target to the first, so that the first of several targets sharing an id
  // is the one kept.
  std::map<std::string, int> target_ids;
  for (std::size_t j = y.size(); j-- > 0;)
    if (!y[j].id.empty()) target_ids[y[j].id] = static_cast<int>(j);
  for (std::size_t i = 0; i < x.size(); ++i) {
    auto it = x[i].id.empty() ? target_ids.end() : target_ids.find(x[i].id);
    // The first source formula with an id takes the target; later duplicates go on to the
    // alignment. Formulas paired by id need not be equal and may cross other pairs.
    if (it == target_ids.end() || src_of[it->second] >= 0) continue;
    src_of[it->second] = static_cast<int>(i);
    taken[i] = 1;
  }
  std::vector<int> a, b;  // the formulas left unpaired by id
  for (std::size_t i = 0; i < x.size(); ++i)
    if (!taken[i]) a.push_back(static_cast<int>(i));
  for (std::size_t j = 0; j < y.size(); ++j)
    if (src_of[j] < 0) b.push_back(static_cast<int>(j));
  align(x, y, a, b, src_of);
  // Between two paired formulas (in order on both sides), the unpaired ones on both
  // sides pair in order as changed formulas.
  for (std::size_t i = 0; i < x.size(); ++i) taken[i] = 0;
  // Rebuilt from src_of, because align records its pairs only there.
  for (int i : src_of)
    if (i >= 0) taken[i] = 1;
  int last_src = -1, last_dst = -1;
  // The extra step at y.size() acts as a closing pair, so the gap after the last real pair is
  // filled too.
  for (int j = 0; j <= static_cast<int>(y.size()); ++j) {
    bool end = j == static_cast<int>(y.size());
    // A pair that runs backwards in the source stays paired but doesn't bound a gap.
    if (!end && (src_of[j] < 0 || src_of[j] < last_src)) continue;
    int upto = end ? static_cast<int>(x.size()) : src_of[j];
    // With src_of {0, -1, 3} and four source formulas, the gap before target 2 holds sources 1 and
    // 2: target 1 takes source 1, and source 2 stays unpaired.
    int i = last_src + 1;
    for (int k = last_dst + 1; k < j; ++k) {
      if (src_of[k] >= 0) continue;
      while (i < upto && taken[i]) ++i;
      // Targets left over once the gap's sources run out keep -1 and are reported as added.
      if (i == upto) break;
      src_of[k] = i;
      taken[i++] = 1;
    }
    last_src = upto, last_dst = j;
  }
  return src_of;
}

// One difference to report: both sides set for a changed formula, src alone for a removed one, dst
// alone for an added one.
struct entry {
  int src = -1, dst = -1;  // -1 where the side does not apply
};

// The index is printed as passed, counting from 0.
std::string formula_place(const char* what, int index, std::int32_t line) {
  return std::string(what) + " " + std::to_string(index) + " (line " + std::to_string(line) + ")";
}

// Gives two fields without braces, such as "source_index": 3, "source_line": 12. The side is not
// escaped.
std::string json_place(const char* side, int index, std::int32_t line) {
  std::string out = "\"";
  out += side;
  out += "_index\": ";
  out += std::to_string(index);
  out += ", \"";
  out += side;
  out += "_line\": ";
  out += std::to_string(line);
  return out;
}

}  // namespace

// Returns nullopt with error set if either document can't be read, any changed pair can't be
// compared, or memory runs out; no partial report is returned.
std::optional<documents_report> compare_documents(const std::optional<document_text>& old_doc,
                                                  const std::optional<document_text>& new_doc,
                                                  bool json, std::string& error,
                                                  std::size_t memory,
                                                  std::optional<mathml::syntax> kind,
                                                  const mathml::convert_options& options) {
  try {
    std::vector<std::string> notes;
    std::optional<formulas> x = read(old_doc, kind, options, error, notes), y;
    if (x) y = read(new_doc, kind, options, error, notes);
    // y is also empty when x failed, so this one test covers both reads.
    if (!y) return std::nullopt;
    std::vector<int> src_of = pair_formulas(*x, *y);

    // Changed and added formulas in target order; each removed one after the entry
    // of the nearest paired source formula before it.
    std::vector<int> dst_of(x->size(), -1);
    // Inverts src_of, in which a source index occurs at most once.
    for (std::size_t j = 0; j < y->size(); ++j)
      if (src_of[j] >= 0) dst_of[src_of[j]] = static_cast<int>(j);
    // Target j sorts at 2j and a removed formula at 2 * before + 1, just after target "before", or
    // at -1 ahead of everything. With src_of {0, 2}, removed source 1 gets key 1, between targets
    // 0 and 1. The second member keeps removed formulas with the same key in source order.
    std::vector<std::tuple<int, int, entry>> order;
    documents_report r;
    r.notes = std::move(notes);
    int before = -1;
    for (std::size_t i = 0; i < x->size(); ++i) {
      if (dst_of[i] >= 0) {
        // Unchanged formulas move this position too, though they get no entry.
        before = dst_of[i];
      } else {
        order.push_back({2 * before + 1, static_cast<int>(i), entry{static_cast<int>(i), -1}});
      }
    }
    for (std::size_t j = 0; j < y->size(); ++j) {
      int i = src_of[j];
      if (i >= 0 && same((*x)[i], (*y)[j])) {
        ++r.unchanged;
      } else if (i >= 0) {
        order.push_back({2 * static_cast<int>(j), i, entry{i, static_cast<int>(j)}});
      } else {
        order.push_back({2 * static_cast<int>(j), -1, entry{-1, static_cast<int>(j)}});
      }
    }
    // Only the two keys are compared, as entry has no ordering.
    std::stable_sort(order.begin(), order.end(), [](const auto& p, const auto& q) {
      return std::tie(std::get<0>(p), std::get<1>(p)) < std::tie(std::get<0>(q), std::get<1>(q));
    });

    std::string& out = r.text;
    if (json) out = "[";
    for (const auto& [key, tie, e] : order) {
      (void)key, (void)tie;
      // A null pointer marks the side that is absent; both set means a changed pair.
      const mathml::expression* s = e.src >= 0 ? &(*x)[e.src].expr : nullptr;
      const mathml::expression* d = e.dst >= 0 ? &(*y)[e.dst].expr : nullptr;
      std::string body;
      if (s && d) {
        ++r.changed;
        input in{s->tokens, d->tokens, s->lines, s->math_line, s->math_end_line};
        std::string why;
        std::optional<anchored> v = compare(in, why, memory, false);
        if (!v) {
          error = formula_place("formula", e.src, s->math_line) + " -> " +
                  formula_place("formula", e.dst, d->math_line) + ": " + why;
          return std::nullopt;
        }
        if (json) {
          std::vector<place> sp = places_of((*x)[e.src].source, *s),
                             dp = places_of((*y)[e.dst].source, *d);
          body = json_report(*v, {s->tokens, &sp}, {d->tokens, &dp});
        } else {
          body = report(v->script);
        }
      } else {
        ++(s ? r.removed : r.added);
      }
      if (json) {
        // A size of 1 means only the opening bracket is there, so the first object gets no comma.
        out += out.size() > 1 ? ",\n" : "\n";
        // The brace opened here is closed explicitly only when body is empty. Otherwise body, less
        // its first and last characters, follows and must bring the closing brace itself.
        std::string fields = "{\"kind\": \"";
        fields += s && d ? "changed" : s ? "removed" : "added";
        fields += "\"";
        if (s) fields += ", " + json_place("source", e.src, s->math_line);
        if (d) fields += ", " + json_place("target", e.dst, d->math_line);
        // The single-pair object, its own fields after these.
        out += body.empty() ? fields + "}" : fields + "," + body.substr(1, body.size() - 2);
      } else {
        if (!out.empty()) out += "\n";
        if (s && d)
          out += formula_place("Formula", e.src, s->math_line) + " -> " +
                 formula_place("formula", e.dst, d->math_line) + ":\n" + body;
        else
          out += s ? formula_place("Removed formula", e.src, s->math_line) + "\n"
                   : formula_place("Added formula", e.dst, d->math_line) + "\n";
      }
    }
    if (json) {
      // Without differences the result is "[]" on one line.
      out += order.empty() ? "]\n" : "\n]\n";
    } else {
      if (!out.empty()) out += "\n";
      out += std::to_string(r.unchanged) + (r.unchanged == 1 ? " formula" : " formulas") +
             " unchanged\n";
    }
    return r;
  } catch (const std::bad_alloc&) {
    // Also reached when the alignment table can't be allocated.
    error = "out of memory";
    return std::nullopt;
  }
}
