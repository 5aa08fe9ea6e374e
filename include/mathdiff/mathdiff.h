// mathdiff as a library: compare two MathML or LaTeX expressions, or every formula of
// two documents, and get the edit script as structures, and as the program's text
// report, JSON object or HTML page.
//
// Every function may be called from several threads at once; nothing is shared
// between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#if defined(__GNUC__)
#define MATHDIFF_API __attribute__((visibility("default")))
#else
#define MATHDIFF_API
#endif

namespace mathdiff {

/// max_memory's default: 80% of the physical or control group memory.
constexpr std::size_t default_memory = static_cast<std::size_t>(-1);

/// A notation the comparisons read (options::read_as names one): "xml" (MathML,
/// XHTML), "html" (a page, where a bare "&" is literal), "latex" (converted by KaTeX),
/// "asciimath" (converted by MathJax), ... in the program's own order.
struct notation {
  std::string name;   // "latex": read_as, --read-as
  std::string title;  // "LaTeX"
  std::string flag;   // the program's short form of --read-as: "--latex"
  /// Whether diff() takes a text in it as the formula itself (as -e does).
  bool formula_text = false;
};

/// Every notation, in the program's order.
MATHDIFF_API std::vector<notation> notations();

/// How a comparison runs. The names are the program's options without "--" and with
/// "_" for "-": ignore_grouping is --ignore-grouping, a batch record's
/// "ignore_grouping" and Python's ignore_grouping=. Each field is set as the program
/// sets it by set_option(); option_texts() says them back.
struct options {
  /// Bytes the comparison may take before it stops with an error (--max-memory);
  /// 0: no limit. For diff_many and batch: the one budget all pairs share.
  std::size_t max_memory = default_memory;
  /// How both sides are read (--read-as): "" or "detect" by name and content, else the
  /// name of one of notations(); any other name fails the comparison.
  std::string read_as;
  /// An mrow of one child is that child; an mrow inside a row is spliced into it.
  bool ignore_grouping = false;
  /// Invisible operators (U+2061 to U+2064) and mspace are dropped.
  bool ignore_invisible = false;
  /// mstyle, mpadded and mphantom are replaced by their children.
  bool ignore_style = false;
  /// All three ignore_ options.
  bool normalise = false;
  /// Attributes compared as part of a node's label: <mfrac[linethickness=0]>.
  std::vector<std::string> keep_attributes;
  /// Documents: the formulas only are compared, not the text between them.
  bool formulas_only = false;
  /// Which formula of each side (--nth N,M), numbered from 1 (0 is refused, as by the
  /// program); none: the first. nth_target defaults to nth.
  std::optional<std::size_t> nth, nth_target;
  /// Threads (-j): for one comparison, those one large table may use; for diff_many
  /// and batch, the pairs compared at once. 0: one per core; never more than the
  /// cores.
  unsigned jobs = 1;
  /// Called now and then on the calling thread (between pairs, while a table fills,
  /// and at least ten times a second while a batch waits); true stops the call, whose
  /// unfinished pairs then fail with error_kind::interrupted. Not an option of the
  /// program.
  std::function<bool()> interrupted;
};

/// Sets the option of that key (a batch record's key: "normalise", "nth", ...) from its
/// text as the program takes it ("true" or "false" for a flag, "2,3" for nth,
/// "mathcolor,href" for keep_attributes; "false" undoes what a shorthand set). Returns
/// "" or the program's message (an unknown key included).
MATHDIFF_API std::string set_option(options& o, const std::string& key, const std::string& value);

/// The comparison options o says that differ from the defaults, as key and text, in the
/// order they apply (set_option of each on default options gives o back).
MATHDIFF_API std::vector<std::pair<std::string, std::string>> option_texts(const options& o);

/// The keys set_option takes, in the order they apply, with whether each is a flag.
MATHDIFF_API std::vector<std::pair<std::string, bool>> option_keys();

/// Why a comparison failed.
enum class error_kind {
  none,
  input,        // a side cannot be read or compared (the message says why)
  memory,       // the budget does not suffice, or memory ran out
  refused,      // a batch record names standard input, a pipe or device, or the batch's
                // own input or output
  interrupted,  // options::interrupted stopped it
};

/// The bytes default_memory stands for: 80% of the physical or control group memory
/// (0 when unknown).
MATHDIFF_API std::size_t default_budget();

/// One node an operation concerns: its token index in the side's token list, the path
/// of child positions from the root, and where its element starts in the file
/// (1-based line and column in characters; 0 when the side was token input).
struct node {
  std::int32_t token = -1;
  std::vector<std::int32_t> path;
  std::int32_t line = 0, column = 0;
};

enum class kind { insert, modify, remove };

/// One operation of the script, in report order: inserts, modifies, deletes.
struct operation {
  mathdiff::kind kind = kind::insert;
  /// What the report names: the inserted or deleted label, or "OLD to NEW".
  std::string label;
  /// For a modify: the source's and the target's label.
  std::string old_label, new_label;
  /// The source lines the report gives.
  std::int32_t line1 = 0, line2 = 0;
  /// The target depth its weight was charged at, and the weight 1/(depth+1).
  std::int32_t depth = 0;
  double weight = 1;
  /// The node in the source (not for an insert) and in the target (not for a delete).
  std::optional<node> source, target;
};

/// A pair of nodes kept (unchanged or relabelled): token indices.
struct match {
  std::int32_t source = -1, target = -1;
};

struct detail;

/// One compared formula pair.
struct result {
  /// Empty on success; otherwise the error line `mathdiff` would write for the same
  /// pair, without its "mathdiff: error: " prefix. The other fields are then empty.
  std::string error;
  /// What kind of failure the error is.
  error_kind kind = error_kind::none;
  double cost = 0;
  std::int32_t count = 0;
  /// 1 - count / (source_nodes + target_nodes); 1 for equal formulas.
  double similarity = 1;
  std::int32_t source_nodes = 0, target_nodes = 0;
  std::vector<operation> operations;
  /// Every pair of nodes kept, in source token order.
  std::vector<match> mapping;
  std::vector<std::string> source_tokens, target_tokens;
  /// The compared formulas' numbers in their files (from 1) and the lines their <math>
  /// elements start on (0 for token input).
  std::size_t source_number = 1, target_number = 1;
  std::int32_t source_line = 0, target_line = 0;
  /// Notes the program would write on standard error (a file holds several formulas,
  /// a LaTeX formula was compared by its text).
  std::vector<std::string> notes;

