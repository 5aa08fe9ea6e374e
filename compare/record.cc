// Batch records.
#include "compare/record.h"

#include <optional>

#include <nlohmann/json.hpp>

#include "compare/options.h"
#include "frontends/notations.h"

namespace compare {

namespace {

using json = nlohmann::json;

// An option's value as the option's setter takes it; false when it has the wrong type.
bool option_text(const option& o, const json& v, std::string& text) {
  if (!o.arg) {
    if (!v.is_boolean()) return false;
    text = v.get<bool>() ? "true" : "false";
    return true;
  }
  if (v.is_string()) {
    text = v.get<std::string>();
    return true;
  }
  if (v.is_number_unsigned()) {
    text = std::to_string(v.get<std::uint64_t>());
    return true;
  }
  if (v.is_array()) {  // a list: "keep_attributes": ["a", "b"], "nth": [2, 3]
    for (const json& item : v) {
      std::string one;
      if (item.is_string()) one = item.get<std::string>();
      else if (item.is_number_unsigned()) one = std::to_string(item.get<std::uint64_t>());
      else return false;
      text += (text.empty() ? "" : ",") + one;
    }
    return !text.empty();
  }
  return false;
}

// The forms a record's sides take: two paths, two MathML texts, two formulas in each
// notation that takes formulas as text ("source_latex"), or token lists.
struct form {
  std::string source, target;             // keys; target "" for "tokens"
  const frontends::notation* read = nullptr;  // for formula texts
};

const std::vector<form>& forms() {
  static const std::vector<form> f = [] {
    std::vector<form> out = {{"source", "target"}, {"source_mathml", "target_mathml"}};
    for (const frontends::notation& n : frontends::notations())
      if (n.formula_text)
        out.push_back({"source_" + std::string(n.name), "target_" + std::string(n.name), &n});
    out.push_back({"tokens", ""});
    return out;
  }();
  return f;
}

bool is_side_key(const std::string& k) {
  for (const form& f : forms())
    if (k == f.source || (!f.target.empty() && k == f.target)) return true;
  return false;
}

// What a record says when it gives no form or more than one.
const std::string& forms_problem() {
  static const std::string text = [] {
    std::string out = "give ";
    for (const form& f : forms()) {
      if (&f != &forms().front()) out += &f == &forms().back() ? ", or " : ", ";
      out += f.target.empty() ? "\"" + f.source + "\""
                              : "\"" + f.source + "\" and \"" + f.target + "\"";
    }
    return out;
  }();
  return text;
}

// The most of a parser message an error record repeats.
constexpr std::size_t message_most = 200;

std::string cut(std::string s, std::size_t most) {
  if (s.size() <= most) return s;
  std::size_t n = most;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xc0) == 0x80) --n;  // whole characters
  return s.substr(0, n) + "...";
}

// Keeps the fields of a record a comparison needs (each top-level member named like
// a side or an option: a string, true or false, a whole number, or a list of strings
// and whole numbers; a stand-in null for any other value), notes whether the line is
// an object with an "id" and the first key that is none of these; everything else is
// checked and read past, never built.
class fields_of : public nlohmann::json_sax<json> {
 public:
  json kept = json::object();
  bool object = false, has_id = false;
  std::optional<std::string> unknown;  // the first key that is no field of a record
  std::string error;    // the parser's message, "... at column N"

