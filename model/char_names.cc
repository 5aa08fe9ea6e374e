// Names of the characters a reader cannot see: invisible operators, spaces, controls.
#include "model/char_names.h"

#include <cstdio>

#include "model/utf8.h"

namespace {

// Gives invisible characters, spaces and controls a readable name, and rewrites labels so that
// such characters can be seen. shown_label decodes a label with utf8::next, asks char_name about
// the decoded character, and spells a named one with code. char_name does a binary search of the
// names table, so an entry added out of code point order can make lookups miss. An empty name is
// the signal to show a character as it is.
struct named {
  char32_t c;
  const char* name;
};

// Sorted by code point.
constexpr named names[] = {
    {0x00, "NULL"},
    {0x01, "START OF HEADING"},
    {0x02, "START OF TEXT"},
    {0x03, "END OF TEXT"},
    {0x04, "END OF TRANSMISSION"},
    {0x05, "ENQUIRY"},
    {0x06, "ACKNOWLEDGE"},
    {0x07, "BELL"},
    {0x08, "BACKSPACE"},
    {0x09, "CHARACTER TABULATION"},
    {0x0A, "LINE FEED"},
    {0x0B, "LINE TABULATION"},
    {0x0C, "FORM FEED"},
    {0x0D, "CARRIAGE RETURN"},
    {0x0E, "SHIFT OUT"},
    {0x0F, "SHIFT IN"},
    {0x10, "DATA LINK ESCAPE"},
    {0x11, "DEVICE CONTROL ONE"},
    {0x12, "DEVICE CONTROL TWO"},
    {0x13, "DEVICE CONTROL THREE"},
    {0x14, "DEVICE CONTROL FOUR"},
    {0x15, "NEGATIVE ACKNOWLEDGE"},
    {0x16, "SYNCHRONOUS IDLE"},
    {0x17, "END OF TRANSMISSION BLOCK"},
    {0x18, "CANCEL"},
    {0x19, "END OF MEDIUM"},
    {0x1A, "SUBSTITUTE"},
    {0x1B, "ESCAPE"},
    {0x1C, "INFORMATION SEPARATOR FOUR"},
    {0x1D, "INFORMATION SEPARATOR THREE"},
    {0x1E, "INFORMATION SEPARATOR TWO"},
    {0x1F, "INFORMATION SEPARATOR ONE"},
    {0x7F, "DELETE"},
    {0x85, "NEXT LINE"},
    {0xA0, "NO-BREAK SPACE"},
    {0xAD, "SOFT HYPHEN"},
    {0x034F, "COMBINING GRAPHEME JOINER"},
    {0x061C, "ARABIC LETTER MARK"},
    {0x115F, "HANGUL CHOSEONG FILLER"},
    {0x1160, "HANGUL JUNGSEONG FILLER"},
    {0x1680, "OGHAM SPACE MARK"},
    {0x180E, "MONGOLIAN VOWEL SEPARATOR"},
    {0x2000, "EN QUAD"},
    {0x2001, "EM QUAD"},
    {0x2002, "EN SPACE"},
    {0x2003, "EM SPACE"},
    {0x2004, "THREE-PER-EM SPACE"},
    {0x2005, "FOUR-PER-EM SPACE"},
    {0x2006, "SIX-PER-EM SPACE"},
    {0x2007, "FIGURE SPACE"},
    {0x2008, "PUNCTUATION SPACE"},
    {0x2009, "THIN SPACE"},
    {0x200A, "HAIR SPACE"},
    {0x200B, "ZERO WIDTH SPACE"},
    {0x200C, "ZERO WIDTH NON-JOINER"},
    {0x200D, "ZERO WIDTH JOINER"},
    {0x200E, "LEFT-TO-RIGHT MARK"},
    {0x200F, "RIGHT-TO-LEFT MARK"},
    {0x2028, "LINE SEPARATOR"},
    {0x2029, "PARAGRAPH SEPARATOR"},
    {0x202A, "LEFT-TO-RIGHT EMBEDDING"},
    {0x202B, "RIGHT-TO-LEFT EMBEDDING"},
    {0x202C, "POP DIRECTIONAL FORMATTING"},
    {0x202D, "LEFT-TO-RIGHT OVERRIDE"},
    {0x202E, "RIGHT-TO-LEFT OVERRIDE"},
    {0x202F, "NARROW NO-BREAK SPACE"},
    {0x205F, "MEDIUM MATHEMATICAL SPACE"},
    {0x2060, "WORD JOINER"},
    {0x2061, "FUNCTION APPLICATION"},
    {0x2062, "INVISIBLE TIMES"},
    {0x2063, "INVISIBLE SEPARATOR"},
    {0x2064, "INVISIBLE PLUS"},
    {0x2066, "LEFT-TO-RIGHT ISOLATE"},
    {0x2067, "RIGHT-TO-LEFT ISOLATE"},
    {0x2068, "FIRST STRONG ISOLATE"},
    {0x2069, "POP DIRECTIONAL ISOLATE"},
    {0x3000, "IDEOGRAPHIC SPACE"},
    {0x3164, "HANGUL FILLER"},
    {0xFEFF, "ZERO WIDTH NO-BREAK SPACE"},
    {0xFFA0, "HALFWIDTH HANGUL FILLER"},
};

// Pads to at least four hex digits: 0xA0 gives "U+00A0" and 0x1D400 gives "U+1D400". The longest
// result for 32 bits is ten characters and the terminator, which fits buf.
std::string code(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  return buf;
}

}  // namespace

std::string_view char_name(char32_t c) {
  // Entries before lo are below c and entries from hi on are not, so lo ends at the first entry
  // not below c. For U+2065 that is the entry for 0x2066, which does not match, and the result is
  // empty.
  std::size_t lo = 0, hi = std::size(names);
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    if (names[mid].c < c)
      lo = mid + 1;
    else
      hi = mid;
  }
  // Above U+FFA0 lo equals the table size, so the bound is tested before the entry is read. U+0085
  // is found here as NEXT LINE; U+0080 is not in the table and falls to the range test.
  if (lo < std::size(names) && names[lo].c == c) return names[lo].name;
  // C1 controls have no names of their own.
  if (c >= 0x80 && c < 0xA0) return "CONTROL";
  return {};
}

std::string shown_label(std::string_view label) {
  if (label.empty()) return {};
  std::size_t first = 0;
  std::optional<char32_t> only = utf8::next(label, first);
  // The form without brackets needs one decoded character that fills the whole label, hence the
  // comparison of first with the size.
  if (only && first == label.size() && !char_name(*only).empty())
    return code(*only) + " " + std::string(char_name(*only));
  std::string out;
  // The loop has no step of its own: it relies on utf8::next moving i forward even for a byte it
  // rejects. at keeps the start, to print that byte or to copy a visible character's bytes
  // unchanged.
  for (std::size_t i = 0; i < label.size();) {
    std::size_t at = i;
    std::optional<char32_t> c = utf8::next(label, i);
    if (!c) {
      char buf[16];
      // Without the cast a negative char would be widened and print as a value such as 0xFFFFFFFF.
      std::snprintf(buf, sizeof buf, "[byte 0x%02X]", static_cast<unsigned char>(label[at]));
      out += buf;
    } else if (std::string_view name = char_name(*c); !name.empty()) {
      out += '[';
      out += code(*c);
      out += ' ';
      out += name;
      out += ']';
    } else {
      out.append(label, at, i - at);
    }
  }
  return out;
}
