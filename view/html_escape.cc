// Text and attribute values made safe to place in an HTML page.
#include "view/html_escape.h"

#include "model/utf8.h"

namespace {

// Copies text one UTF-8 code point at a time, turning markup characters into references and
// anything unfit for a page into U+FFFD, whose three bytes stand here.
constexpr char replacement[] = "\xef\xbf\xbd";

bool unfit(char32_t c) {
  if (c < 0x20) return c != '\t' && c != '\n';
  if (c >= 0x7f && c < 0xa0) return true;
  // The mask ignores the lowest bit and the plane, so the last two code points of every plane
  // match, U+1FFFE as well as U+FFFF.
  return (c >= 0xfdd0 && c <= 0xfdef) || (c & 0xfffe) == 0xfffe;
}

}  // namespace

std::string html_escape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::size_t at = i;
    std::optional<char32_t> c = utf8::next(s, i);
    if (!c || unfit(*c)) {
      out += replacement;
      continue;
    }
    switch (*c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out.append(s, at, i - at);
    }
  }
  return out;
}
