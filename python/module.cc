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
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "mathdiff/mathdiff.h"
#include "view/json_value.h"
#include "view/record.h"

namespace py = pybind11;

namespace {

// The program's default budget, worked out once per process: reading it means opening
// /proc and control group files, which would otherwise happen for every pair.
std::size_t default_budget() {
  static const std::size_t budget = mathdiff::default_budget();
  return budget;
}

unsigned threads(unsigned jobs) {
  return jobs ? jobs : std::max(1u, std::thread::hardware_concurrency());
}

// The library's words, and this module's, for a comparison that found no memory.
const std::string out_of_memory = "out of memory";

// What went wrong in a comparison that threw, in the program's words.
std::string failure(const std::exception_ptr& e) {
  try {
    std::rethrow_exception(e);
  } catch (const std::bad_alloc&) {
    return out_of_memory;
  } catch (const std::exception& x) {
    return x.what();
  } catch (...) {
    return "unknown error";
  }
}


// Runs fn(i, workers) for every i below n on up to jobs threads (0: one per core),
// workers being the number of threads that run; when fn throws, failed(i, what) is
// called instead, so no exception leaves a thread. When a thread cannot be made (no
// memory for its stack or its state, a process limit), the threads already made do
// the rest, each then with a larger share of the budget.
template <class Fn, class Failed>
void parallel(std::size_t n, unsigned jobs, Fn fn, Failed failed) {
  std::atomic<std::size_t> next{0};
  std::mutex m;
  std::condition_variable made;
  unsigned workers = 0;  // 0 until every thread that can be made is
  auto work = [&] {
    {
      std::unique_lock<std::mutex> lock(m);
      made.wait(lock, [&] { return workers != 0; });
    }
    for (std::size_t i; (i = next++) < n;) {
      try {
        fn(i, workers);
      } catch (...) {
        try {
          failed(i, failure(std::current_exception()));
        } catch (...) {
          // Not even the error could be written: the item keeps its first value,
          // which the callers run again alone.
        }
      }
    }
  };
  std::vector<std::thread> pool;
  for (unsigned t = 1; t < threads(jobs) && t < n; ++t) {
    try {
      pool.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    } catch (const std::bad_alloc&) {
      break;
    }
  }
  {
    std::lock_guard<std::mutex> lock(m);
    workers = static_cast<unsigned>(pool.size()) + 1;
  }
  made.notify_all();
  work();
  for (std::thread& t : pool) t.join();
}

// The options with max_memory as the caller gave it (None: the default budget, split
// among the comparisons that run at once).
mathdiff::options with_budget(mathdiff::options o, bool given, unsigned at_once) {
  if (!given) o.max_memory = default_budget() / std::max(1u, at_once);
  return o;
}

const char* kind_name(mathdiff::kind k) {
  switch (k) {
    case mathdiff::kind::insert: return "insert";
    case mathdiff::kind::modify: return "modify";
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
  if (!r) throw std::invalid_argument("a failed comparison has no report: " + r.error);
  return (r.*writer)();
}

// Python strings from library strings: labels are bytes from the file, so a label
// that is not UTF-8 keeps each such byte as a lone surrogate, as os.fsdecode does.
py::str text(const std::string& s) {
  PyObject* o = PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()),
                                     "surrogateescape");
  if (!o) throw py::error_already_set();
  return py::reinterpret_steal<py::str>(o);
}

py::list texts(const std::vector<std::string>& v) {
  py::list out;
  for (const std::string& s : v) out.append(text(s));
  return out;
}

py::object error_or_none(const std::string& e) {
  return e.empty() ? py::object(py::none()) : py::object(text(e));
}

template <class T>
py::object as_dict(const T& r) {
  if (!r) {
    py::dict d;
    d["error"] = text(r.error);
    return py::object(std::move(d));
  }
  return py::module_::import("json").attr("loads")(text(r.json()));
}

