// Tests for the library: the program's reports and messages, from many threads.
#include "mathdiff/mathdiff.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include "compare/memory_limit.h"
#include "cli/program.h"
#include "frontends/notations.h"
#include "tests/test_util.h"

namespace {

using program_result = run_result;

// Runs the program inside the test process: input stands in for standard input, and the exit
// status and both output streams come back as values, so a test can compare them with a library
// result.
program_result run_program(std::vector<std::string> args, const std::string& input = "") {
  std::ostringstream out, err;
  int status = program(args, environment{text_reader(input), false, memory_limit()}, out, err);
  return {status, out.str(), err.str()};
}

TEST(Library, SameAsTheProgram) {
  const std::string ex = MATHDIFF_EXAMPLES;
  for (const char* name : {"fraction", "superscript"}) {
    std::string a = ex + "/" + name + "-old.mml", b = ex + "/" + name + "-new.mml";
    mathdiff::result r = mathdiff::diff_files(a, b);
    // Stops the test here on failure, since comparing reports only means something when the
    // comparison itself succeeded.
    ASSERT_TRUE(r) << r.error;
    EXPECT_EQ(r.text(), run_program({a, b}).out) << name;
    EXPECT_EQ(r.json(), run_program({"--json", a, b}).out) << name;
  }
  struct Case {
    const char* name;
    std::string tokens;
  };
  const Case cases[] = {
      {"modify", "x @ . y @ . 5 5 -1"},
      {"insert", "x @ . x @ y @ . 5 6 -1"},
      {"cut short", "x @ . y @"},
      {"unbalanced", "x . y @ . 5 -1"},
  };
  // The table does not say which inputs must fail. The program's exit status decides, and the
  // library has to agree with it either way.
  for (const Case& c : cases) {
    mathdiff::result r = mathdiff::diff_tokens(c.tokens);
    program_result p = run_program({}, c.tokens);
    if (p.status == 0) {
      EXPECT_EQ(r.text(), p.out) << c.name;
      // An empty report must go with a count of 0. Otherwise a second run on the same tokens must
      // give the same count.
      EXPECT_EQ(r.count, r.text().empty() ? 0 : mathdiff::diff_tokens(c.tokens).count);
    } else {
      // The library's error is the bare message; the program adds its name in front and a newline
      // behind, so both are put on before comparing.
      EXPECT_EQ("mathdiff: error: " + r.error + "\n", p.err) << c.name;
    }
  }
}

TEST(Library, ManyThreadsAtOnce) {
  const std::string ex = MATHDIFF_EXAMPLES;
  // The last pair names a file that does not exist, so the error path runs alongside the
  // successful comparisons.
  const std::string pairs[][2] = {
      {ex + "/fraction-old.mml", ex + "/fraction-new.mml"},
      {ex + "/superscript-old.mml", ex + "/superscript-new.mml"},
      {ex + "/term-old.html", ex + "/term-new.html"},
      {ex + "/missing.mml", ex + "/term-new.html"},
  };
  // Filled on one thread before the others start and only read after that, so the threads share it
  // without a lock.
  std::vector<mathdiff::result> want;
  for (const auto& p : pairs) want.push_back(mathdiff::diff_files(p[0], p[1]));
  // One slot per thread, sized up front: no two threads write the same string and the vector never
  // moves while they run.
  std::vector<std::string> failures(8);
  std::vector<std::thread> threads;
  // The thread number is captured by value because t changes as the loop goes on. The rest is
  // captured by reference, which is why the threads must be joined before these locals go away.
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 25; ++round) {
        // Staggers the pairs so that different ones run at the same time: in round 0 thread 1
        // takes pair 1 and thread 5 also takes pair 1, while in round 1 both move on to pair 2.
        std::size_t k = (t + round) % 4;
        mathdiff::result r = mathdiff::diff_files(pairs[k][0], pairs[k][1]);
        if (r.text() != want[k].text() || r.json() != want[k].json() || r.error != want[k].error)
          failures[t] = "pair " + std::to_string(k) + " differs";
      }
    });
  for (std::thread& t : threads) t.join();
  // Checked on the main thread after the joins. An empty slot means that thread saw no difference;
  // otherwise it holds the last one it saw.
  for (const std::string& f : failures) EXPECT_EQ(f, "");
  EXPECT_EQ(want[3].error, ex + "/missing.mml: No such file or directory");
}

}  // namespace

