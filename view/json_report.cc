// The result as one JSON object (schema 1, described in doc/mathdiff-schema.json).
#include "view/json_report.h"

#include "mathml/classes.h"

namespace {

// Turns a comparison result into json_value trees and, through write_readable, into text. For one
// pair, json_pair computes the shape of each token list once and hands it to ops_of, which calls
// node_of for the valid ends of each anchor. For two documents, json_alignment walks the aligned
// formulas, skips the unchanged ones and merges the fields of json_pair into the object of each
// changed one. Views and sides hold references and pointers into the caller's data, so that data
// has to outlive them.
struct side_view {
  const json_side& side;
  tree_shape s;
};

json_value names_of(const std::vector<std::string>& names) {
  json_value list = json_value::array();
  for (const std::string& n : names) list.push(json_value::string(n));
  return list;
}

// Paths are given up to this depth; every node has its parent and position, so a
// report grows with the number of nodes, not with their number times their depth.
constexpr std::size_t path_depth = 32;

// Climbs from token to its root by parent, collecting positions, then writes them root first. In
// the test, z is child 1 of token 2, itself root 1, so its path is [1, 1]. The token must be in
// range; ops_of checks that with valid.
json_value node_of(const side_view& v, std::int32_t token) {
  ints path;
  // Stops at 33 entries, one more than path_depth, so a deep node costs 33 steps at most and is
  // still told apart from a path of exactly 32.
  for (std::int32_t t = token; t >= 0 && path.size() <= path_depth; t = v.s.parent[t])
    path.push_back(v.s.position[t]);
  json_value n = json_value::object();
  n.add("token", json_value::number(static_cast<long long>(token)));
  // A longer path is left out whole: cut short, it would lack its root end and start in the middle
  // of the tree.
  if (path.size() <= path_depth) {
    json_value p = json_value::array();
    for (std::size_t i = path.size(); i-- > 0;)
      p.push(json_value::number(static_cast<long long>(path[i])));
    n.add("path", std::move(p));
  }
  n.add("parent", json_value::number(static_cast<long long>(v.s.parent[token])));
  n.add("position", json_value::number(static_cast<long long>(v.s.position[token])));
  // Without places, or with fewer places than tokens, the line and column are left out.
  if (v.side.places && static_cast<std::size_t>(token) < v.side.places->size()) {
    const place& at = (*v.side.places)[token];
    n.add("line", json_value::number(static_cast<long long>(at.line)));
    n.add("column", json_value::number(static_cast<long long>(at.column)));
  }
  return n;
}

// A null view or a token of -1 counts as no node; this is how ops_of drops the side that an insert
// or a delete does not have.
bool valid(const side_view* v, std::int32_t token) {
  return v && token >= 0 && static_cast<std::size_t>(token) < v->side.tokens.size();
}

// ops[i] and at[i] describe the same operation, so both lists must be in the same order. A null
// src means inserts, a null dst deletes, and both views present a modify.
json_value ops_of(const char* name, const std::vector<ty>& ops, const std::vector<anchor>& at,
                  const side_view* src, const side_view* dst) {
  json_value list = json_value::array(true);
  bool modify = src && dst;
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const ty& op = ops[i];
    json_value o = json_value::object();
    o.add("kind", json_value::string(name));
    o.add("label", json_value::string(op.label));
    if (modify) {
      // The two labels are the paired nodes' own tokens.
      bool known = i < at.size() && valid(src, at[i].src) && valid(dst, at[i].dst);
      // Both texts are given or neither: if one end is unknown, old and new are both empty, and
      // the two keys are still there.
      o.add("old", json_value::string(known ? src->side.tokens[at[i].src] : ""));
      o.add("new", json_value::string(known ? dst->side.tokens[at[i].dst] : ""));
    }
    o.add("line1", json_value::number(static_cast<long long>(op.line1)));
    o.add("line2", json_value::number(static_cast<long long>(op.line2)));
    // An operation without an anchor keeps its kind, label and lines but gets no depth, weight or
    // nodes.
    if (i < at.size()) {
      o.add("depth", json_value::number(static_cast<long long>(at[i].depth)));
      o.add("weight", json_value::number(static_cast<double>(weight(at[i].depth))));
      if (valid(src, at[i].src)) o.add("source", node_of(*src, at[i].src));
      if (valid(dst, at[i].dst)) o.add("target", node_of(*dst, at[i].dst));
    }
    // Written at once: an operation is one line in either layout, and its text is far
    // smaller than its value.
    list.push(json_value::raw(write_one_line(o)));
  }
  return list;
}

}  // namespace

