// The shapes of the inputs people give by mistake.
#include "mathml/hints.h"

#include <vector>

#include "frontends/notations.h"
#include "mathml/encoding.h"
#include "model/utf8.h"
#include "model/forest.h"

namespace mathml {

namespace {

// Three lists as the token mode reads them: two ended by ".", the last by "-1".
bool looks_like_tokens(std::string_view text) {
  int stops = 0;
  std::string_view last;
  for (std::size_t i = 0; i < text.size();) {
    while (i < text.size() && is_token_space(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && !is_token_space(text[i])) ++i;
    if (i == start) break;
    last = text.substr(start, i - start);
    stops += last == ".";
  }
  return stops == 2 && last == "-1";
}

// A <math> element somewhere in text that is no markup document (Markdown, plain
// text): HTML reading finds it.
bool holds_math(std::string_view text) {
  for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
    std::string_view tag = text.substr(at + 1, 5);
    if (tag.size() == 5 && (tag[0] | 0x20) == 'm' && (tag[1] | 0x20) == 'a' &&
        (tag[2] | 0x20) == 't' && (tag[3] | 0x20) == 'h' &&
        (frontends::is_text_space(tag[4]) || tag[4] == '>' || tag[4] == '/'))
      return true;
  }
  return false;
}

}  // namespace

std::string binary_kind(std::string_view text) {
  // Text in UTF-16 or UTF-32 holds NUL bytes; its byte order mark tells it.
  const std::string_view boms[] = {"\xff\xfe", "\xfe\xff", std::string_view("\0\0\xfe\xff", 4)};
  for (std::string_view bom : boms)
    if (text.substr(0, bom.size()) == bom) return "";
  struct magic {
    std::string_view start;
    const char* kind;
  };
  static const magic magics[] = {
      {"\x89PNG\r\n\x1a\n", "a PNG image"}, {"\x1f\x8b", "gzip data"},
      {"\x7f" "ELF", "an ELF executable"},    {"PK\x03\x04", "a zip archive"},
      {"%PDF-", "a PDF document"},           {"\xff\xd8\xff", "a JPEG image"},
      {"GIF8", "a GIF image"},
  };
  for (const magic& m : magics)
    if (text.substr(0, m.start.size()) == m.start) return m.kind;
  // git's own test: a NUL byte in the first 8000 bytes.
  std::string_view head = text.substr(0, 8000);
  if (head.find('\0') != std::string_view::npos) return "NUL bytes";
  // Text has few control bytes besides white space, and (unless it names another
  // encoding) is UTF-8 but for a letter here and there; random bytes are neither.
  std::size_t controls = 0, not_utf8 = 0;
  for (std::size_t i = 0; i < head.size();) {
    unsigned char c = static_cast<unsigned char>(head[i]);
    if ((c < 0x20 && !is_token_space(static_cast<char>(c))) || c == 0x7f) ++controls;
    std::size_t n = utf8::length_at(head, i);
    // A sequence cut by the 8000 bytes is no fault of the text.
    if (n == 0 && i + 4 <= text.size()) ++not_utf8;
    i += n ? n : 1;
  }
  if (controls >= 4 && controls * 32 > head.size()) return "control bytes";
  const bool declared = ascii_lower(head.substr(0, 1024)).find("encoding") != std::string::npos ||
                        ascii_lower(head.substr(0, 1024)).find("charset") != std::string::npos;
  if (!declared && not_utf8 >= 16 && not_utf8 * 4 > head.size()) return "bytes that are not UTF-8";
  return "";
}

std::string hint(std::string_view text, const std::string& path, bool html_like) {
  if (looks_like_tokens(text)) return "; the file looks like token lists; use mathdiff < " + path;
  std::size_t first = text.find_first_not_of(" \t\r\n\f\v");
  bool markup = first != std::string_view::npos && text[first] == '<';
  if (html_like || (!markup && holds_math(text)))
    return "; if this is an HTML page, use " + std::string(frontends::find_notation("html")->flag);
  for (const frontends::notation& n : frontends::notations())
    if (n.looks_like && n.looks_like(text))
      return "; the file looks like " + std::string(n.title) + "; use " + std::string(n.flag);
  return "";
}

}  // namespace mathml
