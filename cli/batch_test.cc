// Tests for batch mode: every kind of line, errors in place, order for any -j.
#include "cli/batch.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <sstream>
#include <thread>

#include "cli/output_file.h"
#include "cli/program.h"
#include "tests/test_util.h"

namespace {

// The readable --json layout on one line: each line end and the indent after it
// dropped, a space after a comma that ended a line.
std::string one_line(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\n') {
      out += text[i];
      continue;
    }
    while (i + 1 < text.size() && text[i + 1] == ' ') ++i;
    // A space goes back only after a comma. "{\n  \"a\": 1,\n  \"b\": 2\n}" becomes {"a": 1, "b":
    // 2}: the line ends after the brace and after the 2 leave nothing, the one after the comma
    // leaves one space. A line end inside a JSON string is written as an escape, so the ones met
    // here are layout.
    if (!out.empty() && out.back() == ',') out += ' ';
  }
  return out;
}

// Runs the program inside the test process, with input served as standard input and both output
// streams caught in strings. memory reaches the program through its environment rather than its
// arguments, so a test can set a budget without naming --max-memory.
run_result call(std::vector<std::string> args, const std::string& input = "",
                std::size_t memory = 0) {
  std::ostringstream out, err;
  int status = program(args, environment{text_reader(input), false, memory}, out, err);
  return {status, out.str(), err.str()};
}

run_result batch(const std::string& input, std::vector<std::string> extra = {},
                 std::size_t memory = 0) {
  // No FILE is added, so unless extra names one the batch reads input as its standard input.
  std::vector<std::string> args{"--batch"};
  args.insert(args.end(), extra.begin(), extra.end());
  return call(args, input, memory);
}

// The single-pair command's --json object on one line, with "id" first.
std::string single(const std::string& id, std::vector<std::string> args,
                   const std::string& input = "") {
  args.insert(args.begin(), "--json");
  // substr(1) drops the object's opening brace so that the id can be put in front. id is pasted as
  // raw JSON, so a string id must bring its own quotes, as in "\"m\"". The command has to succeed:
  // with nothing on its standard output, substr(1) would throw std::out_of_range. The result has
  // no line end, so callers comparing whole output add one.
  return "{\"id\": " + id + ", " + one_line(call(args, input).out).substr(1);
}

