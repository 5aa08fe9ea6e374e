// The HTML rewrite: one pass over the page, keeping the offset map as it goes.
#include "mathml/html_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "mathml/classes.h"
#include "mathml/entities.h"
#include "model/utf8.h"

namespace mathml {

// Scans an HTML page in two independent ways, each a single forward pass that tracks how deep it
// is inside <math>. The rewriter copies the page or replaces short spans of it, and after each
// replacement records a mark pairing the text offset with the page offset. page_offset takes the
// last mark at or before the given offset and adds the distance from it: "a&lt;b" becomes
// "a&#x3C;b" with the mark (7, 5), so text offset 7 maps to page offset 5. The prose reader
// instead drops markup and formulas and feeds the remaining characters to a word collector.
std::size_t html_text::page_offset(std::size_t at) const {
  auto m = std::upper_bound(marks.begin(), marks.end(), std::make_pair(at, SIZE_MAX));
  if (m == marks.begin()) return at;
  --m;
  return m->second + (at - m->first);
}

namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_raw_text(std::string_view name) {
  for (const char* n : {"script", "style", "xmp", "iframe", "noembed", "noframes", "title",
                        "textarea", "plaintext"})
    if (name == n) return true;
  return false;
}

// Output is written only by copy, copy_through and replace. The first two move text and page by
// the same amount; a change of length must go through replace, or page_offset goes wrong for what
// follows.
class rewriter {
 public:
  explicit rewriter(std::string_view page) : page_(page) {
    out_.text.reserve(page.size() + page.size() / 8);
    // With this mark at offset 0, the lookup in page_offset finds one for any offset in the
    // rewritten text.
    out_.marks.emplace_back(0, 0);
  }

  html_text run() {
    while (i_ < page_.size()) {
      // When markup() returns false it has consumed nothing, so the '<' is copied as it stands and
      // the loop still advances.
      if (page_[i_] == '&')
        reference();
      else if (page_[i_] != '<' || !markup())
        copy();
    }
    // Moves the result out of the member, so run() is good for one call per rewriter.
    return std::move(out_);
  }

 private:
  // Handles the markup at a '<'; false when it starts none (a literal '<').
  bool markup() {
    if (at("<!--"))
      copy_through("-->");
    else if (depth_ > 0 && at("<![CDATA["))
      cdata();
    else if (at("</") && i_ + 2 < page_.size() && is_alpha(page_[i_ + 2]))
      end_tag();
    else if (i_ + 1 < page_.size() && is_alpha(page_[i_ + 1]))
      start_tag();
    else
      return false;
    return true;
  }

  bool at(std::string_view s) const { return page_.substr(i_, s.size()) == s; }
  void copy() { out_.text += page_[i_++]; }
  void copy_through(std::string_view end) {
    // The search starts at the opener itself, so "<!-->" is already a whole comment. With no end
    // found, the rest of the page is copied.
    std::size_t stop = page_.find(end, i_);
    stop = stop == std::string_view::npos ? page_.size() : stop + end.size();
    out_.text.append(page_, i_, stop - i_);
    i_ = stop;
  }
  // Replaces page_[i_, i_ + used) with what.
  void replace(std::size_t used, std::string_view what) {
    out_.text += what;
    i_ += used;
    // Recorded after both sides have moved, so the mark names the first byte past the replacement.
    // Two marks may share a text offset, as for an empty CDATA section; the later one then wins in
    // page_offset.
    out_.marks.emplace_back(out_.text.size(), i_);
  }
  // One character of text: '<' escaped, a reference resolved.
  void text_char() {
    if (page_[i_] == '<')
      replace(1, "&lt;");
    else if (page_[i_] == '&')
      reference();
    else
      copy();
  }
  std::string name() {
    std::string n;
    // Copies the name as the page spells it while collecting the lower-case form that callers
    // compare.
    while (i_ < page_.size() && !is_markup_space(page_[i_]) && page_[i_] != '/' && page_[i_] != '>')
      n += lower(page_[i_]), copy();
    return n;
  }

  void reference() {
    std::size_t j = i_ + 1;
    if (j < page_.size() && page_[j] == '#') return copy();  // numeric: the parser knows these
    while (j < page_.size() && j - i_ <= 32 && !std::strchr("\t\n\f <&#;", page_[j])) ++j;
    if (j < page_.size() && page_[j] == ';') ++j;
    std::string_view name = page_.substr(i_ + 1, j - i_ - 1);
    const char* value = entity_value(name);
    std::size_t used = name.size();
    // Tries shorter and shorter prefixes, down to two bytes: "&notit;" fails as a whole, then
    // matches "not" and becomes "&#xAC;it;". The unused tail stays in the page and is read next as
    // ordinary text.
    for (std::size_t k = name.size(); !value && k-- > 2;)
      if ((value = entity_value(name.substr(0, k)))) used = k;
    if (!value) return replace(1, "&amp;");
    replace(used + 1, numeric_references(value));
  }