  explicit operator bool() const { return error.empty(); }
  /// The report exactly as `mathdiff` writes it.
  MATHDIFF_API std::string text() const;
  /// The object exactly as `mathdiff --json` writes it.
  MATHDIFF_API std::string json() const;
  /// The page exactly as `mathdiff --html` writes it.
  MATHDIFF_API std::string html() const;
  /// The same as one element for a host page (a notebook): its style scoped to it,
  /// its ids unique to it, its script bound to it.
  MATHDIFF_API std::string html_fragment() const;

  std::shared_ptr<const detail> state;  // what the writers need
};

/// Compares the first formula (or options::nth) of two texts: MathML, an XHTML or
/// HTML page, or with read_as a notation that takes formulas as text ("latex"), the
/// formula itself. Errors in a text name it "source" or "target" where the program
/// names a file ("source:3: what").
MATHDIFF_API result diff(const std::string& source, const std::string& target,
                         const options& o = {});

/// Compares the first formula (or options::nth) of two files, as `mathdiff SOURCE
/// TARGET`.
MATHDIFF_API result diff_files(const std::string& source_path, const std::string& target_path,
                               const options& o = {});

/// Compares the three token lists in one text, as `mathdiff` reads them on standard
/// input: source tokens ".", target tokens ".", one line per source token, -1.
MATHDIFF_API result diff_tokens(const std::string& tokens, const options& o = {});

/// One formula of a document's alignment.
struct entry {
  enum class kind_t { unchanged, moved, changed, added, removed };
  kind_t kind = kind_t::unchanged;
  /// A changed formula that also moved.
  bool moved = false;
  /// Formula numbers from 1 (0 where the side does not apply) and <math> lines.
  std::size_t source_number = 0, target_number = 0;
  std::int32_t source_line = 0, target_line = 0;
  /// The comparison of a changed formula.
  std::optional<result> comparison;
  /// The tokens of an added or removed formula.
  std::vector<std::string> tokens;
};

/// Every formula of two versions of a document, aligned.
struct documents {
  std::string error;
  error_kind kind = error_kind::none;
  std::vector<entry> entries;  // in reading order
  std::size_t changed = 0, moved = 0, added = 0, removed = 0, unchanged = 0;
  std::vector<std::string> notes;

  explicit operator bool() const { return error.empty(); }
  /// As `mathdiff --all`, `--all --json` and `--all --html` write them.
  MATHDIFF_API std::string text() const;
  MATHDIFF_API std::string json() const;
  MATHDIFF_API std::string html() const;
  /// The page as one element for a host page, as result::html_fragment.
  MATHDIFF_API std::string html_fragment() const;

  std::shared_ptr<const detail> state;
};

/// Compares every formula of two document texts (named old and new in errors).
MATHDIFF_API documents diff_documents(const std::string& old_text, const std::string& new_text,
                                      const options& o = {});

/// Compares every formula of two document files, as `mathdiff --all OLD NEW`.
MATHDIFF_API documents diff_document_files(const std::string& old_path,
                                           const std::string& new_path, const options& o = {});

/// One side pair for diff_many: two texts, or (files) two paths.
struct sides {
  std::string source, target;
  bool files = false;
};

/// Compares every pair as diff() or diff_files() does, o.jobs at once within the one
/// budget o.max_memory, as `mathdiff --batch` serves its records: each result is the
/// same for any number of jobs. One result per pair, in order; a pair that fails has
/// its error (and kind) set. With o.interrupted saying stop, the pairs not done fail
/// with error_kind::interrupted.
MATHDIFF_API std::vector<result> diff_many(const std::vector<sides>& pairs,
                                           const options& o = {});

/// The `mathdiff --batch` output line (without line end) for every input line, in
/// order, o.jobs at once within the one budget o.max_memory; o gives the defaults a
/// record's keys override (false included). A blank line gets an error record.
/// failed, when given, is set to the number of error records; interrupted, to whether
/// o.interrupted stopped the batch (the lines not done are then error records).
MATHDIFF_API std::vector<std::string> batch(const std::vector<std::string>& lines,
                                            const options& o = {}, std::size_t* failed = nullptr,
                                            bool* interrupted = nullptr);

/// One `mathdiff --batch` output line (without line end) for one input line; number
/// is the line's number (from 1) for the errors that name it. ok, when given, is
/// set false for an error record. o gives the defaults a record's keys override.
MATHDIFF_API std::string batch_line(const std::string& line, std::size_t number = 1,
                                    const options& o = {}, bool* ok = nullptr);

}  // namespace mathdiff