std::string write(const std::string& name, const std::string& text) {
  std::string path = (std::filesystem::temp_directory_path() / name).string();
  // The stream is a temporary, destroyed at the end of this statement, so the text is flushed and
  // the file closed before the path is returned. An existing file of that name is overwritten.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(Batch, Records) {
  struct Case {
    const char* name;
    std::string line, record;
  };
  const std::string ex = MATHDIFF_EXAMPLES;
  const std::string x_file = write("batch_test_x.mml", "<math><mi>x</mi></math>"),
                    y_file = write("batch_test_y.mml", "<math><mi>y</mi></math>"),
                    empty_file = write("batch_test_empty.mml", "<math/>"),
                    page_file = write("batch_test_page.mml",
                                      "<!DOCTYPE html><p>a & b<math><mi>x</mi></math>");
  // A record without exactly one form, whole: every form named.
  const std::string give =
      R"(give \"source\" and \"target\", \"source_mathml\" and \"target_mathml\", )"
      R"(\"source_latex\" and \"target_latex\", \"source_asciimath\" and \"target_asciimath\", )"
      R"(or \"tokens\")";
  // Successful records are compared with what single() gets from the single-pair command, so the
  // two modes cannot drift apart; error records are spelled out. Columns in the JSON errors count
  // from 1 and point at the last character read: in {"id": 1e400 the number fills columns 8 to 12,
  // hence "column 12".
  const Case cases[] = {
      {"tokens", R"({"id": 1, "tokens": "x @ . y @ . 5 5 -1"})",
       single("1", {}, "x @ . y @ . 5 5 -1")},
      {"id of any JSON type echoed", R"({"tokens": "x @ . y @ . 5 5 -1", "id": {"a": [1, "é"]}})",
       single("{\"a\": [1, \"é\"]}", {}, "x @ . y @ . 5 5 -1")},
      {"MathML texts", R"({"id": "m", "source_mathml": "<math><mi>x</mi></math>", "target_mathml": "<math><mi>y</mi></math>"})",
       single("\"m\"", {x_file, y_file})},
      {"an HTML page as a text is read as HTML", R"({"id": "h", "source_mathml": "<!DOCTYPE html><p>a & b<math><mi>x</mi></math>", "target_mathml": "<math><mi>y</mi></math>"})",
       single("\"h\"", {page_file, y_file})},
      {"files", R"({"id": 2, "source": ")" + ex + R"(/superscript-old.mml", "target": ")" + ex + R"(/superscript-old.mml"})",
       single("2", {ex + "/superscript-old.mml", ex + "/superscript-old.mml"})},
      {"not JSON", "{\"id\": 1,", R"({"id": null, "error": "line 1 is not JSON: syntax error while parsing object key - unexpected end of input; expected string literal at column 10"})"},
      {"not an object", "[1]", R"({"id": null, "error": "line 1 is not a JSON object"})"},
      {"no id", R"({"tokens": "x @ . -1"})", R"({"id": null, "error": "line 1 has no \"id\""})"},
      {"no pair", R"({"id": 3})", R"({"id": 3, "error": ")" + give + R"("})"},
      {"two forms", R"({"id": 3, "tokens": "x @ . -1", "source": "a", "target": "b"})", R"({"id": 3, "error": ")" + give + R"("})"},
      {"half a pair", R"({"id": 3, "source": "a"})", R"({"id": 3, "error": ")" + give + R"("})"},
      {"half a pair of formulas", R"({"id": 3, "source_asciimath": "x", "target_latex": "y"})",
       R"({"id": 3, "error": ")" + give + R"("})"},
      {"an empty key is no field", R"({"id": 3, "tokens": "x @ . -1", "": "y"})",
       R"({"id": 3, "error": "unknown key \"\""})"},
      {"field not a string", R"({"id": 3, "tokens": 5})", R"({"id": 3, "error": "\"tokens\" is not a string"})"},
      {"bad tokens: the single-pair message", R"({"id": 4, "tokens": "@ . . -1"})", R"({"id": 4, "error": "source forest is not well formed: token 1 (\"@\") closes a node that was never opened"})"},
      {"missing file", R"({"id": 5, "source": "/nonexistent/a.mml", "target": "b.mml"})", R"({"id": 5, "error": "/nonexistent/a.mml: No such file or directory"})"},
      {"broken MathML text names its side", R"({"id": 6, "source_mathml": "<math/>", "target_mathml": "<p>"})", R"({"id": 6, "error": "target:1: Premature end of data in tag p line 1"})"},
      {"empty formulas are compared", R"({"id": 7, "source_mathml": "<math/>", "target_mathml": "<math/>"})",
       single("7", {empty_file, empty_file})},
      {"a number out of range in the id", R"({"id": 1e400, "tokens": "x @ . -1"})",
       R"({"id": null, "error": "line 1 is not JSON: number overflow parsing '1e400' at column 12"})"},
      {"a number out of range in another field", R"({"id": 8, "n": [-1e400], "tokens": "x @ . -1"})",
       R"({"id": null, "error": "line 1 is not JSON: number overflow parsing '-1e400' at column 22"})"},
      {"an id beyond 64 bits as written", R"({"id": 123456789012345678901234567890, "tokens": "x @ . y @ . 5 5 -1"})",
       single("123456789012345678901234567890", {}, "x @ . y @ . 5 5 -1")},
      {"the last id of two, written with an escape", R"({"id": 1, "tokens": "x @ . y @ . 5 5 -1", "i\u0064":	[2.50 ,"}"]})",
       single("[2.50 ,\"}\"]", {}, "x @ . y @ . 5 5 -1")},
      {"a byte order mark before the object", "\xef\xbb\xbf{\"id\": 12, \"tokens\": \"x @ . y @ . 5 5 -1\"}",
       single("12", {}, "x @ . y @ . 5 5 -1")},
      {"the column within the line", R"({"id": 9, "tokens": tru})",
       R"({"id": null, "error": "line 1 is not JSON: syntax error while parsing value - invalid literal; last read: '\"tokens\": tru}' at column 24"})"},
      {"a pair field nested deeper is no pair field", R"({"id": {"tokens": "x @ . -1"}})",
       R"({"id": {"tokens": "x @ . -1"}, "error": ")" + give + R"("})"},
      {"a field that is an array", R"({"id": 11, "tokens": ["x @ . -1"]})", R"({"id": 11, "error": "\"tokens\" is not a string"})"},
  };
  for (const Case& c : cases) {
    bool ok;
    EXPECT_EQ(batch_record(c.line, 1, {}, ok), c.record) << c.name;
    // ok has to agree with the kind of record: true exactly when the expected text has no "error"
    // key.
    EXPECT_EQ(ok, c.record.find("\"error\"") == std::string::npos) << c.name;
  }
}

