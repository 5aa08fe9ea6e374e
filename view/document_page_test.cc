// The document diff page: every entry present, linked and drawn as its kind says.
#include "view/document_page.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "view/document_sample.h"

namespace {

std::size_t occurrences(const std::string& s, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

// The markup of the entry with id, up to the next entry.
std::string entry_of(const std::string& page, const std::string& id) {
  std::size_t at = page.find(" id=\"" + id + "\"");
  if (at == std::string::npos) return {};
  std::size_t end = page.find("class=\"entry", at + 1);
  return page.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace

TEST(DocumentPage, EveryEntryAsItsKindSays) {
  document_sample s = make_document_sample();
  std::string page = document_page(s.diff);
  EXPECT_NE(page.find("7 formulas: <span id=\"n-changed\">3</span> changed, "
                      "<span id=\"n-moved\">2</span> moved (1 of them also changed), "
                      "<span id=\"n-added\">1</span> added, <span id=\"n-removed\">1</span> "
                      "removed, <span id=\"n-unchanged\">1</span> unchanged; <span id=\"n-text\">1</span> "
                      "passage of text changed."),
            std::string::npos);
  struct Case {
    const char* id;
    std::string heading;  // the entry's, also the text of its link
    std::string holds;    // what its markup must hold
  };
  const std::string arrow = " \xe2\x86\x92 ";
  const Case cases[] = {
      {"e1", "Moved</span>: formula 3 (line 30)" + arrow + "formula 1 (line 10)", "\xce\xbb"},
      {"e2", "Unchanged</span>: formula 1 (line 10)" + arrow + "formula 2 (line 20)", "</h2>"},
      {"e3", "Changed</span>: formula 2 (line 20)" + arrow + "formula 3 (line 30)",
       "<mi id=\"e3-t3\" class=\"mod\">c</mi>"},
      {"e4", "Removed</span>: formula 4 (line 40) of the old version", "<msup><mi>e</mi>"},
      {"e5", "Moved and changed</span>: formula 5 (line 50)" + arrow + "formula 4 (line 40)",
       "class=\"mod\">3</mn>"},
      {"e6", "Added</span>: formula 5 (line 50) of the new version", "&lt;script&gt;"},
      {"e7", "Changed</span>: formula 6 (line 60)" + arrow + "formula 6 (line 60)",
       "<p class=\"context\">Then a \xe2\x88\x92 b &lt;is&gt; the difference.</p>"},
      {"e8", "Text changed</span>: line 65" + arrow + "line 65",
       "<p>We now <span class=\"ins\">prove that</span> the bound holds<span class=\"ins\"> "
       "&lt;always&gt;</span>.</p>"},
  };
  for (const Case& c : cases) {
    std::string e = entry_of(page, c.id);
    EXPECT_NE(e.find(c.heading), std::string::npos) << c.id << "\n" << e;
    EXPECT_NE(e.find(c.holds), std::string::npos) << c.id << "\n" << e;
    // The index links to the changes only.
    std::string link = c.heading.substr(c.heading.find("</span>") + 7);
    std::string kind = c.heading.substr(0, c.heading.find("</span>"));
    EXPECT_EQ(page.find("<a href=\"#" + std::string(c.id) + "\">" + kind + link + "</a>") !=
                  std::string::npos,
              kind != "Unchanged")
        << c.id;
  }
  // Changes first: the skip link leads to the first change; the unchanged formula
  // is folded into a run.
  EXPECT_NE(page.find("<a class=\"skip\" href=\"#e1\">"), std::string::npos);
  EXPECT_NE(page.find("<details class=\"run\" id=\"r1\"><summary>1 unchanged formula, line "
                      "20</summary>\n<template>\n<section class=\"entry unchanged\" id=\"e2\""),
            std::string::npos)
      << page;
  // A moved formula at both places: a stub where it was in the old version (before
  // the first formula that followed it there), linked both ways.
  struct Stub {
    const char* id;
    const char* text;
    const char* before;  // the entry it stands before
  };
  const Stub stubs[] = {
      {"e1", "Formula 3 (line 30) of the old version moved to formula 1 (line 10)", "e4"},
      {"e5", "Formula 5 (line 50) of the old version moved to formula 4 (line 40)", "e7"},
  };
  for (const Stub& st : stubs) {
    std::string id = st.id;
    std::size_t at = page.find("<p class=\"stub\" id=\"" + id + "-from\"><a href=\"#" + id +
                               "\">" + st.text + "</a>");
    EXPECT_NE(at, std::string::npos) << id;
    std::size_t next = page.find("<section class=\"entry", at);
    EXPECT_EQ(page.find("id=\"" + std::string(st.before) + "\"", next), page.find("id=\"", next))
        << id;
    EXPECT_NE(entry_of(page, id).find("<a href=\"#" + id + "-from\">"), std::string::npos) << id;
  }
  EXPECT_EQ(occurrences(page, "class=\"entry "), 8u);
  // The moved entry shows its formula once; the changed ones both sides.
  EXPECT_EQ(occurrences(entry_of(page, "e1"), "<math"), 1u);
  EXPECT_EQ(occurrences(entry_of(page, "e3"), "<math"), 2u);
  // Titles are text; only the page's own script.
  EXPECT_NE(page.find("old &lt;paper&gt;.xhtml \xe2\x86\x92 new &amp; improved.xhtml"),
            std::string::npos);
  EXPECT_EQ(occurrences(page, "<script"), 1u);
  // Every id once, every operation naming nodes of its own entry.
  std::set<std::string> ids;
  std::regex id_attr(" id=\"([^\"]*)\"");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), id_attr);
       it != std::sregex_iterator(); ++it)
    EXPECT_TRUE(ids.insert((*it)[1]).second) << "id " << (*it)[1] << " twice";
  std::regex data_attr(" data-[st]=\"([^\"]*)\"");
  std::size_t named = 0;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), data_attr);
       it != std::sregex_iterator(); ++it, ++named)
    EXPECT_TRUE(ids.count((*it)[1])) << "no node " << (*it)[1];
  EXPECT_GT(named, 0u);
}

TEST(DocumentPage, EmptyDocumentsSayNothingChanged) {
  document_diff d{"-", "b.xhtml", {}};
  std::string page = document_page(d);
  EXPECT_NE(page.find("0 formulas: <span id=\"n-changed\">0</span> changed"), std::string::npos);
  EXPECT_NE(page.find("Nothing changed."), std::string::npos);
  EXPECT_EQ(page.find("class=\"skip\""), std::string::npos);
  EXPECT_NE(page.find("standard input \xe2\x86\x92 b.xhtml"), std::string::npos);
  EXPECT_EQ(page.find("class=\"entry"), std::string::npos);
}
