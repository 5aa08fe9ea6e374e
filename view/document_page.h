// The rendered diff of two versions of a document: every formula of both, on one page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/records.h"
#include "view/page_frame.h"
#include "view/page_side.h"

/// What became of one formula between the two versions.
/// What became of one formula (or, for text, one passage of prose) between the two
/// versions.
enum class entry_kind { unchanged, changed, moved, moved_changed, added, removed, text };

/// One formula of the alignment. Numbers count formulas from 1 in document order
/// (0 where the side has none: the source of an added one, the target of a removed
/// one); lines are where each formula's <math> begins.
struct document_entry {
  entry_kind kind = entry_kind::unchanged;
  std::int32_t source_number = 0, target_number = 0;
  std::int32_t source_line = 0, target_line = 0;
  /// The file a line is in when it is not the version itself (an \input file).
  std::string source_file, target_file;
  /// changed and moved_changed: the anchored script between source and target,
  /// which must outlive the call.
  const anchored* script = nullptr;
  /// changed and moved_changed: both; removed: source; added: target; unchanged and
  /// moved: the one to show (target, or else source). Their titles are not shown.
  std::optional<page_side> source, target;
  /// The sentence around the formula, where the alignment gives it ("" if not).
  std::string context;
  /// text: the passage in each version ("" where a side has none).
  std::string old_text, new_text;
};

/// Two versions of a document and their formulas, in the order the page lists them.
struct document_diff {
  std::string source_title, target_title;  // "-" for standard input
  std::vector<document_entry> entries;
};

/// One self-contained page, changes first: a skip link to the first change, a
/// summary with the count of each kind, buttons to the previous and next change
/// (keys n or j, p or k), then the entries in order beside an index that lists
/// the changes only, with a filter by kind and the legend. A changed entry is drawn
/// side by side with its marks and operations as on a one-pair page, an added or
/// removed one whole, a moved one at its new place with a stub at its old one that
/// links to it (and back), a text one as both passages with their differing words
/// marked. Unchanged formulas are folded into runs ("40 unchanged formulas, lines
/// 120-310"), not laid out until opened. Entries keep the classes "entry" and their
/// kind (changed, moved, added, removed, unchanged, text); entry k (from 1) has id
/// prefix + "e<k>". Printed, the changes only. Loads nothing from outside and runs
/// no script but its own; every label and attribute is escaped. As a fragment, a
/// part of a host page (see framed).
std::string document_page(const document_diff& d, page_form form = page_form::page);
