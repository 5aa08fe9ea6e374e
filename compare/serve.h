// The comparison layer: one request in, structured results out. Every interface (the
// command line and its modes, the library, the Python module) serves its comparisons
// here; nothing else builds an engine input.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "compare/request.h"
#include "compare/result.h"

namespace compare {

/// Reads both sides as the request says, converts their formulas, and compares the
/// formulas its scope names: one pair, or every formula of two documents aligned.
/// Errors (unreadable or malformed input, a formula that is not there, memory that
/// does not suffice) come back in result::error as the program words them; this
/// throws nothing.
result serve(const request& r);

/// Every formula of one side, read and converted as a request reads it (its reading
/// and convert options apply; its sides and scope do not). A side without any formula
/// holds none rather than being an error. Nothing, with error set, when it cannot be
/// read.
std::optional<std::vector<std::shared_ptr<const formula>>> read_formulas(const side& s,
                                                                       const request& r,
                                                                       std::string& error);

/// Sets the parser library up; call once before serving requests on several threads.
void prepare_threads();

/// A size as people read it: "512 KB", "92 MB", "1.5 GB" (powers of 1024).
std::string readable_size(std::size_t bytes);

/// A size as --max-memory takes it: "2M", "1.5G", "1048576".
std::string size_option(std::size_t bytes);

}  // namespace compare
