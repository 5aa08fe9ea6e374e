// Normalisation: one plan over a flat tree, used for formulas and token forests.
#include "mathml/normalise.h"

#include <string_view>

#include "mathml/classes.h"
#include "model/utf8.h"

namespace mathml {

namespace {

enum class kind : std::uint8_t {
  other,         // any element with arguments in fixed places (mfrac, msup, ...)
  token,         // a token element: one leaf, nothing inside is touched
  row,           // mrow
  inferred_row,  // its content is a row: math, msqrt, mtd, ...
  style,         // mstyle, mpadded, mphantom under the style rule
  semantics,     // replaced by its chosen child
  dropped,       // an invisible operator or mspace under the invisible rule
};

// One node of the tree to plan on, in pre-order.
struct item {
  kind k = kind::other;
  std::uint32_t end = 0;  // one past its subtree
  std::int32_t parent = -1;
};

enum class act : std::uint8_t { keep, splice, drop, as_row };

bool is_style_name(std::string_view n) {
  return n == "mstyle" || n == "mpadded" || n == "mphantom";
}
bool is_inferred_row_name(std::string_view n) {
  return n == "math" || n == "msqrt" || n == "mstyle" || n == "mtd" || n == "menclose" ||
         n == "mpadded" || n == "mphantom" || n == "merror";
}
bool is_annotation_name(std::string_view n) { return n == "annotation" || n == "annotation-xml"; }

// Text that is exactly one invisible operator (white space around it aside: every
// Unicode space, as the converter strips them from a token's text).
bool is_invisible_operator(std::string_view text) {
  std::size_t i = 0;
  int seen = 0;
  while (i < text.size()) {
    std::optional<char32_t> c = utf8::next(text, i);
    if (!c) return false;
    if (is_unicode_space(*c)) continue;
    if (*c < 0x2061 || *c > 0x2064 || ++seen > 1) return false;
  }
  return seen == 1;
}

kind kind_of(std::string_view name, const normalisation& how) {
  if (is_token_element(name)) return kind::token;
  if (name == "mspace" && how.invisible) return kind::dropped;
  if (name == "mrow") return kind::row;
  if (is_style_name(name) && how.style) return kind::style;
  if (is_inferred_row_name(name)) return kind::inferred_row;
  if (name == "semantics") return kind::semantics;
  return kind::other;
}

// How many nodes a node puts in a row that holds it; the chosen child of each
// semantics element (-1: none).
void count(const std::vector<item>& items, const normalisation& how,
           std::vector<std::int64_t>& units, std::vector<std::int32_t>& chosen,
           const std::vector<bool>& annotation) {
  std::size_t n = items.size();
  units.assign(n, 1);
  chosen.assign(n, -1);
  for (std::size_t i = n; i-- > 0;) {
    const item& it = items[i];
    auto children_sum = [&] {
      std::int64_t sum = 0;
      for (std::uint32_t c = static_cast<std::uint32_t>(i) + 1; c < it.end; c = items[c].end)
        sum += units[c];
      return sum;
    };
    switch (it.k) {
      case kind::dropped:
        units[i] = 0;
        break;
      case kind::row:
        if (how.grouping) units[i] = children_sum();
        break;
      case kind::style:
        units[i] = children_sum();
        break;
      case kind::semantics:
        for (std::uint32_t c = static_cast<std::uint32_t>(i) + 1; c < it.end; c = items[c].end)
          if (!annotation[c]) {
            chosen[i] = static_cast<std::int32_t>(c);
            break;
          }
        units[i] = chosen[i] >= 0 ? units[chosen[i]] : 0;
        break;
      default:
        break;
    }
  }
}

// Where a node stands: in a row, in a fixed place, or as the one node left of a
// spliced single-child wrapper in a fixed place.
enum class place : std::uint8_t { row, fixed, single };

// The action for every node; item 0 is the root, which is kept as a row.
std::vector<act> plan(const std::vector<item>& items, const std::vector<bool>& annotation,
                      const normalisation& how) {
  std::vector<std::int64_t> units;
  std::vector<std::int32_t> chosen;
  count(items, how, units, chosen, annotation);
  std::vector<act> acts(items.size(), act::keep);
  struct frame {
    std::uint32_t end;
    place where;  // of its children
  };
  std::vector<frame> open;
  if (items.empty()) return acts;
  open.push_back({items[0].end, place::row});
  for (std::uint32_t i = 1; i < items.size();) {
    while (open.size() > 1 && open.back().end <= i) open.pop_back();
    const item& it = items[i];
    place where = open.back().where;
    std::uint32_t next = i + 1;
    auto skip = [&](act a) {
      acts[i] = a;
      next = it.end > i ? it.end : i + 1;
    };
    auto enter = [&](act a, place inside) {
      acts[i] = a;
      if (it.end > i + 1) open.push_back({it.end, inside});
    };
    if (it.parent >= 0 && items[it.parent].k == kind::semantics &&
        chosen[it.parent] != static_cast<std::int32_t>(i)) {
      skip(act::drop);
    } else {
      switch (it.k) {
        case kind::dropped:
          skip(act::drop);
          break;
        case kind::token:
          skip(act::keep);  // its inside is copied with it
          break;
        case kind::row:
          if (how.grouping && where == place::row)
            enter(act::splice, place::row);
          else if (how.grouping && units[i] <= 1 && where == place::single)
            enter(act::splice, place::single);
          else if (how.grouping && units[i] == 1)
            enter(act::splice, place::single);
          else
            enter(act::keep, place::row);
          break;
        case kind::style:
          if (where == place::row)
            enter(act::splice, place::row);
          else if (units[i] == 1 || (units[i] == 0 && where == place::single))
            enter(act::splice, place::single);
          else
            enter(act::as_row, place::row);
          break;
        case kind::semantics:
          enter(act::splice, where);
          break;
        case kind::inferred_row:
          enter(act::keep, place::row);
          break;
        case kind::other:
          enter(act::keep, place::fixed);
          break;
      }
    }
    i = next;
  }
  return acts;
}

}  // namespace

normalised normalise(const formula& f, const normalisation& how) {
  normalised out;
  std::size_t n = f.nodes.size();
  std::vector<item> items(n);
  std::vector<bool> annotation(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    const node& nd = f.nodes[i];
    items[i].k = i == 0 ? kind::inferred_row : kind_of(nd.name, how);
    items[i].end = nd.end;
    items[i].parent = nd.parent;
    annotation[i] = is_annotation_name(nd.name);
    if (how.invisible && nd.name == "mo") {
      std::string text;
      for (std::size_t k = i; k < nd.end && k < n; ++k) text += f.nodes[k].text;
      if (is_invisible_operator(text)) items[i].k = kind::dropped;
    }
  }
  std::vector<act> acts = plan(items, annotation, how);
  // Copy the kept nodes, giving each the nearest kept ancestor as parent.
  std::vector<std::int32_t> new_index(n, -1);
  std::vector<std::uint32_t> open;  // original indices of kept nodes whose subtree is open
  for (std::size_t i = 0; i < n;) {
    while (!open.empty() && f.nodes[open.back()].end <= i) {
      out.result.nodes[new_index[open.back()]].end =
          static_cast<std::uint32_t>(out.result.nodes.size());
      open.pop_back();
    }
    const node& nd = f.nodes[i];
    std::size_t stop = nd.end > i ? nd.end : i + 1;
    if (acts[i] == act::drop) {
      i = stop;
      continue;
    }
    if (acts[i] == act::splice) {
      ++i;
      continue;
    }
    bool whole = items[i].k == kind::token;  // copied with everything inside
    std::size_t last = whole ? stop : i + 1;
    for (std::size_t k = i; k < last; ++k) {
      node copy = f.nodes[k];
      std::int32_t up =
          k == i ? (open.empty() ? -1 : new_index[open.back()]) : new_index[copy.parent];
      copy.parent = up;
      if (k == i && acts[i] == act::as_row) copy.name = "mrow";
      new_index[k] = static_cast<std::int32_t>(out.result.nodes.size());
      out.result.nodes.push_back(std::move(copy));
      out.origin.push_back(static_cast<std::int32_t>(k));
    }
    if (whole) {
      // Inner nodes' ends: one past their last inner descendant.
      for (std::size_t k = i; k < last; ++k)
        out.result.nodes[new_index[k]].end = static_cast<std::uint32_t>(new_index[k]) +
                                             static_cast<std::uint32_t>(f.nodes[k].end - k);
      i = last;
      continue;
    }
    open.push_back(static_cast<std::uint32_t>(i));
    ++i;
  }
  while (!open.empty()) {
    out.result.nodes[new_index[open.back()]].end =
        static_cast<std::uint32_t>(out.result.nodes.size());
    open.pop_back();
  }
  return out;
}

void normalise_tokens(forest& tokens, ints& lines, const normalisation& how) {
  if (!how.any() || tokens.empty()) return;
  // Items: a synthetic root, then one per label; per item its label and closer.
  std::vector<item> items(1);
  std::vector<std::size_t> label_at(1, 0), closer_at(1, 0);
  std::vector<std::uint32_t> open = {0};
  for (std::size_t t = 0; t < tokens.size(); ++t) {
    const std::string& tok = tokens[t];
    if (!tok.empty() && tok[0] == '@') {
      if (open.size() <= 1) return;  // not a well-formed forest: left as it is
      items[open.back()].end = static_cast<std::uint32_t>(items.size());
      closer_at[open.back()] = t;
      open.pop_back();
      continue;
    }
    item it;
    it.parent = static_cast<std::int32_t>(open.back());
    if (tok.size() > 2 && tok.front() == '<' && tok.back() == '>')
      it.k = kind_of(std::string_view(tok).substr(1, tok.size() - 2), how);
    else
      it.k = how.invisible && is_invisible_operator(tok) ? kind::dropped : kind::token;
    if (it.k == kind::semantics) it.k = kind::other;  // only files have annotations
    open.push_back(static_cast<std::uint32_t>(items.size()));
    items.push_back(it);
    label_at.push_back(t);
    closer_at.push_back(t);
  }
  if (open.size() != 1) return;
  items[0].k = kind::inferred_row;
  items[0].end = static_cast<std::uint32_t>(items.size());
  std::vector<act> acts = plan(items, std::vector<bool>(items.size(), false), how);
  std::vector<bool> gone(tokens.size(), false);
  for (std::size_t i = 1; i < items.size(); ++i) {
    if (acts[i] == act::drop) {
      for (std::size_t k = i; k < items[i].end; ++k) gone[label_at[k]] = gone[closer_at[k]] = true;
    } else if (acts[i] == act::splice) {
      gone[label_at[i]] = gone[closer_at[i]] = true;
    } else if (acts[i] == act::as_row) {
      tokens[label_at[i]] = "<mrow>";
    }
  }
  forest kept_tokens;
  ints kept_lines;
  for (std::size_t t = 0; t < tokens.size(); ++t) {
    if (gone[t]) continue;
    kept_tokens.push_back(std::move(tokens[t]));
    if (t < lines.size()) kept_lines.push_back(lines[t]);
  }
  tokens = std::move(kept_tokens);
  lines = std::move(kept_lines);
}

}  // namespace mathml