  void cdata() {
    // Drops the nine bytes of "<![CDATA[". References are not resolved in the section, so "&lt;"
    // there comes out as "&amp;lt;" and still reads as four characters.
    replace(9, "");
    while (i_ < page_.size() && !at("]]>")) {
      if (page_[i_] == '<')
        replace(1, "&lt;");
      else if (page_[i_] == '&')
        replace(1, "&amp;");
      else
        copy();
    }
    if (i_ < page_.size()) replace(3, "");
  }

  void end_tag() {
    copy(), copy();
    // name() must be called first, since it also copies the name. The depth test keeps a stray
    // </math> from making the count negative.
    if (name() == "math" && depth_ > 0) --depth_;
    copy_through(">");
  }

  void start_tag() {
    copy();
    std::string tag = name();
    // Attributes: names, '=', values quoted or not; a '<' in a value is escaped.
    enum { between, in_name, after_equals, unquoted, quoted } state = between;
    // last is the latest byte other than white space seen outside attribute values, and serves to
    // recognize "/>". In <math a=b/> the slash belongs to the unquoted value, so last is '=' and
    // the element counts as open.
    char quote = 0, last = 0;
    while (i_ < page_.size()) {
      char c = page_[i_];
      if (state == quoted) {
        if (c == quote) state = between;
        c == quote ? copy() : text_char();
        continue;
      }
      // Reached only outside quotes, so a '>' in a quoted value does not end the tag.
      if (c == '>') break;
      if (state == unquoted) {
        if (is_markup_space(c)) state = between;
        is_markup_space(c) ? copy() : text_char();
        continue;
      }
      // White space after '=' leaves the state alone, so the value in a = "b" is still found.
      if (state == after_equals && !is_markup_space(c)) {
        if (c == '"' || c == '\'') {
          quote = c;
          state = quoted;
          copy();
        } else {
          state = unquoted;
          text_char();
        }
        continue;
      }
      if (c == '=')
        state = after_equals;
      else if (!is_markup_space(c))
        state = c == '/' ? between : in_name;
      if (!is_markup_space(c)) last = c;
      copy();
    }
    if (i_ >= page_.size()) return;
    copy();  // '>'
    // The depth is updated before the raw-text test, which uses it: a <title> or <style> inside
    // <math> is read as ordinary markup.
    if (tag == "math" && last != '/') ++depth_;
    if (depth_ == 0 && is_raw_text(tag)) raw_text(tag);
  }

  // The content of a raw-text element, up to its end tag (plaintext has none).
  void raw_text(const std::string& tag) {
    while (i_ < page_.size()) {
      if (at("</") && tag != "plaintext") {
        std::size_t k = 0;
        // tag is already lower case, so only the page's byte is folded. The byte after the name is
        // checked as well: "</scripts>" does not close a script. On a match i_ stays at "</", and
        // run() handles the end tag.
        while (k < tag.size() && i_ + 2 + k < page_.size() && lower(page_[i_ + 2 + k]) == tag[k])
          ++k;
        std::size_t after = i_ + 2 + k;
        if (k == tag.size() && (after >= page_.size() || is_markup_space(page_[after]) ||
                                page_[after] == '/' || page_[after] == '>'))
          return;
      }
      text_char();
    }
  }

  std::string_view page_;
  std::size_t i_ = 0;
  int depth_ = 0;  // open <math> elements
  html_text out_;
};

}  // namespace

html_text rewrite_html(std::string_view page) { return rewriter(page).run(); }

namespace {

bool is_block(std::string_view name) {
  for (const char* b : {"p", "div", "li", "ul", "ol", "dl", "dt", "dd", "tr", "td", "th", "br",
                        "hr", "h1", "h2", "h3", "h4", "h5", "h6", "section", "article", "header",
                        "footer", "nav", "aside", "main", "title", "blockquote", "pre", "table",
                        "caption", "figure", "figcaption", "body", "head", "html"})
    if (name == b) return true;
  return false;
}

// The UTF-8 of code point c (U+FFFD for one that is not a character).
std::string utf8_of(std::uint32_t c) {
  // Zero, surrogates and values above 0x10FFFF are replaced here, before utf8::append sees them.
  if (c == 0 || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) c = 0xfffd;
  std::string out;
  utf8::append(out, c);
  return out;
}

// Line numbers depend on each newline being passed by advance(); the places that move i_ directly
// do so over bytes that are not newlines. Markup is tried before the math_ test in run(), because
// the end tag that leaves a formula must be seen while its text is being skipped.
class prose_reader {
 public:
  explicit prose_reader(std::string_view page) : page_(page) {}

  std::vector<prose_word> run() {
    while (i_ < page_.size()) {
      char c = page_[i_];
      if (c == '<' && markup()) continue;
      if (math_ > 0) {
        advance();
        continue;
      }
      if (c == '&') {
        reference();
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f') {
        w_.space(c);
        advance();
      } else {
        w_.add(std::string(1, c));
        ++i_;
      }
    }
    return w_.finish();
  }