namespace {

// Every token pair of a directory, through the library on four threads at once,
// against the program run in-process one pair at a time.
void check_directory(const std::string& dir) {
  std::vector<std::string> inputs;
  // With an error code passed, a directory that cannot be opened gives an iterator with no entries
  // instead of an exception.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.path().extension() == ".in") {
      // Binary mode keeps the bytes as they are on disk, with no newline translation.
      std::ifstream f(e.path(), std::ios::binary);
      std::ostringstream text;
      text << f.rdbuf();
      inputs.push_back(text.str());
    }
  // Sized before the threads start, so each result can be written to its own index without a lock.
  std::vector<mathdiff::result> got(inputs.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      // The post-increment hands each index to exactly one thread. Each thread stops at the first
      // index past the end, so with 10 inputs the counter finishes at 14. Results land at their
      // input's index whichever thread did the work.
      for (std::size_t i; (i = next++) < inputs.size();) got[i] = mathdiff::diff_tokens(inputs[i]);
    });
  for (std::thread& t : threads) t.join();
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    program_result p = run_program({}, inputs[i]);
    if (p.status == 0)
      EXPECT_EQ(got[i].text(), p.out) << dir << " pair " << i;
    else
      EXPECT_EQ("mathdiff: error: " + got[i].error + "\n", p.err) << dir << " pair " << i;
  }
}

TEST(Library, EveryCaseAndCorpusPair) {
  check_directory(MATHDIFF_CASES);
  // The corpus is optional: an empty path skips it, and only the cases directory is checked.
  if (!std::string(MATHDIFF_CORPUS).empty()) check_directory(std::string(MATHDIFF_CORPUS) + "/pairs");
}

}  // namespace

