// The options of a comparison.
#include "compare/options.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

#include "frontends/notations.h"
#include "mathml/kept_attributes.h"

namespace compare {

// Turns the text of comparison options into settings of a request. One table holds a row for each
// option, and the row's set function either writes the value's meaning into the request or fills
// in a one-line problem and leaves the request as it was. Rows are reached through options() or
// find_option(), and their help and error texts draw on the same list of notations that read_as
// looks values up in.
std::optional<std::size_t> option_number(const std::string& s) {
  // Nine digits at most (999999999) fit an unsigned long of 32 bits, so stoul cannot throw. Signs
  // and spaces, which stoul would accept, are refused here.
  if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  return std::stoul(s);
}

namespace {

void set_nth(request& r, const std::string& v, std::string& problem) {
  std::size_t comma = v.find(',');
  // Without a comma substr takes the whole value and m copies n, which is initialised first: "3"
  // gives 3 and 3, "3,5" gives 3 and 5. "3," and "1,2,3" fail, as "" and "2,3" are not numbers.
  std::optional<std::size_t> n = option_number(v.substr(0, comma)),
                             m = comma == std::string::npos ? n : option_number(v.substr(comma + 1));
  if (!n || !m || *n == 0 || *m == 0) {
    problem = "nth needs N or N,M (formula numbers from 1)";
    return;
  }
  r.scope = {scope::what::nth, *n, *m};
}

bool is_attribute_name(const std::string& n) {
  // The cast matters: isalpha is undefined for a negative char, which a UTF-8 byte can be.
  if (n.empty() || !(std::isalpha(static_cast<unsigned char>(n[0])) || n[0] == '_'))
    return false;
  return std::all_of(n.begin(), n.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':';
  });
}

void set_keep(request& r, const std::string& list, std::string& problem) {
  std::vector<std::string> names = mathml::attribute_names(list);
  std::error_code ec;
  // A value that names an existing file is refused even when it is spelt like an attribute. The
  // error_code overload keeps a failed lookup from throwing.
  if (names.empty() || std::filesystem::exists(list, ec) ||
      !std::all_of(names.begin(), names.end(), is_attribute_name)) {
    problem = "keep_attributes needs a list of attribute names such as "
              "mathcolor,linethickness before the files, not \"" +
              (list.size() > 40 ? list.substr(0, 40) + "..." : list) + "\"";
    return;
  }
  // Appending lets a repeated option add to the earlier names, as the row's list field promises.
  for (std::string& n : names) r.convert.keep_attributes.push_back(std::move(n));
}

std::vector<std::string> readings() {
  std::vector<std::string> names =
      frontends::listed([](const frontends::notation& n) { return std::string(n.name); });
  // "detect" must stay first: read_as_help rewrites names[0].
  names.insert(names.begin(), "detect");
  return names;
}

void set_read_as(request& r, const std::string& v, std::string& problem) {
  if (v == "detect") {
    // Null stands for detection, so "detect" also undoes an earlier read_as.
    r.read = nullptr;
    return;
  }
  if (const frontends::notation* n = frontends::find_notation(v)) {
    r.read = n;
    return;
  }
  problem = "read_as is " + frontends::in_words(readings()) + ", not \"" + v.substr(0, 40) + "\"";
}

// read_as's help: every notation of the table.
const char* read_as_help() {
  std::vector<std::string> names = readings();
  std::string by_name;
  for (const frontends::notation& n : frontends::notations())
    if (!n.extension.empty()) by_name += ", " + std::string(n.extension) + " files as " +
                                         std::string(n.title);
  names[0] = "detect (the default: .html and .htm files and HTML pages as HTML" + by_name +
             ", others as XML)";
  // The row keeps a bare pointer, so the string has to be static to outlive this call.
  static const std::string help = "read both sides as KIND: " + frontends::in_words(names);
  return help.c_str();
}

bool on(const std::string& v) { return v != "false"; }

const std::vector<option>& table() {
  static const std::vector<option> t = {
    {"nth", "N[,M]", "compare formula N of SOURCE with formula M (default N) of TARGET, from 1",
     to_pair | to_batch, "--all --tokens", false, set_nth},
    {"read_as", "KIND", read_as_help(), to_pair | to_documents | to_batch, "", false, set_read_as},
    {"normalise", nullptr, "all three ignore options (also spelt normalize)", to_every, "", false,
     [](request& r, const std::string& v, std::string&) {
       // With normalise=true and then ignore_style=false, grouping and invisible stay on and style
       // is off; in the other order style would be on again.
       r.convert.normal.grouping = r.convert.normal.invisible = r.convert.normal.style = on(v);
     }},
    {"ignore_grouping", nullptr,
     "an mrow of one child is that child; an mrow inside a row (mrow, math, msqrt,\n"
     "mstyle, mtd, ...) is spliced into it",
     to_every, "", false,
     [](request& r, const std::string& v, std::string&) { r.convert.normal.grouping = on(v); }},
    {"ignore_invisible", nullptr, "drop invisible operators (U+2061 to U+2064) and mspace",
     to_every, "", false,
     [](request& r, const std::string& v, std::string&) { r.convert.normal.invisible = on(v); }},
    {"ignore_style", nullptr, "replace mstyle, mpadded and mphantom by their children", to_every,
     "", false,
     [](request& r, const std::string& v, std::string&) { r.convert.normal.style = on(v); }},
    {"keep_attributes", "NAME[,NAME...]",
     "compare these attributes too: <mfrac[linethickness=0]>, x[mathcolor=red]",
     to_pair | to_documents | to_batch, "", true, set_keep},
    {"formulas_only", nullptr, "with --all: compare the formulas only, not the text between them",
     to_documents | to_batch, "", false,
     [](request& r, const std::string& v, std::string&) { r.formulas_only = on(v); }},
  };
  return t;
}

}  // namespace

const std::vector<option>& options() { return table(); }

const option* find_option(const std::string& key) {
  for (const option& o : table())
    if (key == o.key) return &o;
  return nullptr;
}

std::string flag_of(const char* key) {
  std::string f = std::string("--") + key;
  std::replace(f.begin(), f.end(), '_', '-');
  return f;
}

}  // namespace compare
