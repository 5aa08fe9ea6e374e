// The MathML front end: libxml2 SAX parsing into a token forest with lines.
#include "mathml/convert.h"

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <vector>

#include "mathml/entities.h"

namespace mathml {

namespace {

bool is_token_element(std::string_view name) {
  return name == "mi" || name == "mn" || name == "mo" || name == "mtext" || name == "ms";
}

std::string local_lower(std::string_view name) {
  if (auto colon = name.rfind(':'); colon != std::string_view::npos) name.remove_prefix(colon + 1);
  std::string out(name);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Unicode white space: the characters that count as space in the conversion.
bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0d) || (c >= 0x1c && c <= 0x20) || c == 0x85 || c == 0xa0 ||
         c == 0x1680 || (c >= 0x2000 && c <= 0x200a) || c == 0x2028 || c == 0x2029 ||
         c == 0x202f || c == 0x205f || c == 0x3000;
}

// The code point of the UTF-8 sequence at text[i]; i moves past it. The text comes
// from libxml2 or the entity table, so it is valid UTF-8.
char32_t next_code_point(std::string_view text, std::size_t& i) {
  unsigned char b = static_cast<unsigned char>(text[i]);
  std::size_t len = std::min<std::size_t>(b < 0x80 ? 1 : b < 0xe0 ? 2 : b < 0xf0 ? 3 : 4,
                                          text.size() - i);
  char32_t c = len == 1 ? b : b & (0x3f >> (len - 1));
  for (std::size_t k = 1; k < len; ++k) c = (c << 6) | (text[i + k] & 0x3f);
  i += len;
  return c;
}

std::string without_space(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t start = i;
    if (!is_unicode_space(next_code_point(text, i))) out.append(text, start, i - start);
  }
  return out;
}

std::string leaf_label(const std::string& text, const std::string& tag) {
  std::string t = without_space(text);
  if (t.empty()) return "<" + tag + ">";
  if (t == "." || t[0] == '@') return "\\" + t;
  return t;
}

// Appends utf8 as numeric character references, which every parser reads the same.
void append_code_points(std::string& out, std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size();) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "&#x%X;", static_cast<unsigned>(next_code_point(utf8, i)));
    out += buf;
  }
}

// HTML pages resolve named references with the HTML5 table (the longest legacy
// name when there is no exact one) and read any other "&" literally. The page is
// rewritten with numeric references before parsing; no line end moves.
std::string html_references(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    std::size_t j = i + 1;
    if (j < text.size() && text[j] == '#') {  // numeric: the parser knows these
      out += '&';
      continue;
    }
    while (j < text.size() && j - i <= 32 && !std::strchr("\t\n\f <&#;", text[j])) ++j;
    if (j < text.size() && text[j] == ';') ++j;
    std::string_view name = text.substr(i + 1, j - i - 1);
    const char* value = entity_value(name);
    std::size_t used = name.size();
    for (std::size_t k = name.size(); !value && k-- > 2;)
      if ((value = entity_value(name.substr(0, k)))) used = k;
    if (!value) {
      out += "&amp;";
      continue;
    }
    append_code_points(out, value);
    i += used;
  }
  return out;
}

// Builds the forest from parser events inside the first <math> element.
class builder {
 public:
  explicit builder(std::string_view text) : text_(text) {
    for (std::size_t i = 0; i < text.size(); ++i)
      if (text[i] == '\n') newlines_.push_back(i);
  }

  xmlParserCtxtPtr ctxt = nullptr;
  xmlDocPtr entity_holder = nullptr;
  // The first parse error (XML only: HTML pages are read leniently).
  struct first_error {
    std::string message;
    int line = 0;
  } error;

  void start(std::string_view qname);
  void end();
  void text(const char* chars, int len) {
    if (!stack_.empty() && (stack_.back().k == kind::leaf || stack_.back().k == kind::inner))
      stack_.back().own.append(chars, len);
  }
  bool found() const { return found_; }
  bool finished() const { return finished_; }
  std::int32_t last_line() const { return line_at(text_.size()); }
  expression take() { return std::move(out_); }

 private:
  enum class kind { root, element, leaf, inner, semantics, skip };
  struct frame {
    kind k = kind::skip;
    std::string tag;
    std::int32_t line = 0;
    bool taken = false;  // semantics: its one child has been chosen
    // Leaves and elements inside them: the element's own text, then that of its
    // child elements, each whole, in order.
    std::string own, kids;
  };

