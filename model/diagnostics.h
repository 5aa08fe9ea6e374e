// How the program words what it tells a user: the prefix of its error and note lines,
// the message an exception stands for, control bytes made visible, and a formula's
// place. Every interface writes these through here, so that they read alike.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace diagnostics {

inline constexpr std::string_view error_prefix = "mathdiff: error: ";
inline constexpr std::string_view note_prefix = "mathdiff: note: ";

/// Writes the one line "mathdiff: error: WHAT".
void write_error(std::ostream& err, std::string_view what);
/// Writes the one line "mathdiff: note: WHAT".
void write_note(std::ostream& err, std::string_view what);

/// What std::bad_alloc means to a user.
inline constexpr std::string_view out_of_memory = "out of memory";

/// What the exception being handled means to a user: "out of memory" for
/// std::bad_alloc, "internal error: WHAT" for another std::exception, "internal
/// error" for anything else. Call it only inside a catch block.
std::string current_exception_message();

/// Appends byte c as "\xHH" (lower-case hex digits).
void append_hex(std::string& out, unsigned char c);

/// Whether c is a C0 control byte or DEL.
constexpr bool is_control(unsigned char c) { return c < 0x20 || c == 0x7f; }

/// Text in double quotes, each control byte, '"' and '\\' written as \xHH; with
/// ascii_only also every byte from 0x80, so that the line stays plain ASCII.
std::string quoted(std::string_view text, bool ascii_only = false);

/// "formula N (line L)": how a formula is named by its number (from 1) and line; word
/// stands for "formula" where a sentence needs another ("Moved formula"). A formula of
/// an included file is named by that file: "formula N (ch.tex:L)".
std::string formula_place(std::size_t number, std::int32_t line, std::string_view word = "formula",
                          std::string_view file = {});

}  // namespace diagnostics
