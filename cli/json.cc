// The result as one JSON object (schema 1, described in doc/mathdiff-schema.json).
#include "cli/json.h"

#include <charconv>
#include <cstdio>

#include "model/utf8.h"

namespace {

// Writes a comparison result as JSON text, appending to one string. json_report first works out a
// shape for each side: the parent and position of each label in the flat token list. add_ops then
// writes the insert, modify and delete lists in turn, pairing each operation with the anchor at
// the same index, and add_node uses the shape to say where an anchor's token sits in its tree. A
// side_view refers to the caller's json_side without copying it, so that object must outlive it.
std::string number(double d) {
  char buf[32];
  // to_chars gives the shortest text that reads back as the same double, whatever the locale; at
  // most 24 characters, so the buffer cannot run out. It adds no terminating NUL, hence the end
  // pointer.
  auto end = std::to_chars(buf, buf + sizeof buf, d).ptr;
  return std::string(buf, end);
}

// Per label token: the token index of its parent label (-1 for a root) and its
// position among its parent's children (or among the roots).
struct shape {
  ints parent, position;
};

shape shape_of(const forest& f) {
  shape s;
  s.parent.assign(f.size(), -1);
  s.position.assign(f.size(), 0);
  ints open, children{0};  // children[k]: children seen so far of open[k-1] (k=0: roots)
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (is_closer(f[i])) {
      // Both stacks shrink together, so children stays one longer than open and its back() is
      // valid. A closer with nothing open is passed over.
      if (!open.empty()) {
        open.pop_back();
        children.pop_back();
      }
      continue;
    }
    s.parent[i] = open.empty() ? -1 : open.back();
    // The count is read before the node's own entry is pushed. For tokens A, B, closer, C, closer,
    // closer, B gets parent 0 and position 0, C parent 0 and position 1.
    s.position[i] = children.back()++;
    open.push_back(static_cast<std::int32_t>(i));
    children.push_back(0);
  }
  return s;
}

struct side_view {
  const json_side& side;
  shape s;
};

// A node by its parent label and its position among the parent's children, not by
// its whole path: the report then grows with the number of nodes, not with their
// number times their depth.
void add_node(std::string& out, const char* name, const side_view& v, std::int32_t token) {
  // An anchor without a valid token writes no member at all, rather than a null one.
  if (token < 0 || static_cast<std::size_t>(token) >= v.side.tokens.size()) return;
  out += ", \"";
  out += name;
  out += "\": {\"token\": " + std::to_string(token) +
         ", \"parent\": " + std::to_string(v.s.parent[token]) +
         ", \"position\": " + std::to_string(v.s.position[token]);
  if (v.side.places && static_cast<std::size_t>(token) < v.side.places->size()) {
    const place& p = (*v.side.places)[token];
    out += ", \"line\": " + std::to_string(p.line) + ", \"column\": " + std::to_string(p.column);
  }
  out += "}";
}

void add_ops(std::string& out, const char* name, const std::vector<ty>& ops,
             const std::vector<anchor>& at, const side_view* src, const side_view* dst) {
  out += "  \"";
  out += name;
  out += "\": [";
  bool modify = src && dst;
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const ty& op = ops[i];
    out += i ? ",\n    " : "\n    ";
    out += "{\"kind\": \"" + std::string(name) + "\", \"label\": " + json_string(op.label);
    if (modify) {
      // Tokens hold no spaces, so the first " to " is the one that joins the labels.
      std::size_t to = op.label.find(" to ");
      // For "x to y" the separator is found at 1, giving old "x" and new "y". Without a separator
      // the whole label becomes old and new is empty.
      out += ", \"old\": " + json_string(op.label.substr(0, to));
      out += ", \"new\": " + json_string(to == std::string::npos ? "" : op.label.substr(to + 4));
    }
    out += ", \"line1\": " + std::to_string(op.line1) + ", \"line2\": " + std::to_string(op.line2);
    // The anchor list may be shorter than ops; operations past its end are written without depth,
    // weight and nodes.
    if (i < at.size()) {
      out += ", \"depth\": " + std::to_string(at[i].depth);
      out += ", \"weight\": " + number(static_cast<double>(weight(at[i].depth)));
      if (src) add_node(out, "source", *src, at[i].src);
      if (dst) add_node(out, "target", *dst, at[i].dst);
    }
    out += "}";
  }
  out += ops.empty() ? "]" : "\n  ]";
}

}  // namespace

std::int32_t node_count(const forest& f) {
  std::int32_t n = 0;
  for (const std::string& t : f) n += !is_closer(t);
  return n;
}

double similarity(std::int32_t count, std::int32_t src_nodes, std::int32_t dst_nodes) {
  // Added in 64 bits, since the sum of two 32-bit counts may not fit in 32.
  std::int64_t all = std::int64_t{src_nodes} + dst_nodes;
  // Two empty sides count as equal, which also avoids dividing by zero. With 3 operations on 10
  // and 10 nodes the result is 1 - 3/20 = 0.85.
  return all == 0 ? 1.0 : 1.0 - static_cast<double>(count) / static_cast<double>(all);
}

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

std::string json_report(const anchored& a, const json_side& src, const json_side& dst) {
  const var& v = a.script;
  std::int32_t ns = node_count(src.tokens), nt = node_count(dst.tokens);
  side_view sv{src, shape_of(src.tokens)}, dv{dst, shape_of(dst.tokens)};
  std::string out = "{\n  \"cost\": " + number(v.cost) + ",\n";
  out += "  \"count\": " + std::to_string(v.count) + ",\n";
  out += "  \"schema\": 1,\n";
  out += "  \"source_nodes\": " + std::to_string(ns) + ",\n";
  out += "  \"target_nodes\": " + std::to_string(nt) + ",\n";
  out += "  \"similarity\": " + number(similarity(v.count, ns, nt)) + ",\n";
  // The side passed as null decides which nodes are written: an insert has only a target, a delete
  // only a source, and a modify both.
  add_ops(out, "insert", v.ins, a.ins, nullptr, &dv);
  out += ",\n";
  add_ops(out, "modify", v.mod, a.mod, &sv, &dv);
  out += ",\n";
  add_ops(out, "delete", v.del, a.del, &sv, nullptr);
  out += ",\n  \"matches\": [";
  for (std::size_t i = 0; i < a.matches.size(); ++i) {
    if (i % 8 == 0)
      out += i ? ",\n    " : "\n    ";
    else
      out += ", ";
    out += "{\"source\": " + std::to_string(a.matches[i].src) +
           ", \"target\": " + std::to_string(a.matches[i].dst) + "}";
  }
  out += a.matches.empty() ? "]" : "\n  ]";
  return out + "\n}\n";
}
