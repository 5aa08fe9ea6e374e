// Every <math> element of a document as an expression.
#include "cli/formulas.h"

#include "cli/read.h"


// Converts a document's text into its list of formulas, and traces the tokens of an expression
// back to line and column in the source through the node index each token carries as its origin.
std::vector<place> places_of(const mathml::formula& f, const mathml::expression& e) {
  std::vector<place> out(e.origin.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    std::int32_t n = e.origin[i];
    // A token whose origin is negative or past the last node keeps the default place.
    if (n >= 0 && static_cast<std::size_t>(n) < f.nodes.size())
      out[i] = {f.nodes[n].line, f.nodes[n].column};
  }
  return out;
}

std::optional<formula_list> file_formulas(const std::string& path, const std::string& text,
                                          std::string& error,
                                          std::optional<mathml::syntax> kind,
                                          const mathml::convert_options& options) {
  std::optional<formula_list> f = mathml::convert_all(text, path, kind, error, options);
  if (!f) error = file_name(path) + ":" + error;
  return f;
}