TEST(Batch, BadLinesLoseNothingAndOrderIgnoresJobs) {
  std::string input, want;
  for (int i = 0; i < 600; ++i) {
    // Hits i = 3, 10, ..., 598, which makes 86 bad lines among the 600; the summary on the error
    // stream checked below counts the same 86.
    if (i % 7 == 3) {
      input += "not json " + std::to_string(i) + "\n";
      want += "{\"id\": null, \"error\": \"line " + std::to_string(i + 1 + i / 50) +
              " is not JSON: syntax error while parsing value - invalid literal; last read: 'no' at"
              " column 2\"}\n";
    } else {
      input += "{\"id\": " + std::to_string(i) + ", \"tokens\": \"x @ . y @ . 5 5 -1\"}\n";
      want += single(std::to_string(i), {}, "x @ . y @ . 5 5 -1") + "\n";
    }
    if (i % 50 == 49) input += "  \n";  // blank lines are skipped, still counted
  }
  // want was built in input order, so a record delivered as soon as it is finished, ahead of an
  // earlier one, would fail the comparison with 3 or 8 threads.
  for (const char* jobs : {"1", "3", "8"}) {
    run_result r = batch(input, {"-j", jobs});
    EXPECT_EQ(r.status, 1) << jobs;
    EXPECT_EQ(r.out, want) << jobs;
    EXPECT_EQ(r.err, "mathdiff: 86 pairs failed\n") << jobs;
  }
  // A batch without error records exits with 0 and leaves the error stream empty, with no summary
  // line.
  run_result good = batch("{\"id\": 1, \"tokens\": \"x @ . x @ . 1 1 -1\"}\n");
  EXPECT_EQ(good.status, 0);
  EXPECT_EQ(good.err, "");
}

// Standard input is the batch's own stream: a record reading it would swallow the
// lines after it.
TEST(Batch, StandardInputIsRefused) {
  const std::string ex = MATHDIFF_EXAMPLES;
  for (const char* path : {"-", "/dev/stdin", "/proc/self/fd/0"}) {
    bool ok;
    // batch_record adds no files to the server's refused list, unlike serve_lines, so standard
    // input has to be refused without help from that list.
    std::string record = batch_record(std::string(R"({"id": 1, "source": ")") + path +
                                           R"(", "target": ")" + ex + R"(/superscript-old.mml"})",
                                       1, {}, ok);
    EXPECT_FALSE(ok) << path;
    EXPECT_NE(record.find(": refused: a record cannot read standard input"), std::string::npos)
        << record;
  }
  // The batch's own file, by another name, too.
  const std::string pairs = write("batch_test_self.jsonl", "");
  // The file is created empty first because its own path has to appear in the line it will hold.
  // batch_command then opens it and passes the descriptor on as input_fd, from which serve_lines
  // builds the identity that records may not read.
  const std::string line = R"({"id": 1, "source": ")" + pairs + R"(", "target": ")" + ex +
                           R"(/superscript-old.mml"})" + "\n";
  std::ofstream(pairs, std::ios::binary) << line;
  run_result r = call({"--batch", pairs});
  // Refusing one record is a failed pair, status 1, and not an error of the whole batch, which
  // would be 2.
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find(": refused: "), std::string::npos) << r.out;
}

