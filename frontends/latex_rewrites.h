// LaTeX that KaTeX lacks, written as LaTeX it has with the same meaning, so that
// the formulas of real papers convert by structure. Both sides of a comparison go
// through the same rewrites.
//
//   - tikzcd and \xymatrix diagrams: a matrix of their cells, each arrow an
//     \xrightarrow{label} (\xleftarrow, \xRightarrow) across, \overset{label}{\downarrow}
//     (\uparrow, \searrow, ...) otherwise;
//   - siunitx: \si, \unit, \SI, \qty, \num, \SIrange, \qtyrange, \numrange and \ang,
//     units by a table of siunitx's unit and prefix macros (\kilo\metre\per\second is
//     km s^{-1}), numbers with their exponent as \times 10^{n};
//   - array[t], array[b], array[c]: the array without its position;
//   - \eqref, \ref, \cref, \autoref, \pageref, \nameref: their label as text
//     ("(eq:a)" for \eqref);
//   - \lower and \raise: dropped with their dimension (the box stays); \mkern,
//     \mskip, \kern and \hskip by a register (\mkern-\thinmuskip): dropped;
//   - as definitions made before the document's own (which may replace them):
//     \mathup (\mathrm), \mbox (\text), \qedhere, \nobreak and \xspace (nothing),
//     \intertext and \shortintertext (a row of text), \ensuremath (its argument);
//     \mathbfcal is bold calligraphic by the converter itself (frontends/katex.h);
//   - a definition whose body draws (\tikz, tikzpicture, \includegraphics) or
//     branches (\if..., \ifthenelse) stands for its arguments; without arguments it
//     is not made, so that the name is drawn as a named symbol.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace frontends {

/// tex (a formula, or a definition's TeX) with the rewrites above, but for the
/// commands in defined ("\ref"): the document's own, which keep their meaning.
std::string latex_rewritten(std::string_view tex, const std::set<std::string>& defined = {});

/// A definition as KaTeX is given it ("\def\name#1{body}", "\providecommand..."),
/// with the rewrites above: its body stands for its arguments when it draws or
/// branches; "" when it is then not to be made at all.
std::string latex_definition_rewritten(std::string_view definition,
                                       const std::set<std::string>& defined = {});

/// The command a definition makes ("\ref" of "\def\ref#1{...}"), or "".
std::string defined_name(std::string_view definition);

/// The definitions that come before every formula's and document's own.
const std::vector<std::string>& latex_standard_definitions();

}  // namespace frontends
