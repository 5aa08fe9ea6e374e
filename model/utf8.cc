// UTF-8 decoding by the well-formed byte sequences of the Unicode standard (table 3-7).
#include "model/utf8.h"

namespace utf8 {

std::size_t length_at(std::string_view s, std::size_t i) {
  auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  auto in = [&](std::size_t k, unsigned lo, unsigned hi) {
    // The size test comes first, so a sequence cut off by the end of s gives false and no byte
    // past the view is read.
    return k < s.size() && at(k) >= lo && at(k) <= hi;
  };
  unsigned char b = at(i);
  if (b < 0x80) return 1;
  // 0xc0 and 0xc1 could only spell values below 0x80, so they fall through to the final 0, as
  // stray continuation bytes do.
  if (b >= 0xc2 && b <= 0xdf) return in(i + 1, 0x80, 0xbf) ? 2 : 0;
  if (b >= 0xe0 && b <= 0xef) {
    // After 0xe0 a second byte below 0xa0 would be overlong, and after 0xed one above 0x9f would
    // spell a surrogate.
    unsigned lo = b == 0xe0 ? 0xa0 : 0x80, hi = b == 0xed ? 0x9f : 0xbf;
    return in(i + 1, lo, hi) && in(i + 2, 0x80, 0xbf) ? 3 : 0;
  }
  if (b >= 0xf0 && b <= 0xf4) {
    // 0xf0 needs 0x90 or more to reach 0x10000; 0xf4 stops at 0x8f, the last below 0x110000.
    unsigned lo = b == 0xf0 ? 0x90 : 0x80, hi = b == 0xf4 ? 0x8f : 0xbf;
    return in(i + 1, lo, hi) && in(i + 2, 0x80, 0xbf) && in(i + 3, 0x80, 0xbf) ? 4 : 0;
  }
  return 0;
}

std::optional<char32_t> next(std::string_view s, std::size_t& i) {
  std::size_t len = length_at(s, i);
  if (len == 0) {
    ++i;
    return std::nullopt;
  }
  unsigned char b = static_cast<unsigned char>(s[i]);
  // The mask drops the length bits of the lead byte: for ce b1, 0xce & 0x1f is 0x0e, and (0x0e <<
  // 6) | 0x31 is 0x3b1.
  char32_t c = len == 1 ? b : b & (0x7f >> len);
  for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3f);
  i += len;
  return c;
}

void append(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xc0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xe0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (c & 0x3f));
  }
}

}  // namespace utf8