// A pair that needs more than a hundredth of the budget succeeds however many run at
// once: they share one budget rather than splitting it.
TEST(Batch, ResultsDoNotDependOnJobs) {
  std::string src, dst, lines;
  for (int i = 0; i < 1000; ++i) {
    src.append(1, 'x').append(std::to_string(i % 7)).append(" @ ");
    dst.append(1, 'y').append(std::to_string(i % 5)).append(" @ ");
  }
  // One line number for each source token: 1,000 labels and 1,000 closing "@" make 2,000. The -1
  // appended below ends the list.
  for (int i = 1; i <= 2000; ++i) lines += std::to_string(i) + " ";
  // The doubled backslash puts the JSON escape \n into the record, not a real line end, which
  // would split the record into several input lines.
  const std::string tokens = src + ".\\n" + dst + ".\\n" + lines + "-1";
  std::string input;
  for (int i = 0; i < 12; ++i)
    input += "{\"id\": " + std::to_string(i) + ", \"tokens\": \"" + tokens + "\"}\n";
  const std::size_t budget = std::size_t{10} << 20;  // the pair needs about 3 MB
  run_result one = batch(input, {"-j", "1"}, budget);
  EXPECT_EQ(one.status, 0) << one.out.substr(0, 300);
  // With 100 threads an even split of the 10 MB would leave each about 0.1 MB, far below what the
  // pair needs, so equal output shows that the budget is shared. Comparisons that do not fit
  // beside the running ones must wait instead of failing.
  for (const char* jobs : {"3", "100"}) {
    run_result many = batch(input, {"-j", jobs}, budget);
    EXPECT_EQ(many.out, one.out) << jobs;
    EXPECT_EQ(many.status, 0) << jobs;
  }
  // More than the whole budget fails alike.
  run_result small = batch(input, {"-j", "1"}, std::size_t{2} << 20);
  EXPECT_EQ(small.status, 1);
  // The error records must match byte for byte too, so a message may not depend on the number of
  // threads or on how much memory happened to be free.
  EXPECT_EQ(batch(input, {"-j", "100"}, std::size_t{2} << 20).out, small.out);
}

// An over-long line is one error record, read past without being held.
TEST(Batch, LineLongerThanTheLimit) {
  const std::size_t budget = std::size_t{1} << 20;
  // For 1 MB this is an eighth of the budget, 131,072 bytes, plus 65,536, so 196,608 bytes.
  const std::size_t longest = line_limit(budget);
  ASSERT_GT(longest, 0u);
  const std::string good = R"({"id": 1, "tokens": "x @ . x @ . 1 1 -1"})";
  // The run of "a" alone is as long as the limit, so the JSON around it takes the line over. Good
  // lines stand on both sides to show that reading picks up again right after the long one.
  const std::string input = good + "\n{\"id\": 2, \"x\": \"" + std::string(longest, 'a') +
                            "\"}\n" + good + "\n";
  run_result r = batch(input, {}, budget);
  std::istringstream out(r.out);
  std::vector<std::string> records;
  for (std::string l; std::getline(out, l);) records.push_back(l);
  ASSERT_EQ(records.size(), 3u) << r.out.substr(0, 300);
  // The id is null although the line has "id": 2, because next_line throws away the text of an
  // over-long line and nothing is left to parse.
  EXPECT_EQ(records[1], "{\"id\": null, \"error\": \"line 2 is longer than the limit of " +
                            std::to_string(longest) + " bytes\"}");
  EXPECT_EQ(records[0].rfind("{\"id\": 1, \"cost\": 0", 0), 0u);
  EXPECT_EQ(records[2], records[0]);
  // A budget of 0 means no budget, and so no limit on the line either.
  EXPECT_EQ(line_limit(0), 0u);
}

// A stream buffer that keeps what each flush delivers and fails once it has taken
// most bytes.
class flushes : public std::streambuf {
 public:
  explicit flushes(std::size_t most) : most_(most) {}
  std::vector<std::string> pieces;

 protected:
  int_type overflow(int_type c) override {
    // Single characters arrive here and blocks in xsputn. Both only add to pending_; a piece is
    // cut in sync, when the writer flushes.
    if (c != traits_type::eof()) pending_ += static_cast<char>(c);
    return taken() ? c : traits_type::eof();
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    pending_.append(s, static_cast<std::size_t>(n));
    return taken() ? n : 0;
  }
  int sync() override {
    if (!pending_.empty()) pieces.push_back(std::move(pending_));
    // A moved-from string is valid but its content is unspecified, so it is emptied explicitly
    // before the next record is collected.
    pending_.clear();
    return taken() ? 0 : -1;
  }

 private:
  bool taken() {
    // Counts the pieces already flushed as well as the pending text, so a flush does not lower the
    // total. Once the sum passes most_, every later call fails too, as a full disk would.
    std::size_t all = pending_.size();
    for (const std::string& p : pieces) all += p.size();
    return all <= most_;
  }
  std::size_t most_;
  std::string pending_;
};

