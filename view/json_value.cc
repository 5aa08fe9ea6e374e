// JSON values and their two layouts.
#include "view/json_value.h"

#include <charconv>
#include <cstdio>

#include "model/utf8.h"

json_value json_value::raw(std::string t) {
  json_value v;
  v.text = std::move(t);
  return v;
}

json_value json_value::number(double d) {
  char buf[32];
  auto end = std::to_chars(buf, buf + sizeof buf, d).ptr;
  return raw(std::string(buf, end));
}

json_value json_value::number(long long n) { return raw(std::to_string(n)); }

json_value json_value::string(const std::string& s) { return raw(json_string(s)); }

json_value json_value::boolean(bool b) { return raw(b ? "true" : "false"); }

json_value json_value::array(bool lines, std::size_t per_line) {
  json_value v;
  v.kind = type::array;
  v.lines = lines;
  v.per_line = per_line ? per_line : 1;
  return v;
}

json_value json_value::object(bool lines) {
  json_value v;
  v.kind = type::object;
  v.lines = lines;
  return v;
}

json_value& json_value::add(std::string key, json_value v) {
  fields.push_back({std::move(key), std::move(v)});
  return *this;
}

json_value& json_value::push(json_value v) {
  items.push_back(std::move(v));
  return *this;
}

namespace {

// Written iteratively over an explicit stack, so that no input can nest deep enough
// to exhaust the call stack.
void write(const json_value& top, bool readable, std::string& out) {
  struct frame {
    const json_value* v;
    std::size_t next = 0;
    std::size_t indent = 0;
  };
  auto open = [&](const json_value& v, std::size_t indent, std::vector<frame>& stack) {
    if (v.kind == json_value::type::text) {
      out += v.text;
      return;
    }
    bool empty = v.kind == json_value::type::array ? v.items.empty() : v.fields.empty();
    if (empty) {
      out += v.kind == json_value::type::array ? "[]" : "{}";
      return;
    }
    out += v.kind == json_value::type::array ? '[' : '{';
    stack.push_back({&v, 0, indent});
  };
  std::vector<frame> stack;
  open(top, 0, stack);
  while (!stack.empty()) {
    frame& f = stack.back();
    const json_value& v = *f.v;
    bool array = v.kind == json_value::type::array;
    std::size_t n = array ? v.items.size() : v.fields.size();
    bool broken = readable && v.lines;
    if (f.next == n) {
      if (broken) {
        out += '\n';
        out.append(f.indent, ' ');
      }
      out += array ? ']' : '}';
      stack.pop_back();
      continue;
    }
    std::size_t i = f.next++;
    std::size_t inner = f.indent + 2;
    if (!broken) {
      if (i) out += ", ";
    } else if (i == 0 || i % (array ? v.per_line : 1) == 0) {
      out += i ? ",\n" : "\n";
      out.append(inner, ' ');
    } else {
      out += ", ";
    }
    if (!array) {
      out += json_string(v.fields[i].first);
      out += ": ";
    }
    const json_value& child = array ? v.items[i] : v.fields[i].second;
    open(child, broken ? inner : f.indent, stack);
  }
}

}  // namespace

std::string write_readable(const json_value& v) {
  std::string out;
  write(v, true, out);
  return out + "\n";
}

std::string write_one_line(const json_value& v) {
  std::string out;
  write(v, false, out);
  return out;
}

std::string json_string(const std::string& s) {
  std::string out = "\"";
  char buf[8];
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t len = utf8::length_at(s, i);
    if (len == 0) {
      // A byte that is no character is no U+0080 to U+00FF either (a decoded "ÿ"
      // is): it is named as the text report names it, \xHH, so that a reader tells
      // the two apart. (A lone surrogate would say the same, but strict JSON
      // readers refuse it.)
      std::snprintf(buf, sizeof buf, "\\\\x%02x", c);
      out += buf;
      ++i;
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
      ++i;
    } else if (c < 0x20) {
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
      ++i;
    } else {
      out.append(s, i, len);
      i += len;
    }
  }
  return out + "\"";
}
