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
  for (mathml::formula& f : d->formulas) {
    formula_entry e{{}, mathml::convert(f, options), ""};
    for (const auto& [name, value] : f.nodes[0].attributes)
      if (name == "id") {
        e.id = value;
        break;
      }
    e.source = std::move(f);
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace

std::vector<place> places_of(const mathml::formula& f, const mathml::expression& e) {
  std::vector<place> out(e.origin.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    std::int32_t n = e.origin[i];
    if (n >= 0 && static_cast<std::size_t>(n) < f.nodes.size())
      out[i] = {f.nodes[n].line, f.nodes[n].column};
  }
  return out;
}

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