TEST(Batch, EachRecordInOneWriteAndAFailedWriteEndsTheBatch) {
  std::string input;
  for (int i = 0; i < 5000; ++i)
    input += "{\"id\": " + std::to_string(i) + ", \"tokens\": \"x @ . y @ . 5 5 -1\"}\n";
  // Shared, so that the count seen by the test stays the one the reader updates even when the
  // callable is copied on its way into the stream.
  auto read = std::make_shared<std::size_t>(0);
  read_fn counted = [source = text_reader(input, std::string::npos, EIO, 4096),
                     read](char* buf, std::size_t n) {
    long got = source(buf, n);
    // Only positive results are bytes. A negative one, which marks a failed read, would wrap to a
    // huge number in the cast.
    if (got > 0) *read += static_cast<std::size_t>(got);
    return got;
  };
  byte_stream in(counted);
  // 20,000 bytes for 5,000 records would leave 4 bytes a record, less than the opening {"id":
  // alone, so the sink is certain to fail partway through.
  flushes sink(20000);
  std::ostream out(&sink);
  std::ostringstream progress;
  batch_options o;
  o.jobs = 4;
  run_batch(in, out, progress, o);
  EXPECT_FALSE(out);
  ASSERT_FALSE(sink.pieces.empty());
  for (const std::string& p : sink.pieces) {
    // The first line end must be the last character, which rules out two records in one flush as
    // well as half a record. Empty pieces are not stored by sync, so p.size() - 1 cannot wrap
    // around.
    EXPECT_EQ(p.find('\n'), p.size() - 1) << "not one record: " << p.substr(0, 100);
    EXPECT_EQ(p.rfind("{\"id\": ", 0), 0u);
  }
  // Reading stopped soon after the failed write, long before the end of the input.
  EXPECT_LT(*read, input.size() / 4);
}

// The progress line counts the lines of a regular file only: a pipe is read once, by
// the batch.
TEST(Batch, CountLinesLeavesAPipeAlone) {
  const std::string regular = write("batch_test_count.jsonl", "{}\n\n  \n{}\n{}");
  // The empty line and the one of two spaces do not count, as the batch skips them too; the last
  // {} counts although no line end follows it.
  EXPECT_EQ(count_lines(regular), 3u);
  const std::string fifo = (std::filesystem::temp_directory_path() / "batch_test_fifo").string();
  ::unlink(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // O_NONBLOCK also matters for the final read: had count_lines taken the bytes, that read would
  // fail at once instead of hanging the test.
  int fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);  // holds both ends open
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, "{}\n{}\n", 6), 6);
  auto counted = std::make_shared<std::promise<std::size_t>>();
  std::future<std::size_t> n = counted->get_future();
  // If count_lines did block on the pipe, a future from std::async would wait for it in its
  // destructor and the test would hang. A detached thread lets the test report the failure and go
  // on, and since the thread owns copies of the path and of the shared promise, it can outlive
  // this function.
  std::thread([counted, fifo] { counted->set_value(count_lines(fifo)); }).detach();
  ASSERT_EQ(n.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "read the pipe";
  EXPECT_EQ(n.get(), 0u);
  char buf[16];
  EXPECT_EQ(::read(fd, buf, sizeof buf), 6) << "the pipe's bytes were taken";
  ::close(fd);
  ::unlink(fifo.c_str());
}

// A budget below 32 bytes still limits the input (0 would mean no limit).
TEST(Batch, TinyBudgetKeepsAnInputLimit) {
  const std::string x = write("batch_test_tiny.mml", "<math><mi>x</mi></math>");
  // The two ends of that range. Both must give a limit of 1 byte, which the 23-byte file exceeds.
  for (const char* memory : {"1", "31"}) {
    run_result r = call({"--max-memory", memory, x, x});
    // This is the single-pair command, where a file that is too large ends the run with status 2;
    // in a batch it would be one error record and status 1.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "mathdiff: error: " + x +
                         ": too large: 23 bytes, more than the input limit of 1 bytes\n")
        << memory;
  }
}

