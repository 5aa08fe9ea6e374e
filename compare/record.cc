// Batch records.
#include "compare/record.h"

#include <nlohmann/json.hpp>

#include "compare/options.h"

namespace compare {

namespace {

using json = nlohmann::json;

// A reader over a string it owns.
read_fn text_source(std::string text) {
  auto at = std::make_shared<std::size_t>(0);
  auto t = std::make_shared<std::string>(std::move(text));
  return [t, at](char* buf, std::size_t n) -> long {
    std::size_t k = std::min(n, t->size() - *at);
    t->copy(buf, k, *at);
    *at += k;
    return static_cast<long>(k);
  };
}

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

const char* const side_keys[] = {"source", "target", "source_mathml", "target_mathml",
                                 "source_latex", "target_latex", "tokens"};

void fill(record& out, const json& j, const request& defaults) {
  request r = defaults;
  const std::string* f[7] = {};
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    if (key == "id") continue;
    bool side = false;
    for (int i = 0; i < 7; ++i) {
      if (key != side_keys[i]) continue;
      side = true;
      if (!it->is_string()) {
        out.error = "\"" + key + "\" is not a string";
        return;
      }
      f[i] = it->get_ptr<const std::string*>();
    }
    if (side) continue;
    const option* o = find_option(key);
    if (!o) {
      out.error = "unknown key \"" + key.substr(0, 40) + "\"";
      return;
    }
    std::string value;
    if (!option_text(*o, *it, value)) {
      out.error = "\"" + key + "\" is " + (o->arg ? "a string" : "true or false");
      return;
    }
    if (value == "false" && !o->arg) continue;
    o->set(r, value, out.error);
    if (!out.error.empty()) return;
  }
  int forms = (f[0] || f[1]) + (f[2] || f[3]) + (f[4] || f[5]) + (f[6] != nullptr);
  if (forms != 1 || !f[0] != !f[1] || !f[2] != !f[3] || !f[4] != !f[5]) {
    out.error =
        "give \"source\" and \"target\", \"source_mathml\" and \"target_mathml\", "
        "\"source_latex\" and \"target_latex\", or \"tokens\"";
    return;
  }
  if (f[0]) {
    r.source = compare::side::file(*f[0]);
    r.target = compare::side::file(*f[1]);
  } else if (f[2] || f[4]) {
    int k = f[2] ? 2 : 4;
    r.source = compare::side::text(*f[k], "source");
    r.target = compare::side::text(*f[k + 1], "target");
    if (f[4]) r.read = reading::latex;
  } else {
    out.tokens = std::make_shared<byte_stream>(text_source(*f[6]), input_limit(r.memory));
    r.token_input = out.tokens.get();
  }
  out.req = std::move(r);
}

}  // namespace

record read_record(const std::string& line, std::size_t number, const request& defaults) {
  record out;
  const std::string where = "line " + std::to_string(number);
  json j;
  try {
    j = json::parse(line);
  } catch (const json::parse_error& e) {
    std::string what = e.what();
    std::size_t at = what.find("] ");
    out.error = where + " is not JSON: " + (at == std::string::npos ? what : what.substr(at + 2));
    return out;
  }
  if (!j.is_object()) {
    out.error = where + " is not a JSON object";
    return out;
  }
  auto it = j.find("id");
  if (it == j.end()) {
    out.error = where + " has no \"id\"";
    return out;
  }
  out.id = it->dump(-1, ' ', false, json::error_handler_t::replace);
  fill(out, j, defaults);
  return out;
}

}  // namespace compare