  std::int32_t line_at(std::size_t offset) const {
    auto n = std::lower_bound(newlines_.begin(), newlines_.end(), offset) - newlines_.begin();
    return static_cast<std::int32_t>(n + 1);
  }
  std::size_t offset() const {
    long at = xmlByteConsumed(ctxt);
    return at < 0 ? 0 : std::min(static_cast<std::size_t>(at), text_.size());
  }
  // The parser reports a start tag before its '>': its line is that of its '<'.
  std::int32_t start_line() const {
    std::size_t at = std::min(offset(), text_.empty() ? 0 : text_.size() - 1);
    while (at > 0 && text_[at] != '<') --at;
    return line_at(at);
  }
  // The parser reports an end after the element's last '>'.
  std::int32_t end_line() const {
    std::size_t at = offset();
    return line_at(at > 0 ? at - 1 : 0);
  }
  void push(kind k, const std::string& tag, std::int32_t line = 0) {
    frame f;
    f.k = k;
    f.tag = tag;
    f.line = line;
    stack_.push_back(std::move(f));
  }
  void emit(std::string token, std::int32_t line) {
    out_.tokens.push_back(std::move(token));
    out_.lines.push_back(line);
  }

  std::string_view text_;
  std::vector<std::size_t> newlines_;
  std::vector<frame> stack_;
  bool found_ = false, finished_ = false;
  expression out_;
};

void builder::start(std::string_view qname) {
  if (finished_) return;
  std::string name = local_lower(qname);
  if (!found_) {
    if (name == "math") {
      found_ = true;
      out_.math_line = start_line();
      push(kind::root, name);
    }
    return;
  }
  frame& top = stack_.back();
  if (top.k == kind::skip) return push(kind::skip, name);
  if (top.k == kind::leaf || top.k == kind::inner) return push(kind::inner, name);
  if (top.k == kind::semantics) {
    if (top.taken || name == "annotation" || name == "annotation-xml")
      return push(kind::skip, name);
    top.taken = true;
  }
  if (name == "semantics") return push(kind::semantics, name);
  if (is_token_element(name)) return push(kind::leaf, name, start_line());
  emit("<" + name + ">", start_line());
  push(kind::element, name);
}

void builder::end() {
  if (finished_ || stack_.empty()) return;
  frame f = std::move(stack_.back());
  stack_.pop_back();
  switch (f.k) {
    case kind::root:
      finished_ = true;
      break;
    case kind::element:
      emit("@", end_line());
      break;
    case kind::leaf:
      emit(leaf_label(f.own + f.kids, f.tag), f.line);
      emit("@", end_line());
      break;
    case kind::inner:
      stack_.back().kids += f.own + f.kids;
      break;
    default:
      break;
  }
}

// libxml2 callbacks; the user data is the builder.
builder& of(void* ctx) { return *static_cast<builder*>(ctx); }

void on_start_ns(void* ctx, const xmlChar* local, const xmlChar*, const xmlChar*, int,
                 const xmlChar**, int, int, const xmlChar**) {
  of(ctx).start(reinterpret_cast<const char*>(local));
}
void on_end_ns(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) { of(ctx).end(); }
void on_start(void* ctx, const xmlChar* name, const xmlChar**) {
  of(ctx).start(reinterpret_cast<const char*>(name));
}
void on_end(void* ctx, const xmlChar*) { of(ctx).end(); }
void on_text(void* ctx, const xmlChar* chars, int len) {
  of(ctx).text(reinterpret_cast<const char*>(chars), len);
}