TEST(Batch, CommandLine) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {"two files", {"--batch", "a", "b"}, "--batch takes one FILE"},
      {"json", {"--batch", "--json"}, "--json does not apply to --batch"},
      {"jobs too many", {"--batch", "-j4097"}, "-j needs a number of threads from 0 (one per core) to 4096"},
      {"jobs not a number", {"--batch", "--jobs=x"}, "-j needs a number of threads from 0 (one per core) to 4096"},
      {"unreadable input", {"--batch", "/nonexistent/pairs.jsonl"}, "/nonexistent/pairs.jsonl: No such file or directory"},
  };
  for (const Case& c : cases) {
    run_result r = call(c.args);
    EXPECT_EQ(r.status, 2) << c.name;
    // rfind with position 0 tests for a prefix, so the program may print more after the message.
    EXPECT_EQ(r.err.rfind("mathdiff: error: " + c.error, 0), 0u) << c.name << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.name;
  }
}

}  // namespace

namespace {

// A record's key overrides the command line's default, false included.
TEST(Batch, RecordKeysOverrideTheDefaults) {
  const std::string ex = MATHDIFF_EXAMPLES;
  const std::string a = ex + "/product-old.mml", b = ex + "/product-new.mml";
  const std::string files = R"("source": ")" + a + R"(", "target": ")" + b + R"(")";
  struct Case {
    const char* name;
    std::vector<std::string> defaults;
    std::string keys;
    std::vector<std::string> as;  // the single-pair command's options
  };
  // as holds the single-pair options that must give the same result as defaults and keys together.
  // Normalising stands for ignoring invisible marks, style and grouping, so switching grouping off
  // leaves the other two, in whichever order the keys are written.
  const Case cases[] = {
      {"normalise false", {"--normalise"}, R"("normalise": false)", {}},
      {"grouping false under normalise", {"--normalise"}, R"("ignore_grouping": false)",
       {"--ignore-invisible", "--ignore-style"}},
      {"grouping after normalise, whatever the key order", {},
       R"("ignore_grouping": false, "normalise": true)", {"--ignore-invisible", "--ignore-style"}},
      {"invisible false", {"--ignore-invisible"}, R"("ignore_invisible": false)", {}},
      {"nth as a default", {"--nth", "1"}, R"("ignore_style": true)", {"--nth", "1", "--ignore-style"}},
      {"a record's attributes replace the defaults'", {"--keep-attributes", "mathcolor"},
       R"("keep_attributes": "mathvariant")", {"--keep-attributes", "mathvariant"}},
      {"read_as as a default", {"--read-as", "xml"}, R"("normalise": true)",
       {"--read-as", "xml", "--normalise"}},
  };
  for (const Case& c : cases) {
    run_result r = batch("{\"id\": 1, " + files + ", " + c.keys + "}\n", c.defaults);
    std::vector<std::string> args = c.as;
    args.insert(args.end(), {a, b});
    EXPECT_EQ(r.out, single("1", args) + "\n") << c.name;
  }
}

// A record of every formula of two documents: one record with the counts and the
// --all --json alignment.
TEST(Batch, AllRecordHoldsTheAlignment) {
  const std::string old_doc = write("batch_test_old.xhtml",
                                    "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>"
                                    "<math><mi>x</mi></math><math><mi>y</mi></math>"
                                    "</body></html>");
  const std::string new_doc = write("batch_test_new.xhtml",
                                    "<html xmlns=\"http://www.w3.org/1999/xhtml\"><body>"
                                    "<math><mi>y</mi></math><math><mi>z</mi></math>"
                                    "</body></html>");
  const std::string files =
      R"("source": ")" + old_doc + R"(", "target": ")" + new_doc + R"(")";
  run_result r = batch("{\"id\": 1, " + files + ", \"all\": true}\n");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string alignment = one_line(call({"--all", "--json", old_doc, new_doc}).out);
  // Only y is in both documents, so it counts as unchanged: being second in one and first in the
  // other is no move, since no other shared formula changes its order relative to it. x is then
  // removed and z added, and the two are not paired as a change.
  EXPECT_EQ(r.out, "{\"id\": 1, \"changed\": 0, \"moved\": 0, \"added\": 1, \"removed\": 1, "
                   "\"unchanged\": 1, \"alignment\": " + alignment + "}\n");
  struct Case {
    const char* keys;
    const char* error;
  };
  // The backslashes are part of the expected text: the message quotes the key names, and inside a
  // JSON string those quotes are written as \".
  const Case bad[] = {
      {R"("all": true, "nth": 2)", "and \\\"nth\\\" cannot be combined"},
      {R"("all": "yes")", "\\\"all\\\" is true or false"},
  };
  for (const Case& c : bad) {
    r = batch("{\"id\": 1, " + files + ", " + c.keys + "}\n");
    EXPECT_NE(r.out.find(c.error), std::string::npos) << c.keys << ": " << r.out;
  }
  r = batch(R"({"id": 1, "tokens": "x @ . -1", "all": true})" "\n");
  EXPECT_NE(r.out.find("needs two documents"), std::string::npos) << r.out;
}

// A NUL byte is an error record for its line; the lines after it are all answered.
TEST(Batch, NulByteIsAnErrorRecord) {
  // The NUL is appended as a char to a std::string, which keeps its length; inside a plain literal
  // it would end the text. No line end follows it, so the objects with ids 1 and 2 form a single
  // input line.
  std::string input = std::string(R"({"id": 1, "tokens": "x @ . y @ . 5 5 -1"})") + '\0' +
                      R"({"id": 2, "tokens": "x @ . y @ . 5 5 -1"})" "\n" +
                      R"({"id": 3, "tokens": "x @ . y @ . 5 5 -1"})" "\n";
  run_result r = batch(input);
  EXPECT_EQ(r.status, 1);
  // The first object is 41 characters long, which puts the NUL at column 42. Id 2 gets no record
  // of its own, being part of the refused line.
  EXPECT_EQ(r.out, R"({"id": null, "error": "line 1 holds a NUL byte at column 42"})" "\n" +
                       single("3", {}, "x @ . y @ . 5 5 -1") + "\n");
}

// A record naming a FIFO or a device is refused at once instead of blocking the batch.
TEST(Batch, PipesAndDevicesAreRefused) {
  const std::string fifo = (std::filesystem::temp_directory_path() / "batch_test_fifo2").string();
  ::unlink(fifo.c_str());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string ex = MATHDIFF_EXAMPLES, real = ex + "/superscript-old.mml";
  std::string input;
  for (const std::string& path : {fifo, std::string("/dev/zero"), std::string("/dev/null")})
    input += R"({"id": 1, "source": ")" + path + R"(", "target": ")" + real + "\"}\n";
  input += R"({"id": 2, "source": ")" + real + R"(", "target": ")" + real + "\"}\n";
  auto done = std::async(std::launch::async, [&] { return batch(input, {"-j", "2"}); });
  // Waiting with a deadline comes before get(), which would itself block for as long as the batch
  // does.
  ASSERT_EQ(done.wait_for(std::chrono::seconds(20)), std::future_status::ready)
      << "a FIFO blocked the batch";
  run_result r = done.get();
  ::unlink(fifo.c_str());
  std::istringstream lines(r.out);
  std::string line;
  for (int i = 0; i < 3 && std::getline(lines, line); ++i)
    EXPECT_NE(line.find(": refused: "), std::string::npos) << line;  // /dev/null may be stdin
  std::getline(lines, line);
  // The pair of regular files after the three refusals is still answered, so the refusals cost the
  // batch nothing else.
  EXPECT_EQ(line, single("2", {real, real}));
}

