// The HTML rewrite: references, with the offset map kept as it goes.
#include "mathml/html_text.h"

#include <algorithm>
#include <cstring>

#include "mathml/entities.h"

namespace mathml {

std::size_t html_text::page_offset(std::size_t at) const {
  auto m = std::upper_bound(marks.begin(), marks.end(), std::make_pair(at, SIZE_MAX));
  if (m == marks.begin()) return at;
  --m;
  return m->second + (at - m->first);
}

namespace {

class rewriter {
 public:
  explicit rewriter(std::string_view page) : page_(page) {
    out_.text.reserve(page.size() + page.size() / 8);
    out_.marks.emplace_back(0, 0);
  }

  html_text run() {
    for (i_ = 0; i_ < page_.size();) {
      if (page_[i_] == '&')
        reference();
      else
        out_.text += page_[i_++];
    }
    return std::move(out_);
  }

 private:
  // Replaces page_[i_, i_ + used) with what.
  void replace(std::size_t used, std::string_view what) {
    out_.text += what;
    i_ += used;
    out_.marks.emplace_back(out_.text.size(), i_);
  }

  void reference() {
    std::size_t j = i_ + 1;
    if (j < page_.size() && page_[j] == '#') {  // numeric: the parser knows these
      out_.text += page_[i_++];
      return;
    }
    while (j < page_.size() && j - i_ <= 32 && !std::strchr("\t\n\f <&#;", page_[j])) ++j;
    if (j < page_.size() && page_[j] == ';') ++j;
    std::string_view name = page_.substr(i_ + 1, j - i_ - 1);
    const char* value = entity_value(name);
    std::size_t used = name.size();
    for (std::size_t k = name.size(); !value && k-- > 2;)
      if ((value = entity_value(name.substr(0, k)))) used = k;
    if (!value) return replace(1, "&amp;");
    replace(used + 1, numeric_references(value));
  }

  std::string_view page_;
  std::size_t i_ = 0;
  html_text out_;
};

}  // namespace

html_text rewrite_html(std::string_view page) { return rewriter(page).run(); }

}  // namespace mathml
