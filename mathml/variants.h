// Styled letters: mathvariant as the characters of the Mathematical Alphanumeric
// Symbols, so that a double-struck R is the same leaf as a literal U+211D.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mathml/document.h"

namespace mathml {

/// The values of mathvariant that have styled characters, and normal.
enum class variant : std::uint8_t {
  normal,
  bold,
  italic,
  bold_italic,
  double_struck,
  bold_fraktur,
  script,
  bold_script,
  fraktur,
  sans_serif,
  bold_sans_serif,
  sans_serif_italic,
  sans_serif_bold_italic,
  monospace,
};

struct styled_form {
  variant style;
  char32_t base;  // the plain character
  char32_t form;  // the same character in that style
};

/// The generated table, sorted by style, then base.
extern const styled_form styled_forms[];
extern const std::size_t styled_form_count;

/// The variant a mathvariant value names (white space around it ignored); nothing
/// for a value without styled characters (such as "initial" or a misspelling).
std::optional<variant> variant_named(std::string_view value);

/// text with each character replaced by its form in style v where it has one;
/// other characters, and bytes that are not UTF-8, stay as they are.
std::string styled(std::string_view text, variant v);

/// What follows an upright letter in its leaf: "d" + upright_mark is an upright d.
inline constexpr const char* upright_mark = "[upright]";

/// Rewrites the text of every token element (mi, mn, mo, mtext, ms) of f as it is
/// shown: an mglyph inside it contributes its alt text, and the mathvariant in
/// force (the element's own, else that of the nearest enclosing mstyle or math
/// element that has one; "normal" stops it) styles its characters. An mi of one
/// letter that is slanted by default (one with an italic form: Latin and Greek
/// letters, dotless i and j, ∂, ∇ ...) is the exception: under italic it stays as
/// written, the default, and under normal it becomes the letter and upright_mark
/// ("d[upright]"), an upright letter, which differs from the italic one.
void show_tokens(formula& f);

}  // namespace mathml