// -o never destroys an input: the batch's own input is refused, a record naming the
// output is refused, and an error keeps FILE as it was.
TEST(Batch, OutputFileIsWrittenWholeAndNeverAnInput) {
  const std::string ex = MATHDIFF_EXAMPLES, real = ex + "/superscript-old.mml";
  const std::string record = R"({"id": 1, "source": ")" + real + R"(", "target": ")" + real + "\"}\n";
  const std::string pairs = write("batch_test_in.jsonl", record);
  run_result r = call({"--batch", pairs, "-o", pairs});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("refused: the output is the batch's input"), std::string::npos) << r.err;
  EXPECT_EQ(slurp(pairs), record);
  // By another name, too (a hard link).
  const std::string link = pairs + ".link";
  ::unlink(link.c_str());
  // A hard link shares device and inode with the original, so only a comparison by file identity,
  // not by path, can notice that the output is the input.
  ASSERT_EQ(::link(pairs.c_str(), link.c_str()), 0);
  EXPECT_EQ(call({"--batch", pairs, "-o", link}).status, 2);
  EXPECT_EQ(slurp(pairs), record);
  ::unlink(link.c_str());
  // A record comparing the output file is refused; the others are written.
  const std::string out = write("batch_test_out.mml", "<math><mi>x</mi></math>");
  const std::string names_out = R"({"id": 2, "source": ")" + out + R"(", "target": ")" + real + "\"}\n";
  const std::string two = write("batch_test_two.jsonl", names_out + record);
  r = call({"--batch", two, "-o", out});
  EXPECT_EQ(r.status, 1);
  // The output is replaced here although a record failed: batch_command commits the file before it
  // looks at the count of failed pairs. Only status 2 keeps the old content.
  std::string written = slurp(out);
  EXPECT_NE(written.find("{\"id\": 2, \"error\": \"" + out + ": refused: "), std::string::npos)
      << written;
  EXPECT_NE(written.find(single("1", {real, real})), std::string::npos) << written;
  // An input that cannot be read to its end (a folder) leaves FILE as it was.
  const std::string kept = write("batch_test_kept.jsonl", "what was there\n");
  // A folder can be opened for reading but not read, so the error comes after the output file has
  // been set up. This covers the return between the start of writing and commit().
  r = call({"--batch", std::filesystem::temp_directory_path().string(), "-o", kept});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(slurp(kept), "what was there\n");
  // No temporary file is left beside it.
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
    EXPECT_EQ(e.path().filename().string().find(".batch_test_kept.jsonl.mathdiff-"),
              std::string::npos);
}