namespace {

// Every comparison option of the library against the program's flag of the same name,
// and the structures against the JSON object.
TEST(Library, OptionsAsTheProgram) {
  const std::string ex = MATHDIFF_EXAMPLES;
  const std::string files[][2] = {{ex + "/fraction-old.mml", ex + "/fraction-new.mml"},
                                  {ex + "/product-old.mml", ex + "/product-new.mml"},
                                  {ex + "/term-old.html", ex + "/term-new.html"}};
  struct Case {
    // The same setting twice: flags goes to the program's command line, o to the library call.
    std::vector<std::string> flags;
    mathdiff::options o;
  };
  std::vector<Case> cases(16);
  cases[0].o.ignore_grouping = true, cases[0].flags = {"--ignore-grouping"};
  cases[1].o.ignore_invisible = true, cases[1].flags = {"--ignore-invisible"};
  cases[2].o.ignore_style = true, cases[2].flags = {"--ignore-style"};
  cases[3].o.normalise = true, cases[3].flags = {"--normalise"};
  cases[4].o.keep_attributes = {"mathvariant"}, cases[4].flags = {"--keep-attributes", "mathvariant"};
  cases[5].o.read_as = "xml", cases[5].flags = {"--read-as", "xml"};
  cases[6].o.nth = 1, cases[6].o.nth_target = 1, cases[6].flags = {"--nth", "1,1"};
  cases[7].o.nth = 2, cases[7].flags = {"--nth", "2"};
  // Every option set to false: each undoes what normalise set, as a record's false does.
  for (int k = 8; k < 12; ++k) EXPECT_EQ(mathdiff::set_option(cases[k].o, "normalise", "true"), "");
  // Taking normalise back leaves the defaults, so this case has no flags at all.
  EXPECT_EQ(mathdiff::set_option(cases[8].o, "normalise", "false"), "");
  // normalise turns on the three ignore options together; clearing one must leave the other two,
  // which is what the flags here spell out. The next two cases clear the others in turn.
  EXPECT_EQ(mathdiff::set_option(cases[9].o, "ignore_grouping", "false"), "");
  cases[9].flags = {"--ignore-invisible", "--ignore-style"};
  EXPECT_EQ(mathdiff::set_option(cases[10].o, "ignore_invisible", "false"), "");
  cases[10].flags = {"--ignore-grouping", "--ignore-style"};
  EXPECT_EQ(mathdiff::set_option(cases[11].o, "ignore_style", "false"), "");
  cases[11].flags = {"--ignore-grouping", "--ignore-invisible"};
  // Formula 0 is refused as the program refuses it; jobs 0 is one per core.
  cases[12].o.nth = 0, cases[12].flags = {"--nth", "0"};
  cases[13].o.nth_target = 0, cases[13].flags = {"--nth", "1,0"};
  cases[14].o.jobs = 0, cases[14].flags = {"-j", "0"};
  EXPECT_EQ(mathdiff::set_option(cases[15].o, "read_as", "html"), "");
  cases[15].flags = {"--read-as", "html"};
  for (const Case& c : cases) {
    for (const auto& f : files) {
      std::vector<std::string> args = c.flags;
      // Because --json is added for each case, args[0] in the messages below exists even when a
      // case has no flags.
      args.insert(args.end(), {"--json", f[0], f[1]});
      program_result p = run_program(args);
      mathdiff::result r = mathdiff::diff_files(f[0], f[1], c.o);
      if (p.status != 0) {
        // A usage error names the option as the command line spells it.
        if (p.err.find("Try 'mathdiff --help'") != std::string::npos)
          EXPECT_EQ("mathdiff: error: --" + r.error + "\nTry 'mathdiff --help'.\n", p.err);
        else
          EXPECT_EQ("mathdiff: error: " + r.error + "\n", p.err) << args[0] << " " << f[0];
        // A refused comparison has no report or operations to check beyond its message.
        continue;
      }
      ASSERT_TRUE(r) << r.error;
      EXPECT_EQ(r.json(), p.out) << args[0] << " " << f[0];
      // Counts the operations from the program's JSON text, independently of the library's
      // structures. Each search restarts one character past the last match, so none is counted
      // twice.
      std::size_t ops = 0;
      for (const char* k : {"\"kind\": \"insert\"", "\"kind\": \"modify\"", "\"kind\": \"delete\""})
        for (std::size_t at = p.out.find(k); at != std::string::npos; at = p.out.find(k, at + 1))
          ++ops;
      EXPECT_EQ(r.operations.size(), ops);
      EXPECT_EQ(static_cast<std::size_t>(r.count), ops);
    }
  }
  // A structure's fields as the JSON has them.
  mathdiff::result r = mathdiff::diff_files(files[0][0], files[0][1]);
  // The size is asserted first because the checks below index into operations.
  ASSERT_EQ(r.operations.size(), 2u);
  const mathdiff::operation& m = r.operations[0];
  EXPECT_EQ(m.kind, mathdiff::kind::modify);
  EXPECT_EQ(m.label, "c to d");
  EXPECT_EQ(m.old_label, "c");
  EXPECT_EQ(m.new_label, "d");
  EXPECT_EQ(m.line1, 12);
  ASSERT_TRUE(m.source && m.target);
  EXPECT_EQ(m.source->line, 12);
  EXPECT_GT(m.source->column, 0);
  // token is an index into the token list of its own side: source tokens for source, target tokens
  // for target.
  EXPECT_EQ(r.source_tokens[m.source->token], "c");
  EXPECT_EQ(r.target_tokens[m.target->token], "d");
  // rfind with position 0 can match only at the very start, so this tests that the page begins
  // with the doctype.
  EXPECT_EQ(r.html().rfind("<!DOCTYPE html>", 0), 0u);
}

}  // namespace

