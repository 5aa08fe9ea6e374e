// What every diff page shares: its head (style, Content-Security-Policy), its one
// script, the legend of the marks, and numbers and titles as people read them.
#pragma once

#include <string>

/// The page up to and including "<main>": the doctype, the head with its title (an
/// escaped title), the viewport, the style and a Content-Security-Policy that lets
/// nothing load and no script but the page's own run (by their hashes).
std::string page_start(const std::string& title);

/// The page from "</main>" on, with the script that highlights the nodes of the
/// entry hovered or focused (class "ops" lists of li elements with data-s and data-t
/// ids) and brings them into view.
std::string page_end();

/// The legend of the marks, as the page draws them.
std::string legend();

/// d as the text report writes it (six significant digits, as an ostream does).
std::string number(double d);

/// The title of a side as shown: "standard input" for "-".
std::string side_title(const std::string& title);
