// Encoding detection and decoding with iconv.
#include "mathml/encoding.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "mathml/classes.h"
#include "model/diagnostics.h"
#include "model/utf8.h"

namespace mathml {

namespace {

bool starts(std::string_view s, std::string_view prefix) {
  return s.substr(0, prefix.size()) == prefix;
}

// The value after "name", "=" and an optional quote in s, up to the quote or a
// space, ';' or '>'; empty when there is none.
std::string value_after(std::string_view s, std::size_t at) {
  while (at < s.size() && is_markup_space(s[at])) ++at;
  if (at >= s.size() || s[at] != '=') return "";
  ++at;
  while (at < s.size() && is_markup_space(s[at])) ++at;
  char quote = at < s.size() && (s[at] == '"' || s[at] == '\'') ? s[at++] : 0;
  std::size_t end = at;
  while (end < s.size() &&
         (quote ? s[end] != quote : !is_markup_space(s[end]) && !std::strchr(";>\"'", s[end])))
    ++end;
  return ascii_lower(s.substr(at, end - at));
}

std::string declared_in_xml_declaration(std::string_view text) {
  if (!starts(text, "<?xml")) return "";
  std::string_view decl = text.substr(0, text.find("?>"));
  std::size_t at = decl.find("encoding");
  return at == std::string_view::npos ? "" : value_after(decl, at + 8);
}

// The charset of the first <meta> that names one, as a browser's prescan finds it.
std::string declared_in_meta(std::string_view text) {
  std::string head = ascii_lower(text.substr(0, 1024));
  for (std::size_t at = head.find("<meta"); at != std::string::npos;
       at = head.find("<meta", at + 5)) {
    std::string_view tag = std::string_view(head).substr(at, head.find('>', at) - at);
    if (std::size_t c = tag.find("charset"); c != std::string_view::npos) {
      std::string v = value_after(tag, c + 7);
      if (!v.empty()) return v;
    }
  }
  return "";
}

// HTML reads these labels as windows-1252, as browsers do.
bool is_latin1_label(std::string_view label) {
  for (const char* l :
       {"iso-8859-1", "iso8859-1", "iso88591", "iso_8859-1", "latin1", "l1", "ascii", "us-ascii",
        "cp819", "ibm819", "iso-ir-100", "csisolatin1", "cp1252", "x-cp1252"})
    if (label == l) return true;
  return false;
}

bool is_utf8_label(std::string_view label) {
  return label == "utf-8" || label == "utf8" || label == "unicode-1-1-utf-8";
}

// An encoding label as an error line names it: as it is when it is a short run of
// letters, digits and "-_.:+", else quoted, each other byte as \xHH, cut after 40
// bytes, so that a declaration left open never pulls the document into the line.
std::string shown(std::string_view label) {
  constexpr std::size_t most = 40;
  bool plain = !label.empty() && label.size() <= most;
  for (char c : label)
    plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      (c != '\0' && std::strchr("-_.:+", c)));
  if (plain) return std::string(label);
  return diagnostics::quoted(label.substr(0, most), true) + (label.size() > most ? "..." : "");
}

struct iconv_closer {
  void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

std::int32_t line_of_end(const std::string& text) {
  std::int32_t line = 1;
  for (char c : text) line += c == '\n';
  return line;
}

// Decodes with iconv; a bad sequence is U+FFFD (lenient) or an error.
std::optional<std::string> decode(std::string_view text, const std::string& from, bool lenient,
                                  std::string& error) {
  iconv_t cd = iconv_open("UTF-8", from.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) {  // NOLINT(performance-no-int-to-ptr): iconv's failure
    error = "1: Unsupported encoding " + shown(from);
    return std::nullopt;
  }
  std::unique_ptr<void, iconv_closer> closer(cd);
  std::size_t unit = starts(from, "utf-32") ? 4 : starts(from, "utf-16") ? 2 : 1;
  std::string out(text.size() + 16, '\0');
  std::size_t used = 0;
  char* in = const_cast<char*>(text.data());
  std::size_t in_left = text.size();
  while (in_left > 0) {
    char* to = out.data() + used;
    std::size_t to_left = out.size() - used;
    std::size_t r = iconv(cd, &in, &in_left, &to, &to_left);
    used = static_cast<std::size_t>(to - out.data());
    if (r != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    if (!lenient) {
      out.resize(used);
      error = std::to_string(line_of_end(out)) + ": Input is not proper " + shown(from);
      return std::nullopt;
    }
    if (out.size() - used < 16) out.resize(out.size() * 2 + 16);
    out.replace(used, 3, "\xef\xbf\xbd");
    used += 3;
    std::size_t skip = std::min(unit, in_left);
    in += skip;
    in_left -= skip;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(used);
  return out;
}

// Valid UTF-8 with each stray byte replaced by U+FFFD.
std::string repaired_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t start = i;
    if (utf8::next(text, i))
      out.append(text, start, i - start);
    else
      out += "\xef\xbf\xbd";
  }
  return out;
}

}  // namespace

std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string encoding_of(std::string_view text, syntax kind) {
  if (starts(text, "\xef\xbb\xbf")) return "utf-8";
  if (starts(text, std::string_view("\xff\xfe\0\0", 4))) return "utf-32le";
  if (starts(text, std::string_view("\0\0\xfe\xff", 4))) return "utf-32be";
  if (starts(text, "\xff\xfe")) return "utf-16le";
  if (starts(text, "\xfe\xff")) return "utf-16be";
  if (starts(text, std::string_view("<\0?\0", 4))) return "utf-16le";
  if (starts(text, std::string_view("\0<\0?", 4))) return "utf-16be";
  std::string label = declared_in_xml_declaration(text);
  if (label.empty() && kind == syntax::html) label = declared_in_meta(text);
  if (kind == syntax::html && is_latin1_label(label)) return "windows-1252";
  if (label.empty() || is_utf8_label(label)) return "utf-8";
  return label;
}

std::optional<std::string> to_utf8(std::string_view text, syntax kind, std::string& error) {
  std::string from = encoding_of(text, kind);
  bool bom = starts(text, "\xef\xbb\xbf") || starts(text, "\xff\xfe") || starts(text, "\xfe\xff") ||
             starts(text, std::string_view("\0\0\xfe\xff", 4));
  // A label of a wider encoding in a document whose bytes read as ASCII.
  if ((starts(from, "utf-16") || starts(from, "utf-32") || from == "ucs-2" || from == "ucs-4") &&
      !bom && text.size() > 1 && text[0] != '\0' && text[1] != '\0') {
    if (kind == syntax::xml) {
      std::string label = from;
      for (char& c : label)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      error = "1: Document labelled " + shown(label) + " but has UTF-8 content";
      return std::nullopt;
    }
    from = "utf-8";
  }
  if (from == "utf-8") {
    if (starts(text, "\xef\xbb\xbf")) text.remove_prefix(3);
    return kind == syntax::html ? repaired_utf8(text) : std::string(text);
  }
  std::optional<std::string> out = decode(text, from, kind == syntax::html, error);
  if (out && starts(*out, "\xef\xbb\xbf")) out->erase(0, 3);
  return out;
}

}  // namespace mathml
