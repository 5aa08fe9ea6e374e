// Tests for the MathML front end: the conversion rules, lines, entities, errors,
// and a sample of real expressions with their known tokens and lines.
#include "mathml/convert.h"
#include "tests/test_util.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using mathml::syntax;

std::string tokens_of(const mathml::expression& e) {
  std::string out;
  for (const std::string& t : e.tokens) {
    if (!out.empty()) out += ' ';
    out += t;
  }
  return out;
}

std::string lines_of(const mathml::expression& e) {
  std::string out;
  for (std::int32_t l : e.lines) {
    if (!out.empty()) out += ' ';
    out += std::to_string(l);
  }
  return out;
}

TEST(Convert, Rules) {
  struct Case {
    const char* name;
    syntax kind;
    const char* text;
    const char* tokens;
  };
  const Case cases[] = {
      {"root dropped, elements labelled", syntax::xml,
       "<math><mfrac><mi>x</mi><mn>2</mn></mfrac></math>", "<mfrac> x @ 2 @ @"},
      {"white space removed from leaves", syntax::xml, "<math><mi> a b\n</mi></math>", "ab @"},
      {"unicode white space too", syntax::xml, "<math><mtext>a\xc2\xa0" "b\xe2\x80\x83" "c</mtext></math>",
       "abc @"},
      {"zero width space is not white space", syntax::xml, "<math><mo>\xe2\x80\x8b</mo></math>",
       "\xe2\x80\x8b @"},
      {"empty leaf gives its tag", syntax::xml, "<math><mo> </mo><mi/></math>", "<mo> @ <mi> @"},
      {"lone full stop escaped", syntax::xml, "<math><mo>.</mo><mo>..</mo></math>", "\\. @ .. @"},
      {"leading @ escaped", syntax::xml, "<math><mi>@x</mi></math>", "\\@x @"},
      {"all five token elements", syntax::xml,
       "<math><mi>a</mi><mn>1</mn><mo>+</mo><mtext>t</mtext><ms>s</ms></math>",
       "a @ 1 @ + @ t @ s @"},
      {"nested text: own text first, then the children's", syntax::xml,
       "<math><mtext>a <b>bold</b> word</mtext></math>", "awordbold @"},
      {"childless elements are leaves", syntax::xml, "<math><mspace width='1em'/></math>",
       "<mspace> @"},
      {"semantics keeps its first non-annotation child", syntax::xml,
       "<math><semantics><annotation>x</annotation><mi>a</mi><mi>b</mi>"
       "<annotation-xml><mi>c</mi></annotation-xml></semantics></math>",
       "a @"},
      {"attributes, comments and instructions ignored", syntax::xml,
       "<math display='block'><!-- note --><?pi x?><mi mathcolor='red'>x<!--c--></mi></math>",
       "x @"},
      {"namespace prefix dropped", syntax::xml,
       "<m:math xmlns:m='http://www.w3.org/1998/Math/MathML'><m:mi>x</m:mi></m:math>", "x @"},
      {"names lowered", syntax::xml, "<math><MROW><mi>x</mi></MROW></math>", "<mrow> x @ @"},
      {"only the first math element", syntax::xml,
       "<html><math><mi>a</mi></math><math><mi>b</mi></math></html>", "a @"},
      {"math inside a page", syntax::xml,
       "<html xmlns='http://www.w3.org/1999/xhtml'><body><p>see <math><mi>x</mi></math></p></body></html>",
       "x @"},
      {"character data", syntax::xml, "<math><mi><![CDATA[<]]></mi></math>", "< @"},
      {"references", syntax::xml, "<math><mi>&#x3B1;&alpha;&amp;&lt;</mi></math>",
       "\xce\xb1\xce\xb1&< @"},
      {"MathML names without a DTD", syntax::xml,
       "<math><mo>&InvisibleTimes;</mo><mo>&NotEqualTilde;</mo></math>",
       "\xe2\x81\xa2 @ \xe2\x89\x82\xcc\xb8 @"},
      {"HTML: bare & is literal", syntax::html, "<math><mi>a & b</mi><mi>&</mi></math>", "a&b @ & @"},
      {"HTML: named and legacy references", syntax::html,
       "<math><mi>&alpha;&amp&notit;</mi><mo>&InvisibleTimes;</mo></math>",
       "\xce\xb1&\xc2\xacit; @ \xe2\x81\xa2 @"},
      {"HTML: upper case tags", syntax::html, "<MATH><MI>x</MI></MATH>", "x @"},
      {"HTML: UTF-8 without a declared charset", syntax::html, "<p><math><mo>\xe2\x88\x91</mo></math>",
       "\xe2\x88\x91 @"},
  };
  for (const Case& c : cases) {
    std::string error;
    std::optional<mathml::expression> e = mathml::convert(c.text, c.kind, error);
    ASSERT_TRUE(e) << c.name << ": " << error;
    EXPECT_EQ(tokens_of(*e), c.tokens) << c.name;
    EXPECT_EQ(e->tokens.size(), e->lines.size()) << c.name;
  }
}

