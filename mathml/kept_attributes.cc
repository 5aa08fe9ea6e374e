// Attributes written into labels.
#include "mathml/kept_attributes.h"

#include <string_view>

#include "mathml/classes.h"
#include "model/utf8.h"

namespace mathml {

namespace {

// The value as a label holds it: each run of white space one "_", and the bytes that
// delimit kept attributes ('[', ']', '=', '_') and the escape '\' after a '\', so
// that no two sets of values give the same label.
std::string escaped_value(std::string_view value) {
  std::string out;
  bool gap = false;
  for (std::size_t i = 0; i < value.size();) {
    std::size_t start = i;
    std::optional<char32_t> c = utf8::next(value, i);
    if (c && is_unicode_space(*c)) {
      gap = !out.empty();
      continue;
    }
    if (gap) out += '_';
    gap = false;
    if (std::string_view("[]=_\\").find(value[start]) != std::string_view::npos) out += '\\';
    out.append(value.substr(start, i - start));
  }
  return out;
}

}  // namespace

std::vector<std::string> attribute_names(const std::string& list) {
  std::vector<std::string> out;
  std::size_t from = 0;
  while (from <= list.size()) {
    std::size_t comma = list.find(',', from);
    if (comma == std::string::npos) comma = list.size();
    std::string name = list.substr(from, comma - from);
    if (!name.empty()) out.push_back(name);
    from = comma + 1;
  }
  return out;
}

void keep_attributes(forest& tokens, const std::vector<std::int32_t>& origin, const formula& f,
                     const std::vector<std::string>& names) {
  if (names.empty()) return;
  for (std::size_t t = 0; t < tokens.size() && t < origin.size(); ++t) {
    std::string& tok = tokens[t];
    if (tok.empty() || tok[0] == '@' || origin[t] < 0 ||
        static_cast<std::size_t>(origin[t]) >= f.nodes.size())
      continue;
    const node& n = f.nodes[origin[t]];
    std::string added;
    for (const std::string& name : names)
      for (const auto& [key, value] : n.attributes)
        if (key == name) {
          added += "[" + name + "=" + escaped_value(value) + "]";
          break;
        }
    if (added.empty()) continue;
    if (!is_token_element(n.name) && tok.size() >= 2 && tok.front() == '<' && tok.back() == '>')
      tok.insert(tok.size() - 1, added);
    else
      tok += added;
  }
}

}  // namespace mathml
