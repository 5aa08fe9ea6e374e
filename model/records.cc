// Edit records: construction, weights and the choice among candidates.
#include "model/records.h"

// Builds edit scripts and picks among candidates: add_op and append keep a script's count and cost
// in step with its lists, and min leaves the comparison of counts to choose.
var unavailable() {
  var v;
  v.count = unavailable_count;
  return v;
}

var min(var x, var y, var z) {
  // x stands for the pairing, y for the insert and z for the delete, so the order of arguments
  // decides who wins a tie.
  switch (choose(x.count, y.count, z.count)) {
    case pick::insert:
      return y;
    case pick::remove:
      return z;
    default:
      return x;
  }
}

void add_op(var& v, std::vector<ty> var::*list, ty op, std::int32_t depth) {
  (v.*list).push_back(std::move(op));
  v.count += 1;
  v.cost = add_cost(v.cost, weight(depth));
}

void append(var& head, const var& tail) {
  head.mod.insert(head.mod.end(), tail.mod.begin(), tail.mod.end());
  head.ins.insert(head.ins.end(), tail.ins.begin(), tail.ins.end());
  head.del.insert(head.del.end(), tail.del.begin(), tail.del.end());
  head.count += tail.count;
  head.cost = add_cost(head.cost, static_cast<long double>(tail.cost));
}
