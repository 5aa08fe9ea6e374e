// mathdiff as a library: requests to the comparison layer, results as structures.
#include "mathdiff/mathdiff.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <new>

#include "compare/memory_limit.h"
#include "compare/options.h"
#include "compare/record.h"
#include "compare/serve.h"
#include "compare/serve_many.h"
#include "frontends/notations.h"
#include "view/result_pages.h"
#include "view/json_report.h"
#include "view/record.h"
#include "view/text_report.h"

namespace mathdiff {

/// What the writers need: the comparison layer's result and how the page names the
/// sides.
struct detail {
  // The results' text(), json() and html() render from this kept value, not from the public
  // fields, so changing a field of a result does not change its report.
  compare::result got;
  std::string source_title, target_title;
};

namespace {

// The library's name of an alignment kind.
entry::kind_t kind_of(compare::aligned::state k) {
  using state = compare::aligned::state;
  // An alignment state that matches no case falls through to the return below and is taken as
  // unchanged.
  switch (k) {
    case state::unchanged: return entry::kind_t::unchanged;
    case state::moved: return entry::kind_t::moved;
    case state::changed: return entry::kind_t::changed;
    case state::added: return entry::kind_t::added;
    case state::removed: return entry::kind_t::removed;
  }
  return entry::kind_t::unchanged;
}

// The parser library is set up once, before any comparison.
void prepare() {
  // Callers that arrive together wait until the first has finished the set-up. If the set-up
  // throws, the flag stays open and the next call tries again.
  static std::once_flag once;
  std::call_once(once, compare::prepare_threads);
}

// Each field of options as the text of its option, and back.
struct field {
  // Must be spelled as the comparison layer spells the option's key, because field_of finds the
  // row by comparing the text.
  const char* key;
  // An empty text makes option_texts leave the option out, so each function here must return ""
  // for a default value and for nothing else.
  std::string (*text)(const options& o);  // "" when it is the default
  // Copies the value out of r, on which the comparison layer has already parsed the option's text.
  // on is false just when that text was "false"; the rows that take a value ignore it.
  void (*set)(options& o, const compare::request& r, bool on);
};

std::string flag(bool b) { return b ? "true" : ""; }

const std::vector<field>& fields() {
  // The order of the rows has no effect on the order in which options apply: option_texts and
  // option_keys walk compare::options() and use this table for lookup at most.
  static const std::vector<field> f = {
    {"nth",
     [](const options& o) {
       // A target number alone still needs a source number, which is then 1: nth_target = 3 gives
       // "1,3". With nth = 2 alone the target follows it and the text is "2,2".
       if (!o.nth && !o.nth_target) return std::string();
       std::size_t n = o.nth.value_or(1);
       return std::to_string(n) + "," + std::to_string(o.nth_target.value_or(n));
     },
     [](options& o, const compare::request& r, bool) {
       // Both numbers are replaced together, so no target from an earlier call is left beside a
       // new source number.
       o.nth = r.scope.n;
       o.nth_target = r.scope.m;
     }},
    {"read_as",
     [](const options& o) { return o.read_as == "detect" ? std::string() : o.read_as; },
     [](options& o, const compare::request& r, bool) {
       // A request that names no notation is stored as an empty read_as, which the text function
       // above reports as the default.
       o.read_as = r.read ? std::string(r.read->name) : std::string();
     }},
    {"normalise", [](const options& o) { return flag(o.normalise); },
     [](options& o, const compare::request&, bool on) {
       // The shorthand writes the three single flags too, so a later key can take one back. After
       // normalise = true and then ignore_style = false, grouping and invisible stay on, normalise
       // is off, and option_texts names just those two.
       o.normalise = o.ignore_grouping = o.ignore_invisible = o.ignore_style = on;
     }},
    {"ignore_grouping", [](const options& o) { return flag(o.ignore_grouping); },
     [](options& o, const compare::request&, bool on) {
       o.ignore_grouping = on;
       // Switching this flag on leaves normalise as it was; it does not become true even when all
       // three flags are now set one by one.
       o.normalise = o.normalise && on;  // no longer all three
     }},
    {"ignore_invisible", [](const options& o) { return flag(o.ignore_invisible); },
     [](options& o, const compare::request&, bool on) {
       o.ignore_invisible = on;
       o.normalise = o.normalise && on;  // no longer all three
     }},
    {"ignore_style", [](const options& o) { return flag(o.ignore_style); },
     [](options& o, const compare::request&, bool on) {
       o.ignore_style = on;
       o.normalise = o.normalise && on;  // no longer all three
     }},
    {"keep_attributes",
     [](const options& o) {
       std::string list;
       // The comma goes before each name but the first, so {"mathcolor", "href"} becomes
       // "mathcolor,href" and an empty list becomes "", the default.
       for (const std::string& a : o.keep_attributes) list += (list.empty() ? "" : ",") + a;
       return list;
     },
     [](options& o, const compare::request& r, bool) {
       // Names are added to those already in the list: setting "mathcolor" and then "href" keeps
       // both.
       for (const std::string& a : r.convert.keep_attributes) o.keep_attributes.push_back(a);
     }},
    {"formulas_only", [](const options& o) { return flag(o.formulas_only); },
     [](options& o, const compare::request&, bool on) { o.formulas_only = on; }},
  };
  return f;
}

const field* field_of(const std::string& key) {
  // The pointer returned points into the static table, so it stays valid after the call. A null
  // result means that no field of options stands for the key.
  for (const field& f : fields())
    if (key == f.key) return &f;
  return nullptr;
}

// The request o stands for, its options set as the program sets them; problem says
// why it cannot be made.
compare::request request_of(const options& o, std::string& problem) {
  // Memory and threads are filled in before the options are applied, so they hold even when an
  // option is refused. serve_lines relies on this: it still runs with these defaults in order to
  // answer each line with the problem.
  compare::request r;
  // default_memory is the largest std::size_t and serves as a marker, not as an amount, so it is
  // replaced here. A 0 is passed on as it is and means no limit.
  r.memory = o.max_memory == default_memory ? memory_limit() : o.max_memory;
  r.threads = compare::batch_threads(o.jobs);
  // Going through the option texts means that fields set directly by a caller are checked by the
  // same parser, with the same messages, as the program's own options.
  for (const auto& [key, text] : option_texts(o)) {
    compare::find_option(key)->set(r, text, problem);
    // Stops at the first refused option. The request is then only partly set up, so callers must
    // look at problem before they serve it.
    if (!problem.empty()) break;
  }
  return r;
}

// The order of the tests matters. A comparison that finished counts as a success even if the stop
// flag was raised at the last moment, and a stop takes precedence over whatever error the
// unfinished comparison left behind.
error_kind kind_of(const compare::result& got, bool interrupted) {
  if (got) return error_kind::none;
  if (interrupted) return error_kind::interrupted;
  return got.kind == compare::failure::memory ? error_kind::memory : error_kind::input;
}

error_kind kind_of(compare::failure f) {
  switch (f) {
    case compare::failure::none: return error_kind::none;
    case compare::failure::input: return error_kind::input;
    case compare::failure::memory: return error_kind::memory;
    case compare::failure::refused: return error_kind::refused;
    case compare::failure::interrupted: return error_kind::interrupted;
  }
  // Reached by a value outside the cases above; it still has to report some failure, so it does
  // not return none.
  return error_kind::input;
}

// Asks o.interrupted now and then while a request's table fills, and stops it when it
// says so.
struct interruption {
  // The request holds a pointer to this flag, so the object must stay in place and outlive the
  // call to serve.
  std::atomic<bool> stop{false};
  // Starts at construction, so the callback is first asked after at least 50 ms, and a short
  // comparison may finish without asking it.
  std::chrono::steady_clock::time_point last = std::chrono::steady_clock::now();

