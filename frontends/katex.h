// KaTeX as a converter process (frontends/node_runner.h): many formulas, and the
// definitions they use, through one run of node.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "frontends/node_runner.h"

namespace latex {

using frontends::one_line;

/// The KaTeX that converts: 0.19.1 from npm (scripts/install-deps), else the Debian
/// package katex (an older KaTeX whose MathML differs in places: 10^9 is 1 then 0^9).
/// Items are formulas (display mode, errors thrown, MathML output only) and
/// definitions (run in KaTeX's global group, for its macros). A control sequence
/// KaTeX does not know becomes a named symbol, an mi holding its name ("\sheaf"),
/// listed in the result's unknown, so that the rest of the formula converts.
///
/// MATHDIFF_LATEX_CONVERTER names another program to run in node's place, once per
/// formula; MATHDIFF_LATEX_TIMEOUT sets the time limit in seconds (default 30). See
/// frontends::run_node_converter; fallback tells whether the Debian package stood in.
/// The output of all runs together is at most max_output bytes (0: no bound of its
/// own; never more than frontends::max_converter_output): an item past it fails.
std::optional<std::vector<frontends::conversion_result>> run_katex(
    const std::vector<frontends::conversion_item>& items, std::string& error,
    bool* fallback = nullptr, std::size_t max_output = 0);

}  // namespace latex
