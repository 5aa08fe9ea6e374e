// The Python module mathdiff: diff, diff_tokens, diff_many and batch on top of the
// library; comparisons run without the interpreter lock.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "mathdiff/mathdiff.h"

namespace py = pybind11;

namespace {

struct error : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// One pair as handed in: two MathML texts or two paths.
struct pair {
  std::string source, target;
  bool files;
};

// A str holding '<' is MathML; any other str or an os.PathLike is a path.
pair to_pair(const py::handle& a, const py::handle& b) {
  auto side = [](const py::handle& h, bool& path) {
    py::object fs = py::module_::import("os").attr("fspath")(h);
    std::string s = fs.cast<std::string>();
    path = !py::isinstance<py::str>(h) || s.find('<') == std::string::npos;
    return s;
  };
  bool pa, pb;
  pair p{side(a, pa), side(b, pb), pa};
  if (pa != pb) throw error("give two MathML texts or two paths, not one of each");
  return p;
}

mathdiff::result run(const pair& p, const mathdiff::options& o) {
  return p.files ? mathdiff::diff_files(p.source, p.target, o)
                 : mathdiff::diff(p.source, p.target, o);
}

py::object to_dict(const mathdiff::result& r) {
  if (!r) {
    py::dict d;
    d["error"] = r.error;
    return py::object(std::move(d));
  }
  return py::module_::import("json").attr("loads")(r.json());
}

py::object checked(const mathdiff::result& r) {
  if (!r) throw error(r.error);
  return to_dict(r);
}

// Runs fn(i) for every i below n on jobs threads (0: one per core).
template <class Fn>
void parallel(std::size_t n, unsigned jobs, Fn fn) {
  if (!jobs) jobs = std::max(1u, std::thread::hardware_concurrency());
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    for (std::size_t i; (i = next++) < n;) fn(i);
  };
  std::vector<std::thread> threads;
  for (unsigned t = 1; t < jobs && t < n; ++t) threads.emplace_back(work);
  work();
  for (std::thread& t : threads) t.join();
}

// None: the program's default budget, shared by the jobs comparisons run at once;
// 0: no limit.
std::size_t bytes(const std::optional<std::size_t>& max_memory, unsigned jobs = 1) {
  if (max_memory) return *max_memory;
  return jobs <= 1 ? mathdiff::default_memory : mathdiff::default_budget() / jobs;
}

mathdiff::options opts(std::size_t memory, bool html) {
  mathdiff::options o;
  o.max_memory = memory;
  if (html) o.read = mathdiff::read_as::html;
  return o;
}

unsigned threads(unsigned jobs) {
  return jobs ? jobs : std::max(1u, std::thread::hardware_concurrency());
}

std::string token_text(const py::args& args) {
  if (args.size() == 1) return args[0].cast<std::string>();
  if (args.size() != 3) throw error("diff_tokens takes one text or three lists");
  std::string text;
  for (const auto& t : args[0].cast<std::vector<std::string>>()) text += t + " ";
  text += ".\n";
  for (const auto& t : args[1].cast<std::vector<std::string>>()) text += t + " ";
  text += ".\n";
  for (long l : args[2].cast<std::vector<long>>()) text += std::to_string(l) + " ";
  return text + "-1\n";
}

}  // namespace

PYBIND11_MODULE(mathdiff, m) {
  m.doc() = "Depth-weighted edit scripts between MathML expressions.";
  py::register_exception<error>(m, "Error", PyExc_ValueError);

  m.def(
      "diff",
      [](py::handle a, py::handle b, bool html, std::optional<std::size_t> max_memory) {
        pair p = to_pair(a, b);
        mathdiff::result r;
        {
          py::gil_scoped_release unlocked;
          r = run(p, opts(bytes(max_memory), html));
        }
        return checked(r);
      },
      py::arg("source"), py::arg("target"), py::kw_only(), py::arg("html") = false,
      py::arg("max_memory") = py::none(),
      "Compares the first <math> of two MathML texts or two files; returns the --json\n"
      "object as a dict. Raises mathdiff.Error with the program's message.");

  m.def(
      "diff_tokens",
      [](py::args args, std::optional<std::size_t> max_memory) {
        std::string text = token_text(args);
        mathdiff::result r;
        {
          py::gil_scoped_release unlocked;
          r = mathdiff::diff_tokens(text, opts(bytes(max_memory), false));
        }
        return checked(r);
      },
      py::kw_only(), py::arg("max_memory") = py::none(),
      "diff_tokens(text) with the three lists as on standard input, or\n"
      "diff_tokens(source_tokens, target_tokens, source_lines).");

  m.def(
      "diff_many",
      [](py::iterable pairs, unsigned jobs, bool html, std::optional<std::size_t> max_memory) {
        std::vector<pair> in;
        for (py::handle h : pairs) {
          py::sequence s = py::reinterpret_borrow<py::sequence>(h);
          if (s.size() != 2) throw error("every pair holds two items");
          in.push_back(to_pair(s[0], s[1]));
        }
        std::vector<mathdiff::result> out(in.size());
        {
          py::gil_scoped_release unlocked;
          mathdiff::options o = opts(bytes(max_memory, threads(jobs)), html);
          parallel(in.size(), jobs, [&](std::size_t i) { out[i] = run(in[i], o); });
        }
        py::list results;
        for (const mathdiff::result& r : out) results.append(to_dict(r));
        return results;
      },
      py::arg("pairs"), py::kw_only(), py::arg("jobs") = 0, py::arg("html") = false,
      py::arg("max_memory") = py::none(),
      "Compares every (source, target) pair on jobs threads (0: one per core); returns\n"
      "one dict per pair in order, {\"error\": message} for a pair that failed.");

  m.def(
      "batch",
      [](std::vector<std::string> lines, unsigned jobs, std::optional<std::size_t> max_memory) {
        std::vector<std::string> out(lines.size());
        {
          py::gil_scoped_release unlocked;
          mathdiff::options o = opts(bytes(max_memory, threads(jobs)), false);
          parallel(lines.size(), jobs, [&](std::size_t i) {
            out[i] = mathdiff::batch_line(lines[i], i + 1, o);
          });
        }
        return out;
      },
      py::arg("lines"), py::kw_only(), py::arg("jobs") = 0, py::arg("max_memory") = py::none(),
      "The mathdiff --batch output line for every JSON Lines input line, in order.");
}