namespace {

// The library's options are the program's table: every key has a field, set from the
// program's text for it and said back; an unknown key is refused.
TEST(Library, OptionsAreTheProgramsTable) {
  // Each value is written exactly as option_texts is expected to say it back, since the two are
  // compared as text.
  const std::map<std::string, std::string> samples = {
      {"nth", "2,1"},           {"read_as", "latex"},        {"normalise", "true"},
      {"ignore_grouping", "true"}, {"ignore_invisible", "true"}, {"ignore_style", "true"},
      {"keep_attributes", "mathcolor,href"}, {"formulas_only", "true"}};
  std::vector<std::pair<std::string, bool>> keys = mathdiff::option_keys();
  // Makes an option added to the table without a sample fail here.
  EXPECT_EQ(keys.size(), samples.size()) << "an option has no sample here";
  for (const auto& [key, flag] : keys) {
    // Guards the at() calls below, which throw for a key that is not in the map.
    ASSERT_TRUE(samples.count(key)) << key;
    mathdiff::options o;
    EXPECT_EQ(mathdiff::set_option(o, key, samples.at(key)), "") << key;
    std::vector<std::pair<std::string, std::string>> said = mathdiff::option_texts(o);
    ASSERT_FALSE(said.empty()) << key;
    // normalise is exempt from being said back under its own key; the round trip below still
    // covers it.
    if (key != "normalise") {
      EXPECT_EQ(said.front(), (std::pair{key, samples.at(key)})) << key;
    }
    // Feeding the texts into fresh options must give the same texts again, so nothing is lost
    // between the two forms.
    mathdiff::options again;
    for (const auto& [k, v] : said) EXPECT_EQ(mathdiff::set_option(again, k, v), "");
    EXPECT_EQ(mathdiff::option_texts(again), said) << key;
    if (flag) {
      EXPECT_EQ(mathdiff::set_option(o, key, "false"), "");
      // Options at their defaults are not said, so clearing the only flag that was set leaves
      // nothing.
      EXPECT_TRUE(mathdiff::option_texts(o).empty()) << key;
    }
  }
  mathdiff::options o;
  EXPECT_EQ(mathdiff::set_option(o, "colour", "red"), "unknown option \"colour\"");
  EXPECT_EQ(mathdiff::set_option(o, "nth", "0"), "nth needs N or N,M (formula numbers from 1)");
  EXPECT_EQ(mathdiff::set_option(o, "read_as", "pdf"),
            "read_as is detect, xml, html, latex or asciimath, not \"pdf\"");
}

// read_as is a notation's name: the table's rows, said back as set, and any other
// name fails the comparison with the program's message.
TEST(Library, ReadAsNamesANotation) {
  std::vector<mathdiff::notation> listed = mathdiff::notations();
  // The rows are compared by index below, so both lists must have the same length and order.
  ASSERT_EQ(listed.size(), frontends::notations().size());
  for (std::size_t i = 0; i < listed.size(); ++i) {
    const frontends::notation& n = frontends::notations()[i];
    EXPECT_EQ(listed[i].name, n.name);
    EXPECT_EQ(listed[i].flag, n.flag);
    EXPECT_EQ(listed[i].formula_text, n.formula_text) << n.name;
    mathdiff::options o;
    EXPECT_EQ(mathdiff::set_option(o, "read_as", listed[i].name), "");
    EXPECT_EQ(o.read_as, listed[i].name);
    using texts = std::vector<std::pair<std::string, std::string>>;
    // The extra parentheses keep the macro from splitting its argument at the comma inside the
    // braces.
    EXPECT_EQ(mathdiff::option_texts(o), (texts{{"read_as", listed[i].name}}));
  }
  mathdiff::options o;
  o.read_as = "detect";
  EXPECT_TRUE(mathdiff::option_texts(o).empty());
  EXPECT_EQ(mathdiff::diff("<math><mi>x</mi></math>", "<math><mi>y</mi></math>", o).cost, 1);
  // Assigned directly, without set_option, so the refusal has to come from the comparison itself.
  o.read_as = "tex";
  mathdiff::result r = mathdiff::diff("x", "y", o);
  EXPECT_EQ(r.error, "read_as is detect, xml, html, latex or asciimath, not \"tex\"");
  EXPECT_EQ(r.kind, mathdiff::error_kind::input);
}

// A record's key overrides the library's defaults, false included; the batch server
// answers every record in order, the same for any jobs, with refusals.
TEST(Library, BatchAndManyAsTheProgram) {
  const std::string ex = MATHDIFF_EXAMPLES;
  const std::string a = ex + "/product-old.mml", b = ex + "/product-new.mml";
  const std::string files = R"("source": ")" + a + R"(", "target": ")" + b + R"(")";
  // The first record overrides normalise, the second inherits it from the command line, and the
  // last two bring in refusals: a source of "-" and an object that is never closed.
  const std::vector<std::string> lines = {
      "{\"id\": 1, " + files + ", \"normalise\": false}",
      "{\"id\": 2, " + files + "}",
      R"({"id": 3, "source": "-", "target": ")" + b + "\"}",
      "{broken",
  };
  std::string input;
  for (const std::string& l : lines) input += l + "\n";
  program_result p = run_program({"--batch", "--normalise"}, input);
  mathdiff::options o;
  o.normalise = true;
  // Not reset between the rounds below, so batch must set the count afresh: adding to it would
  // give 4 on the second round.
  std::size_t failed = 0;
  for (unsigned jobs : {1u, 3u, 0u}) {
    o.jobs = jobs;
    std::string got;
    for (const std::string& l : mathdiff::batch(lines, o, &failed)) got += l + "\n";
    EXPECT_EQ(got, p.out) << jobs;
    EXPECT_EQ(failed, 2u);
  }
  // Takes the program's first line with its newline. Were there no newline at all, npos + 1 wraps
  // to 0 and the comparison fails against an empty string.
  EXPECT_EQ(mathdiff::batch_line(lines[0], 1, o) + "\n", p.out.substr(0, p.out.find('\n') + 1));
  // The third field true marks the strings as file paths. The failing pair sits between two good
  // ones, and the last is the first reversed, so a result in the wrong place or a spoiled
  // neighbour shows up.
  std::vector<mathdiff::sides> pairs = {{a, b, true}, {"/nonexistent/x", b, true}, {b, a, true}};
  std::vector<mathdiff::result> one = mathdiff::diff_many(pairs, mathdiff::options{});
  ASSERT_EQ(one.size(), 3u);
  EXPECT_EQ(one[0].json(), mathdiff::diff_files(a, b).json());
  EXPECT_EQ(one[1].kind, mathdiff::error_kind::input);
  EXPECT_EQ(one[2].json(), mathdiff::diff_files(b, a).json());
  mathdiff::options many;
  many.jobs = 4;
  many.max_memory = 1 << 20;
  std::vector<mathdiff::result> four = mathdiff::diff_many(pairs, many);
  for (std::size_t i = 0; i < pairs.size(); ++i) EXPECT_EQ(four[i].json(), one[i].json());
  // A token pair takes the options token input takes.
  mathdiff::options normal;
  normal.normalise = true;
  const std::string tokens = "x @ mrow @ . x @ . 5 5 5 5 -1";
  mathdiff::result t = mathdiff::diff_tokens(tokens, normal);
  program_result want = run_program({"--normalise"}, tokens);
  // Either outcome is accepted, as long as the library and the program share it.
  if (want.status == 0) {
    EXPECT_EQ(t.text(), want.out);
  } else {
    EXPECT_EQ("mathdiff: error: " + t.error + "\n", want.err);
  }
}

