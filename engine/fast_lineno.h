// The insert line estimate for the fast engine: the same line as replaying a partial
// script on a copy of the source lines, without redoing the replay each time.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/fast_forest.h"
#include "engine/fast_script.h"

namespace fast {

class line_estimate {
 public:
  line_estimate(forests& f, scripts& ops) : f_(f), ops_(ops) {}

  /// The entry at index of source forest s's lines, end marker -1 appended, after
  /// replaying partial's inserts and then its deletes (operations whose line1 is 0
  /// skipped); -1 when index lies past the end.
  std::int32_t at(id s, std::uint32_t index, const script& partial);

 private:
  // The lines of a source forest with the inserts of one list replayed.
  struct replay {
    seq ins = 0;
    bool known = false;
    ints lines;
    ints floor;  // floor[i]: the smallest of lines[0..i]
    void insert(std::int32_t a, std::int32_t b);
  };
  // The values that the deletes of one list remove, with how often each.
  struct removal {
    seq del = 0;
    bool known = false;
    std::vector<std::int32_t> values;  // sorted, distinct
    std::vector<std::uint32_t> counts;
    // The same counts as a table from low on, when the values lie close together.
    std::int32_t low = 0;
    std::vector<std::uint32_t> dense;
  };
  struct cached {
    replay ins;
    removal del;
  };

  const ints& inserted(cached& c, id s, seq ins);
  removal& removed(cached& c, seq del);
  std::int32_t kept(const ints& lines, removal& gone, std::uint32_t index);

  forests& f_;
  scripts& ops_;
  // Per source forest, the last replay made for it: an insert chain on one source
  // extends one insert list and keeps one delete list.
  std::vector<cached> cache_;
  std::vector<std::int32_t> scratch_;
  std::vector<std::uint32_t> left_, spent_;
};

}  // namespace fast
