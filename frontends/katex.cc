// KaTeX on node: its program, and where it is installed.
#include "frontends/katex.h"

namespace latex {

namespace {

// Reads a JSON array of items on standard input and writes one JSON line per item,
// each as soon as it is done, so that what was converted before a crash is kept. An
// "Undefined control sequence" is defined for that formula alone as an
// \operatorname holding a marker, which the MathML then has as <mi>NAME</mi> (in
// text, the name as text).
const char katex_script[] = R"js(
'use strict';
const fs = require('fs');
let katex = null;
try { katex = require(process.argv[1]); } catch (e) {}
if (!katex) { process.stderr.write('KaTeX is not installed'); process.exit(3); }
const items = JSON.parse(fs.readFileSync(0, 'utf8'));
// \mathbfcal: KaTeX's MathML has no bold script, so markers around \mathcal say where
// its script letters are bold.
const macros = {'\\mathbfcal':
    '{\\operatorname{mdboldopen}\\mathcal{#1}\\operatorname{mdboldclose}}'};
const bold = /<mi mathvariant="normal">mdboldopen<\/mi><mo>\u2061<\/mo>([\s\S]*?)<mi mathvariant="normal">mdboldclose<\/mi><mo>\u2061<\/mo>/g;
// A message cut inside a surrogate pair would not be UTF-8.
const whole = (s) => String(s).replace(
    /[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]/g, '\ufffd');
const named = (name) => '\\TextOrMath{\\textbackslash ' + name.slice(1) + '}{\\operatorname{';
const undefinedName = /^KaTeX parse error: Undefined control sequence: (\\[A-Za-z@]+|\\[^A-Za-z@])/;
const marker = (k) => 'mdnamedsymbol' + String.fromCharCode(97 + Math.floor(k / 26), 97 + k % 26);
const escaped = (s) => s.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
const own = (name) => Object.prototype.hasOwnProperty.call(macros, name);
function formula(it, options) {
  const unknown = [];
  try {
    for (;;) {
      try {
        let mathml = katex.renderToString(it.text, options)
            .replace(bold, (all, inner) => inner.replace(/mathvariant="script"/g,
                                                         'mathvariant="bold-script"'));
        unknown.forEach((name, k) => {
          const symbol = '<mi mathvariant="normal">' + marker(k) + '</mi><mo>\u2061</mo>';
          mathml = mathml.split('<mrow>' + symbol + '</mrow>').join(symbol).split(symbol)
              .join('<mi>' + escaped(name) + '</mi>');
        });
        return unknown.length ? {mathml, unknown} : {mathml};
      } catch (e) {
        const m = e instanceof katex.ParseError && unknown.length < 64 &&
            undefinedName.exec(e.message);
        if (!m || own(m[1])) throw e;
        macros[m[1]] = named(m[1]) + marker(unknown.length) + '}}';
        unknown.push(m[1]);
      }
    }
  } finally {
    for (const name of unknown) delete macros[name];
  }
}
for (const it of items) {
  let out;
  try {
    const options = {output: 'mathml', throwOnError: true, displayMode: !!it.display,
        globalGroup: !!it.def, macros};
    if (it.def) {
      katex.renderToString(it.text, options);
      out = {ok: true};
    } else {
      out = formula(it, options);
    }
  } catch (e) {
    out = {error: whole(e && e.message ? e.message : e), input: e instanceof katex.ParseError};
  }
  fs.writeSync(1, JSON.stringify(out) + '\n');
}
)js";

const frontends::node_converter& katex() {
  static const frontends::node_converter c = {
      "KaTeX",
      "katex",
      {"/usr/share/nodejs/katex", "/usr/lib/nodejs/katex"},
      katex_script,
      "install KaTeX with scripts/install-deps (from npm; else the Debian package katex)",
      "MATHDIFF_LATEX_CONVERTER",
      "MATHDIFF_LATEX_TIMEOUT",
  };
  return c;
}

}  // namespace

std::optional<std::vector<frontends::conversion_result>> run_katex(
    const std::vector<frontends::conversion_item>& items, std::string& error, bool* fallback,
    std::size_t max_output) {
  return frontends::run_node_converter(katex(), items, error, fallback, max_output);
}

}  // namespace latex
