// Token forests: locating the rightmost trees, and the layout depth rules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using forest = std::vector<std::string>;
using ints = std::vector<std::int32_t>;

/// A missing position, as returned by form and last2.
constexpr std::int32_t no_pos = -1;

/// The white space that parts the words of token input: the six ASCII bytes C's
/// isspace takes in the "C" locale.
constexpr bool is_token_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

/// True for a token that closes a node: one whose first character is '@'.
bool is_closer(const std::string& token);

/// Position of the root label of the rightmost tree of f, or no_pos when f is empty
/// or unbalanced.
std::int32_t form(forest f);

/// Position of the root label of the second tree from the right, or no_pos.
std::int32_t last2(forest f);

/// What a label does to the depths of its children: a fraction deepens its whole
/// interior, a sub- or superscript its last child, a sub-superscript its last two.
/// Tags match only as whole tokens.
enum class layout : std::uint8_t { none, fraction, script, subsup };
layout layout_of(const std::string& label);

/// Depth of the children of a root labelled t at depth d: d+1 under a layout tag, else d.
std::int32_t child_depth(const std::string& t, std::int32_t d);

/// For a fraction root at r of a forest of n tokens, sets every depth strictly between
/// r and n-1 to l. Other labels change nothing.
void fraction_rule(const std::string& t, std::int32_t r, std::int32_t l, ints& depths);

/// After a sub- or superscript root t has been taken off, sets the depths of the last
/// tree (the last two for "<msubsup>") of g to l; all of g when there are not enough.
void script_rule(const std::string& t, const forest& g, std::int32_t l, ints& depths);

/// Where each node of a forest stands: per label token, the token index of its parent
/// label (-1 for a root) and its position among its parent's children (or among the
/// roots), both from 0; closers get -1 and 0.
struct tree_shape {
  ints parent, position;
};

/// The shape of a well-formed forest, in one pass without recursion.
tree_shape shape_of(const forest& f);

/// Position of the first token that breaks well-formedness (a closer with nothing
/// open), f.size() when trees are left open, or no_pos when f is a sequence of trees.
std::int64_t malformed_at(const forest& f);
