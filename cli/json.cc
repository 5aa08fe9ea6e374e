// The result as one JSON object.
#include "cli/json.h"

#include <charconv>
#include <cstdio>

#include "model/utf8.h"

namespace {

void add_ops(std::string& out, const char* name, const std::vector<ty>& ops, bool modify) {
  out += "  \"";
  out += name;
  out += "\": [";
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const ty& op = ops[i];
    out += i ? ",\n    " : "\n    ";
    out += "{\"label\": " + json_string(op.label);
    if (modify) {
      // Tokens hold no spaces, so the first " to " is the one that joins the labels.
      std::size_t to = op.label.find(" to ");
      out += ", \"old\": " + json_string(op.label.substr(0, to));
      out += ", \"new\": " + json_string(to == std::string::npos ? "" : op.label.substr(to + 4));
    }
    out += ", \"line1\": " + std::to_string(op.line1) + ", \"line2\": " + std::to_string(op.line2) + "}";
  }
  out += ops.empty() ? "]" : "\n  ]";
}

}  // namespace

std::string json_string(const std::string& s) {
  std::string out = "\"";
  char buf[8];
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t len = utf8::length_at(s, i);
    if (len == 0) {
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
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

std::string json_report(const var& v) {
  char cost[32];
  auto end = std::to_chars(cost, cost + sizeof cost, v.cost).ptr;
  std::string out = "{\n  \"cost\": " + std::string(cost, end) + ",\n";
  out += "  \"count\": " + std::to_string(v.count) + ",\n";
  add_ops(out, "insert", v.ins, false);
  out += ",\n";
  add_ops(out, "modify", v.mod, true);
  out += ",\n";
  add_ops(out, "delete", v.del, false);
  return out + "\n}\n";
}
