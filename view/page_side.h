// One formula as a diff page shows it: its heading, tokens and, from a file, its elements.
#pragma once

#include <string>

#include "model/forest.h"

namespace mathml {
struct formula;
}

/// One side of a page: a heading, its tokens and, in file mode, the formula they
/// were converted from with origin[i] = the index in formula->nodes of token i's
/// element (-1 where none). A title of "-" stands for standard input. tex is the
/// LaTeX a formula was converted from (null for MathML); unconverted, when the
/// converter could not convert it (it is then compared as its TeX text), says why.
struct page_side {
  std::string title;
  const forest& tokens;
  const mathml::formula* formula = nullptr;
  const ints* origin = nullptr;
  const std::string* tex = nullptr;
  std::string unconverted{};
};