// Jupyter shows the page as a fragment of its own page (styles scoped, ids unique
// to each result shown); a failed comparison falls back to its repr.
template <class T>
py::object html_or_none(const T& r) {
  return r ? py::object(text(r.html_fragment())) : py::object(py::none());
}

}  // namespace

PYBIND11_MODULE(_mathdiff, m) {
  m.doc() = "The compiled comparisons behind the mathdiff package.";
  m.attr("__version__") = MATHDIFF_VERSION;
  py::register_exception<std::invalid_argument>(m, "Error", PyExc_ValueError);

  py::enum_<mathdiff::read_as>(m, "ReadAs")
      .value("detect", mathdiff::read_as::detect)
      .value("xml", mathdiff::read_as::xml)
      .value("html", mathdiff::read_as::html)
      .value("latex", mathdiff::read_as::latex);

  py::class_<mathdiff::options>(m, "Options")
      .def(py::init([](std::size_t max_memory, mathdiff::read_as read, bool ignore_grouping,
                       bool ignore_invisible, bool ignore_style, bool normalise,
                       std::vector<std::string> keep_attributes, std::size_t nth,
                       std::size_t nth_target, unsigned jobs) {
             mathdiff::options o;
             o.max_memory = max_memory;
             o.read = read;
             o.ignore_grouping = ignore_grouping;
             o.ignore_invisible = ignore_invisible;
             o.ignore_style = ignore_style;
             o.normalise = normalise;
             o.keep_attributes = std::move(keep_attributes);
             o.nth = nth;
             o.nth_target = nth_target;
             o.jobs = jobs;
             return o;
           }),
           py::arg("max_memory"), py::arg("read"), py::arg("ignore_grouping"),
           py::arg("ignore_invisible"), py::arg("ignore_style"), py::arg("normalise"),
           py::arg("keep_attributes"), py::arg("nth"), py::arg("nth_target"), py::arg("jobs"));

  py::class_<mathdiff::node>(m, "Node", "A node an operation concerns.")
      .def_readonly("token", &mathdiff::node::token, "Its index in the side's token list.")
      .def_readonly("path", &mathdiff::node::path, "Child positions from the root.")
      .def_readonly("line", &mathdiff::node::line, "Where its element starts (0 for tokens).")
      .def_readonly("column", &mathdiff::node::column, "Column in characters, from 1.")
      .def("__repr__", [](const mathdiff::node& n) {
        return "Node(token=" + std::to_string(n.token) + ", line=" + std::to_string(n.line) +
               ", column=" + std::to_string(n.column) + ")";
      });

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

  py::class_<mathdiff::match>(m, "Match", "A source and a target node kept: token indices.")
      .def_readonly("source", &mathdiff::match::source)
      .def_readonly("target", &mathdiff::match::target)
      .def("__iter__",
           [](const mathdiff::match& x) { return py::iter(py::make_tuple(x.source, x.target)); })
      .def("__eq__", [](const mathdiff::match& a, const mathdiff::match& b) {
        return a.source == b.source && a.target == b.target;
      })
      .def("__repr__", [](const mathdiff::match& x) {
        return "Match(" + std::to_string(x.source) + ", " + std::to_string(x.target) + ")";
      });

  using R = mathdiff::result;
  py::class_<R>(m, "Result", "One compared formula pair.")
      .def_property_readonly("error", [](const R& r) { return error_or_none(r.error); },
                             "None, or the message of a pair that failed.")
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
  py::class_<D>(m, "Documents", "Every formula of two versions of a document, aligned.")
      .def_property_readonly("error", [](const D& d) { return error_or_none(d.error); })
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

  m.def("default_budget", &default_budget,
        "The bytes a comparison may take by default: 80% of the physical or control\n"
        "group memory (0 when unknown), read once per process.");

  // One comparison: two texts, two paths or (source None) one token text.
  m.def(
      "compare",
      [](const std::string& source, const std::string& target, bool files,
         const mathdiff::options& o, bool memory_given) {
        py::gil_scoped_release unlocked;
        mathdiff::options with = with_budget(o, memory_given, 1);
        return files ? mathdiff::diff_files(source, target, with)
                     : mathdiff::diff(source, target, with);
      },
      py::arg("source"), py::arg("target"), py::arg("files"), py::arg("options"),
      py::arg("memory_given"));

  m.def(
      "compare_tokens",
      [](const std::string& tokens, const mathdiff::options& o, bool memory_given) {
        py::gil_scoped_release unlocked;
        return mathdiff::diff_tokens(tokens, with_budget(o, memory_given, 1));
      },
      py::arg("tokens"), py::arg("options"), py::arg("memory_given"));

  m.def(
      "compare_documents",
      [](const std::string& old_side, const std::string& new_side, bool files,
         const mathdiff::options& o, bool memory_given) {
        py::gil_scoped_release unlocked;
        mathdiff::options with = with_budget(o, memory_given, 1);
        return files ? mathdiff::diff_document_files(old_side, new_side, with)
                     : mathdiff::diff_documents(old_side, new_side, with);
      },
      py::arg("old"), py::arg("new"), py::arg("files"), py::arg("options"),
      py::arg("memory_given"));

  using side_pairs = std::vector<std::tuple<std::string, std::string, bool>>;
  m.def(
      "compare_many",
      [](const side_pairs& pairs, unsigned jobs, const mathdiff::options& o, bool memory_given) {
        // Each stays an out of memory error unless its comparison gives a result.
        R ran_out;
        ran_out.error = out_of_memory;
        std::vector<R> out(pairs.size(), ran_out);
        py::gil_scoped_release unlocked;
        auto one = [&](std::size_t i, unsigned workers) {
          const auto& [a, b, files] = pairs[i];
          mathdiff::options with = with_budget(o, memory_given, workers);
          out[i] = files ? mathdiff::diff_files(a, b, with) : mathdiff::diff(a, b, with);
        };
        auto failed = [&](std::size_t i, std::string what) {
          out[i] = R{};
          out[i].error = std::move(what);
        };
        parallel(pairs.size(), jobs, one, failed);
        // Memory that ran out while many pairs ran at once may suffice for one alone.
        for (std::size_t i = 0; i < out.size(); ++i)
          if (out[i].error == out_of_memory)
            parallel(1, 1, [&](std::size_t, unsigned) { one(i, 1); },
                     [&](std::size_t, std::string what) { failed(i, std::move(what)); });
        return out;
      },
      py::arg("pairs"), py::arg("jobs"), py::arg("options"), py::arg("memory_given"));

  m.def(
      "batch_lines",
      [](const std::vector<std::string>& lines, unsigned jobs, const mathdiff::options& o,
         bool memory_given) {
        std::vector<std::string> out(lines.size());
        {
          py::gil_scoped_release unlocked;
          auto failed = [&](std::size_t i, const std::string& what) {
            out[i] = error_line("null", "line " + std::to_string(i + 1) + ": " + what);
          };
          auto one = [&](std::size_t i, unsigned workers) {
            out[i] = mathdiff::batch_line(lines[i], i + 1, with_budget(o, memory_given, workers));
          };
          parallel(lines.size(), jobs, one, failed);
          // As for compare_many: a record that ran out of memory runs again alone.
          const std::string ran_out = ", \"error\": " + json_string(out_of_memory) + "}";
          for (std::size_t i = 0; i < out.size(); ++i)
            if (out[i].empty() || (out[i].size() >= ran_out.size() &&
                                   out[i].compare(out[i].size() - ran_out.size(),
                                                  ran_out.size(), ran_out) == 0))
              parallel(1, 1, [&](std::size_t, unsigned) { one(i, 1); },
                       [&](std::size_t, const std::string& what) { failed(i, what); });
        }
        return texts(out);
      },
      py::arg("lines"), py::arg("jobs"), py::arg("options"), py::arg("memory_given"));
}