// Named references come from the built-in table, never from a DTD or the network.
xmlEntityPtr on_entity(void* ctx, const xmlChar* name) {
  if (xmlEntityPtr predefined = xmlGetPredefinedEntity(name)) return predefined;
  builder& b = of(ctx);
  const char* value = entity_value(std::string(reinterpret_cast<const char*>(name)) + ";");
  if (!value) return nullptr;
  if (!b.entity_holder) {
    b.entity_holder = xmlNewDoc(BAD_CAST "1.0");
    if (!b.entity_holder) return nullptr;
    xmlCreateIntSubset(b.entity_holder, BAD_CAST "entities", nullptr, nullptr);
  }
  if (xmlEntityPtr known = xmlGetDocEntity(b.entity_holder, name)) return known;
  std::string refs;
  append_code_points(refs, value);
  return xmlAddDocEntity(b.entity_holder, name, XML_INTERNAL_GENERAL_ENTITY, nullptr, nullptr,
                         BAD_CAST refs.c_str());
}
xmlParserInputPtr on_resolve(void*, const xmlChar*, const xmlChar*) { return nullptr; }
void on_entity_decl(void*, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {}

void on_error(void* ctx, xmlErrorPtr e) {
  builder::first_error& first = of(ctx).error;
  if (!first.message.empty() || e->level < XML_ERR_ERROR) return;
  // One line: libxml2 puts details such as the offending bytes on lines of their own.
  std::string text = e->message ? e->message : "parse error";
  for (char& c : text)
    if (c == '\n' || c == '\r') c = ' ';
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // libxml2 names its own option here, which means nothing to a user.
  if (std::size_t hint = text.find(" use XML_PARSE_HUGE option"); hint != std::string::npos)
    text = "elements nest too deeply (" + text.substr(0, hint) + " levels)";
  first.message = text;
  first.line = e->line;
}

// Puts the parser's own handler back so that freeing the context frees that one.
struct context_deleter {
  xmlSAXHandlerPtr own;
  void operator()(xmlParserCtxtPtr c) const {
    c->sax = own;
    if (c->myDoc) xmlFreeDoc(c->myDoc);
    xmlFreeParserCtxt(c);
  }
};

void ignore_error(void*, xmlErrorPtr) {}

// Points the context at a handler whose text events feed b; returns the context's
// own handler, which freeing the context must see again.
xmlSAXHandlerPtr attach(xmlParserCtxtPtr c, xmlSAXHandler& sax, builder& b) {
  sax.characters = on_text;
  sax.cdataBlock = on_text;
  sax.ignorableWhitespace = on_text;
  xmlSAXHandlerPtr own = c->sax;
  c->sax = &sax;
  c->userData = &b;
  b.ctxt = c;
  return own;
}

// Runs parse with error reports going to report (with user data user) only.
template <class Parse>
void with_errors(void* user, xmlStructuredErrorFunc report, Parse parse) {
  xmlSetStructuredErrorFunc(user, report);
  parse();
  xmlSetStructuredErrorFunc(nullptr, nullptr);
}

bool parse_xml(std::string_view text, builder& b) {
  xmlParserCtxtPtr c = xmlCreateMemoryParserCtxt(text.data(), static_cast<int>(text.size()));
  if (!c) return false;
  xmlSAXHandler sax{};
  sax.initialized = XML_SAX2_MAGIC;
  sax.startElementNs = on_start_ns;
  sax.endElementNs = on_end_ns;
  sax.getEntity = on_entity;
  sax.resolveEntity = on_resolve;
  sax.entityDecl = on_entity_decl;
  sax.serror = on_error;
  std::unique_ptr<xmlParserCtxt, context_deleter> ctxt(c, {attach(c, sax, b)});
  // Deep formulas are real: allow libxml2's larger nesting limit. Entities expand
  // only from the built-in table, so the limits this lifts guard nothing here.
  xmlCtxtUseOptions(c, XML_PARSE_NOENT | XML_PARSE_NONET | XML_PARSE_HUGE);
  with_errors(&b, on_error, [&] { xmlParseDocument(c); });
  return true;
}

bool parse_html(std::string_view text, builder& b) {
  htmlParserCtxtPtr c = htmlCreateMemoryParserCtxt(text.data(), static_cast<int>(text.size()));
  if (!c) return false;
  htmlSAXHandler sax{};
  sax.startElement = on_start;
  sax.endElement = on_end;
  std::unique_ptr<xmlParserCtxt, context_deleter> ctxt(c, {attach(c, sax, b)});
  htmlCtxtUseOptions(c, HTML_PARSE_NONET | HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING);
  // UTF-8 unless the page itself declares otherwise.
  xmlSwitchEncoding(c, XML_CHAR_ENCODING_UTF8);
  with_errors(nullptr, ignore_error, [&] { htmlParseDocument(c); });
  return true;
}

}  // namespace

syntax syntax_for(std::string_view path) {
  std::string p = local_lower(path);  // lower case; a ':' in the name changes no ending
  auto ends = [&](std::string_view s) {
    return p.size() >= s.size() && p.compare(p.size() - s.size(), s.size(), s) == 0;
  };
  return ends(".html") || ends(".htm") ? syntax::html : syntax::xml;
}

std::optional<expression> convert(std::string_view text, syntax kind, std::string& error) {
  std::string rewritten;
  if (kind == syntax::html) text = rewritten = html_references(text);
  if (text.size() > static_cast<std::size_t>(INT32_MAX)) {
    error = "1: the document is too large";
    return std::nullopt;
  }
  if (text.empty()) {
    error = "1: Document is empty";
    return std::nullopt;
  }
  builder b(text);
  bool ok = kind == syntax::html ? parse_html(text, b) : parse_xml(text, b);
  const builder::first_error& err = b.error;
  if (b.entity_holder) xmlFreeDoc(b.entity_holder);
  if (!ok) {
    error = "1: cannot start the parser";
    return std::nullopt;
  }
  if (!err.message.empty()) {
    error = std::to_string(err.line) + ": " + err.message;
    return std::nullopt;
  }
  if (!b.found()) {
    error = std::to_string(b.last_line()) + ": no <math> element";
    return std::nullopt;
  }
  if (!b.finished()) {
    error = std::to_string(b.last_line()) + ": the <math> element is not closed";
    return std::nullopt;
  }
  return b.take();
}

std::optional<expression> convert_file(const std::string& path, std::string& error) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = path + ":0: cannot read: " + std::strerror(EISDIR);
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  if (in) text << in.rdbuf();
  if (!in || in.bad()) {
    error = path + ":0: cannot read: " + std::strerror(errno);
    return std::nullopt;
  }
  std::optional<expression> e = convert(text.str(), syntax_for(path), error);
  if (!e) error = path + ":" + error;
  return e;
}

}  // namespace mathml
