// The table of notations: every row reachable from the comparison layer's readings
// and complete, and each converting row read through a real comparison.
#include "frontends/notations.h"

#include <gtest/gtest.h>

#include <set>

#include "compare/serve.h"
#include "mathml/hints.h"

namespace {

constexpr compare::reading readings[] = {compare::reading::xml, compare::reading::html,
                                         compare::reading::latex, compare::reading::asciimath};

TEST(Notations, EveryRowIsOneReadingAndComplete) {
  std::set<std::string_view> names, flags, seen;
  for (const frontends::notation& n : frontends::notations()) {
    EXPECT_TRUE(names.insert(n.name).second) << n.name;
    EXPECT_TRUE(flags.insert(n.flag).second) << n.flag;
    EXPECT_EQ(frontends::find_notation(n.name), &n);
    EXPECT_FALSE(n.title.empty() || n.text_key.empty()) << n.name;
    // Read as markup, or by a converter's two readers.
    EXPECT_NE(n.markup.has_value(), n.read_formula && n.read_document) << n.name;
    EXPECT_EQ(n.formula_text, n.read_formula != nullptr) << n.name;
    EXPECT_EQ(n.evidence.empty(), n.looks_like == nullptr) << n.name;
  }
  for (compare::reading r : readings) {
    const frontends::notation* n = frontends::find_notation(compare::notation_name(r));
    ASSERT_NE(n, nullptr) << compare::notation_name(r);
    seen.insert(n->name);
  }
  EXPECT_EQ(seen, names);
  EXPECT_EQ(frontends::find_notation("detect"), nullptr);
  EXPECT_EQ(compare::notation_name(compare::reading::detect), "");
}

// Per notation a formula as text, and a document of two formulas of which the second
// changes.
struct sample {
  compare::reading read;
  const char *formula, *changed, *document, *document_changed;
};

const sample samples[] = {
    {compare::reading::latex, "x^2", "x^3", "Let $a$ and $x^2$.", "Let $a$ and $x^3$."},
    {compare::reading::asciimath, "x^2", "x^3", "Let `a` and `x^2`.", "Let `a` and `x^3`."},
};

TEST(Notations, EachConverterThroughAComparison) {
  for (const sample& s : samples) {
    compare::request r;
    r.read = s.read;
    r.source = compare::side::text(s.formula, "first expression");
    r.target = compare::side::text(s.changed, "second expression");
    compare::result out = compare::serve(r);
    ASSERT_TRUE(out.error.empty()) << out.error;
    ASSERT_TRUE(out.pair);
    EXPECT_EQ(out.pair->script.mod.size(), 1u) << compare::notation_name(s.read);

    r.source = compare::side::text(s.document, "old");
    r.target = compare::side::text(s.document_changed, "new");
    r.scope.kind = compare::scope::what::all;
    out = compare::serve(r);
    ASSERT_TRUE(out.error.empty()) << out.error;
    EXPECT_EQ(out.source.formulas, 2u) << compare::notation_name(s.read);
    EXPECT_EQ(out.unchanged, 1u);
    EXPECT_EQ(out.changed, 1u);
  }
}

TEST(Notations, HintsComeFromTheRows) {
  EXPECT_EQ(mathml::hint("a $x$ b", "f", false), "; the file looks like LaTeX; use --latex");
  EXPECT_EQ(mathml::hint("a `x/y` b", "f", false),
            "; the file looks like AsciiMath; use --asciimath");
  EXPECT_EQ(mathml::hint("only words", "f", false), "");
}

}  // namespace
