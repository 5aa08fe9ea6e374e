// The insert line estimate for the fast engine.
//
// The plain estimate copies the source lines, appends -1, inserts each (line1,
// line2) pair before the first smaller entry, removes the first entry equal to
// each deleted line, and reads one position. Here:
//  - the lines with the inserts replayed are kept per source forest; the next
//    estimate for the same source usually extends the same insert list by one
//    operation, so only that one is replayed;
//  - the first smaller entry is found by binary search on running minima;
//  - deletes of different values commute, so they are applied while reading as
//    "skip the first k occurrences of v".
#include "engine/fast_lineno.h"

#include <algorithm>

#include "model/records.h"

namespace fast {

std::int32_t line_estimate::at(id s, std::uint32_t index, const script& partial) {
  // Deletes only shrink the list: an index past every possible entry finds nothing.
  if (index >= f_.src(s).tokens + 1 + 2 * std::size_t{partial.live_ins}) return no_line;
  if (cache_.size() <= s) cache_.resize(s + 1);
  cached& c = cache_[s];
  const ints& lines = inserted(c, s, partial.ins);
  return kept(lines, removed(c, partial.del), index);
}

const ints& line_estimate::inserted(cached& c, id s, seq ins) {
  replay& r = c.ins;
  if (r.known && r.ins == ins) return r.lines;
  seq todo = ins;
  if (!r.known || !ops_.extends(ins, r.ins, todo)) {
    r.lines.clear();
    f_.src_lines(s, f_.src(s).tokens, r.lines);
    r.lines.push_back(no_line);
    r.floor.resize(r.lines.size());
    std::int32_t low = r.lines[0];
    for (std::size_t i = 0; i < r.lines.size(); ++i) r.floor[i] = low = std::min(low, r.lines[i]);
    todo = ins;
  }
  ops_.each(todo, [&](const op& o) {
    if (o.line1 != 0) r.insert(o.line1, o.line2);
  });
  r.ins = ins;
  r.known = true;
  return r.lines;
}

// The first entry below a is where the running minimum first drops below a.
void line_estimate::replay::insert(std::int32_t a, std::int32_t b) {
  auto at = std::partition_point(floor.begin(), floor.end(), [&](std::int32_t m) { return m >= a; });
  if (at == floor.end()) return;
  std::size_t p = at - floor.begin();
  lines.insert(lines.begin() + p, {a, b});
  // Everything before p is at least a, so the minimum there is a, then min(a, b);
  // after the pair it only changes where the old minimum was above b.
  floor.insert(floor.begin() + p, {a, std::min(a, b)});
  for (std::size_t j = p + 2; j < floor.size() && floor[j] > b; ++j) floor[j] = b;
}

line_estimate::removal& line_estimate::removed(cached& c, seq del) {
  removal& r = c.del;
  if (r.known && r.del == del) return r;
  scratch_.clear();
  ops_.each(del, [&](const op& o) {
    if (o.line1 == 0) return;
    scratch_.push_back(o.line1);
    scratch_.push_back(o.line2);
  });
  std::sort(scratch_.begin(), scratch_.end());
  r.values.clear();
  r.counts.clear();
  for (std::int32_t v : scratch_) {
    if (r.values.empty() || r.values.back() != v) {
      r.values.push_back(v);
      r.counts.push_back(0);
    }
    ++r.counts.back();
  }
  r.dense.clear();
  if (!r.values.empty()) {
    std::int64_t span = std::int64_t{r.values.back()} - r.values.front();
    if (span <= 16 * static_cast<std::int64_t>(r.values.size()) + 256) {
      r.low = r.values.front();
      r.dense.assign(span + 1, 0);
      for (std::size_t i = 0; i < r.values.size(); ++i) r.dense[r.values[i] - r.low] = r.counts[i];
    }
  }
  r.del = del;
  r.known = true;
  return r;
}

// The entry at index once the first k occurrences of every removed value are skipped.
std::int32_t line_estimate::kept(const ints& lines, removal& gone, std::uint32_t index) {
  if (gone.values.empty()) return index < lines.size() ? lines[index] : no_line;
  std::size_t seen = 0;
  if (!gone.dense.empty()) {
    // Spend removals in the cached table and give them back afterwards.
    spent_.clear();
    std::int32_t found = no_line;
    for (std::int32_t v : lines) {
      std::uint32_t off = static_cast<std::uint32_t>(v) - static_cast<std::uint32_t>(gone.low);
      if (off < gone.dense.size() && gone.dense[off] > 0) {
        --gone.dense[off];
        spent_.push_back(off);
        continue;
      }
      if (seen++ == index) {
        found = v;
        break;
      }
    }
    for (std::uint32_t off : spent_) ++gone.dense[off];
    return found;
  }
  left_ = gone.counts;
  for (std::int32_t v : lines) {
    if (v >= gone.values.front() && v <= gone.values.back()) {
      auto it = std::lower_bound(gone.values.begin(), gone.values.end(), v);
      std::size_t k = it - gone.values.begin();
      if (*it == v && left_[k] > 0) {
        --left_[k];
        continue;
      }
    }
    if (seen++ == index) return v;
  }
  return no_line;
}

}  // namespace fast
