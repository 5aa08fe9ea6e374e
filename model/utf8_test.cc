// Tests for the UTF-8 decoder: every class of malformed sequence.
#include "model/utf8.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Decodes s whole: each code point, or -1 for each byte that starts no sequence.
std::vector<long> decoded(std::string_view s) {
  std::vector<long> out;
  // The loop has no step of its own: next moves i by at least one byte even when it decodes
  // nothing, so the loop ends.
  for (std::size_t i = 0; i < s.size();) {
    std::optional<char32_t> c = utf8::next(s, i);
    out.push_back(c ? static_cast<long>(*c) : -1);
  }
  return out;
}

TEST(Utf8, DecodesWellFormedAndRejectsEachMalformedByte) {
  struct Case {
    const char* name;
    std::string in;
    std::vector<long> want;
  };
  // A bad sequence costs one -1 per byte because next resumes at the byte after the lead: for e2
  // 81 x, e2 lacks its third byte, 81 is then a stray continuation, and x is decoded as usual.
  const Case cases[] = {
      {"ascii", "a@", {'a', '@'}},
      {"two, three, four bytes", "\xce\xb1\xe2\x81\xa2\xf0\x9d\x91\xa5", {0x3b1, 0x2062, 0x1d465}},
      {"limits", "\xc2\x80\xef\xbf\xbf\xf4\x8f\xbf\xbf", {0x80, 0xffff, 0x10ffff}},
      {"lead byte before a space keeps the space", "a\xdf b", {'a', -1, ' ', 'b'}},
      {"stray continuation", "\x80\xbf", {-1, -1}},
      {"overlong two bytes", "\xc0\xaf\xc1\xbf", {-1, -1, -1, -1}},
      {"overlong three bytes", "\xe0\x80\xaf", {-1, -1, -1}},
      {"overlong four bytes", "\xf0\x8f\xbf\xbf", {-1, -1, -1, -1}},
      {"surrogate", "\xed\xa0\x80", {-1, -1, -1}},
      {"past U+10FFFF", "\xf4\x90\x80\x80\xf5\x80", {-1, -1, -1, -1, -1, -1}},
      {"cut short at the end", "x\xe2\x81", {'x', -1, -1}},
      {"cut short before ascii", "\xe2\x81x", {-1, -1, 'x'}},
      {"0xff and 0xfe", "\xff\xfe", {-1, -1}},
  };
  for (const Case& c : cases) EXPECT_EQ(decoded(c.in), c.want) << c.name;
}

TEST(Utf8, EncodesWhatItDecodes) {
  // The values lie on both sides of each change of length (0x7f and 0x80, 0x7ff and 0x800, 0xffff
  // and 0x10000), with the largest code point last.
  for (char32_t c : {U'a', U'\x7f', U'\x80', U'\x7ff', U'\x800', U'\xffff', U'\x10000', U'\x10ffff'}) {
    std::string s;
    utf8::append(s, c);
    std::size_t i = 0;
    EXPECT_EQ(utf8::next(s, i), c);
    // Shows that append wrote one sequence and nothing after it.
    EXPECT_EQ(i, s.size());
  }
}

}  // namespace