// Closers are not counted: the eight tokens a @ <msup> y @ z @ @ hold four nodes.
std::int32_t node_count(const forest& f) {
  std::int32_t n = 0;
  for (const std::string& t : f) n += !is_closer(t);
  return n;
}

double similarity(std::int32_t count, std::int32_t src_nodes, std::int32_t dst_nodes) {
  // Added in 64 bits, since the sum of two 32-bit counts can exceed 32 bits.
  std::int64_t all = std::int64_t{src_nodes} + dst_nodes;
  // Two changes between 4 and 3 nodes give 1 - 2/7, about 0.714. Two empty forests are handled
  // first, to avoid 0/0. The result lies in 0 to 1 as long as count is between 0 and the sum.
  return all == 0 ? 1.0 : 1.0 - static_cast<double>(count) / static_cast<double>(all);
}

json_value json_pair(const anchored& a, const json_side& src, const json_side& dst) {
  const var& v = a.script;
  std::int32_t ns = node_count(src.tokens), nt = node_count(dst.tokens);
  side_view sv{src, shape_of(src.tokens)}, dv{dst, shape_of(dst.tokens)};
  json_value out = json_value::object(true);
  out.add("cost", json_value::number(v.cost));
  out.add("count", json_value::number(static_cast<long long>(v.count)));
  out.add("schema", json_value::number(1LL));
  out.add("source_nodes", json_value::number(static_cast<long long>(ns)));
  out.add("target_nodes", json_value::number(static_cast<long long>(nt)));
  out.add("similarity", json_value::number(similarity(v.count, ns, nt)));
  // These keys appear only for a side that has unknown names; their absence means there are none.
  for (const auto& [key, side] : {std::pair{"source_unknown", &src}, std::pair{"target_unknown", &dst}})
    if (side->unknown && !side->unknown->empty()) out.add(key, names_of(*side->unknown));
  for (const auto& [name, side] : {std::pair{"source", &src}, std::pair{"target", &dst}})
    if (side->unconverted) {
      // Written only for an unconverted side; a converted one has neither key.
      out.add(std::string(name) + "_converted", json_value::boolean(false));
      out.add(std::string(name) + "_reason", json_value::string(*side->unconverted));
    }
  out.add("insert", ops_of("insert", v.ins, a.ins, nullptr, &dv));
  out.add("modify", ops_of("modify", v.mod, a.mod, &sv, &dv));
  out.add("delete", ops_of("delete", v.del, a.del, &sv, nullptr));
  json_value matches = json_value::array(true, 8);
  for (const anchor& m : a.matches)
    matches.push(json_value::raw("{\"source\": " + std::to_string(m.src) +
                                 ", \"target\": " + std::to_string(m.dst) + "}"));
  out.add("matches", std::move(matches));
  return out;
}

std::string json_report(const anchored& a, const json_side& src, const json_side& dst) {
  return write_readable(json_pair(a, src, dst));
}

// The result refers into f and must not outlive it. Empty places and an empty reason become null,
// which json_pair reads as absent; an empty unknown list is passed on and skipped there.
json_side json_of(const compare::formula& f) {
  return {f.expr.tokens, f.places.empty() ? nullptr : &f.places, &f.unknown,
          f.unconverted.empty() ? nullptr : &f.unconverted};
}

namespace {

void add_place(json_value& v, const char* side, const compare::formula& f) {
  std::string s = side;
  v.add(s + "_index", json_value::number(static_cast<long long>(f.index)));
  v.add(s + "_number", json_value::number(static_cast<long long>(f.index + 1)));
  v.add(s + "_line", json_value::number(static_cast<long long>(f.line)));
  if (!f.file.empty()) v.add(s + "_file", json_value::string(f.file));
  if (!f.unconverted.empty()) {
    v.add(s + "_converted", json_value::boolean(false));
    v.add(s + "_reason", json_value::string(f.unconverted));
  }
}

// One pass over the bytes, so an ampersand it writes is not escaped again: a<b&c becomes
// a&lt;b&amp;c. Quotes matter only inside attributes, which markup_of puts in double quotes.
std::string escaped(const std::string& t, bool attribute) {
  std::string out;
  for (char c : t) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else if (c == '"' && attribute) out += "&quot;";
    else out += c;
  }
  return out;
}