TEST(Convert, Lines) {
  const char* text =
      "<math>\n"                       // 1
      "  <mrow\n"                      // 2: a start tag over two lines
      "     class='x'>\n"              // 3
      "    <mi>a</mi><mspace\n"        // 4
      "      width='1em'/>\n"          // 5: an empty element ends here
      "    <mo>\n"                     // 6
      "      +\n"                      // 7
      "    </mo>\n"                    // 8
      "  </mrow>\n"                    // 9
      "</math>\n";
  for (syntax kind : {syntax::xml, syntax::html}) {
    std::string error;
    std::optional<mathml::expression> e = mathml::convert(text, kind, error);
    ASSERT_TRUE(e) << error;
    EXPECT_EQ(tokens_of(*e), "<mrow> a @ <mspace> @ + @ @");
    EXPECT_EQ(lines_of(*e), "2 4 4 4 5 6 8 9");
    EXPECT_EQ(e->math_line, 1);
  }
}

TEST(Convert, Origins) {
  const char* text =
      "<math>\n<mrow><mi>x</mi></mrow>\n<semantics><annotation>t</annotation><mi>a</mi>"
      "<mi>b</mi></semantics>\n</math>";
  std::string error;
  std::optional<mathml::document> d = mathml::parse(text, syntax::xml, error);
  ASSERT_TRUE(d) << error;
  mathml::expression e = mathml::convert(d->formulas[0]);
  EXPECT_EQ(tokens_of(e), "<mrow> x @ @ a @");
  std::string origin;
  for (std::int32_t o : e.origin) origin += std::to_string(o) + " ";
  EXPECT_EQ(origin, "1 2 2 1 5 5 ");
  EXPECT_EQ(e.math_line, 1);
  EXPECT_EQ(e.math_end_line, 4);
}