// A record's input limit is that of the whole budget, whatever -j: a file larger than a
// share compares at every -j.
TEST(Batch, TooLargeForAShareIsRetriedWithTheWholeBudget) {
  std::string big = "<math><mrow>";
  while (big.size() < 20000) big += "<mi>x</mi><mo>+</mo>";
  big += "<mi>y</mi></mrow></math>";
  // The file is 20,036 bytes. The whole budget of 1 MB allows inputs of about 32 KB, while half of
  // it, an even share at -j 2, would allow only about 16 KB and turn the records into errors.
  const std::string file = write("batch_test_big.mml", big);
  std::string input;
  for (int i = 0; i < 8; ++i)
    input += "{\"id\": " + std::to_string(i) + R"(, "source": ")" + file + R"(", "target": ")" +
             file + "\"}\n";
  run_result one = batch(input, {"-j", "1", "--max-memory", "1M"});
  EXPECT_EQ(one.status, 0) << one.out.substr(0, 300);
  for (const char* jobs : {"2", "4", "0"})
    EXPECT_EQ(batch(input, {"-j", jobs, "--max-memory", "1M"}).out, one.out) << jobs;
}

}  // namespace

namespace {

// -o's file: replaced whole only on commit, through a link to the file it names, with
// its permissions; a device is written in place.
TEST(OutputFile, ReplacedWholeOnlyOnCommit) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "output_file_test";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string target = (dir / "report.txt").string(), link = (dir / "link.txt").string();
  std::ofstream(target) << "old\n";
  // Mode 0640 is set on purpose, so that the check after commit can tell a kept mode from the one
  // a new file would commonly get.
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // The link's text is relative and is resolved from the link's own folder, so output_file has to
  // follow it there and not from the working directory.
  fs::create_symlink("report.txt", link);
  {
    output_file f(link);
    ASSERT_GE(f.fd(), 0) << f.error();
    ASSERT_TRUE(f.write("new\n"));
    EXPECT_EQ(slurp(target), "old\n");  // not yet
  }  // no commit: the file stays as it was, and no temporary is left
  EXPECT_EQ(slurp(target), "old\n");
  // The two entries are report.txt and link.txt; a temporary file left by the destructor would
  // make three.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
  {
    output_file f(link);
    ASSERT_TRUE(f.write("new\n"));
    ASSERT_TRUE(f.commit()) << f.error();
  }
  EXPECT_EQ(slurp(target), "new\n");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  {
    output_file f("/dev/null");
    ASSERT_TRUE(f.write("gone\n"));
    EXPECT_TRUE(f.commit()) << f.error();
  }
  // Replacing by rename would have put a regular file in the device's place.
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // A folder that does not exist is reported through a negative fd() and error(), not by an
  // exception, which is what batch_command tests before it writes anything.
  output_file nowhere((dir / "no" / "such" / "dir.txt").string());
  EXPECT_LT(nowhere.fd(), 0);
  EXPECT_NE(nowhere.error().find("No such file or directory"), std::string::npos);
  fs::remove_all(dir);
}

}  // namespace
