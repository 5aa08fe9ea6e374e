// The diff pages of a comparison's results: one pair, or two documents' alignment.
#pragma once

#include <string>

#include "compare/result.h"
#include "view/page_side.h"

/// How the page shows a formula: from its MathML elements when it has them, else
/// rebuilt from its tokens (LaTeX and token input).
page_side page_of(const std::string& title, const compare::formula& f);

/// The page of one compared pair (see html_page); titles "-" stand for standard input.
std::string pair_page(const compare::pair& p, const std::string& source_title,
                      const std::string& target_title);

/// The page of two documents' alignment (see document_page).
std::string documents_page(const compare::result& r, const std::string& source_title,
                           const std::string& target_title);
