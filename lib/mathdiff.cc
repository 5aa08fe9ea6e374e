// mathdiff as a library: requests to the comparison layer, results as structures.
#include "mathdiff/mathdiff.h"

#include <algorithm>
#include <mutex>
#include <new>

#include "compare/memory_limit.h"
#include "compare/options.h"
#include "compare/record.h"
#include "compare/serve.h"
#include "view/result_pages.h"
#include "view/json_report.h"
#include "view/record.h"
#include "view/text_report.h"

namespace mathdiff {

/// What the writers need: the comparison layer's result and how the page names the
/// sides.
struct detail {
  compare::result got;
  std::string source_title, target_title;
};

namespace {

// The parser library is set up once, before any comparison.
void prepare() {
  static std::once_flag once;
  std::call_once(once, compare::prepare_threads);
}

compare::request request_of(const options& o) {
  compare::request r;
  r.memory = o.max_memory == default_memory ? memory_limit() : o.max_memory;
  r.threads = o.jobs;
  r.read = static_cast<compare::reading>(o.read);
  r.convert.normal.grouping = o.ignore_grouping || o.normalise;
  r.convert.normal.invisible = o.ignore_invisible || o.normalise;
  r.convert.normal.style = o.ignore_style || o.normalise;
  r.convert.keep_attributes = o.keep_attributes;
  if (o.nth || o.nth_target)
    r.scope = {compare::scope::what::nth, o.nth ? o.nth : 1,
               o.nth_target ? o.nth_target : (o.nth ? o.nth : 1)};
  return r;
}

// Attribute names are checked as the program checks them.
std::string check(const options& o) {
  std::string problem;
  if (!o.keep_attributes.empty()) {
    std::string list;
    for (const std::string& a : o.keep_attributes) list += (list.empty() ? "" : ",") + a;
    compare::request ignored;
    compare::find_option("keep_attributes")->set(ignored, list, problem);
  }
  return problem;
}

node node_of(std::int32_t token, const compare::formula& f, const tree_shape& shape) {
  node n;
  n.token = token;
  for (std::int32_t t = token; t >= 0; t = shape.parent[t]) n.path.push_back(shape.position[t]);
  std::reverse(n.path.begin(), n.path.end());
  if (static_cast<std::size_t>(token) < f.places.size()) {
    n.line = f.places[token].line;
    n.column = f.places[token].column;
  }
  return n;
}

// Both sides' shapes, found once for every operation of a pair.
struct pair_shapes {
  tree_shape src, dst;
};

void add_ops(result& r, kind k, const std::vector<ty>& ops, const std::vector<anchor>& at,
             const compare::pair& p, const pair_shapes& shapes) {
  const forest& st = p.src->expr.tokens;
  const forest& dt = p.dst->expr.tokens;
  for (std::size_t i = 0; i < ops.size(); ++i) {
    operation o;
    o.kind = k;
    o.label = ops[i].label;
    o.line1 = ops[i].line1;
    o.line2 = ops[i].line2;
    if (i < at.size()) {
      o.depth = at[i].depth;
      o.weight = static_cast<double>(weight(at[i].depth));
      bool s = at[i].src >= 0 && static_cast<std::size_t>(at[i].src) < st.size();
      bool d = at[i].dst >= 0 && static_cast<std::size_t>(at[i].dst) < dt.size();
      if (s && k != kind::insert) o.source = node_of(at[i].src, *p.src, shapes.src);
      if (d && k != kind::remove) o.target = node_of(at[i].dst, *p.dst, shapes.dst);
      if (k == kind::modify && s && d) {
        o.old_label = st[at[i].src];
        o.new_label = dt[at[i].dst];
      }
    }
    r.operations.push_back(std::move(o));
  }
}

result from_pair(const compare::pair& p) {
  result r;
  const var& v = p.script.script;
  r.cost = v.cost;
  r.count = v.count;
  r.source_nodes = node_count(p.src->expr.tokens);
  r.target_nodes = node_count(p.dst->expr.tokens);
  r.similarity = similarity(v.count, r.source_nodes, r.target_nodes);
  const pair_shapes shapes{shape_of(p.src->expr.tokens), shape_of(p.dst->expr.tokens)};
  add_ops(r, kind::insert, v.ins, p.script.ins, p, shapes);
  add_ops(r, kind::modify, v.mod, p.script.mod, p, shapes);
  add_ops(r, kind::remove, v.del, p.script.del, p, shapes);
  for (const anchor& m : p.script.matches) r.mapping.push_back({m.src, m.dst});
  r.source_tokens = p.src->expr.tokens;
  r.target_tokens = p.dst->expr.tokens;
  r.source_number = p.src->index + 1;
  r.target_number = p.dst->index + 1;
  r.source_line = p.src->line;
  r.target_line = p.dst->line;
  return r;
}

result pair_result(compare::request r, std::string source_title, std::string target_title) {
  prepare();
  result out;
  try {
    auto d = std::make_shared<detail>();
    d->got = compare::serve(r);
    if (!d->got) {
      out.error = d->got.error;
      return out;
    }
    out = from_pair(*d->got.pair);
    out.notes = d->got.notes;
    d->source_title = std::move(source_title);
    d->target_title = std::move(target_title);
    out.state = std::move(d);
  } catch (const std::bad_alloc&) {
    out = result{};
    out.error = "out of memory";
  }
  return out;
}

result refused(std::string error) {
  result r;
  r.error = std::move(error);
  return r;
}

documents documents_result(const options& o, compare::side source, compare::side target,
                           std::string source_title, std::string target_title) {
  prepare();
  documents out;
  if (std::string problem = check(o); !problem.empty()) {
    out.error = problem;
    return out;
  }
  compare::request r = request_of(o);
  r.source = std::move(source);
  r.target = std::move(target);
  r.scope.kind = compare::scope::what::all;
  try {
    auto d = std::make_shared<detail>();
    d->got = compare::serve(r);
    d->source_title = std::move(source_title);
    d->target_title = std::move(target_title);
    const compare::result& g = d->got;
    if (!g) {
      out.error = g.error;
      return out;
    }
    for (const compare::aligned& a : g.alignment) {
      entry e;
      e.kind = static_cast<entry::kind_t>(a.kind);
      e.moved = a.moved || a.kind == compare::aligned::state::moved;
      if (a.src) e.source_number = a.src->index + 1, e.source_line = a.src->line;
      if (a.dst) e.target_number = a.dst->index + 1, e.target_line = a.dst->line;
      if (a.script) e.comparison = from_pair({a.src, a.dst, *a.script});
      if (a.kind == compare::aligned::state::added) e.tokens = a.dst->expr.tokens;
      if (a.kind == compare::aligned::state::removed) e.tokens = a.src->expr.tokens;
      out.entries.push_back(std::move(e));
    }
    out.changed = g.changed;
    out.moved = g.moved;
    out.added = g.added;
    out.removed = g.removed;
    out.unchanged = g.unchanged;
    out.notes = g.notes;
    out.state = std::move(d);
  } catch (const std::bad_alloc&) {
    out = documents{};
    out.error = "out of memory";
  }
  return out;
}

}  // namespace

std::size_t default_budget() { return memory_limit(); }

std::string result::text() const {
  return state && state->got.pair ? report(state->got.pair->script.script) : "";
}

std::string result::json() const {
  if (!state || !state->got.pair) return "";
  const compare::pair& p = *state->got.pair;
  return json_report(p.script, json_of(*p.src), json_of(*p.dst));
}

std::string result::html() const {
  if (!state || !state->got.pair) return "";
  const compare::pair& p = *state->got.pair;
  return pair_page(p, state->source_title, state->target_title);
}

std::string result::html_fragment() const {
  if (!state || !state->got.pair) return "";
  const compare::pair& p = *state->got.pair;
  return pair_page(p, state->source_title, state->target_title, page_form::fragment);
}

std::string documents::text() const { return state ? documents_report(state->got) : ""; }

std::string documents::json() const { return state ? json_documents(state->got) : ""; }

std::string documents::html() const {
  return state ? documents_page(state->got, state->source_title, state->target_title) : "";
}

std::string documents::html_fragment() const {
  return state ? documents_page(state->got, state->source_title, state->target_title,
                                page_form::fragment)
               : "";
}

result diff(const std::string& source, const std::string& target, const options& o) {
  if (std::string problem = check(o); !problem.empty()) return refused(problem);
  compare::request r = request_of(o);
  r.source = compare::side::text(source, "source");
  r.target = compare::side::text(target, "target");
  return pair_result(std::move(r), "source", "target");
}

result diff_files(const std::string& source_path, const std::string& target_path,
                  const options& o) {
  if (std::string problem = check(o); !problem.empty()) return refused(problem);
  compare::request r = request_of(o);
  r.source = compare::side::file(source_path);
  r.target = compare::side::file(target_path);
  return pair_result(std::move(r), source_path, target_path);
}

result diff_tokens(const std::string& tokens, const options& o) {
  if (std::string problem = check(o); !problem.empty()) return refused(problem);
  compare::request r = request_of(o);
  byte_stream in(string_reader(tokens), input_limit(r.memory));
  r.token_input = &in;
  return pair_result(std::move(r), "source", "target");
}

documents diff_documents(const std::string& old_text, const std::string& new_text,
                         const options& o) {
  return documents_result(o, compare::side::text(old_text, "old"),
                          compare::side::text(new_text, "new"), "old", "new");
}

documents diff_document_files(const std::string& old_path, const std::string& new_path,
                              const options& o) {
  return documents_result(o, compare::side::file(old_path), compare::side::file(new_path),
                          old_path, new_path);
}

std::string batch_line(const std::string& line, std::size_t number, const options& o,
                       bool* ok) {
  prepare();
  if (ok) *ok = false;
  std::string id = "null";
  try {
    if (std::string problem = check(o); !problem.empty()) return error_line(id, problem);
    compare::record rec = compare::read_record(line, number, request_of(o));
    id = rec.id;
    if (!rec.req) return error_line(id, rec.error);
    compare::result r = compare::serve(*rec.req);
    if (ok) *ok = static_cast<bool>(r);
    return record_line(id, r);
  } catch (const std::bad_alloc&) {
    return error_line(id, "out of memory");
  }
}

}  // namespace mathdiff
