// Names of invisible characters, and labels shown with them.
#include "model/char_names.h"

#include <gtest/gtest.h>

// Checks shown_label against literal UTF-8 input and char_name over a range of code points. The
// rows cover text that is kept, a lone named character, and bracketed parts for named characters
// in longer labels and for bytes that do not decode.
TEST(CharNames, ShownLabel) {
  struct Case {
    const char* name;
    std::string in, out;
  };
  // One literal is split before "b" because a \x escape takes as many hex digits as follow it, and
  // b is a hex digit.
  const Case cases[] = {
      {"visible text kept", "x+\xce\xb1", "x+\xce\xb1"},
      {"invisible times alone", "\xe2\x81\xa2", "U+2062 INVISIBLE TIMES"},
      {"function application alone", "\xe2\x81\xa1", "U+2061 FUNCTION APPLICATION"},
      {"invisible separator alone", "\xe2\x81\xa3", "U+2063 INVISIBLE SEPARATOR"},
      {"invisible plus alone", "\xe2\x81\xa4", "U+2064 INVISIBLE PLUS"},
      {"zero width space alone", "\xe2\x80\x8b", "U+200B ZERO WIDTH SPACE"},
      {"no-break space alone", "\xc2\xa0", "U+00A0 NO-BREAK SPACE"},
      {"thin space alone", "\xe2\x80\x89", "U+2009 THIN SPACE"},
      {"medium mathematical space", "\xe2\x81\x9f", "U+205F MEDIUM MATHEMATICAL SPACE"},
      {"ideographic space", "\xe3\x80\x80", "U+3000 IDEOGRAPHIC SPACE"},
      {"control character", std::string("\x01", 1), "U+0001 START OF HEADING"},
      {"named inside a longer label",
       "a\xe2\x81\xa2"
       "b",
       "a[U+2062 INVISIBLE TIMES]b"},
      {"modify label", "\xe2\x81\xa2 to <mspace>", "[U+2062 INVISIBLE TIMES] to <mspace>"},
      {"invalid byte", "x\xff", "x[byte 0xFF]"},
      {"lone invalid byte", "\xc3", "[byte 0xC3]"},
      {"empty", "", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(shown_label(c.in), c.out) << c.name;
}

TEST(CharNames, EverySpaceOfU2000BlockIsNamed) {
  // Walks the eleven code points U+2000 to U+200A, so a gap in that part of the table fails here.
  for (char32_t c = 0x2000; c <= 0x200A; ++c)
    EXPECT_FALSE(char_name(c).empty()) << static_cast<unsigned>(c);
  EXPECT_TRUE(char_name(U'x').empty());
  EXPECT_TRUE(char_name(0x2212).empty());  // minus sign shows itself
}
