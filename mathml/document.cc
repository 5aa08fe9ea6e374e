// Documents as element trees: libxml2 SAX parsing into the nodes of every <math>.
//
// libxml2 is C: nothing may unwind through its frames. Every callback catches,
// stops the parser and keeps the exception, which is thrown again once the parse
// has returned; the context, the entity holder and the error handlers are released
// by guards.
#include "mathml/document.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <new>

#include "mathml/attribute_count.h"
#include "mathml/classes.h"
#include "mathml/encoding.h"
#include "mathml/entities.h"
#include "mathml/html_text.h"
#include "model/diagnostics.h"

namespace mathml {

namespace {

std::string local_lower(std::string_view name) {
  if (auto colon = name.rfind(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
  std::string out(name);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view chars(const xmlChar* s) {
  return s ? reinterpret_cast<const char*>(s) : std::string_view();
}

// Lines and columns of the offsets of a UTF-8 text, in linear time over offsets
// asked in increasing order.
class positions {
 public:
  explicit positions(std::string_view text) : text_(text) {
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n') newlines_.push_back(i);
  }

  std::int32_t line(std::size_t at) const {
    auto n = std::lower_bound(newlines_.begin(), newlines_.end(), at) - newlines_.begin();
    return static_cast<std::int32_t>(n + 1);
  }

  // 1-based, in characters.
  std::int32_t column(std::size_t at) {
    std::int32_t l = line(at);
    std::size_t start = l == 1 ? 0 : newlines_[l - 2] + 1;
    if (cursor_line_ != l || at < cursor_) {
      cursor_line_ = l;
      cursor_ = start;
      cursor_column_ = 1;
    }
    for (; cursor_ < at && cursor_ < text_.size(); ++cursor_)
      if ((static_cast<unsigned char>(text_[cursor_]) & 0xc0) != 0x80) ++cursor_column_;
    return cursor_column_;
  }

  std::int32_t last_line() const { return static_cast<std::int32_t>(newlines_.size() + 1); }

 private:
  std::string_view text_;
  std::vector<std::size_t> newlines_;
  std::size_t cursor_ = 0;
  std::int32_t cursor_line_ = 0, cursor_column_ = 1;
};

struct doc_deleter {
  void operator()(xmlDocPtr d) const { xmlFreeDoc(d); }
};

// Builds the document from parser events.
class builder {
 public:
  // parsed is the text libxml2 reads; page maps its offsets to those of the
  // document's own characters (nullptr: the same text).
  builder(std::string_view parsed, const html_text* page, positions& at)
      : parsed_(parsed), page_(page), at_(at) {}

  xmlParserCtxtPtr ctxt = nullptr;
  std::unique_ptr<xmlDoc, doc_deleter> entity_holder;
  std::exception_ptr failure;  // thrown in a callback; rethrown after the parse
  bool out_of_memory = false;
  // The first parse error (XML only: HTML pages are read leniently).
  struct first_error {
    std::string message;
    int line = 0;
    bool html_like = false;
  } error;

  void start(std::string_view qname, std::vector<std::pair<std::string, std::string>> attributes);
  void end();
  void text(const char* chars, int len) {
    if (!open_.empty()) current_.nodes[open_.back()].text.append(chars, len);
  }
  // Runs f, keeping what it throws and stopping the parser instead of unwinding.
  template <class F>
  void guarded(F f) {
    if (failure) return;
    try {
      f();
    } catch (...) {
      failure = std::current_exception();
      xmlStopParser(ctxt);
    }
  }
  bool unclosed() const { return !open_.empty() || cut_short_; }
  document take() {
    doc_.last_line = at_.last_line();
    return std::move(doc_);
  }

 private:
  // The offset in the parsed text the parser has reached.
  std::size_t offset() const {
    const xmlParserInput* in = ctxt->input;
    if (!in || !in->cur || !in->base) return 0;
    std::size_t at =
        static_cast<std::size_t>(in->consumed) + static_cast<std::size_t>(in->cur - in->base);
    return std::min(at, parsed_.size());
  }
  std::size_t own(std::size_t parsed_offset) const {
    return page_ ? page_->page_offset(parsed_offset) : parsed_offset;
  }

  bool page_ends_inside(std::size_t at) const;

  std::string_view parsed_;
  const html_text* page_;
  bool cut_short_ = false;
  positions& at_;
  std::vector<std::int32_t> open_;  // the open nodes of current_
  formula current_;
  document doc_;
};

void builder::start(std::string_view qname,
                    std::vector<std::pair<std::string, std::string>> attributes) {
  std::string name = local_lower(qname);
  if (open_.empty() && name != "math") return;
  // The parser reports a start tag before its '>': its '<' is the last before.
  std::size_t at = std::min(offset(), parsed_.empty() ? 0 : parsed_.size() - 1);
  while (at > 0 && parsed_[at] != '<') --at;
  at = own(at);
  node n;
  n.name = std::move(name);
  n.attributes = std::move(attributes);
  n.parent = open_.empty() ? -1 : open_.back();
  n.line = at_.line(at);
  n.column = at_.column(at);
  if (current_.nodes.size() >= static_cast<std::size_t>(INT32_MAX)) throw std::bad_alloc();
  open_.push_back(static_cast<std::int32_t>(current_.nodes.size()));
  current_.nodes.push_back(std::move(n));
}

void builder::end() {
  if (open_.empty()) return;
  node& n = current_.nodes[open_.back()];
  open_.pop_back();
  n.end = static_cast<std::uint32_t>(current_.nodes.size());
  // The parser reports an end after the element's last '>'.
  std::size_t at = offset();
  n.end_line = at_.line(own(at > 0 ? at - 1 : 0));
  if (!open_.empty()) return;
  if (ctxt->html && page_ends_inside(at)) cut_short_ = true;
  doc_.formulas.push_back(std::move(current_));
  current_ = formula();
}

// An HTML <math> ends by its own end tag; the parser also ends it at the end of
// the page and at </body> or </html>, which a browser does not: the page ends
// inside it.
bool builder::page_ends_inside(std::size_t at) const {
  std::string_view before = parsed_.substr(0, at);
  std::size_t lt = before.rfind('<');
  std::string_view tag = !before.empty() && before.back() == '>' && lt != std::string_view::npos
                             ? before.substr(lt)
                             : std::string_view();
  auto is_end_tag = [&](std::string_view name) {
    if (tag.size() < name.size() + 3 || tag.substr(0, 2) != "</") return false;
    char next = tag[name.size() + 2];
    return local_lower(tag.substr(2, name.size())) == name &&
           (next == '>' || is_markup_space(next));
  };
  if (is_end_tag("math")) return false;
  return at >= parsed_.size() || is_end_tag("body") || is_end_tag("html");
}

// libxml2 callbacks; the user data is the builder.
builder& of(void* ctx) { return *static_cast<builder*>(ctx); }

void on_start_ns(void* ctx, const xmlChar* local, const xmlChar* prefix, const xmlChar*, int,
                 const xmlChar**, int count, int, const xmlChar** attrs) {
  builder& b = of(ctx);
  b.guarded([&] {
    std::vector<std::pair<std::string, std::string>> attributes;
    attributes.reserve(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k, attrs += 5) {
      std::string name(chars(attrs[0]));
      if (attrs[1]) name = std::string(chars(attrs[1])) + ":" + name;
      attributes.emplace_back(std::move(name),
                              std::string(reinterpret_cast<const char*>(attrs[3]),
                                          static_cast<std::size_t>(attrs[4] - attrs[3])));
    }
    (void)prefix;
    b.start(chars(local), std::move(attributes));
  });
}
void on_end_ns(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
  builder& b = of(ctx);
  b.guarded([&] { b.end(); });
}
void on_start(void* ctx, const xmlChar* name, const xmlChar** attrs) {
  builder& b = of(ctx);
  b.guarded([&] {
    std::vector<std::pair<std::string, std::string>> attributes;
    for (; attrs && attrs[0]; attrs += 2) attributes.emplace_back(chars(attrs[0]), chars(attrs[1]));
    b.start(chars(name), std::move(attributes));
  });
}
void on_end(void* ctx, const xmlChar*) {
  builder& b = of(ctx);
  b.guarded([&] { b.end(); });
}
void on_text(void* ctx, const xmlChar* text, int len) {
  builder& b = of(ctx);
  b.guarded([&] { b.text(reinterpret_cast<const char*>(text), len); });
}

// Named references come from the built-in table, never from a DTD or the network.
xmlEntityPtr on_entity(void* ctx, const xmlChar* name) {
  if (xmlEntityPtr predefined = xmlGetPredefinedEntity(name)) return predefined;
  builder& b = of(ctx);
  xmlEntityPtr found = nullptr;
  b.guarded([&] {
    const char* value = entity_value(std::string(chars(name)) + ";");
    if (!value) return;
    if (!b.entity_holder) {
      b.entity_holder.reset(xmlNewDoc(BAD_CAST "1.0"));
      if (!b.entity_holder) throw std::bad_alloc();
      if (!xmlCreateIntSubset(b.entity_holder.get(), BAD_CAST "entities", nullptr, nullptr))
        throw std::bad_alloc();
    }
    if ((found = xmlGetDocEntity(b.entity_holder.get(), name))) return;
    found = xmlAddDocEntity(b.entity_holder.get(), name, XML_INTERNAL_GENERAL_ENTITY, nullptr,
                            nullptr, BAD_CAST numeric_references(value).c_str());
    if (!found) throw std::bad_alloc();
  });
  return found;
}
xmlParserInputPtr on_resolve(void*, const xmlChar*, const xmlChar*) { return nullptr; }
void on_entity_decl(void*, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {}

// The errors an HTML page read as XML gives: an attribute without quotes or value,
// a bare '&', an element HTML leaves open.
bool is_html_like(const xmlError& e) {
  switch (e.code) {
    case XML_ERR_ATTRIBUTE_NOT_STARTED:
    case XML_ERR_ATTRIBUTE_WITHOUT_VALUE:
    case XML_ERR_NAME_REQUIRED:
    case XML_ERR_ENTITYREF_SEMICOL_MISSING:
      return true;
    case XML_ERR_TAG_NAME_MISMATCH:
    case XML_ERR_TAG_NOT_FINISHED: {
      std::string open = local_lower(e.str1 ? e.str1 : "");
      for (const char* empty : {"br", "hr", "img", "input", "meta", "link", "area", "base", "col",
                                "embed", "param", "source", "track", "wbr"})
        if (open == empty) return true;
      return false;
    }
    default:
      return false;
  }
}

// The structured error handler, for XML and HTML alike; user data is the builder
// once the context exists (before, only a failed allocation can be reported).
void on_error(void* ctx, xmlErrorPtr e) {
  if (!ctx || !e) return;
  builder& b = of(ctx);
  if (e->code == XML_ERR_NO_MEMORY) {
    // Stopped at once: libxml2's HTML parser may loop on after a failed allocation.
    b.out_of_memory = true;
    if (b.ctxt) xmlStopParser(b.ctxt);
    return;
  }
  builder::first_error& first = b.error;
  if (!first.message.empty() || e->level < XML_ERR_ERROR || !b.ctxt || b.ctxt->html) return;
  b.guarded([&] {
    // One line: libxml2 puts details such as the offending bytes on lines of their own,
    // and may quote the document's own control bytes, which must not reach a terminal.
    std::string text;
    for (const char* m = e->message ? e->message : "parse error"; *m; ++m) {
      unsigned char c = static_cast<unsigned char>(*m);
      if (c == '\n' || c == '\r' || c == '\t') {
        text += ' ';
      } else if (diagnostics::is_control(c)) {
        diagnostics::append_hex(text, c);
      } else {
        text += static_cast<char>(c);
      }
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // libxml2 names its own option here, which means nothing to a user.
    if (std::size_t hint = text.find(" use XML_PARSE_HUGE option"); hint != std::string::npos)
      text = "elements nest too deeply (" + text.substr(0, hint) + " levels)";
    first.message = text;
    first.line = e->line;
    first.html_like = is_html_like(*e);
  });
}
void on_generic_error(void*, const char*, ...) {}

// Sends libxml2's reports to on_error for as long as it lives, from before the
// context exists, so that libxml2 itself never prints; then puts back what was.
class error_guard {
 public:
  explicit error_guard(builder& b)
      : structured_(xmlStructuredError),
        structured_context_(xmlStructuredErrorContext),
        generic_(xmlGenericError),
        generic_context_(xmlGenericErrorContext) {
    xmlSetStructuredErrorFunc(&b, on_error);
    xmlSetGenericErrorFunc(nullptr, on_generic_error);
  }
  ~error_guard() {
    xmlSetStructuredErrorFunc(structured_context_, structured_);
    xmlSetGenericErrorFunc(generic_context_, generic_);
  }
  error_guard(const error_guard&) = delete;
  error_guard& operator=(const error_guard&) = delete;

 private:
  xmlStructuredErrorFunc structured_;
  void* structured_context_;
  xmlGenericErrorFunc generic_;
  void* generic_context_;
};

// One parser context per thread and kind, reset and reused: making a new one takes
// libxml2's global locks, so threads parsing many small formulas would queue on them.
// A context is made afresh now and then, so that what it keeps (its dictionary of
// names) stays small.
class reused_context {
 public:
  explicit reused_context(bool html) : html_(html) {}
  ~reused_context() { drop(); }
  reused_context(const reused_context&) = delete;
  reused_context& operator=(const reused_context&) = delete;

  xmlParserCtxtPtr take() {
    if (c_ && ++uses_ >= fresh_after) drop();
    if (!c_) {
      c_ = html_ ? htmlNewParserCtxt() : xmlNewParserCtxt();
      if (!c_) throw std::bad_alloc();
      own_ = c_->sax;
      uses_ = 0;
    } else if (html_) {
      htmlCtxtReset(c_);
    } else {
      xmlCtxtReset(c_);
    }
    return c_;
  }
  /// After a parse: the parser's own handler back, the document (if any) freed.
  void give_back() {
    c_->sax = own_;
    c_->userData = c_;
    if (c_->myDoc) xmlFreeDoc(c_->myDoc);
    c_->myDoc = nullptr;
  }
  /// After a parse that ended in an exception: its state is not trusted again.
  void drop() {
    if (!c_) return;
    give_back();
    xmlFreeParserCtxt(c_);
    c_ = nullptr;
  }

 private:
  static constexpr unsigned fresh_after = 4096;
  bool html_;
  xmlParserCtxtPtr c_ = nullptr;
  xmlSAXHandlerPtr own_ = nullptr;
  unsigned uses_ = 0;
};

// The thread's context of one kind for one parse, pointed at a handler whose text and
// error events feed b.
class context {
 public:
  context(bool html, xmlSAXHandler& sax, builder& b) : from_(of(html)), c_(from_.take()) {
    sax.characters = on_text;
    sax.cdataBlock = on_text;
    sax.ignorableWhitespace = on_text;
    sax.serror = on_error;
    sax.initialized = XML_SAX2_MAGIC;
    c_->sax = &sax;
    c_->userData = &b;
    b.ctxt = c_;
  }
  /// The parse went wrong: the context is not reused.
  void discard() { discard_ = true; }
  ~context() {
    if (discard_ || std::uncaught_exceptions() > exceptions_)
      from_.drop();
    else
      from_.give_back();
  }
  context(const context&) = delete;
  context& operator=(const context&) = delete;
  xmlParserCtxtPtr get() const { return c_; }
  xmlParserCtxtPtr operator->() const { return c_; }

 private:
  static reused_context& of(bool html) {
    thread_local reused_context xml(false), page(true);
    return html ? page : xml;
  }
  reused_context& from_;
  xmlParserCtxtPtr c_;
  int exceptions_ = std::uncaught_exceptions();
  bool discard_ = false;
};

// Gives the context text as its input. (libxml2's own memory contexts leak the
// context when this fails.)
void read_from(xmlParserCtxtPtr c, std::string_view text) {
  xmlParserInputBufferPtr buf = xmlParserInputBufferCreateMem(
      text.data(), static_cast<int>(text.size()), XML_CHAR_ENCODING_NONE);
  if (!buf) throw std::bad_alloc();
  xmlParserInputPtr in = xmlNewIOInputStream(c, buf, XML_CHAR_ENCODING_NONE);
  if (!in) {
    xmlFreeParserInputBuffer(buf);
    throw std::bad_alloc();
  }
  if (inputPush(c, in) < 0) {
    xmlFreeInputStream(in);
    throw std::bad_alloc();
  }
}

void parse_xml(std::string_view text, builder& b) {
  error_guard errors(b);
  xmlSAXHandler sax{};
  sax.startElementNs = on_start_ns;
  sax.endElementNs = on_end_ns;
  sax.getEntity = on_entity;
  sax.resolveEntity = on_resolve;
  sax.entityDecl = on_entity_decl;
  context c(false, sax, b);
  read_from(c.get(), text);
  // Deep formulas are real: allow libxml2's larger nesting limit. Entities expand
  // only from the built-in table, so the limits this lifts guard nothing here.
  // The text is UTF-8 already, whatever the document declares.
  xmlCtxtUseOptions(c.get(),
                    XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_IGNORE_ENC);
  xmlParseDocument(c.get());
  if (c->errNo == XML_ERR_NO_MEMORY) b.out_of_memory = true;
  if (c->errNo != XML_ERR_OK) c.discard();
}

void parse_html(std::string_view text, builder& b) {
  error_guard errors(b);
  htmlSAXHandler sax{};
  sax.startElement = on_start;
  sax.endElement = on_end;
  context c(true, sax, b);
  read_from(c.get(), text);
  // The text is UTF-8 already, whatever the page declares.
  htmlCtxtUseOptions(c.get(), HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING |
                                  HTML_PARSE_IGNORE_ENC);
  xmlSwitchEncoding(c.get(), XML_CHAR_ENCODING_UTF8);
  htmlParseDocument(c.get());
  if (c->errNo == XML_ERR_NO_MEMORY) {
    b.out_of_memory = true;
    c.discard();
  }
}

}  // namespace

std::optional<document> parse(std::string_view text, syntax kind, std::string& error,
                              bool* html_like) {
  if (text.empty()) {
    error = "1: Document is empty";
    return std::nullopt;
  }
  std::optional<std::string> own = to_utf8(text, kind, error);
  if (!own) return std::nullopt;
  positions at(*own);
  html_text page;
  std::string_view parsed = *own;
  if (kind == syntax::html) {
    page = rewrite_html(*own);
    parsed = page.text;
  }
  // Counted in what the parser reads: in HTML, raw text holds no tags there.
  if (std::size_t crowded = crowded_tag(parsed); crowded != std::string::npos) {
    if (kind == syntax::html) crowded = page.page_offset(crowded);
    error = std::to_string(at.line(crowded)) + ": an element has more than " +
            std::to_string(max_attributes) + " attributes";
    return std::nullopt;
  }
  if (parsed.size() > static_cast<std::size_t>(INT32_MAX)) {
    error = "1: the document is too large";
    return std::nullopt;
  }
  builder b(parsed, kind == syntax::html ? &page : nullptr, at);
  if (kind == syntax::html)
    parse_html(parsed, b);
  else
    parse_xml(parsed, b);
  if (b.failure) std::rethrow_exception(b.failure);
  if (b.out_of_memory) throw std::bad_alloc();
  if (!b.error.message.empty()) {
    error = std::to_string(b.error.line) + ": " + b.error.message;
    if (html_like) *html_like = b.error.html_like;
    return std::nullopt;
  }
  if (b.unclosed()) {
    error = std::to_string(at.last_line()) + ": the <math> element is not closed";
    return std::nullopt;
  }
  return b.take();
}

}  // namespace mathml