  bool null() override { return value(nullptr); }
  bool boolean(bool b) override { return value(b); }
  bool number_integer(number_integer_t n) override { return value(n); }
  bool number_unsigned(number_unsigned_t n) override { return value(n); }
  bool number_float(number_float_t, const string_t&) override { return value(nullptr); }
  bool string(string_t& s) override { return value(std::move(s)); }
  bool binary(binary_t&) override { return value(nullptr); }
  bool start_object(std::size_t) override {
    if (depth_ == 0) object = true;
    value(nullptr);
    ++depth_;
    return true;
  }
  bool end_object() override { return --depth_, true; }
  bool start_array(std::size_t) override {
    if (depth_ == 1 && wanted_) {
      kept[key_] = json::array();
      list_ = true;
    } else {
      value(nullptr);
    }
    ++depth_;
    return true;
  }
  bool end_array() override {
    if (--depth_ == 1) list_ = false;
    return true;
  }
  bool key(string_t& k) override {
    if (depth_ == 1) {
      has_id = has_id || k == "id";
      wanted_ = false;
      wanted_ = is_side_key(k) || k == "all" || find_option(k);
      if (!wanted_ && k != "id" && !unknown) unknown = cut(k, 40);
      key_ = std::move(k);
    }
    return true;
  }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& e) override {
    std::string what = e.what();
    std::size_t at = what.find("] ");
    if (at != std::string::npos) what.erase(0, at + 2);
    // The line is one line: its column, not nlohmann's "line 1, column N".
    if (what.rfind("parse error at line ", 0) == 0 && (at = what.find(": ")) != std::string::npos)
      what.erase(0, at + 2);
    error = cut(what, message_most) + " at column " + std::to_string(position);
    return false;
  }

 private:
  // A member value at the top, or an item of a list there.
  bool value(json v) {
    if (depth_ == 1 && wanted_) {
      kept[key_] = std::move(v);
    } else if (depth_ == 2 && list_) {
      if (v.is_string() || v.is_number_unsigned()) kept[key_].push_back(std::move(v));
      else kept[key_] = nullptr, list_ = false;
    } else if (depth_ > 2 && list_) {
      kept[key_] = nullptr, list_ = false;
    }
    return true;
  }
  int depth_ = 0;
  bool wanted_ = false, list_ = false;
  std::string key_;
};

// Past the JSON string starting at i (a quote) in valid JSON text.
std::size_t string_end(std::string_view t, std::size_t i) {
  for (++i; i < t.size() && t[i] != '"'; ++i)
    if (t[i] == '\\') ++i;
  return i + 1;
}

std::size_t skip_space(std::string_view t, std::size_t i) {
  while (i < t.size() && is_json_space(t[i])) ++i;
  return i;
}

// Past the JSON value starting at i in valid JSON text, without recursion.
std::size_t value_end(std::string_view t, std::size_t i) {
  std::size_t depth = 0;
  do {
    char c = t[i];
    if (c == '"') {
      i = string_end(t, i);
    } else if (c == '{' || c == '[') {
      ++depth, ++i;
    } else if (c == '}' || c == ']') {
      --depth, ++i;
    } else if (depth) {
      ++i;
    } else {
      while (i < t.size() && std::string_view(",}] \t\r\n").find(t[i]) == std::string_view::npos)
        ++i;
    }
  } while (depth && i < t.size());
  return i;
}

// The text of the last top-level member "id" of a valid JSON object, its white space
// outside strings made spaces (it holds no line end then); "null" when there is none.
std::string id_text(std::string_view t) {
  std::string_view found = "null";
  // The parser passes over a byte order mark at the start, and so does this.
  std::size_t i = skip_space(t, t.substr(0, 3) == "\xef\xbb\xbf" ? 3 : 0) + 1;  // past '{'
  for (;;) {
    i = skip_space(t, i);
    if (i >= t.size() || t[i] != '"') break;
    std::size_t key_end = string_end(t, i);
    std::string_view key = t.substr(i, key_end - i);
    bool id = key == "\"id\"" ||
              (key.find('\\') != std::string_view::npos && json::parse(key, nullptr, false) == "id");
    i = skip_space(t, skip_space(t, key_end) + 1);  // past ':'
    std::size_t end = value_end(t, i);
    if (id) found = t.substr(i, end - i);
    i = skip_space(t, end);
    if (i >= t.size() || t[i] != ',') break;
    ++i;
  }
  std::string out(found);
  for (char& c : out)
    if (c == '\t' || c == '\r' || c == '\n') c = ' ';
  return out;
}


