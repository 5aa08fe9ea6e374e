// The diff pages of a comparison's results: one pair, or two documents' alignment.
#pragma once

#include <string>
#include <vector>

#include "compare/result.h"
#include "view/page_frame.h"
#include "view/page_side.h"

/// How the page shows a formula: from its MathML elements when it has them, else
/// rebuilt from its tokens (token input), with its TeX for LaTeX; a LaTeX formula
/// the converter could not convert is marked so, with its reason.
page_side page_of(const std::string& title, const compare::formula& f);

/// The page of one compared pair (see html_page); titles "-" stand for standard input.
std::string pair_page(const compare::pair& p, const std::string& source_title,
                      const std::string& target_title, page_form form = page_form::page);

/// The page of two documents' alignment (see document_page).
std::string documents_page(const compare::result& r, const std::string& source_title,
                           const std::string& target_title, page_form form = page_form::page);
