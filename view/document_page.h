// The rendered diff of two versions of a document: every formula of both, on one page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/records.h"
#include "view/page_side.h"

/// What became of one formula between the two versions.
enum class entry_kind { unchanged, changed, moved, moved_changed, added, removed };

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
};

/// Two versions of a document and their formulas, in the order the page lists them.
struct document_diff {
  std::string source_title, target_title;  // "-" for standard input
  std::vector<document_entry> entries;
};

/// One self-contained page: a summary with the count of each kind, a list that
/// links to every entry, then every entry in order: a changed one side by side with
/// its marks and operations as on a one-pair page, an added or removed one drawn
/// whole, a moved one drawn with both of its places, an unchanged one collapsed
/// (a <details> element). Loads nothing from outside and runs no script but its
/// own; every label and attribute is escaped.
std::string document_page(const document_diff& d);
