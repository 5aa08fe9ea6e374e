/*
 * Builds the wording of error and note lines, exception messages, quoted text and formula places;
 * quoted hands the bytes it must escape to append_hex, while the two line writers pass their text
 * through unchanged.
 */
#include "model/diagnostics.h"

#include <exception>
#include <new>
#include <ostream>

namespace diagnostics {

void write_error(std::ostream& err, std::string_view what) {
  err << error_prefix << what << "\n";
}

void write_note(std::ostream& err, std::string_view what) { err << note_prefix << what << "\n"; }

std::string current_exception_message() {
  try {
    // Rethrows the exception being handled to sort it by type; with none active, a bare throw
    // calls std::terminate. std::bad_alloc is caught first because it is itself a std::exception.
    throw;
  } catch (const std::bad_alloc&) {
    return std::string(out_of_memory);
  } catch (const std::exception& e) {
    // A std::length_error is a fault in the program, not a lack of memory.
    return std::string("internal error: ") + e.what();
  } catch (...) {
    return "internal error";
  }
}

void append_hex(std::string& out, unsigned char c) {
  static const char hex[] = "0123456789abcdef";
  out += "\\x";
  out += hex[c >> 4];
  out += hex[c & 15];
}

std::string quoted(std::string_view text, bool ascii_only) {
  std::string out = "\"";
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    // The backslash is escaped too, so a \x in the result can only come from an escape: a\b
    // becomes "a\x5cb".
    if (is_control(c) || c == '"' || c == '\\' || (ascii_only && c >= 0x80))
      append_hex(out, c);
    else
      out += ch;
  }
  return out + "\"";
}

std::string formula_place(std::size_t number, std::int32_t line, std::string_view word,
                          std::string_view file) {
  return std::string(word) + " " + std::to_string(number) +
         (file.empty() ? std::string(" (line ") : " (" + std::string(file) + ":") +
         std::to_string(line) + ")";
}

}  // namespace diagnostics
