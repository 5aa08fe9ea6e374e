// The table of notations: every row complete, and each converting row read through a
// real comparison.
#include "frontends/notations.h"

#include <gtest/gtest.h>

#include <set>

#include "compare/serve.h"
#include "mathml/hints.h"

namespace {

// Checks the rules that a new row must keep, since the lookups and interfaces rely on them without
// checking again.
TEST(Notations, EveryRowIsComplete) {
  std::set<std::string_view> names, flags;
  for (const frontends::notation& n : frontends::notations()) {
    // insert gives false in second for a value already in the set, so two rows sharing a name or a
    // flag fail here.
    EXPECT_TRUE(names.insert(n.name).second) << n.name;
    EXPECT_TRUE(flags.insert(n.flag).second) << n.flag;
    // Compares addresses: the lookup must return this very row, not an equal one or an earlier one
    // of the same name.
    EXPECT_EQ(frontends::find_notation(n.name), &n);
    EXPECT_FALSE(n.title.empty() || n.text_key.empty() || n.help.empty()) << n.name;
    EXPECT_EQ(n.flag.substr(0, 2), "--") << n.name;
    if (!n.extension.empty()) {
      // One character before the extension makes the shortest file name that notation_of_file
      // accepts.
      std::string file = "a";
      file.append(n.extension);
      EXPECT_EQ(frontends::notation_of_file(file), &n) << n.name;
    }
    // Read as markup, or by a converter's two readers.
    EXPECT_NE(n.markup.has_value(), n.read_formula && n.read_document) << n.name;
    // A row that allows a formula as text must have the reader for it, and the reverse.
    EXPECT_EQ(n.formula_text, n.read_formula != nullptr) << n.name;
    EXPECT_EQ(n.evidence.empty(), n.looks_like == nullptr) << n.name;
  }
  EXPECT_EQ(frontends::find_notation("detect"), nullptr);
  EXPECT_EQ(frontends::notation_of_file("a.mml"), nullptr);
  EXPECT_EQ(frontends::notation_of_file(".tex"), nullptr);  // a name, not an extension
}

TEST(Notations, ListsInWords) {
  EXPECT_EQ(frontends::in_words({}), "");
  EXPECT_EQ(frontends::in_words({"a"}), "a");
  EXPECT_EQ(frontends::in_words({"a", "b"}), "a or b");
  EXPECT_EQ(frontends::in_words({"a", "b", "c"}, "and"), "a, b and c");
}

// Per notation a formula as text, and a document of two formulas of which the second
// changes.
struct sample {
  const char* name;
  const char *formula, *changed, *document, *document_changed;
};

// Within a sample the two documents differ only in the second formula, so the expected counts
// below hold for each sample alike.
const sample samples[] = {
    {"latex", "x^2", "x^3", "Let $a$ and $x^2$.", "Let $a$ and $x^3$."},
    {"asciimath", "x^2", "x^3", "Let `a` and `x^2`.", "Let `a` and `x^3`."},
};

TEST(Notations, EachConverterThroughAComparison) {
  for (const sample& s : samples) {
    // One request serves both comparisons; the notation set in read carries over to the second.
    compare::request r;
    r.read = frontends::find_notation(s.name);
    r.source = compare::side::text(s.formula, "first expression");
    r.target = compare::side::text(s.changed, "second expression");
    compare::result out = compare::serve(r);
    ASSERT_TRUE(out.error.empty()) << out.error;
    // out.pair is dereferenced next, so a missing one has to end the test here.
    ASSERT_TRUE(out.pair);
    // Only the exponent differs, 2 against 3, which makes one modification.
    EXPECT_EQ(out.pair->script.mod.size(), 1u) << s.name;

    r.source = compare::side::text(s.document, "old");
    r.target = compare::side::text(s.document_changed, "new");
    // Widens the scope from a single pair to the whole documents: the formula a is unchanged and
    // x^2 becomes x^3, hence two source formulas, one unchanged and one changed.
    r.scope.kind = compare::scope::what::all;
    out = compare::serve(r);
    ASSERT_TRUE(out.error.empty()) << out.error;
    EXPECT_EQ(out.source.formulas, 2u) << s.name;
    EXPECT_EQ(out.unchanged, 1u);
    EXPECT_EQ(out.changed, 1u);
  }
}

// The AsciiMath text uses "x/y" because "x^2" would already satisfy the LaTeX test, whose row
// comes first. Text with none of the marks gives no hint.
TEST(Notations, HintsComeFromTheRows) {
  EXPECT_EQ(mathml::hint("a $x$ b", "f", false), "; the file looks like LaTeX; use --latex");
  EXPECT_EQ(mathml::hint("a `x/y` b", "f", false),
            "; the file looks like AsciiMath; use --asciimath");
  EXPECT_EQ(mathml::hint("only words", "f", false), "");
}

}  // namespace