// The <math> element as written (its elements, attributes and text; comments and
// white space between elements left out), without recursion.
std::string markup_of(const mathml::formula& f) {
  std::string out;
  std::vector<std::size_t> open;  // nodes whose end tag is still to come
  for (std::size_t i = 0; i < f.nodes.size(); ++i) {
    // A node's end is the index just past its subtree, so elements that finish before node i are
    // closed first, innermost first. With ends 3, 2, 3, node 1 is closed before node 2 starts, and
    // nodes 2 and 0 after the loop.
    while (!open.empty() && f.nodes[open.back()].end <= i) {
      out += "</" + f.nodes[open.back()].name + ">";
      open.pop_back();
    }
    const mathml::node& n = f.nodes[i];
    out += "<" + n.name;
    for (const auto& [k, v] : n.attributes) out += " " + k + "=\"" + escaped(v, true) + "\"";
    out += ">";
    std::string text = n.text;
    if (mathml::is_xml_blank(text)) text.clear();
    out += escaped(text, false);
    open.push_back(i);
  }
  while (!open.empty()) {
    out += "</" + f.nodes[open.back()].name + ">";
    open.pop_back();
  }
  return out;
}

json_value tokens_of(const compare::formula& f) {
  json_value t = json_value::array();
  for (const std::string& token : f.expr.tokens) t.push(json_value::string(token));
  return t;
}

}  // namespace

std::string json_documents(const compare::result& r) { return write_readable(json_alignment(r)); }

json_value json_alignment(const compare::result& r) {
  using kind = compare::aligned::state;
  json_value all = json_value::array(true);
  for (const compare::aligned& e : r.alignment) {
    if (e.kind == kind::unchanged) continue;
    json_value v = json_value::object(true);
    const char* name = e.kind == kind::changed ? "changed"
                       : e.kind == kind::moved ? "moved"
                       : e.kind == kind::added ? "added"
                                               : "removed";
    v.add("kind", json_value::string(name));
    if (e.src) add_place(v, "source", *e.src);
    if (e.dst) add_place(v, "target", *e.dst);
    // A changed entry must have both formulas and its script, as all three are dereferenced here.
    if (e.kind == kind::changed) {
      v.add("moved", json_value::boolean(e.moved));
      // The places above say already whether each side was converted.
      json_side s = json_of(*e.src), d = json_of(*e.dst);
      // Cleared so that json_pair does not add the converted and reason keys a second time.
      s.unconverted = d.unconverted = nullptr;
      json_value body = json_pair(*e.script, s, d);
      // Moves the pair's fields up into v in their order, so a changed formula is one flat object.
      for (auto& f : body.fields) v.add(std::move(f.first), std::move(f.second));
    } else {  // added, removed or moved: what the formula is
      // The target is preferred, so a moved formula is shown as the new document has it; only a
      // removed one falls back to its source.
      const compare::formula& f = e.dst ? *e.dst : *e.src;
      v.add("tokens", tokens_of(f));
      if (!f.tex.empty())
        v.add(f.text_key.empty() ? "tex" : std::string(f.text_key), json_value::string(f.tex));
      if (!f.unknown.empty()) v.add("unknown", names_of(f.unknown));
      if (f.tex.empty() && !f.source.nodes.empty())
        v.add("markup", json_value::string(markup_of(f.source)));
    }
    all.push(std::move(v));
  }
  for (const compare::text_change& t : r.text) {
    json_value v = json_value::object(true);
    v.add("kind", json_value::string("text"));
    v.add("source_line", json_value::number(static_cast<long long>(t.source_line)));
    v.add("target_line", json_value::number(static_cast<long long>(t.target_line)));
    v.add("old", json_value::string(t.old_words));
    v.add("new", json_value::string(t.new_words));
    all.push(std::move(v));
  }
  return all;
}
