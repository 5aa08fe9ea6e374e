// Tests for format detection: by name, and by content whatever the name.
#include "mathml/detect.h"

#include <gtest/gtest.h>

namespace {

using mathml::syntax;

TEST(Detect, Table) {
  struct Case {
    const char* name;
    const char* path;
    std::string text;
    syntax kind;
  };
  const Case cases[] = {
      {"MathML", "f.mml", "<math><mi>x</mi></math>", syntax::xml},
      {"HTML by name", "F.HTM", "<math><mi>x</mi></math>", syntax::html},
      {"HTML5 doctype in a .mml", "f.mml", "<!DOCTYPE html>\n<html><body>", syntax::html},
      {"HTML 4 doctype", "f.xml", "<!doctype HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\">",
       syntax::html},
      {"XHTML doctype and namespace", "f.xhtml",
       "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" \"x\">\n"
       "<html xmlns=\"http://www.w3.org/1999/xhtml\">",
       syntax::xml},
      {"XHTML root after a declaration", "f.xhtml",
       "<?xml version='1.0'?>\n<html xmlns='http://www.w3.org/1999/xhtml'><body>", syntax::xml},
      {"html root without the namespace", "f.mml", "<html><body><math/>", syntax::html},
      {"comments and a byte order mark before the root", "f.mml",
       "\xef\xbb\xbf<!-- saved by an editor -->\n  <HTML lang=en>", syntax::html},
      {"a root named like html", "f.xml", "<htmlx><math/></htmlx>", syntax::xml},
      {"a MathML doctype", "f.mml", "<!DOCTYPE math SYSTEM \"mathml.dtd\"><math/>", syntax::xml},
      {"html inside another root", "f.xml", "<doc><html></html></doc>", syntax::xml},
      {"empty", "f.mml", "", syntax::xml},
      {"a UTF-16 page", "f.mml", std::string("\xff\xfe<\0h\0t\0m\0l\0>\0", 14), syntax::html},
      {"UTF-16 MathML", "f.mml", std::string("\xfe\xff\0<\0m\0a\0t\0h\0>", 14), syntax::xml},
  };
  for (const Case& c : cases) EXPECT_EQ(mathml::detect(c.path, c.text), c.kind) << c.name;
}

}  // namespace
