// How the command line answers.
#include "cli/driver.h"

#include <cerrno>
#include <new>
#include <ostream>
#include <stdexcept>

#include "compare/serve.h"
#include "view/text_report.h"

bool reader_gone() { return errno == EPIPE; }

int respond(const std::function<void(outcome&)>& make, bool exit_code, std::ostream& out,
            std::ostream& err) {
  outcome o;
  try {
    make(o);
  } catch (...) {
    o.error = diagnostics::current_exception_message();
  }
  if (!o.error.empty()) {
    write_error(err, o.error);
    return exit_error;
  }
  out << o.text;
  out.flush();
  if (!out) {
    if (reader_gone()) return exit_error;  // as quietly as a pipeline expects
    write_error(err, "cannot write the report");
    return exit_error;
  }
  return exit_code && o.differ ? exit_differ : exit_ok;
}

int run(byte_stream& in, std::ostream& out, std::ostream& err, bool exit_code,
        std::size_t max_memory) {
  return respond(
      [&](outcome& o) {
        compare::request r;
        r.token_input = &in;
        r.memory = max_memory;
        compare::result got = compare::serve(r);
        if (!got) {
          o.error = got.error;
          return;
        }
        o.text = report(got.pair->script.script);
        o.differ = got.pair->script.script.count != 0;
      },
      exit_code, out, err);
}

int run(std::istream& is, std::ostream& out, std::ostream& err) {
  byte_stream in(stream_reader(is));
  return run(in, out, err, false, memory_limit());
}
