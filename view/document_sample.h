// Test support: a small document diff built from MathML by the program's own
// comparison (compare::serve), with one entry of every kind.
#pragma once

#include <deque>
#include <memory>
#include <stdexcept>
#include <string>

#include "compare/serve.h"
#include "frontends/notations.h"
#include "view/document_page.h"

struct document_sample {
  // Stable: entries point into them.
  std::deque<std::shared_ptr<const compare::formula>> formulas;
  std::deque<anchored> scripts;
  document_diff diff;

  static compare::side text(const std::string& markup) {
    return compare::side::text(markup, "sample.mml");
  }

  // A formula of MathML markup (the <math> element) as the program reads it.
  const compare::formula* formula(const std::string& markup) {
    compare::request r;
    r.read = frontends::find_notation("xml");
    std::string error;
    auto all = compare::read_formulas(text(markup), r, error);
    if (!all || all->empty()) throw std::runtime_error("sample formula: " + error);
    formulas.push_back(all->front());
    return formulas.back().get();
  }
  // Two formulas as the program reads them, compared when scripted.
  compare::pair served(const std::string& old_markup, const std::string& new_markup,
                       bool scripted) {
    compare::request r;
    r.source = text(old_markup);
    r.target = text(new_markup);
    r.read = frontends::find_notation("xml");
    r.action = scripted ? compare::action::compare : compare::action::tokens;
    compare::result got = compare::serve(r);
    if (!got) throw std::runtime_error("sample pair: " + got.error);
    formulas.push_back(got.pair->src);
    formulas.push_back(got.pair->dst);
    return std::move(*got.pair);
  }

  static page_side side(const compare::formula& f) {
    return {"", f.expr.tokens, &f.source, &f.expr.origin};
  }

  // An entry of kind k; old and new are <math> markup, "" where the side has none.
  document_entry& add(entry_kind k, const std::string& old_markup, std::int32_t old_number,
                      const std::string& new_markup, std::int32_t new_number) {
    document_entry e;
    e.kind = k;
    e.source_number = old_number;
    e.target_number = new_number;
    e.source_line = old_number * 10;
    e.target_line = new_number * 10;
    const compare::formula* s = nullptr;
    const compare::formula* d = nullptr;
    if (!old_markup.empty() && !new_markup.empty()) {
      const bool changed = k == entry_kind::changed || k == entry_kind::moved_changed;
      compare::pair p = served(old_markup, new_markup, changed);
      s = p.src.get();
      d = p.dst.get();
      if (changed) {
        scripts.push_back(std::move(p.script));
        e.script = &scripts.back();
      }
    } else {
      s = old_markup.empty() ? nullptr : formula(old_markup);
      d = new_markup.empty() ? nullptr : formula(new_markup);
    }
    if (s) e.source.emplace(side(*s));
    if (d) e.target.emplace(side(*d));
    diff.entries.push_back(std::move(e));
    return diff.entries.back();
  }

  // A changed passage of text between two formulas' lines.
  void add_text(const std::string& old_text, std::int32_t old_line, const std::string& new_text,
                std::int32_t new_line) {
    document_entry e;
    e.kind = entry_kind::text;
    e.source_line = old_line;
    e.target_line = new_line;
    e.old_text = old_text;
    e.new_text = new_text;
    diff.entries.push_back(std::move(e));
  }
};

/// Old [f(x,y), a/b, λ(L(B)) ≤ d, eˣ, k², a] against new [λ(L(B)) ≤ d, f(x,y), a/c,
/// k³, n!, a − b in nested rows]: one entry of every kind, fences, a label that
/// looks like markup, a changed passage of text and a formula's sentence.
inline document_sample make_document_sample() {
  const std::string m = "<math xmlns=\"http://www.w3.org/1998/Math/MathML\">";
  const std::string fxy = m + "<mi>f</mi><mfenced><mi>x</mi><mi>y</mi></mfenced></math>";
  const std::string lambda =
      m +
      "<mi>&#955;</mi><mfenced><mrow><mi>L</mi><mfenced><mi>B</mi></mfenced></mrow>"
      "</mfenced><mo>&#8804;</mo><mi>d</mi></math>";
  document_sample s;
  s.diff.source_title = "old <paper>.xhtml";
  s.diff.target_title = "new & improved.xhtml";
  s.add(entry_kind::moved, lambda, 3, lambda, 1);
  s.add(entry_kind::unchanged, fxy, 1, fxy, 2);
  s.add(entry_kind::changed, m + "<mfrac><mi>a</mi><mi>b</mi></mfrac></math>", 2,
        m + "<mfrac><mi>a</mi><mi>c</mi></mfrac></math>", 3);
  s.add(entry_kind::removed, m + "<msup><mi>e</mi><mi>x</mi></msup></math>", 4, "", 0);
  s.add(entry_kind::moved_changed, m + "<msup><mi>k</mi><mn>2</mn></msup></math>", 5,
        m + "<msup><mi>k</mi><mn>3</mn></msup></math>", 4);
  s.add(entry_kind::added, "", 0, m + "<mi>n</mi><mo>!</mo><mtext>&lt;script&gt;</mtext></math>",
        5);
  s.add(entry_kind::changed, m + "<mi>a</mi></math>", 6,
        m + "<mrow><mrow><mrow><mi>a</mi><mo>&#8722;</mo><mi>b</mi></mrow></mrow></mrow></math>",
        6);
  s.diff.entries.back().context = "Then a \xe2\x88\x92 b <is> the difference.";
  s.add_text("We now show the bound holds.", 65, "We now prove that the bound holds <always>.", 65);
  return s;
}
