// How the command line answers.
#include "cli/driver.h"

#include <cerrno>
#include <ostream>

// Ask before any other call can overwrite errno.
bool reader_gone() { return errno == EPIPE; }

int respond(const std::function<void(outcome&)>& make, bool exit_code, std::ostream& out,
            std::ostream& err) {
  outcome o;
  try {
    make(o);
  } catch (...) {
    o.error = diagnostics::current_exception_message();
  }
  // An error discards o.text, even when make had already filled it.
  if (!o.error.empty()) {
    write_error(err, o.error);
    return exit_error;
  }
  out << o.text;
  // Flushing brings the failure of a buffered write to light before the stream is tested.
  out.flush();
  if (!out) {
    if (reader_gone()) return exit_error;  // as quietly as a pipeline expects
    write_error(err, "cannot write the report");
    return exit_error;
  }
  return exit_code && o.differ ? exit_differ : exit_ok;
}
