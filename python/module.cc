// The compiled half of the Python package mathdiff: the library's result types as
// Python classes and its comparisons without the interpreter lock. The package's
// __init__.py checks and converts the arguments; these functions take them typed.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "compare/memory_limit.h"
#include "compare/options.h"
#include "mathdiff/mathdiff.h"
#include "model/diagnostics.h"

namespace py = pybind11;

namespace {

// A message of the module's own in the program's words, raised as mathdiff.Error.
struct program_error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// mathdiff.Error, made once with the module and kept for the life of the process.
PyObject* error_type = nullptr;

// Any C++ exception of a call as mathdiff.Error in the program's words ("out of
// memory", "internal error: ..."); pybind11's own (a TypeError for an argument that
// does not convert) passes on to pybind11. A Python exception already raised
// (KeyboardInterrupt from a signal's handler) never comes here: pybind11 raises it.
void translate(std::exception_ptr p) {
  // Rethrowing is how the type of a stored exception is found. The handlers are tried in order, so
  // the catch-all must stay last, or it would take pybind11's exceptions and the module's own
  // messages too.
  try {
    std::rethrow_exception(p);
  } catch (const py::builtin_exception&) {
    // An exception that leaves a translator is handed by pybind11 to the next one, which here ends
    // at its built-in translation.
    throw;
  } catch (const program_error& e) {
    PyErr_SetString(error_type, e.what());
  } catch (...) {
    // The message is asked for inside the handler, the only place where the exception is still the
    // current one.
    PyErr_SetString(error_type, diagnostics::current_exception_message().c_str());
  }
}

// Checks for signals (Ctrl-C, Jupyter's interrupt) from a call that runs without the
// interpreter lock: true when a handler raised, whose exception the call then raises.
bool signalled() {
  // The call comes from code that has released the lock, and PyErr_CheckSignals needs it. The
  // handler's exception stays pending in this thread's state after the lock is given up again,
  // which is where unlocked looks for it. Python runs signal handlers in its main thread only, so
  // on any other thread this gives false.
  py::gil_scoped_acquire locked;
  return PyErr_CheckSignals() != 0;
}

// The options of a call that can be interrupted.
mathdiff::options interruptible(mathdiff::options o) {
  // o is a copy, so the Options object that the Python caller holds keeps its own value of
  // interrupted.
  o.interrupted = signalled;
  return o;
}

// fn() run without the interpreter lock, stopped by a signal's handler, whose
// exception it then raises.
template <class Fn>
auto unlocked(Fn fn) {
  // Declared outside the block so that the result outlives the release of the lock; the result
  // type of fn must therefore be default constructible and assignable.
  decltype(fn()) out;
  {
    // Until this block ends fn must not touch a Python object or call the Python API without
    // taking the lock back, as signalled does. If fn throws, the destructor of released takes the
    // lock again before the exception reaches translate.
    py::gil_scoped_release released;
    out = fn();
  }
  // The lock is held again here, as PyErr_Occurred requires. A pending exception wins over the
  // result: whatever fn returned is dropped, even if it was complete.
  if (PyErr_Occurred()) throw py::error_already_set();
  return out;
}

py::object error_kind_name(mathdiff::error_kind k) {
  switch (k) {
    case mathdiff::error_kind::none: return py::none();
    case mathdiff::error_kind::input: return py::str("input");
    case mathdiff::error_kind::memory: return py::str("memory");
    case mathdiff::error_kind::refused: return py::str("refused");
    case mathdiff::error_kind::interrupted: return py::str("interrupted");
  }
  // Reached only by a value that is none of the enumerators. The switch has no default, so a
  // compiler that checks switches can point out an enumerator added later without a name here.
  return py::none();
}

const char* kind_name(mathdiff::kind k) {
  switch (k) {
    case mathdiff::kind::insert: return "insert";
    case mathdiff::kind::modify: return "modify";
    // The Python name differs from the enumerator because delete is a keyword in C++. An entry of
    // a document says "removed" instead.
    case mathdiff::kind::remove: return "delete";
  }
  return "";
}

const char* entry_kind_name(mathdiff::entry::kind_t k) {
  using K = mathdiff::entry::kind_t;
  switch (k) {
    case K::unchanged: return "unchanged";
    case K::moved: return "moved";
    case K::changed: return "changed";
    case K::added: return "added";
    case K::removed: return "removed";
  }
  return "";
}

// A writer's output; a failed result has no state to write from.
template <class T>
std::string written(const T& r, std::string (T::*writer)() const) {
  // The test must come before the writer is called. Taking the writer as a member pointer lets
  // this one check serve text, json and html of both Result and Documents; the exception reaches
  // Python as mathdiff.Error through translate.
  if (!r) throw program_error("a failed comparison has no report: " + r.error);
  return (r.*writer)();
}

// Python strings from library strings: labels are bytes from the file, so a label
// that is not UTF-8 keeps each such byte as a lone surrogate, as os.fsdecode does.
py::str text(const std::string& s) {
  // With surrogateescape a byte such as 0xff becomes U+DCFF, and encoding the string with the same
  // handler gives the byte back. The default strict handler would raise UnicodeDecodeError
  // instead.
  PyObject* o = PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()),
                                     "surrogateescape");
  if (!o) throw py::error_already_set();
  // The decoder returned a new reference, so it is taken over as it is; borrowing would add a
  // second one and leak the string.
  return py::reinterpret_steal<py::str>(o);
}

