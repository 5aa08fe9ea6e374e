// Every <math> element of a document as an expression.
#include "cli/formulas.h"

#include "cli/read.h"
#include "mathml/detect.h"
#include "mathml/hints.h"

namespace {

std::optional<formula_list> convert_all(std::string_view text, mathml::syntax kind,
                                        const mathml::convert_options& options,
                                        std::string& error, bool* html_like) {
  std::optional<mathml::document> d = mathml::parse(text, kind, error, html_like);
  if (!d) return std::nullopt;
  if (d->formulas.empty()) {
    error = std::to_string(d->last_line) + ": no <math> element";
    return std::nullopt;
  }
  formula_list out;
  out.reserve(d->formulas.size());
  for (const mathml::formula& f : d->formulas) {
    formula_entry e{mathml::convert(f, options), ""};
    for (const auto& [name, value] : f.nodes[0].attributes)
      if (name == "id") {
        e.id = value;
        break;
      }
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace

std::optional<formula_list> file_formulas(const std::string& path, const std::string& text,
                                          std::string& error,
                                          std::optional<mathml::syntax> kind,
                                          const mathml::convert_options& options) {
  bool html_like = false;
  std::optional<formula_list> f =
      convert_all(text, kind ? *kind : mathml::detect(path, text), options, error, &html_like);
  if (!f) error = file_name(path) + ":" + error + mathml::hint(text, path, html_like);
  return f;
}