  void watch(compare::request& r, const options& o) {
    // Without a callback the request keeps its own cancel and progress settings, and the flag
    // stays false.
    if (!o.interrupted) return;
    r.cancel = &stop;
    // The lambda keeps this object and the caller's options by reference; both must live until
    // serve returns.
    r.progress = [this, &o](std::uint64_t, std::uint64_t) {
      auto now = std::chrono::steady_clock::now();
      // Limits how often user code runs. With progress calls at 10, 40, 60 and 90 ms the callback
      // is asked at 60 ms alone, as 90 is just 30 ms after that. Once the flag is up it is not
      // asked again.
      if (stop || now - last < std::chrono::milliseconds(50)) return;
      last = now;
      try {
        if (o.interrupted()) stop = true;
      } catch (...) {
        // An exception from the callback is taken as a request to stop, so that it does not travel
        // through the comparison code.
        stop = true;
      }
    };
  }
};

// token must be a valid index into the shape. Lines and columns stay 0 when the formula has no
// recorded place for it.
node node_of(std::int32_t token, const compare::formula& f, const tree_shape& shape) {
  node n;
  n.token = token;
  // Climbs from the node until the parent is negative, collecting positions from the bottom up, so
  // they must be reversed afterwards. If the parents run 5, 1, 0 and the positions there are 1, 2,
  // 0, the loop collects 1, 2, 0 and the path becomes 0, 2, 1. The topmost node's own position is
  // part of the path.
  for (std::int32_t t = token; t >= 0; t = shape.parent[t]) n.path.push_back(shape.position[t]);
  std::reverse(n.path.begin(), n.path.end());
  // The list of places can be shorter than the token list, so the index is checked before it is
  // used.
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

// ops and at run in parallel: at[i] says where ops[i] belongs in the two trees. The operations are
// appended, so the order of the calls in from_pair sets the order of the script.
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
    // An operation without an anchor is still listed with its label and lines; it keeps depth 0,
    // weight 1 and no nodes.
    if (i < at.size()) {
      o.depth = at[i].depth;
      // At depth 3, for example, the weight is 1/4.
      o.weight = static_cast<double>(weight(at[i].depth));
      // The sign is tested before the cast, since a negative index turned into std::size_t would
      // become a huge number.
      bool s = at[i].src >= 0 && static_cast<std::size_t>(at[i].src) < st.size();
      bool d = at[i].dst >= 0 && static_cast<std::size_t>(at[i].dst) < dt.size();
      // Even if the anchor of an insert carries a source index, it is not passed on; the next line
      // does the same for the target of a remove.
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

// Builds the public fields of a successful comparison. Notes and state are not set here; for a
// single pair, pair_of adds them.
result from_pair(const compare::pair& p) {
  result r;
  const var& v = p.script.script;
  r.cost = v.cost;
  r.count = v.count;
  r.source_nodes = node_count(p.src->expr.tokens);
  r.target_nodes = node_count(p.dst->expr.tokens);
  r.similarity = similarity(v.count, r.source_nodes, r.target_nodes);
  // Finding a shape takes a pass over a token list, so both are made once here and shared by the
  // three calls below.
  const pair_shapes shapes{shape_of(p.src->expr.tokens), shape_of(p.dst->expr.tokens)};
  add_ops(r, kind::insert, v.ins, p.script.ins, p, shapes);
  add_ops(r, kind::modify, v.mod, p.script.mod, p, shapes);
  add_ops(r, kind::remove, v.del, p.script.del, p, shapes);
  for (const anchor& m : p.script.matches) r.mapping.push_back({m.src, m.dst});
  r.source_tokens = p.src->expr.tokens;
  r.target_tokens = p.dst->expr.tokens;
  // The comparison layer counts formulas from 0, the library from 1.
  r.source_number = p.src->index + 1;
  r.target_number = p.dst->index + 1;
  r.source_line = p.src->line;
  r.target_line = p.dst->line;
  return r;
}

// The library's result of a served pair.
result pair_of(compare::result got, error_kind kind, std::string source_title,
               std::string target_title) {
  result out;
  if (!got) {
    out.error = std::move(got.error);
    // A failure must not be reported with kind none, so an error without a kind becomes an input
    // error.
    out.kind = kind == error_kind::none ? error_kind::input : kind;
    return out;
  }
  auto d = std::make_shared<detail>();
  // The comparison moves into its lasting place first, and the public fields are then read from
  // there; got must not be used after this line.
  d->got = std::move(got);
  out = from_pair(*d->got.pair);
  // Has to follow the assignment above, which replaces the whole of out. The same holds for state.
  out.notes = d->got.notes;
  d->source_title = std::move(source_title);
  d->target_title = std::move(target_title);
  out.state = std::move(d);
  return out;
}

result pair_result(compare::request r, const options& o, std::string source_title,
                   std::string target_title) {
  prepare();
  result out;
  try {
    // Declared before serve is called and in the same block, so the flag that the request points
    // to outlives the comparison.
    interruption watch;
    watch.watch(r, o);
    compare::result got = compare::serve(r);
    // Worked out before the next line moves got away.
    error_kind kind = kind_of(got, watch.stop);
    out = pair_of(std::move(got), kind, std::move(source_title), std::move(target_title));
  } catch (const std::bad_alloc&) {
    out = result{};
    out.error = "out of memory";
    out.kind = error_kind::memory;
  }
  return out;
}

result refused(std::string error) {
  result r;
  r.error = std::move(error);
  r.kind = error_kind::input;
  return r;
}

documents documents_result(const options& o, compare::side source, compare::side target,
                           std::string source_title, std::string target_title) {
  prepare();
  documents out;
  std::string problem;
  compare::request r = request_of(o, problem);
  // Refused options end the call before either side is read.
  if (!problem.empty()) {
    out.error = problem;
    out.kind = error_kind::input;
    return out;
  }
  r.source = std::move(source);
  r.target = std::move(target);
  // Set after the options are applied, so it replaces whatever kind of scope they left: all
  // formulas are compared.
  r.scope.kind = compare::scope::what::all;
  try {
    interruption watch;
    watch.watch(r, o);
    auto d = std::make_shared<detail>();
    d->got = compare::serve(r);
    d->source_title = std::move(source_title);
    d->target_title = std::move(target_title);
    const compare::result& g = d->got;
    // Returns before state is set, so the writers of a failed comparison give an empty string.
    if (!g) {
      out.error = g.error;
      out.kind = kind_of(g, watch.stop);
      return out;
    }
    for (const compare::aligned& a : g.alignment) {
      entry e;
      e.kind = kind_of(a.kind);
      // True for a formula that just moved as well as for one that changed and moved, so a caller
      // can test this field alone.
      e.moved = a.moved || a.kind == compare::aligned::state::moved;
      // An added formula has no source and a removed one no target; the number and line of that
      // side stay 0.
      if (a.src) e.source_number = a.src->index + 1, e.source_line = a.src->line;
      if (a.dst) e.target_number = a.dst->index + 1, e.target_line = a.dst->line;
      // Entries without a script, whose formulas needed no edit or have one side alone, keep an
      // empty comparison.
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
    // Memory may run out in the middle of the loop, so the entries collected so far are dropped: a
    // failed result carries an error and nothing else.
    out = documents{};
    out.error = "out of memory";
    out.kind = error_kind::memory;
  }
  return out;
}

}  // namespace

std::size_t default_budget() { return memory_limit(); }

std::vector<notation> notations() {
  std::vector<notation> out;
  for (const frontends::notation& n : frontends::notations())
    out.push_back({std::string(n.name), std::string(n.title), std::string(n.flag), n.formula_text});
  return out;
}

std::string result::text() const {
  // A failed or default-made result has no state and gives "". The pair is tested as well because
  // the same detail type also serves whole documents.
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

std::string set_option(options& o, const std::string& key, const std::string& value) {
  const compare::option* opt = compare::find_option(key);
  const field* f = field_of(key);
  // A key needs both a parser in the comparison layer and a field here; if either is absent it is
  // unknown. The message quotes at most 40 bytes of the key.
  if (!opt || !f) return "unknown option \"" + key.substr(0, 40) + "\"";
  // The text is parsed into a scratch request and copied to o only on success, so a refused value
  // leaves o as it was. For nth with "2,3", the request receives the two numbers and the field's
  // set function then stores them in nth and nth_target.
  compare::request r;
  std::string problem;
  opt->set(r, value, problem);
  if (problem.empty()) f->set(o, r, value != "false");
  return problem;
}

std::vector<std::pair<std::string, std::string>> option_texts(const options& o) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const compare::option& opt : compare::options()) {
    const field* f = field_of(opt.key);
    // An option of the comparison layer without a field in options cannot be read back, so it is
    // passed over.
    if (!f) continue;
    if (std::string t = f->text(o); !t.empty()) out.emplace_back(opt.key, std::move(t));
  }
  return out;
}

std::vector<std::pair<std::string, bool>> option_keys() {
  std::vector<std::pair<std::string, bool>> out;
  // An option that takes no argument is a flag.
  for (const compare::option& opt : compare::options()) out.emplace_back(opt.key, !opt.arg);
  return out;
}

result diff(const std::string& source, const std::string& target, const options& o) {
  std::string problem;
  compare::request r = request_of(o, problem);
  if (!problem.empty()) return refused(problem);
  r.source = compare::side::text(source, "source");
  r.target = compare::side::text(target, "target");
  return pair_result(std::move(r), o, "source", "target");
}

result diff_files(const std::string& source_path, const std::string& target_path,
                  const options& o) {
  std::string problem;
  compare::request r = request_of(o, problem);
  if (!problem.empty()) return refused(problem);
  r.source = compare::side::file(source_path);
  r.target = compare::side::file(target_path);
  // The paths also become the titles of the two sides on the HTML page.
  return pair_result(std::move(r), o, source_path, target_path);
}

result diff_tokens(const std::string& tokens, const options& o) {
  std::string problem;
  compare::request r = request_of(o, problem);
  if (!problem.empty()) return refused(problem);
  // The request stores just a pointer to this stream, so the stream must live in this frame until
  // pair_result returns. Its input limit comes from the memory figure already resolved in the
  // request.
  byte_stream in(string_reader(tokens), input_limit(r.memory));
  r.token_input = &in;
  return pair_result(std::move(r), o, "source", "target");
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

namespace {

compare::many_options many_of(const options& o, const compare::request& defaults) {
  compare::many_options m;
  m.jobs = o.jobs;
  // Taken from the finished request and not from o, where the amount may still be the
  // default_memory marker.
  m.memory = defaults.memory;
  m.interrupted = o.interrupted;
  return m;
}

// Serves lines numbered from first, each answer handed to take.
compare::many_outcome serve_lines(const std::vector<std::string>& lines, std::size_t first,
                                  const options& o,
                                  const std::function<void(compare::answer&)>& take) {
  prepare();
  std::string problem;
  compare::request defaults = request_of(o, problem);
  // The jobs are spent on serving several lines at once, so each single comparison gets one
  // thread.
  defaults.threads = 1;
  std::size_t at = 0;
  // The callbacks here refer to locals of this function and may be used only until serve_many
  // returns.
  auto next = [&](std::string& line, std::size_t& number, std::string& error) {
    if (at >= lines.size()) return false;
    // Read before at moves on: with first = 1 the line at index 0 gets number 1.
    number = first + at;
    line = lines[at++];
    error = problem;  // options that cannot be made answer every line
    return true;
  };
  auto make = [&](const std::string& line, std::size_t number, std::size_t memory) {
    // Each record starts from a fresh copy of the defaults, so keys set by one line do not carry
    // over to the next. Its memory is the amount handed in for this record.
    compare::request d = defaults;
    d.memory = memory;
    return compare::read_record(line, number, d);
  };
  auto deliver = [&](compare::answer& a) {
    take(a);
    return true;
  };
  return compare::serve_many(next, make, deliver, many_of(o, defaults));
}

}  // namespace

std::vector<result> diff_many(const std::vector<sides>& pairs, const options& o) {
  prepare();
  // One slot per pair from the start: answers are stored by number, so the order in which they
  // arrive does not matter.
  std::vector<result> out(pairs.size());
  std::string problem;
  const compare::request defaults = request_of(o, problem);
  if (!problem.empty()) {
    for (result& r : out) r = refused(problem);
    return out;
  }
  std::size_t at = 0;
  // The pairs have no text lines, so line stays empty and the number alone, counted from 1, tells
  // make and deliver which pair is meant.
  auto next = [&](std::string& line, std::size_t& number, std::string&) {
    if (at >= pairs.size()) return false;
    line.clear();
    number = ++at;
    return true;
  };
  auto make = [&](const std::string&, std::size_t number, std::size_t memory) {
    const sides& p = pairs[number - 1];
    compare::record rec;
    compare::request r = defaults;
    r.memory = memory;
    r.threads = 1;
    r.source = p.files ? compare::side::file(p.source) : compare::side::text(p.source, "source");
    r.target = p.files ? compare::side::file(p.target) : compare::side::text(p.target, "target");
    rec.req = std::move(r);
    return rec;
  };
  // std::vector<bool> packs its flags into shared bytes, so deliver must not run on two threads at
  // once.
  std::vector<bool> answered(pairs.size());
  auto deliver = [&](compare::answer& a) {
    const sides& p = pairs[a.number - 1];
    out[a.number - 1] = pair_of(std::move(a.got), kind_of(a.got.kind),
                                p.files ? p.source : "source", p.files ? p.target : "target");
    answered[a.number - 1] = true;
    return true;
  };
  compare::serve_many(next, make, deliver, many_of(o, defaults));
  // A pair still without an answer when serving ends was stopped. refused sets the kind to input,
  // so it is corrected afterwards.
  for (std::size_t i = 0; i < out.size(); ++i)
    if (!answered[i]) {
      out[i] = refused("interrupted");
      out[i].kind = error_kind::interrupted;
    }
  return out;
}

std::vector<std::string> batch(const std::vector<std::string>& lines, const options& o,
                               std::size_t* failed, bool* interrupted) {
  std::vector<std::string> out(lines.size());
  std::vector<bool> answered(lines.size());
  std::size_t errors = 0;
  compare::many_outcome got = serve_lines(lines, 1, o, [&](compare::answer& a) {
    out[a.number - 1] = record_line(a.id, a.got);
    answered[a.number - 1] = true;
    // Adds 1 for a failed comparison and 0 for a successful one.
    errors += !a.got;
  });
  // Lines without an answer still get a record, with a null id, and count as errors. With 5 lines,
  // 3 answered and 1 of those failed, failed becomes 3.
  for (std::size_t i = 0; i < out.size(); ++i)
    if (!answered[i]) out[i] = error_line("null", "interrupted"), ++errors;
  if (failed) *failed = errors;
  if (interrupted) *interrupted = got.interrupted;
  return out;
}

std::string batch_line(const std::string& line, std::size_t number, const options& o,
                       bool* ok) {
  std::string out;
  // Stays false unless a successful answer arrives, so running out of memory also reports ok as
  // false.
  bool good = false;
  try {
    // The answer is stored directly and not by index, so number may be any line number of the
    // caller's own input.
    serve_lines({line}, number, o, [&](compare::answer& a) {
      out = record_line(a.id, a.got);
      good = static_cast<bool>(a.got);
    });
  } catch (const std::bad_alloc&) {
    out = error_line("null", "out of memory");
  }
  if (ok) *ok = good;
  return out;
}

}  // namespace mathdiff
