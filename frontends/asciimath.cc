// AsciiMath through MathJax: the program node runs, and the backticks of a document.
#include "frontends/asciimath.h"

#include <utility>

#include "frontends/node_runner.h"

namespace frontends {

namespace {

// MathJax's modules by their absolute paths under the package's folder, so that
// nothing is looked for from the working directory. AsciiMath has no errors: every
// text converts.
const char asciimath_script[] = R"js(
'use strict';
const fs = require('fs');
const dir = process.argv[1];
let mj = null;
try {
  mj = {
    mathjax: require(dir + '/js/mathjax.js').mathjax,
    AsciiMath: require(dir + '/js/input/asciimath.js').AsciiMath,
    liteAdaptor: require(dir + '/js/adaptors/liteAdaptor.js').liteAdaptor,
    RegisterHTMLHandler: require(dir + '/js/handlers/html.js').RegisterHTMLHandler,
    Visitor: require(dir + '/js/core/MmlTree/SerializedMmlVisitor.js').SerializedMmlVisitor,
    STATE: require(dir + '/js/core/MathItem.js').STATE,
  };
} catch (e) {}
if (!mj) { process.stderr.write('MathJax is not installed'); process.exit(3); }
mj.RegisterHTMLHandler(mj.liteAdaptor());
const doc = mj.mathjax.document('', {InputJax: new mj.AsciiMath()});
const visitor = new mj.Visitor();
const items = JSON.parse(fs.readFileSync(0, 'utf8'));
for (const it of items) {
  let out;
  try {
    if (it.def) {
      out = {ok: true};
    } else {
      const node = doc.convert(it.text, {display: !!it.display, end: mj.STATE.CONVERT});
      out = {mathml: visitor.visitTree(node)};
    }
  } catch (e) {
    out = {error: String(e && e.message ? e.message : e), input: true};
  }
  fs.writeSync(1, JSON.stringify(out) + '\n');
}
)js";

// Built on the first call and shared from then on by both converting functions; the language makes
// the initialisation of a local static safe when several threads arrive at once.
const node_converter& mathjax() {
  static const node_converter c = {
      "MathJax",
      "mathjax-full",
      {},
      asciimath_script,
      "install MathJax with scripts/install-deps (from npm)",
      "MATHDIFF_ASCIIMATH_CONVERTER",
      "MATHDIFF_ASCIIMATH_TIMEOUT",
  };
  return c;
}

// The formula inside one pair of backticks, if the whole text is so wrapped.
std::string unwrapped(const std::string& text) {
  std::size_t b = 0, e = text.size();
  while (b < e && is_text_space(text[b])) ++b;
  while (e > b && is_text_space(text[e - 1])) --e;
  // The next backtick after the opening one must be the closing one, so a text with two formulas
  // is not cut into a wrong single one. With a space on either side of a wrapped x^2, b is 1 and e
  // is 6, and the three characters from 2 are returned. The length test keeps a lone backtick from
  // serving as both ends.
  if (e - b >= 2 && text[b] == '`' && text[e - 1] == '`' && text.find('`', b + 1) == e - 1)
    return text.substr(b + 1, e - b - 2);
  // Returned as given, with its outer white space still on.
  return text;
}

// A formula between backticks: its content's bounds and place.
struct span {
  // Byte offsets into the document, end exclusive, with the backticks themselves left out.
  std::size_t begin, end;
  formula_place at;
};

// The formulas between backticks; an unclosed one is a note.
std::vector<span> formulas_of(std::string_view t, const std::string& path,
                              std::vector<std::string>& notes) {
  std::vector<span> out;
  std::int32_t line = 1, column = 1;
  // Moves the place past byte k. UTF-8 continuation bytes do not count, so columns are in code
  // points: a two-byte letter moves the column by one. Every byte must pass through here once and
  // in order, or later places drift.
  auto advance = [&](std::size_t k) {
    if (t[k] == '\n')
      line++, column = 1;
    else if ((static_cast<unsigned char>(t[k]) & 0xc0) != 0x80)
      ++column;
  };
  for (std::size_t i = 0; i < t.size();) {
    if (t[i] != '`') {
      advance(i++);
      continue;
    }
    // Taken before advancing, so the place is that of the opening backtick; the end line is only
    // known once the closing one is passed.
    formula_place at{line, column, line};
    std::size_t close = t.find('`', i + 1);
    if (close == std::string_view::npos) {
      notes.push_back(path + ":" + std::to_string(line) + ":" + std::to_string(column) +
                      ": ` is never closed");
      // No backtick is left after this one, so there is nothing more to find; the formulas already
      // collected are kept.
      break;
    }
    for (std::size_t k = i; k <= close; ++k) advance(k);
    at.end_line = line;
    // An empty pair gives no formula and no note, but both its backticks are consumed, so the
    // second cannot open a formula.
    if (close > i + 1) out.push_back({i + 1, close, at});
    i = close + 1;
  }
  return out;
}

// The text as one leaf label: white space dropped.
std::string text_label(std::string_view text) {
  // For example, "x + 1" becomes "x+1", while a text of white space alone becomes two backticks
  // and "@a" is put between backticks.
  std::string out;
  for (char c : text)
    if (!is_text_space(c)) out += c;
  // A label of its own kind: not empty, not a closer ("@").
  return out.empty() || out[0] == '@' ? "`" + out + "`" : out;
}

}  // namespace