// Builds a new list at each call, so the token and note properties below hand out copies: changing
// one in Python leaves the result as it was, and a loop does better to read the property once.
py::list texts(const std::vector<std::string>& v) {
  py::list out;
  for (const std::string& s : v) out.append(text(s));
  return out;
}

py::object error_or_none(const std::string& e) {
  // Both branches are wrapped as py::object because the conditional operator needs one common
  // type.
  return e.empty() ? py::object(py::none()) : py::object(text(e));
}

template <class T>
py::object as_dict(const T& r) {
  // A failed comparison is answered before json() is called, so to_dict gives a dict with the
  // single key "error" where the json property raises.
  if (!r) {
    py::dict d;
    d["error"] = text(r.error);
    return py::object(std::move(d));
  }
  // Parsing the library's own JSON text keeps the dict and the json property in step: a key added
  // to the writer appears in both without a change here.
  return py::module_::import("json").attr("loads")(text(r.json()));
}

// Jupyter shows the page as a fragment of its own page (styles scoped, ids unique
// to each result shown); a failed comparison falls back to its repr.
template <class T>
py::object html_or_none(const T& r) {
  return r ? py::object(text(r.html_fragment())) : py::object(py::none());
}

}  // namespace

// Runs at import, and its order matters: error_type is set before the translator that uses it is
// registered, and each class comes before the functions and properties that hand it out, so that
// pybind11 writes its Python name into their signatures.
PYBIND11_MODULE(_mathdiff, m) {
  m.doc() = "The compiled comparisons behind the mathdiff package.";
  m.attr("__version__") = MATHDIFF_VERSION;
  // release() gives up the handle without dropping its reference, so error_type stays valid with
  // no destructor that could run after the interpreter has shut down. With ValueError as the base,
  // a plain "except ValueError" catches it too.
  error_type = py::exception<program_error>(m, "Error", PyExc_ValueError).release().ptr();
  // Registered as local, the translator sees only exceptions thrown by this module's functions; a
  // global one would also turn those of other pybind11 modules in the process into mathdiff.Error.
  py::register_local_exception_translator(translate);

  py::class_<mathdiff::options>(m, "Options")
      .def(py::init<>())
      .def_readwrite("max_memory", &mathdiff::options::max_memory)
      .def_readwrite("jobs", &mathdiff::options::jobs)
      .def(
          "set",
          [](mathdiff::options& o, const std::string& key, const std::string& value) {
            // set_option reports a problem by returning its message, and an empty string means
            // that the option was taken.
            std::string problem = mathdiff::set_option(o, key, value);
            if (!problem.empty()) throw program_error(problem);
          },
          "Sets an option from its text as the program takes it; raises Error.")
      .def("texts", [](const mathdiff::options& o) { return mathdiff::option_texts(o); });

  // The comparison options: key, whether it is a flag, where it applies (the bits of
  // TOKENS, PAIR, DOCUMENTS and BATCH), whether its values add up.
  py::list table;
  // An option with a null arg takes no value, which makes the second member of its tuple True.
  for (const compare::option& o : compare::options())
    table.append(py::make_tuple(o.key, o.arg == nullptr, o.where, o.list));
  m.attr("OPTIONS") = table;
  // The notations read_as names: name, title, the program's flag, whether a str is the
  // formula itself.
  py::list notations;
  for (const mathdiff::notation& n : mathdiff::notations())
    notations.append(py::make_tuple(n.name, n.title, n.flag, n.formula_text));
  m.attr("NOTATIONS") = notations;
  // The casts make these plain Python ints, which can be tested with & against the third member of
  // an OPTIONS tuple.
  m.attr("TOKENS") = static_cast<unsigned>(compare::to_tokens);
  m.attr("PAIR") = static_cast<unsigned>(compare::to_pair);
  m.attr("DOCUMENTS") = static_cast<unsigned>(compare::to_documents);
  m.attr("BATCH") = static_cast<unsigned>(compare::to_batch);
  m.attr("DEFAULT_MEMORY") = mathdiff::default_memory;
  m.def(
      "parse_size",
      [](const std::string& text) -> py::object {
        // A text that is not a size gives None rather than an exception. Since 0 is false in
        // Python as well, a caller must test the answer with "is None".
        std::optional<std::size_t> n = parse_size(text);
        return n ? py::object(py::int_(*n)) : py::object(py::none());
      },
      "A size as --max-memory takes it (\"500M\", \"2G\", \"1048576\"), or None.");

  py::class_<mathdiff::node>(m, "Node", "A node an operation concerns.")
      .def_readonly("token", &mathdiff::node::token, "Its index in the side's token list.")
      .def_readonly("path", &mathdiff::node::path, "Child positions from the root.")
      .def_readonly("line", &mathdiff::node::line, "Where its element starts (0 for tokens).")
      .def_readonly("column", &mathdiff::node::column, "Column in characters, from 1.")
      .def("__repr__", [](const mathdiff::node& n) {
        return "Node(token=" + std::to_string(n.token) + ", line=" + std::to_string(n.line) +
               ", column=" + std::to_string(n.column) + ")";
      });

  // The labels go through text() instead of def_readonly, because pybind11's own conversion of
  // std::string is strict UTF-8 and would raise on a label with other bytes.
  py::class_<mathdiff::operation>(m, "Operation", "One operation of the edit script.")
      .def_property_readonly("kind",
                             [](const mathdiff::operation& o) { return kind_name(o.kind); },
                             "\"insert\", \"modify\" or \"delete\".")
      .def_property_readonly("label", [](const mathdiff::operation& o) { return text(o.label); },
                             "What the report names: the label, or \"OLD to NEW\".")
      .def_property_readonly(
          "old_label", [](const mathdiff::operation& o) { return text(o.old_label); },
          "A modify's source label (\"\" otherwise).")
      .def_property_readonly(
          "new_label", [](const mathdiff::operation& o) { return text(o.new_label); },
          "A modify's target label (\"\" otherwise).")
      .def_readonly("line1", &mathdiff::operation::line1)
      .def_readonly("line2", &mathdiff::operation::line2)
      .def_readonly("depth", &mathdiff::operation::depth, "The target depth it was charged at.")
      .def_readonly("weight", &mathdiff::operation::weight, "1 / (depth + 1).")
      .def_readonly("source", &mathdiff::operation::source, "The source node (None for an insert).")
      .def_readonly("target", &mathdiff::operation::target, "The target node (None for a delete).")
      .def("__repr__", [](const mathdiff::operation& o) {
        return py::str("Operation({!r}, {!r}, line1={}, line2={})")
            .format(kind_name(o.kind), text(o.label), o.line1, o.line2);
      });

  // Iteration yields the source index and then the target index, so "s, t = match" unpacks a
  // match.
  py::class_<mathdiff::match>(m, "Match", "A source and a target node kept: token indices.")
      .def_readonly("source", &mathdiff::match::source)
      .def_readonly("target", &mathdiff::match::target)
      .def("__iter__",
           [](const mathdiff::match& x) { return py::iter(py::make_tuple(x.source, x.target)); })
      .def("__eq__", [](const mathdiff::match& a, const mathdiff::match& b) {
        // pybind11 sets __hash__ to None on a class that defines __eq__ without __hash__, so
        // matches can be compared but not put in a set or used as dict keys.
        return a.source == b.source && a.target == b.target;
      })
      .def("__repr__", [](const mathdiff::match& x) {
        return "Match(" + std::to_string(x.source) + ", " + std::to_string(x.target) + ")";
      });

  using R = mathdiff::result;
  // A failed comparison is still a Result object, false in a boolean test. Its text, json and html
  // raise mathdiff.Error, while str(), repr(), to_dict and _repr_html_ each have a branch for
  // failure, so printing one shows its message.
  py::class_<R>(m, "Result", "One compared formula pair.")
      .def_property_readonly("error", [](const R& r) { return error_or_none(r.error); },
                             "None, or the message of a pair that failed.")
      .def_property_readonly("kind", [](const R& r) { return error_kind_name(r.kind); },
                             "Why it failed: None, \"input\", \"memory\", \"refused\" or "
                             "\"interrupted\".")
      .def_readonly("cost", &R::cost)
      .def_readonly("count", &R::count)
      .def_readonly("similarity", &R::similarity)
      .def_readonly("source_nodes", &R::source_nodes)
      .def_readonly("target_nodes", &R::target_nodes)
      .def_readonly("operations", &R::operations, "Inserts, then modifies, then deletes.")
      .def_readonly("mapping", &R::mapping, "Every pair of nodes kept, in source order.")
      .def_property_readonly("source_tokens", [](const R& r) { return texts(r.source_tokens); })
      .def_property_readonly("target_tokens", [](const R& r) { return texts(r.target_tokens); })
      .def_readonly("source_number", &R::source_number)
      .def_readonly("target_number", &R::target_number)
      .def_readonly("source_line", &R::source_line)
      .def_readonly("target_line", &R::target_line)
      .def_property_readonly("notes", [](const R& r) { return texts(r.notes); })
      .def("__bool__", [](const R& r) { return static_cast<bool>(r); })
      .def_property_readonly("text", [](const R& r) { return text(written(r, &R::text)); },
                             "The report as the program writes it.")
      .def_property_readonly("json", [](const R& r) { return text(written(r, &R::json)); },
                             "The object as mathdiff --json writes it.")
      .def("html", [](const R& r) { return text(written(r, &R::html)); },
           "The page as mathdiff --html writes it.")
      .def("to_dict", [](const R& r) { return as_dict(r); },
           "The --json object as a dict; {\"error\": message} for a pair that failed.")
      .def("_repr_html_", [](const R& r) { return html_or_none(r); })
      .def("__str__", [](const R& r) { return r ? text(r.text()) : text(r.error); })
      .def("__repr__", [](const R& r) {
        if (!r) return py::str("Result(error={!r})").format(text(r.error));
        return py::str("Result(cost={}, count={}, similarity={})")
            .format(r.cost, r.count, r.similarity);
      });

  py::class_<mathdiff::entry>(m, "Entry", "One formula of a document's alignment.")
      .def_property_readonly("kind",
                             [](const mathdiff::entry& e) { return entry_kind_name(e.kind); },
                             "\"unchanged\", \"moved\", \"changed\", \"added\" or \"removed\".")
      .def_readonly("moved", &mathdiff::entry::moved, "A changed formula that also moved.")
      .def_readonly("source_number", &mathdiff::entry::source_number)
      .def_readonly("target_number", &mathdiff::entry::target_number)
      .def_readonly("source_line", &mathdiff::entry::source_line)
      .def_readonly("target_line", &mathdiff::entry::target_line)
      .def_readonly("comparison", &mathdiff::entry::comparison,
                    "The comparison of a changed formula, else None.")
      .def_property_readonly("tokens", [](const mathdiff::entry& e) { return texts(e.tokens); })
      .def("__repr__", [](const mathdiff::entry& e) {
        return py::str("Entry({!r}, source_number={}, target_number={})")
            .format(entry_kind_name(e.kind), e.source_number, e.target_number);
      });

  using D = mathdiff::documents;
  // Shares written, as_dict and html_or_none with Result. Those templates rely on a conversion to
  // bool, an error string, json() and html_fragment(), so a further result class would need the
  // same members.
  py::class_<D>(m, "Documents", "Every formula of two versions of a document, aligned.")
      .def_property_readonly("error", [](const D& d) { return error_or_none(d.error); })
      .def_property_readonly("kind", [](const D& d) { return error_kind_name(d.kind); })
      .def_readonly("entries", &D::entries, "In reading order.")
      .def_readonly("changed", &D::changed)
      .def_readonly("moved", &D::moved)
      .def_readonly("added", &D::added)
      .def_readonly("removed", &D::removed)
      .def_readonly("unchanged", &D::unchanged)
      .def_property_readonly("notes", [](const D& d) { return texts(d.notes); })
      .def("__bool__", [](const D& d) { return static_cast<bool>(d); })
      .def_property_readonly("text", [](const D& d) { return text(written(d, &D::text)); })
      .def_property_readonly("json", [](const D& d) { return text(written(d, &D::json)); })
      .def("html", [](const D& d) { return text(written(d, &D::html)); })
      .def("to_dict", [](const D& d) { return as_dict(d); },
           "The --all --json object as a dict; {\"error\": message} when it failed.")
      .def("_repr_html_", [](const D& d) { return html_or_none(d); })
      .def("__str__", [](const D& d) { return d ? text(d.text()) : text(d.error); })
      .def("__repr__", [](const D& d) {
        if (!d) return py::str("Documents(error={!r})").format(text(d.error));
        return py::str("Documents(changed={}, moved={}, added={}, removed={}, unchanged={})")
            .format(d.changed, d.moved, d.added, d.removed, d.unchanged);
      });

  m.def("default_budget", &mathdiff::default_budget,
        "The bytes a comparison may take by default: 80% of the physical or control\n"
        "group memory (0 when unknown), read once per process.");

  // One comparison: two texts or two paths.
  m.def(
      "compare",
      [](const std::string& source, const std::string& target, bool files,
         const mathdiff::options& o) {
        // The arguments are already C++ values here, so the lambda needs no Python object while
        // the lock is released. Capturing by reference is sound because unlocked calls it before
        // returning. With files true both strings are paths, otherwise they are the contents
        // themselves.
        return unlocked([&] {
          return files ? mathdiff::diff_files(source, target, interruptible(o))
                       : mathdiff::diff(source, target, interruptible(o));
        });
      },
      py::arg("source"), py::arg("target"), py::arg("files"), py::arg("options"));

  m.def(
      "compare_tokens",
      [](const std::string& tokens, const mathdiff::options& o) {
        // One string carries both forests, each closed by ".". Text that stops early comes back as
        // a failed Result, not as an exception: "x @ ." ends inside the target forest and sets
        // error.
        return unlocked([&] { return mathdiff::diff_tokens(tokens, interruptible(o)); });
      },
      py::arg("tokens"), py::arg("options"));

  m.def(
      "compare_documents",
      [](const std::string& old_side, const std::string& new_side, bool files,
         const mathdiff::options& o) {
        // Python callers use the keywords old and new; the C++ parameters have longer names
        // because new is a keyword.
        return unlocked([&] {
          return files ? mathdiff::diff_document_files(old_side, new_side, interruptible(o))
                       : mathdiff::diff_documents(old_side, new_side, interruptible(o));
        });
      },
      py::arg("old"), py::arg("new"), py::arg("files"), py::arg("options"));

  m.def(
      "compare_many",
      [](const std::vector<std::tuple<std::string, std::string, bool>>& pairs,
         const mathdiff::options& o) {
        // The pairs are rearranged before the lock is released, and both vectors outlive the
        // unlocked call that refers to them. The flag belongs to each pair, so one call can mix
        // texts and paths.
        std::vector<mathdiff::sides> sides;
        sides.reserve(pairs.size());
        for (const auto& [a, b, files] : pairs) sides.push_back({a, b, files});
        // A signal handler that raises ends the whole call: the exception replaces the list,
        // including the pairs already compared.
        return unlocked([&] { return mathdiff::diff_many(sides, interruptible(o)); });
      },
      py::arg("pairs"), py::arg("options"));

  m.def(
      "batch_lines",
      [](const std::vector<std::string>& lines, const mathdiff::options& o) {
        // texts must stay outside the unlocked call: it creates Python objects and so needs the
        // lock, which is held again once unlocked returns.
        return texts(unlocked([&] { return mathdiff::batch(lines, interruptible(o)); }));
      },
      py::arg("lines"), py::arg("options"));
}
