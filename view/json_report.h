// The result as one JSON object (schema 1, described in doc/mathdiff-schema.json).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "compare/result.h"
#include "model/forest.h"
#include "model/place.h"
#include "model/records.h"
#include "view/json_value.h"

/// One side of a comparison as the JSON names it: its tokens and, in file mode, one
/// place per token (nothing in token mode).
struct json_side {
  const forest& tokens;
  const std::vector<place>* places = nullptr;
  /// LaTeX: the control sequences drawn as named symbols (null or empty: none).
  const std::vector<std::string>* unknown = nullptr;
  /// Why the converter could not convert it, when it was compared as its TeX text:
  /// then the object says "SIDE_converted": false and "SIDE_reason".
  const std::string* unconverted = nullptr;
};

/// The number of nodes (labels) of f.
std::int32_t node_count(const forest& f);

/// 1 - count / (source nodes + target nodes): 1 for equal forests, 0 when nothing is
/// kept; 1 when both forests are empty.
double similarity(std::int32_t count, std::int32_t src_nodes, std::int32_t dst_nodes);

/// Schema 1: {"cost", "count", "schema": 1, "source_nodes", "target_nodes",
/// "similarity", "insert", "modify", "delete", "matches"}. Each operation has "kind",
/// "label", "line1", "line2", "depth", "weight", and "source" and/or "target" nodes
/// ({"token", "parent", "position"} and, with places, "line" and "column"); a modify
/// also "old" and "new". "matches" lists the kept node pairs as {"source", "target"} token indices.
/// "source_unknown" and "target_unknown" list a side's unknown names, when it has some.
/// Labels are written as json_string writes them: UTF-8 where they are valid UTF-8,
/// any other byte named \xHH.
json_value json_pair(const anchored& a, const json_side& src, const json_side& dst);

/// json_pair in the readable layout.
std::string json_report(const anchored& a, const json_side& src, const json_side& dst);

/// The JSON side of a formula: its tokens, and its places when it has them.
json_side json_of(const compare::formula& f);

/// Two documents' alignment: an array with one object per changed, moved, added or
/// removed formula: "kind" ("changed", "moved", "added" or "removed"), for the
/// source formula "source_index" (from 0), "source_number" (from 1) and
/// "source_line" (not for added), the same with "target_" (not for removed); a
/// changed formula "moved" and the fields of the single-pair object; an added,
/// removed or moved one its "tokens" and "tex" (LaTeX, with "unknown" when it has
/// unknown names) or "markup" (its <math> element as written: elements, attributes
/// and text; for a moved one, as the new version writes it). A formula of an
/// included file has "SIDE_file". A side compared as TeX text has "SIDE_converted":
/// false and "SIDE_reason", the converter's reason. After them one object per
/// changed passage of the text between the formulas: "kind" "text", "source_line",
/// "target_line", "old" and "new" (the words, "" for none).
std::string json_documents(const compare::result& r);

/// json_documents as a value (a batch record's "alignment").
json_value json_alignment(const compare::result& r);