std::optional<mathml::expression> convert_asciimath(const std::string& text,
                                                    const std::string& name, std::string& error,
                                                    const mathml::convert_options& options,
                                                    std::vector<std::string>* unknown) {
  // Cleared before anything can fail, so the caller never sees names left from an earlier call.
  if (unknown) unknown->clear();
  std::optional<std::vector<conversion_result>> r =
      run_node_converter(mathjax(), {{unwrapped(text), true, false}}, error, nullptr,
                         options.converter_output);
  if (!r) {
    // The error string already holds the runner's message, which is kept behind the name.
    error = name + ": cannot convert AsciiMath: " + error;
    return std::nullopt;
  }
  // One item was sent, so the first result is the one for this formula.
  conversion_result& k = r->front();
  if (k.kind != conversion_result::converted) {
    // The prefix tells a formula the converter rejected from a converter that failed in some other
    // way.
    error =
        name + ": " +
        (k.kind == conversion_result::input_error ? "AsciiMath: " : "cannot convert AsciiMath: ") +
        k.text;
    return std::nullopt;
  }
  std::optional<mathml::expression> e =
      mathml::convert(k.text, mathml::syntax::xml, error, options);
  if (!e) {
    error = name + ": cannot read the converter's MathML: " + error;
    return std::nullopt;
  }
  // Gets the text as the caller gave it, not the unwrapped formula, so line breaks ahead of the
  // opening backtick are still there to count.
  place_in_text(*e, text);
  return e;
}

std::optional<document_formulas> convert_asciimath_document(std::string_view text,
                                                            const std::string& path,
                                                            std::string& error,
                                                            const mathml::convert_options& options,
                                                            const document_files&) {
  document_formulas out;
  std::vector<span> spans = formulas_of(text, path, out.notes);
  // Also true when the text has only empty pairs or an unclosed backtick. The converter is not run
  // then, and the formula list stays empty.
  out.is_formula = spans.empty();
  if (spans.empty()) return out;
  // Items are in the order of the spans, and the loop below relies on result i belonging to span
  // i.
  std::vector<conversion_item> items;
  for (const span& s : spans)
    items.push_back({std::string(text.substr(s.begin, s.end - s.begin)), true, false});
  std::optional<std::vector<conversion_result>> r =
      run_node_converter(mathjax(), items, error, nullptr, options.converter_output);
  if (!r) {
    error = path + ": cannot convert AsciiMath: " + error;
    return std::nullopt;
  }
  for (std::size_t i = 0; i < spans.size(); ++i) {
    // For a failed conversion this is its message, which ends up in the note.
    std::string why = (*r)[i].text;
    std::optional<mathml::converted> c;
    if ((*r)[i].kind == conversion_result::converted)
      c = placed_formula((*r)[i].text, spans[i].at, "", options, why);
    // One formula that fails does not fail the document: it gets a note with its place and stands
    // as a single text leaf, so the formulas after it keep their positions.
    if (!c) {
      out.notes.push_back(one_line(path + ":" + std::to_string(spans[i].at.line) + ":" +
                                   std::to_string(spans[i].at.column) +
                                   ": MathJax cannot convert this formula; it is compared as "
                                   "text: " +
                                   why));
      c = text_formula(items[i].text, text_label(items[i].text), spans[i].at, "");
    }
    out.formulas.push_back(std::move(*c));
    // The item's text is moved out only here, after the fallback above has read it. These four
    // lists grow together, so entry i of each is about the same formula, even where that entry is
    // empty.
    out.written.push_back(std::move(items[i].text));
    out.unknown.emplace_back();
    out.files.emplace_back();
  }
  return out;
}

bool looks_like_asciimath(std::string_view text) {
  // Only the first two backticks are looked at. Around a single x they are at 0 and 2, which is
  // accepted; a lone backtick or an empty first pair is not.
  std::size_t open = text.find('`');
  if (open == std::string_view::npos) return false;
  std::size_t close = text.find('`', open + 1);
  return close != std::string_view::npos && close > open + 1;
}

}  // namespace frontends