TEST(Convert, Errors) {
  struct Case {
    const char* name;
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"empty document", "", "1: Document is empty"},
      {"no math element", "<doc>\n<p/>\n</doc>\n", "4: no <math> element"},
      {"the document's control bytes quoted in a message are escaped",
       "<math><![CDATA[ab\x7f" "cd", "1: CData section not finished ab\\x7f"},
      {"mismatched tags", "<math>\n<mi>x</mo>\n</math>",
       "2: Opening and ending tag mismatch: mi line 2 and mo"},
      {"unknown entity", "<math><mi>&nosuchthing;</mi></math>", "1: Entity 'nosuchthing' not defined"},
      {"bare & in XML", "<math><mi>a & b</mi></math>", "1: xmlParseEntityRef: no name"},
      {"not UTF-8, in one line", "<math>\n<mi>\xf8\xf8</mi></math>",
       "2: Input is not proper UTF-8, indicate encoding ! Bytes: 0xF8 0xF8 0x3C 0x2F"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(mathml::convert(c.text, syntax::xml, error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
}

// Pages read as a browser reads them, in any encoding.
TEST(Convert, Pages) {
  struct Case {
    const char* name;
    syntax kind;
    std::string text;
    const char* tokens;
    const char* lines;
  };
  auto utf16le = [](std::string_view ascii_or_utf8) {
    std::string out = "\xff\xfe";
    for (std::size_t i = 0; i < ascii_or_utf8.size(); ++i) {
      unsigned char b = static_cast<unsigned char>(ascii_or_utf8[i]);
      unsigned c = b;
      if (b >= 0xe0) c = ((b & 0x0f) << 12) | ((ascii_or_utf8[i + 1] & 0x3f) << 6) | (ascii_or_utf8[i + 2] & 0x3f), i += 2;
      out += static_cast<char>(c & 0xff);
      out += static_cast<char>(c >> 8);
    }
    return out;
  };
  std::string words;  // more than an element may have attributes
  for (int i = 0; i < 1500; ++i) words += "w ";
  const Case cases[] = {
      {"HTML: a stray byte is U+FFFD and the next byte is kept", syntax::html,
       "<math><mi>a\xdf" "b</mi><mi>\xff</mi></math>", "a\xef\xbf\xbd" "b @ \xef\xbf\xbd @", "1 1 1 1"},
      {"HTML: a stray byte never brings a space into a token", syntax::html,
       "<math><mi>a<?\xdf b</mi></math>", "a\xef\xbf\xbd" "b @", "1 1"},
      {"UTF-16: a character with byte 0A starts no line", syntax::xml,
       utf16le("<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<math>\n<mo>\xe2\x88\x8a</mo><mi>x</mi>\n</math>\n"),
       "\xe2\x88\x8a @ x @", "3 3 3 3"},
      {"UTF-16 HTML: references", syntax::html,
       utf16le("<html><body>\n<math><mo>&#8722;</mo><mi>&alpha;</mi>\n</math></body></html>"),
       "\xe2\x88\x92 @ \xce\xb1 @", "2 2 2 2"},
      {"latin1 declared", syntax::xml, "<?xml version='1.0' encoding='latin1'?>\n<math><mi>\xe9</mi></math>",
       "\xc3\xa9 @", "2 2"},
      {"HTML: latin1 in a meta is windows-1252", syntax::html,
       "<meta http-equiv='Content-Type' content='text/html; charset=ISO-8859-1'><math><mi>\xe9\x80</mi></math>",
       "\xc3\xa9\xe2\x82\xac @", "1 1"},
      {"HTML: a start tag takes the line of its '<' when a value holds a line end", syntax::html,
       "<math>\n<mi title=\"a\n<b\">x</mi>\n<mi title='<'\n>y</mi></math>", "x @ y @", "2 3 4 5"},
      {"HTML: math in textarea is text", syntax::html,
       "<textarea><math><mi>y</mi></math></textarea><math><mi>x</mi></math>", "x @", "1 1"},
      {"HTML: math in title is text", syntax::html,
       "<title><math><mi>y</mi></math></title><math><mi>x</mi></math>", "x @", "1 1"},
      {"HTML: math in script after an end tag in a string is text", syntax::html,
       "<script>s = '</b><math><mi>y</mi></math>'</script><math><mi>x</mi></math>", "x @", "1 1"},
      {"HTML: math in style is text", syntax::html,
       "<style><math><mi>y</mi></math></style><math><mi>x</mi></math>", "x @", "1 1"},
      {"HTML: math in xmp is text", syntax::html,
       "<xmp><math><mi>y</mi></math></xmp><math><mi>x</mi></math>", "x @", "1 1"},
      {"HTML: math in iframe is text", syntax::html,
       "<iframe><math><mi>y</mi></math></IFRAME ><math><mi>x</mi></math>", "x @", "1 1"},
      {"HTML: math in noembed is text", syntax::html,
       "<noembed><math><mi>y</mi></math></noembed><math><mi>x</mi></math>", "x @", "1 1"},
      {"HTML: script text is no element, however many words", syntax::html,
       "<script>a<b " + words + "</script><math><mi>x</mi></math>",
       "x @", "1 1"},
      {"HTML: math in noframes is text", syntax::html,
       "<noframes><math><mi>y</mi></math></noframes><math><mi>x</mi></math>", "x @", "1 1"},
      {"HTML: CDATA in math is text", syntax::html,
       "<math><mi><![CDATA[a<b&c]]></mi><mi>x</mi></math>", "a<b&c @ x @", "1 1 1 1"},
      {"HTML: a math closed by the end of its paragraph", syntax::html,
       "<p><math><mi>x</mi></p><p>text</p>", "x @", "1 1"},
  };
  for (const Case& c : cases) {
    std::string error;
    std::optional<mathml::expression> e = mathml::convert(c.text, c.kind, error);
    ASSERT_TRUE(e) << c.name << ": " << error;
    EXPECT_EQ(tokens_of(*e), c.tokens) << c.name;
    EXPECT_EQ(lines_of(*e), c.lines) << c.name;
  }
}

TEST(Convert, PageErrors) {
  struct Case {
    const char* name;
    syntax kind;
    std::string text;
    const char* error;
  };
  std::string crowded = "<math>\n<mi";
  for (int i = 0; i <= 1000; ++i) crowded += " a" + std::to_string(i) + "='1'";
  crowded += ">x</mi></math>";
  const Case cases[] = {
      {"HTML: the page ends inside math", syntax::html, "<math><mi>x</mi>\n", "2: the <math> element is not closed"},
      {"HTML: body ends, math does not", syntax::html, "<body><math><mi>x</mi></body></html>",
       "1: the <math> element is not closed"},
      {"HTML: math in plaintext is text", syntax::html,
       "<plaintext><math><mi>y</mi></math></plaintext>", "1: no <math> element"},
      {"more than 1000 attributes", syntax::xml, crowded, "2: an element has more than 1000 attributes"},
      {"HTML: more than 1000 attributes", syntax::html, crowded, "2: an element has more than 1000 attributes"},
      {"an unknown encoding", syntax::xml, "<?xml version='1.0' encoding='no-such-code'?><math/>",
       "1: Unsupported encoding no-such-code"},
      {"a byte windows-1252 does not have", syntax::xml,
       "<?xml version='1.0' encoding='windows-1252'?>\n<math><mi>\x81</mi></math>",
       "2: Input is not proper windows-1252"},
      {"UTF-16 named, ASCII given", syntax::xml, "<?xml version='1.0' encoding='UTF-16'?><math/>",
       "1: Document labelled UTF-16 but has UTF-8 content"},
      {"a declaration left open: the label named short, on one line", syntax::xml,
       "<?xml version=\"1.0\" encoding=\"windows-1<math>\n<mi>\x1b\xff</mi></math>\n<!-- more ?>",
       "1: Unsupported encoding \"windows-1<math>\\x0a<mi>\\x1b\\xff</mi></math>\\x0a<!-- \"..."},
      {"the same in HTML reading", syntax::html,
       "<?xml version=\"1.0\" encoding=\"x\r\n\"?><math><mi>x</mi></math>",
       "1: Unsupported encoding \"x\\x0d\\x0a\""},
      {"a NUL byte in a meta charset", syntax::html,
       std::string("<meta charset=\"utf\0w\"><math><mi>x</mi></math>", 45),
       "1: Unsupported encoding \"utf\\x00w\""},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(mathml::convert(c.text, c.kind, error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
}

// Files that are not MathML documents: the error line says what they look like.
TEST(Convert, FileHints) {
  struct Case {
    const char* name;
    const char* file;
    const char* text;
    std::optional<syntax> kind;
    const char* error;  // after the path
  };
  const Case cases[] = {
      {"LaTeX", "f.tex", "\\frac{a}{b} + x^2\n", std::nullopt,
       ":1: Start tag expected, '<' not found; the file looks like LaTeX; use --latex"},
      {"LaTeX in dollars", "f.mml", "$x$\n", std::nullopt,
       ":1: Start tag expected, '<' not found; the file looks like LaTeX; use --latex"},
      {"token lists", "t.tok", "<mfrac> x @ y @ @ .\n<mi> @ .\n1 1 1 1 1 1 -1\n", std::nullopt,
       ":4: Premature end of data in tag mi line 2; the file looks like token lists; use mathdiff < "},
      {"HTML: unquoted attribute", "p.mml", "<math><mi class=v>x</mi></math>", std::nullopt,
       ":1: AttValue: \" or ' expected; if this is an HTML page, use --html-input"},
      {"HTML: bare &", "p.mml", "<p>a & b</p><math/>", std::nullopt,
       ":1: xmlParseEntityRef: no name; if this is an HTML page, use --html-input"},
      {"HTML: unclosed <br>", "p.mml", "<p>a<br>b</p><math/>", std::nullopt,
       ":1: Opening and ending tag mismatch: br line 1 and p; if this is an HTML page, use --html-input"},
      {"HTML page forced to XML", "p.mml", "<!DOCTYPE html>\n<p>a<br>b</p><math/>", syntax::xml,
       ":2: Opening and ending tag mismatch: br line 2 and p; if this is an HTML page, use --html-input"},
      {"no hint for a plain mismatch", "p.mml", "<math><mi>x</mo></math>", std::nullopt,
       ":1: Opening and ending tag mismatch: mi line 1 and mo"},
      {"LaTeX by a superscript alone", "f.tex", "x^2 + y\n", std::nullopt,
       ":1: Start tag expected, '<' not found; the file looks like LaTeX; use --latex"},
      {"plain text is not LaTeX", "f.txt", "just some words\n", std::nullopt,
       ":1: Start tag expected, '<' not found"},
      {"Markdown holding MathML", "f.md", "# Notes\n\nThe sum <math><mi>x</mi></math> and $y$.\n",
       std::nullopt, ":1: Start tag expected, '<' not found; if this is an HTML page, use --html-input"},
      {"PNG", "f.mml", "\x89PNG\r\n\x1a\n\\x$\x01", std::nullopt, ":1: a binary file (a PNG image), not MathML"},
      {"gzip", "f.mml", "\x1f\x8b\x08\\frac$", std::nullopt, ":1: a binary file (gzip data), not MathML"},
      {"ELF", "f.mml", "\x7f" "ELF\x02\x01 \\u $x", std::nullopt, ":1: a binary file (an ELF executable), not MathML"},
  };
  // Bytes with no NUL among them that are no text: random ones (which hold $, \ and
  // ^ by chance), many control bytes; a Latin-1 text and a few ESC bytes are text.
  std::string random;
  for (std::uint32_t x = 12345; random.size() < 3000;) {
    x = x * 1103515245u + 12345u;
    if (char c = static_cast<char>(x >> 23); c != 0) random += c;
  }
  std::string controls = "$x$ ";
  for (int i = 0; i < 20; ++i) controls += "\\x\x01\x02";
  struct {
    const char* name;
    std::string text;
    const char* error;
  } binaries[] = {
      {"random bytes", random, "1: a binary file (control bytes), not MathML"},
      {"control bytes", controls, "1: a binary file (control bytes), not MathML"},
      {"bytes that are not UTF-8",
       "x^2 \\alpha \xc0\xc1\xf5\xff\xfe\xc0\xc1\xf5\xff\xfe\xc0\xc1\xf5\xff\xfe\xc0\xc1\xf5\xff\xfe $",
       "1: a binary file (bytes that are not UTF-8), not MathML"},
      {"Latin-1 text", "caf\xe9 $x$ na\xefve d\xe9j\xe0 vu, d'apr\xe8s le th\xe9or\xe8me",
       "1: Start tag expected, '<' not found; the file looks like LaTeX; use --latex"},
      {"a few ESC bytes", "\x1b[1m$x^2$\x1b[m",
       "1: Start tag expected, '<' not found; the file looks like LaTeX; use --latex"},
  };
  for (const auto& c : binaries) {
    std::string error;
    EXPECT_FALSE(mathml::convert_all(c.text, "r.tex", std::nullopt, error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
  }
  // A NUL byte first: libxml2 would see an empty document.
  std::string error;
  EXPECT_FALSE(mathml::convert_all(std::string("\0<math/>", 8), "n.mml", std::nullopt, error));
  EXPECT_EQ(error, "1: a binary file (NUL bytes), not MathML");
  for (const Case& c : cases) {
    std::string path = testing::TempDir() + c.file;
    std::string error;
    EXPECT_FALSE(mathml::convert_all(c.text, path, c.kind, error)) << c.name;
    std::string expected = std::string(c.error).substr(1);
    if (std::string_view(c.error).ends_with("< ")) expected += path;
    EXPECT_EQ(error, expected) << c.name;
  }
}

TEST(Convert, HtmlPageByContent) {
  const char* page = "<!DOCTYPE html>\n<p>a<br>b &copy <math><mi>&alpha;</mi></math></p>";
  for (std::optional<syntax> kind : {std::optional<syntax>(), std::optional(syntax::html)}) {
    std::string error;
    std::optional<std::vector<mathml::converted>> c =
        mathml::convert_all(page, "page.mml", kind, error);
    ASSERT_TRUE(c) << error;
    EXPECT_EQ(tokens_of(c->front().expr), "\xce\xb1 @");
  }
}

TEST(Convert, NoExternalEntities) {
  std::string error;
  const char* text =
      "<!DOCTYPE math [<!ENTITY secret SYSTEM \"file:///etc/hostname\">]>\n"
      "<math><mi>&secret;</mi></math>";
  std::optional<mathml::expression> e = mathml::convert(text, syntax::xml, error);
  EXPECT_FALSE(e && tokens_of(*e) != "<mi> @") << "an external entity was read: " << tokens_of(*e);
}

TEST(Convert, SyntaxFromName) {
  EXPECT_EQ(mathml::syntax_for("page.html"), syntax::html);
  EXPECT_EQ(mathml::syntax_for("PAGE.HTM"), syntax::html);
  EXPECT_EQ(mathml::syntax_for("page.xhtml"), syntax::xml);
  EXPECT_EQ(mathml::syntax_for("formula.mml"), syntax::xml);
}

TEST(Convert, RealExpressions) {
  std::ifstream index(std::string(MATHDIFF_MATHML) + "/index.tsv");
  std::string row;
  std::getline(index, row);  // heading
  int seen = 0;
  while (std::getline(index, row)) {
    std::string id = row.substr(0, row.find('\t'));
    bool html = row.find("\thtml\t") != std::string::npos;
    std::string base = std::string(MATHDIFF_MATHML) + "/" + id;
    std::string error;
    std::optional<mathml::expression> e =
        mathml::convert(slurp(base + ".mml"), html ? syntax::html : syntax::xml, error);
    ASSERT_TRUE(e) << id << ": " << error;
    std::string tok = slurp(base + ".tok");
    EXPECT_EQ(tokens_of(*e) + "\n" + lines_of(*e), tok.substr(0, tok.find_last_not_of('\n') + 1))
        << id;
    ++seen;
  }
  EXPECT_GT(seen, 100);
}

}  // namespace

namespace {

// The formulas of a file count as they are read: past the bound, reading stops with
// what they held, at least the bound; within it, nothing changes.
TEST(Convert, AllWithinMemory) {
  std::string text = "<doc>";
  for (int i = 0; i < 1000; ++i) text += "<math><mi>a</mi><mo>+</mo><mn>" + std::to_string(i) + "</mn></math>";
  text += "</doc>";
  std::string error;
  std::optional<std::vector<mathml::converted>> free = mathml::convert_all(text, "f.xml", std::nullopt, error);
  ASSERT_TRUE(free) << error;
  std::size_t held = 0;
  for (const mathml::converted& c : *free) held += mathml::held_bytes(c.expr, c.source);
  mathml::convert_options roomy, tight;
  roomy.memory = 4 * held;
  tight.memory = held / 2;
  std::optional<std::vector<mathml::converted>> within =
      mathml::convert_all(text, "f.xml", std::nullopt, error, roomy);
  ASSERT_TRUE(within) << error;
  EXPECT_EQ(within->size(), free->size());
  EXPECT_EQ(within->back().expr.tokens, free->back().expr.tokens);
  try {
    mathml::convert_all(text, "f.xml", std::nullopt, error, tight);
    ADD_FAILURE() << "no formulas_too_large";
  } catch (const mathml::formulas_too_large& t) {
    EXPECT_GT(t.needed, tight.memory);
  }
}

}  // namespace