 private:
  void advance() {
    if (page_[i_] == '\n') ++w_.line;
    ++i_;
  }
  // Past the next `end` (or to the end of the page), counting lines.
  void skip_through(std::string_view end) {
    std::size_t at = page_.find(end, i_);
    std::size_t stop = at == std::string_view::npos ? page_.size() : at + end.size();
    while (i_ < stop) advance();
  }
  bool at(std::string_view s) const { return page_.substr(i_, s.size()) == s; }

  // A character reference, or a literal '&'.
  void reference() {
    std::size_t semi = page_.find(';', i_);
    if (semi != std::string_view::npos && semi - i_ <= 40) {
      // The name keeps its ';', as the table's names do. A reference without one nearby falls
      // through to the literal "&".
      std::string_view name = page_.substr(i_ + 1, semi - i_);
      if (name.size() > 2 && name[0] == '#') {
        bool hex = name[1] == 'x' || name[1] == 'X';
        // Cuts off "#" or "#x" and the final ';': "#x3B1;" leaves "3B1", which is 945.
        std::string_view digits = name.substr(hex ? 2 : 1, name.size() - (hex ? 3 : 2));
        std::uint32_t c = 0;
        bool ok = !digits.empty();
        for (char d : digits) {
          int v = d >= '0' && d <= '9' ? d - '0'
                  : hex && d >= 'a' && d <= 'f' ? d - 'a' + 10
                  : hex && d >= 'A' && d <= 'F' ? d - 'A' + 10
                                                : -1;
          // Testing c before multiplying bounds it: at most 0x10FFFF * 16 + 15, which fits 32 bits
          // however many digits follow.
          if (v < 0 || c > 0x10ffff) ok = false;
          if (ok) c = c * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
        }
        if (ok) {
          w_.add(utf8_of(c));
          i_ = semi + 1;
          return;
        }
      } else if (const char* v = entity_value(name)) {
        w_.add(v);
        i_ = semi + 1;
        return;
      }
    }
    w_.add("&");
    ++i_;
  }

  // Markup at a '<': true when it was markup and has been passed.
  bool markup() {
    if (at("<!--")) {
      skip_through("-->");
      w_.end_word();
      return true;
    }
    if (at("<![CDATA[")) {
      i_ += 9;
      // Inside a formula the whole section is skipped, so a "</math>" written in it cannot change
      // the depth. Outside, only the opener is dropped and the content is read on as prose.
      if (math_ > 0) skip_through("]]>");
      return true;
    }
    if (math_ == 0 && at("]]>")) return false;
    bool closing = i_ + 1 < page_.size() && page_[i_ + 1] == '/';
    std::size_t name_at = i_ + (closing ? 2 : 1);
    // Requires a letter, or '!' or '?' as in a doctype or processing instruction; the '<' of "a <
    // b" stays text.
    if (name_at >= page_.size() ||
        !(is_alpha(page_[name_at]) || (!closing && (page_[name_at] == '!' || page_[name_at] == '?'))))
      return false;
    std::size_t stop = name_at;
    while (stop < page_.size() && page_[stop] != '>' && page_[stop] != '/' &&
           page_[stop] != ' ' && page_[stop] != '\t' && page_[stop] != '\n' && page_[stop] != '\r')
      ++stop;
    std::string name;
    for (std::size_t k = name_at; k < stop; ++k) name += lower(page_[k]);
    // Drops a namespace prefix, so "m:math" counts as "math".
    if (std::size_t colon = name.rfind(':'); colon != std::string::npos) name.erase(0, colon + 1);
    // Past the tag's '>', outside quoted values.
    char quote = 0;
    while (i_ < page_.size()) {
      char c = page_[i_];
      if (quote) {
        if (c == quote) quote = 0;
      } else if (c == '"' || c == '\'') {
        quote = c;
      } else if (c == '>') {
        break;
      }
      advance();
    }
    // A tag cut off by the end of the page is not taken as self-closing.
    bool empty = i_ > 0 && i_ < page_.size() && page_[i_ - 1] == '/';
    if (i_ < page_.size()) ++i_;
    if (name == "math") {
      // Only the outermost start tag places a formula, so nested <math> elements give one in all.
      // A self-closing <math/> places one too but leaves the depth unchanged.
      if (!closing && math_ == 0) w_.formula();
      else w_.end_word();
      if (closing && math_ > 0) --math_;
      else if (!closing && !empty) ++math_;
      return true;
    }
    // Other tags in a formula are passed without effect, so a block element nested there ends no
    // paragraph.
    if (math_ > 0) return true;
    if (!closing && !empty && (name == "script" || name == "style")) {
      skip_through("</" + name);
      skip_through(">");
    }
    if (is_block(name)) w_.paragraph();
    return true;
  }

  std::string_view page_;
  std::size_t i_ = 0;
  int math_ = 0;
  prose_words w_;
};

}  // namespace

std::vector<prose_word> markup_prose(std::string_view page) { return prose_reader(page).run(); }

}  // namespace mathml
