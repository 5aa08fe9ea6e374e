// Counting attributes of start tags in one linear pass.
#include "mathml/attribute_count.h"

#include "mathml/classes.h"

namespace mathml {

namespace {

// The attributes of the start tag at text[i] ('<' and a letter); i moves past it.
std::size_t attributes(std::string_view text, std::size_t& i) {
  ++i;
  while (i < text.size() && !is_markup_space(text[i]) && text[i] != '/' && text[i] != '>') ++i;
  enum { between, in_name, after_equals, unquoted, quoted } state = between;
  char quote = 0;
  std::size_t count = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (state == quoted) {
      if (c == quote) state = between;
    } else if (c == '>') {
      break;
    } else if (state == unquoted) {
      if (is_markup_space(c)) state = between;
    } else if (state == after_equals) {
      if (c == '"' || c == '\'')
        quote = c, state = quoted;
      else if (!is_markup_space(c))
        state = unquoted;
    } else if (c == '=') {
      state = after_equals;
    } else if (c == '/') {
      state = between;
    } else if (is_markup_space(c)) {
      if (state == in_name) state = between;
    } else if (state == between) {
      ++count;
      state = in_name;
    }
  }
  return count;
}

}  // namespace

std::size_t crowded_tag(std::string_view text) {
  auto skip_to = [&](std::size_t from, std::string_view end) {
    std::size_t at = text.find(end, from);
    return at == std::string_view::npos ? text.size() : at + end.size();
  };
  for (std::size_t i = text.find('<'); i < text.size(); i = text.find('<', i)) {
    std::string_view rest = text.substr(i);
    if (rest.substr(0, 4) == "<!--")
      i = skip_to(i + 4, "-->");
    else if (rest.substr(0, 9) == "<![CDATA[")
      i = skip_to(i + 9, "]]>");
    else if (rest.substr(0, 2) == "<?")
      i = skip_to(i + 2, "?>");
    else if (rest.substr(0, 2) == "<!")
      i = skip_to(i + 2, ">");
    else if (rest.size() > 1 && (is_ascii_alpha(rest[1]) || rest[1] == '_' || rest[1] == ':')) {
      std::size_t start = i;
      if (attributes(text, i) > max_attributes) return start;
    } else
      ++i;
  }
  return std::string_view::npos;
}

}  // namespace mathml