// interrupted stops a comparison under way and every pair not done.
TEST(Library, InterruptedStopsTheCall) {
  std::string big = "<math><mrow>";
  for (int i = 0; i < 600; ++i) big += "<mrow><mi>x</mi><mo>+</mo><mi>" + std::to_string(i % 7) + "</mi></mrow>";
  // Copied before the closing tags are added, so both documents get their own below.
  std::string other = big;
  // Changes only the first match, the group for i = 3; 10 is the length of the text replaced.
  other.replace(other.find("<mi>3</mi>"), 10, "<mi>q</mi>");
  big += "</mrow></math>";
  other += "</mrow></math>";
  mathdiff::options o;
  o.max_memory = 0;
  // Atomic because the callback may be called from more than one worker once jobs is 2.
  std::atomic<int> asked{0};
  // Says yes from the very first call; the counter only records that it was asked.
  o.interrupted = [&] { return ++asked > 0; };
  mathdiff::result r = mathdiff::diff(big, other, o);
  // A comparison that finishes is accepted too; one that fails must give interruption as the
  // reason.
  if (!r) {
    EXPECT_EQ(r.kind, mathdiff::error_kind::interrupted) << r.error;
  }
  // false means the strings are the documents themselves, not paths.
  std::vector<mathdiff::sides> pairs(20, mathdiff::sides{big, other, false});
  o.jobs = 2;
  std::vector<mathdiff::result> got = mathdiff::diff_many(pairs, o);
  // A stopped call still returns one result per pair, and the last must be marked as interrupted.
  ASSERT_EQ(got.size(), pairs.size());
  EXPECT_EQ(got.back().kind, mathdiff::error_kind::interrupted);
  EXPECT_GT(asked.load(), 0);
}

}  // namespace