void fill(record& out, const json& j, const request& defaults) {
  request r = defaults;
  // Per form, its source and target texts as given.
  std::vector<std::pair<const std::string*, const std::string*>> given(forms().size());
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    for (std::size_t i = 0; i < forms().size(); ++i) {
      const form& f = forms()[i];
      if (key != f.source && (f.target.empty() || key != f.target)) continue;
      if (!it->is_string()) {
        out.error = "\"" + key + "\" is not a string";
        return;
      }
      (key == f.source ? given[i].first : given[i].second) = it->get_ptr<const std::string*>();
    }
  }
  const bool tokens = given.back().first != nullptr;
  // The options in the table's order, whatever the line's: a shorthand first, so that
  // the keys it stands for override it; false undoes what the defaults said.
  for (const option& o : options()) {
    auto it = j.find(o.key);
    if (it == j.end()) continue;
    std::string value;
    if (!option_text(o, *it, value)) {
      out.error = "\"" + std::string(o.key) + "\" is " + (o.arg ? "a string" : "true or false");
      return;
    }
    if (o.list) r.convert.keep_attributes.clear();  // the record's list replaces the defaults'
    o.set(r, value, out.error);
    if (!out.error.empty()) return;
  }
  if (auto all = j.find("all"); all != j.end()) {
    if (!all->is_boolean()) {
      out.error = "\"all\" is true or false";
      return;
    }
    if (all->get<bool>()) {
      if (j.contains("nth")) {
        out.error = "\"all\" and \"nth\" cannot be combined";
        return;
      }
      if (tokens) {
        out.error = "\"all\" needs two documents, not \"tokens\"";
        return;
      }
      r.scope = {scope::what::all, 1, 1};
    } else if (r.scope.kind == scope::what::all) {
      r.scope = {};
    }
  }
  // Exactly one form, with both of its sides.
  std::size_t forms_given = 0, chosen = 0;
  bool whole = true;
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (!given[i].first && !given[i].second) continue;
    ++forms_given, chosen = i;
    whole = given[i].first && (forms()[i].target.empty() || given[i].second);
  }
  if (forms_given != 1 || !whole) {
    out.error = forms_problem();
    return;
  }
  const form& f = forms()[chosen];
  if (chosen == 0) {
    r.source = compare::side::file(*given[0].first);
    r.target = compare::side::file(*given[0].second);
  } else if (!f.target.empty()) {
    r.source = compare::side::text(*given[chosen].first, "source");
    r.target = compare::side::text(*given[chosen].second, "target");
    if (f.read) r.read = f.read;
  } else {
    out.tokens = std::make_shared<byte_stream>(string_reader(*given[chosen].first),
                                               input_limit(r.memory));
    r.token_input = out.tokens.get();
  }
  out.req = std::move(r);
}

}  // namespace

record read_record(const std::string& line, std::size_t number, const request& defaults) {
  record out;
  const std::string where = "line " + std::to_string(number);
  // JSON text holds no NUL byte; a parser would take it for the end of the line.
  if (std::size_t nul = line.find('\0'); nul != std::string::npos) {
    out.error = where + " holds a NUL byte at column " + std::to_string(nul + 1);
    return out;
  }
  fields_of f;
  if (!json::sax_parse(line, &f)) {
    out.error = where + " is not JSON: " + f.error;
    return out;
  }
  if (!f.object) {
    out.error = where + " is not a JSON object";
    return out;
  }
  if (!f.has_id) {
    out.error = where + " has no \"id\"";
    return out;
  }
  out.id = id_text(line);
  if (f.unknown) {
    out.error = "unknown key \"" + *f.unknown + "\"";
    return out;
  }
  fill(out, f.kept, defaults);
  return out;
}

}  // namespace compare
