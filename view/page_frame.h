// What every diff page shares: its frame (a whole page, or a fragment for a host
// page such as a notebook), its style, its one script, the legend of the marks,
// and numbers and titles as people read them.
#pragma once

#include <string>

/// How a result is written: a whole page, or one element a host page holds.
enum class page_form { page, fragment };

/// body (the result's markup, every id in it starting with the prefix its form
/// was given by id_prefix) framed as form says, with the script that lights the
/// nodes of the operation hovered or focused, goes from change to change (buttons,
/// and the keys n or j, p or k), opens folded entries a link points into, filters
/// the entries by kind, counts the marks scrolled out of a formula's box at its
/// edge and copies sources.
///
/// A page is a whole document: the doctype, the head with its (escaped) title,
/// the viewport, the style and a Content-Security-Policy that lets nothing load
/// and no script but the page's own run (by their hashes), and body in <main
/// class="mathdiff">. A fragment is one <div class="mathdiff"> holding the same
/// style, every rule of it scoped to that element, body and the same script, bound
/// to that element only: two results in one host page do not touch each other or
/// the host. Neither loads anything from outside or holds an event handler or a
/// style attribute.
std::string framed(const std::string& title, const std::string& body, page_form form);

/// The prefix of a result's ids: "" for a page; for a fragment one that no other
/// fragment written by this process, or by another one, shares.
std::string id_prefix(page_form form);

/// The legend of the marks, as the page draws them, with id prefix + "legend".
std::string legend(const std::string& prefix);

/// d as the text report writes it (six significant digits, as an ostream does).
std::string number(double d);

/// The title of a side as shown: "standard input" for "-".
std::string side_title(const std::string& title);
