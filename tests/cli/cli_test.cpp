// The batch tool as a user runs it: the real program on real files in a scratch folder, its
// standard output, standard error, exit status and the files it leaves behind.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/assembled_program.h"
#include "tests/common/assemblers.h"
#include "tests/common/fifo.h"
#include "tests/common/files.h"
#include "tests/common/test_support.h"
#include "tests/formats/formats_fixture.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

struct RunOptions {
  bool asNobody = false;      // as the unprivileged user "nobody" when the tests run as root
  std::string fileSizeLimit;  // in bytes, for files the program writes
  fs::path standardInput;
  fs::path standardOutput;  // where standard output goes instead of being captured
};

RunOptions AsNobody() {
  RunOptions options;
  options.asNobody = true;
  return options;
}

RunOptions WithFileSizeLimit(const std::string& bytes) {
  RunOptions options;
  options.fileSizeLimit = bytes;
  return options;
}

RunOptions WithStandardInput(const fs::path& path) {
  RunOptions options;
  options.standardInput = path;
  return options;
}

// Root reads and writes whatever the file modes say; the cases that need a refused open run
// the program as the unprivileged user "nobody" instead.
bool RunningAsRoot() { return geteuid() == 0; }

// Every run here lists at most 65,536 lines, in well under a second. A run still going after this
// long is caught in a loop that never ends (a mark loop that cannot pass $FFFF, a listing
// that goes round memory): it is killed and the test fails, instead of the test hanging
// until its time limit with the program spinning on behind it.
constexpr auto RunLimit = std::chrono::seconds(10);

// The exit status, or -1 when the program did not exit by itself (a signal, or killed after
// RunLimit).
int WaitWithLimit(pid_t child) {
  const auto deadline = std::chrono::steady_clock::now() + RunLimit;
  int status = 0;
  while (waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      ADD_FAILURE() << "the program did not finish within " << RunLimit.count() << " s";
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// No listing here comes near this size (a whole 64 KiB image lists in under 4 MiB). A run
// that goes round memory for ever, streaming, reaches it in moments and the system stops it
// (SIGXFSZ), so it neither fills the disk nor waits for RunLimit.
constexpr rlim_t OutputLimit = rlim_t{16} << 20;

// What is kept of the output of a run that did not end by itself: enough to see what it was
// doing, and small enough that comparing it with the expected listing fails at once instead
// of printing and diffing megabytes.
constexpr std::size_t RunawayOutputKept = 4096;

std::string ReadOutput(const fs::path& path, bool endedByItself) {
  std::string text = ReadWholeFile(path);
  if (!endedByItself && text.size() > RunawayOutputKept) {
    text.resize(RunawayOutputKept);
    text += "\n[cut: the run did not end by itself]";
  }
  return text;
}

// The program inherits the limit; this process gets its own back at once.
int SpawnWithOutputLimit(pid_t& child, std::vector<char*>& argv,
                         const posix_spawn_file_actions_t& actions) {
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit limited = saved;
  limited.rlim_cur = std::min(saved.rlim_max, OutputLimit);
  setrlimit(RLIMIT_FSIZE, &limited);
  const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
  setrlimit(RLIMIT_FSIZE, &saved);
  return spawned;
}

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = MakeTemporaryFolder("quorvane-cli-test");
    ASSERT_FALSE(folder_.empty());
    // Open to every user, so that the program can also run as "nobody" in here.
    fs::permissions(folder_, fs::perms::all & ~fs::perms::group_write & ~fs::perms::others_write);
  }

  void TearDown() override {
    std::error_code error;
    for (const auto& entry : fs::recursive_directory_iterator(folder_, error)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, error);
    }
    fs::remove_all(folder_, error);
  }

  fs::path PathOf(const std::string& name) const { return folder_ / name; }

  // A leading "@" stands for the scratch folder.
  std::string InFolder(std::string text) const {
    if (text.starts_with("@")) text.replace(0, 1, folder_.string());
    return text;
  }

  std::string File(const std::string& name, const std::string& bytes) const {
    WriteWholeFile(PathOf(name), bytes);
    return PathOf(name).string();
  }

  Outcome Run(const std::vector<std::string>& arguments, const RunOptions& options = {}) const {
    std::vector<std::string> command = {QUORVANE_CLI};
    if (options.asNobody && RunningAsRoot()) {
      // A copy in the scratch folder, since "nobody" may not reach into the build folder.
      const fs::path program = folder_ / ".quorvane-cli";
      fs::copy_file(QUORVANE_CLI, program, fs::copy_options::skip_existing);
      command = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                 program.string()};
    }
    if (!options.fileSizeLimit.empty()) {
      command.insert(command.begin(), {"/usr/bin/prlimit", "--fsize=" + options.fileSizeLimit});
    }
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : command) argv.push_back(argument.data());
    argv.push_back(nullptr);

    const fs::path outPath = folder_ / ".stdout";
    const fs::path errPath = folder_ / ".stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string outTarget =
        options.standardOutput.empty() ? outPath.string() : options.standardOutput.string();
    if (!options.standardInput.empty()) {
      posix_spawn_file_actions_addopen(&actions, 0, options.standardInput.c_str(), O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 1, outTarget.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t child = 0;
    const int spawned = SpawnWithOutputLimit(child, argv, actions);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << argv[0];
    const int status = spawned == 0 ? WaitWithLimit(child) : -1;
    Outcome outcome{status, ReadOutput(outPath, status != -1), ReadOutput(errPath, status != -1)};
    fs::remove(outPath);
    fs::remove(errPath);
    return outcome;
  }

  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path folder_;
};

// The listing's lines as the program wrote them, each line's CR LF checked and taken off.
std::vector<std::string> Lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < bytes.size()) {
    const std::size_t end = bytes.find("\r\n", begin);
    EXPECT_NE(end, std::string::npos) << "last line without CR LF";
    if (end == std::string::npos) break;
    lines.push_back(bytes.substr(begin, end - begin));
    EXPECT_EQ(lines.back().find('\n'), std::string::npos) << "bare LF in " << lines.back();
    begin = end + 2;
  }
  return lines;
}

// LD A,$41 / a DEFB-worthy byte / RET.
const std::string Program = {'\x3E', '\x41', '\x7F', '\xC9'};

TEST_F(CliTest, ListsToStandardOutputInTheSavedFileBytes) {
  const Outcome outcome = Run({File("prog.bin", Program)});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(outcome.out,
            "0000       3E 41   LD A,$41\r\n"
            "0002          7F   LD A,A\r\n"
            "0003          C9   RET\r\n");
}

TEST_F(CliTest, OutputFileHoldsTheSameBytesAsStandardOutput) {
  const std::string input = File("prog.bin", Program);
  const std::string expected = Run({"--format", "bytes-as-comments", input}).out;
  ASSERT_FALSE(expected.empty());
  for (const std::vector<std::string>& option :
       {std::vector<std::string>{"-o", PathOf("a.asm").string()},
        std::vector<std::string>{"--output", PathOf("b.asm").string()},
        std::vector<std::string>{"--output=" + PathOf("c.asm").string()}}) {
    std::vector<std::string> arguments = {"--format", "bytes-as-comments", input};
    arguments.insert(arguments.end(), option.begin(), option.end());
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, "");
  }
  for (const char* name : {"a.asm", "b.asm", "c.asm"}) {
    EXPECT_EQ(ReadWholeFile(PathOf(name)), expected) << name;
  }
  // Nothing but the input and the three listings: no temporary file is left over.
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"a.asm", "b.asm", "c.asm", "prog.bin"}));
}

TEST_F(CliTest, ReplacesALongerExistingOutputFile) {
  const std::string output = File("out.lst", std::string(10000, 'x'));
  const Outcome outcome = Run({File("prog.bin", Program), "-o", output});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(Lines(ReadWholeFile(output)).size(), 3u);
}

TEST_F(CliTest, EveryFormat) {
  const std::string input = File("prog.bin", {'\x01', '\x34', '\x12'});
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{}, "0000    01 34 12   LD BC,$1234"},
      {{"--format", "bytes-after-address"}, "0000    01 34 12   LD BC,$1234"},
      {{"--format", "bytes-as-comments"}, "0000 LD BC,$1234 ; 01 34 12 "},
      {{"--format", "no-bytes"}, "0000 LD BC,$1234"},
      {{"--format=no-bytes"}, "0000 LD BC,$1234"},
  };
  for (const auto& [options, line] : cases) {
    std::vector<std::string> arguments = options;
    arguments.push_back(input);
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, line + "\r\n");
  }
}

TEST_F(CliTest, StartAddressInEveryNotation) {
  const std::string input = File("prog.bin", {'\xC9'});
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"32768", "8000 RET"}, {"$8000", "8000 RET"}, {"#8000", "8000 RET"},
      {"$abCD", "ABCD RET"}, {"#ff", "00FF RET"},   {"0", "0000 RET"},
      {"65535", "FFFF RET"}, {"00010", "000A RET"},
  };
  for (const auto& [start, line] : cases) {
    const Outcome outcome = Run({"--format", "no-bytes", "--start", start, input});
    EXPECT_EQ(outcome.status, 0) << start << ": " << outcome.err;
    EXPECT_EQ(outcome.out, line + "\r\n") << start;
  }
}

// Marks apply in the order given: a later range wins where they overlap.
TEST_F(CliTest, MarksAndRangesInOrder) {
  const std::string input =
      File("prog.bin", {'\x41', '\x42', '\x34', '\x12', '\x3E', '\x07', '\x00'});
  const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> cases = {
      {{"--byte", "$8000-$8001", "--word", "#8002"},
       {"8000 DEFB $41;A", "8001 DEFB $42;B", "8002 DEFW $1234", "8004 LD A,$07", "8006 NOP"}},
      {{"--byte", "32768-32774", "--code", "$8004-$8005"},
       {"8000 DEFB $41;A", "8001 DEFB $42;B", "8002 DEFB $34;4", "8003 DEFB $12",
        "8004 LD A,$07", "8006 DEFB $00"}},
      {{"--code", "$8000-$8006", "--byte", "$8000-$8006", "--word", "$8000", "--code=$8000"},
       {"8000 LD B,C", "8001 DEFB $42;B", "8002 DEFB $34;4", "8003 DEFB $12", "8004 DEFB $3E;>",
        "8005 DEFB $07", "8006 DEFB $00"}},
      {{"--word", "$8005"}, {"8000 LD B,C", "8001 LD B,D", "8002 INC (HL)", "8003 LD (DE),A",
                             "8004 LD A,$07", "8006 NOP"}},
      // Ranges that end at the top of memory; a later --start wins over the first.
      {{"--byte", "0-$FFFF"},
       {"8000 DEFB $41;A", "8001 DEFB $42;B", "8002 DEFB $34;4", "8003 DEFB $12",
        "8004 DEFB $3E;>", "8005 DEFB $07", "8006 DEFB $00"}},
      {{"--start", "$FFFF", "--byte", "$FFFF"}, {"FFFF DEFB $41;A"}},
  };
  for (const auto& [marks, lines] : cases) {
    std::vector<std::string> arguments = {"--start", "$8000", "--format", "no-bytes", input};
    arguments.insert(arguments.end(), marks.begin(), marks.end());
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(Lines(outcome.out), lines) << testing::PrintToString(marks);
  }
}

// The listing covers exactly the bytes stored: up to the end of the file, or up to and
// including $FFFF.
TEST_F(CliTest, ListsEveryStoredByte) {
  struct Case {
    std::size_t size;
    std::string start;
    std::size_t lines;
    std::string first;
    std::string last;
    bool warns;
  };
  const std::vector<Case> cases = {
      {2048, "$8000", 2048, "8000 NOP", "87FF NOP", false},
      {65536, "0", 65536, "0000 NOP", "FFFF NOP", false},
      {65535, "1", 65535, "0001 NOP", "FFFF NOP", false},
      {100, "65500", 36, "FFDC NOP", "FFFF NOP", true},
      {65537, "0", 65536, "0000 NOP", "FFFF NOP", true},
      {1, "$FFFF", 1, "FFFF NOP", "FFFF NOP", false},
  };
  for (const Case& test : cases) {
    const std::string input = File("image.bin", std::string(test.size, '\0'));
    const Outcome outcome = Run({"--format", "no-bytes", "--start", test.start, input});
    SCOPED_TRACE(testing::Message() << test.size << " bytes at " << test.start);
    EXPECT_EQ(outcome.status, 0);
    const std::vector<std::string> lines = Lines(outcome.out);
    ASSERT_EQ(lines.size(), test.lines);
    EXPECT_EQ(lines.front(), test.first);
    EXPECT_EQ(lines.back(), test.last);
    if (test.warns) {
      EXPECT_NE(outcome.err.find("End of memory"), std::string::npos) << outcome.err;
      EXPECT_NE(outcome.err.find(input), std::string::npos) << outcome.err;
    } else {
      EXPECT_EQ(outcome.err, "");
    }
  }
}

// The export takes the start, the marks and the output file as the listing does. That the
// sources assemble back is tested in tests/export with the assemblers themselves.
TEST_F(CliTest, ExportsASourceWithStartMarksAndLabels) {
  // $8000: LD HL,$8005 / JR $8000 / "A" / RET
  const std::string input = File("prog.bin", {'\x21', '\x05', '\x80', '\x18', '\xFB', 'A', '\xC9'});
  const std::string output = PathOf("prog.z80").string();
  const Outcome outcome =
      Run({"--export", "z80asm", "--start=$8000", "--byte", "$8005", "-o", output, input});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(ReadWholeFile(output),
            "        ORG $8000\r\n"
            "L8000:\r\n"
            "        LD HL,$8005\r\n"
            "        JR L8000\r\n"
            "        DEFB $41                ; 'A'\r\n"
            "        RET\r\n");
  const Outcome data = Run({"--export=pasmo", "--labels=data", "--start", "$8000", "--byte",
                            "$8005", input});
  EXPECT_EQ(data.status, 0) << data.err;
  EXPECT_NE(data.out.find("        LD HL,L8005\r\n"), std::string::npos) << data.out;
  EXPECT_NE(data.out.find("L8005:\r\n        DEFB $41"), std::string::npos) << data.out;
  const Outcome whereFrom = Run({"--export", "pasmo", "--xref-comments", "--start=$8000", input});
  EXPECT_EQ(whereFrom.status, 0) << whereFrom.err;
  EXPECT_NE(whereFrom.out.find("L8000:                          ; from L8000+3\r\n"),
            std::string::npos)
      << whereFrom.out;
}

// $8000: CALL $8008 / CALL $8008 / JR $8000 / LD A,(HL) / RET
const std::string CallingProgram = "\xCD\x08\x80\xCD\x08\x80\x18\xF8\x7E\xC9";

// A traced listing shows the labels the export makes, on their own lines and in the operands;
// --no-names lists as before names existed.
TEST_F(CliTest, ATracedListingShowsNamesUnlessAskedNotTo) {
  const std::string input = File("calls.bin", CallingProgram);
  const std::vector<std::string> common = {"--format", "no-bytes", "--start", "$8000", input};
  const std::vector<std::string> plain = {"8000 CALL $8008", "8003 CALL $8008", "8006 JR $8000",
                                          "8008 LD A,(HL)", "8009 RET"};
  const Outcome untraced = Run(common);
  EXPECT_EQ(Lines(untraced.out), plain);
  std::vector<std::string> traced = {"--trace"};
  traced.insert(traced.end(), common.begin(), common.end());
  const Outcome named = Run(traced);
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(Lines(named.out),
            (std::vector<std::string>{"L8000:", "8000 CALL L8008", "8003 CALL L8008",
                                      "8006 JR L8000", "L8008:", "8008 LD A,(HL)", "8009 RET"}));
  traced.insert(traced.begin(), "--no-names");
  EXPECT_EQ(Run(traced).out, untraced.out);
}

// A project's names show as the desktop program shows them.
TEST_F(CliTest, AProjectsNamesShow) {
  File("calls.bin", CallingProgram);
  File("calls.qvp",
       "quorvane-project 1\nimage \"calls.bin\"\nsize 10\nsha256 d61347fe3c64bc42aa674712d6b58f39888fbfa53a06fce4e6dd980a4b27fc45\n"
       "start $8000\nlayout no-bytes\nlabel $8008 print\n");
  const std::vector<std::string> named = {"8000 CALL print", "8003 CALL print", "8006 JR $8000",
                                          "print:", "8008 LD A,(HL)", "8009 RET"};
  const Outcome outcome = Run({"--project", PathOf("calls.qvp").string()});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(Lines(outcome.out), named);
}

// --xref ends each line that items refer to with where they are, in address order.
TEST_F(CliTest, XrefSaysWhereEachReferredLineIsReferredFrom) {
  const std::string input = File("calls.bin", CallingProgram);
  const Outcome outcome = Run({"--format", "no-bytes", "--xref", "--start", "$8000", input});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(Lines(outcome.out),
            (std::vector<std::string>{"8000 CALL $8008; from $8006", "8003 CALL $8008",
                                      "8006 JR $8000", "8008 LD A,(HL); from $8000 $8003",
                                      "8009 RET"}));
  const Outcome both = Run({"--xref", "--trace", "--format", "no-bytes", "--start", "$8000", input});
  EXPECT_NE(both.out.find("L8008:\r\n8008 LD A,(HL); from $8000 $8003\r\n"), std::string::npos)
      << both.out;
}

TEST_F(CliTest, EmptyFileListsNothing) {
  const Outcome outcome = Run({File("empty.bin", "")});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "");
}

TEST_F(CliTest, Help) {
  for (const char* option : {"-h", "--help"}) {
    const Outcome outcome = Run({option});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_NE(outcome.out.find("--start ADDR"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("--export DIALECT"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("--rst N:ARGS"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("--xref-comments"), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.err, "");
  }
}

struct ErrorCase {
  std::vector<std::string> arguments;  // "@" stands for the scratch folder
  int status;
  std::string named;                   // what the message must name
  std::string cause = "";              // and the cause it must give, where it matters
};

// Every error: its exit status, one line on standard error naming the culprit, no listing.
TEST_F(CliTest, Errors) {
  File("prog.bin", Program);
  fs::create_directory(PathOf("folder"));
  const std::string socketPath = PathOf("socket").string();
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::vector<ErrorCase> cases = {
      {{"@/missing.bin"}, 1, "@/missing.bin", "no such file"},
      {{"@/folder"}, 1, "@/folder", "folder"},
      {{"@/socket"}, 1, "@/socket", "not a regular file"},
      {{"@/prog.bin/inside"}, 1, "@/prog.bin/inside", "no such file"},
      {{""}, 2, "file name"},
      {{"--start", "65536", "@/prog.bin"}, 2, "65536"},
      {{"--start", "$10000", "@/prog.bin"}, 2, "$10000"},
      // Both wrap to exactly 0 in 32 bits: still far above 65535.
      {{"--start", "4294967296", "@/prog.bin"}, 2, "4294967296"},
      {{"--start", "$100000000", "@/prog.bin"}, 2, "$100000000"},
      {{"--start", "12x", "@/prog.bin"}, 2, "12x"},
      {{"--start", "-5", "@/prog.bin"}, 2, "-5"},
      {{"--start", "0x100", "@/prog.bin"}, 2, "0x100"},
      {{"--start", "", "@/prog.bin"}, 2, "--start"},
      {{"--start=", "@/prog.bin"}, 2, "--start"},
      {{"--start", "$", "@/prog.bin"}, 2, "'$'"},
      {{"--start", "#", "@/prog.bin"}, 2, "'#'"},
      {{"--start=$", "@/prog.bin"}, 2, "'$'"},
      {{"--start=$$10", "@/prog.bin"}, 2, "$$10"},
      {{"--byte", "$", "@/prog.bin"}, 2, "'$'"},
      {{"--word", "#-$10", "@/prog.bin"}, 2, "#-$10"},
      {{"--byte", "5-2", "@/prog.bin"}, 2, "5-2"},
      {{"--word", "$10-", "@/prog.bin"}, 2, "$10-"},
      {{"--code", "x", "@/prog.bin"}, 2, "x"},
      {{"--byte", "0-70000", "@/prog.bin"}, 2, "0-70000"},
      {{"--bogus", "@/prog.bin"}, 2, "--bogus"},
      {{"-x", "@/prog.bin"}, 2, "-x"},
      {{"--format", "wide", "@/prog.bin"}, 2, "wide"},
      {{}, 2, "file"},
      {{"--format", "no-bytes"}, 2, "file"},
      {{"@/prog.bin", "@/prog.bin"}, 2, "file"},
      {{"@/prog.bin", "--start"}, 2, "--start"},
      {{"@/prog.bin", "-o=x"}, 2, "-o=x"},
      {{"@/prog.bin", "--output="}, 2, "--output"},
      {{"@/prog.bin", "-o", ""}, 2, "file name"},
      {{"@/prog.bin", "-o", "@/nowhere/out.asm"}, 1, "@/nowhere/out.asm", "no such file"},
      {{"@/prog.bin", "-o", "@/folder"}, 1, "@/folder", "is a directory"},
      {{"--export", "masm", "@/prog.bin"}, 2, "masm"},
      {{"--export", "pasmo", "--labels", "all", "@/prog.bin"}, 2, "all"},
      {{"--labels", "data", "@/prog.bin"}, 2, "--labels"},
      {{"--xref-comments", "@/prog.bin"}, 2, "--xref-comments"},
      {{"--export", "z80asm", "--format", "no-bytes", "@/prog.bin"}, 2, "--format"},
      {{"--entry", "5", "@/prog.bin"}, 2, "--trace"},
      {{"--rst", "8:byte", "@/prog.bin"}, 2, "--trace"},
      {{"@/prog.bin", "--trace-report"}, 2, "--trace"},
      {{"--trace", "--entry", "$10000", "@/prog.bin"}, 2, "$10000"},
      {{"--trace", "--rst", "8", "@/prog.bin"}, 2, "8"},
      {{"--trace", "--rst", "8:bytes", "@/prog.bin"}, 2, "8:bytes"},
      {{"--trace", "--rst", "8:bytes:0", "@/prog.bin"}, 2, "8:bytes:0"},
      {{"--trace", "--rst", "8:bytes:257", "@/prog.bin"}, 2, "8:bytes:257"},
      {{"--trace", "--rst=x:word", "@/prog.bin"}, 2, "x:word"},
      {{"--trace", "--rst", "$18:text", "@/prog.bin"}, 2, "$18:text"},
      {{"--trace=1", "@/prog.bin"}, 2, "--trace=1"},
      {{"--input", "cassette", "@/prog.bin"}, 2, "cassette"},
      {{"--input", "tap", "--start", "5", "@/prog.bin"}, 2, "--start",
       "a tap file says where its bytes load"},
      {{"--input", "raw", "--project", "@/p.qvp"}, 2, "--input", "project"},
      {{"--input", "hex", "@/prog.bin"}, 1, "@/prog.bin", "line 1: not a HEX record"},
      {{"--input", "sna", "@/prog.bin"}, 1, "@/prog.bin", "truncated .sna snapshot"},
      {{"--export", "pasmo", "--no-names", "@/prog.bin"}, 2, "--no-names"},
      {{"--export", "pasmo", "--xref", "@/prog.bin"}, 2, "--xref"},
  };
  const std::vector<std::string> entries = FolderEntries();
  for (const ErrorCase& error : cases) {
    std::vector<std::string> arguments;
    for (const std::string& argument : error.arguments) arguments.push_back(InFolder(argument));
    const std::string named = InFolder(error.named);
    const Outcome outcome = Run(arguments);
    SCOPED_TRACE(testing::PrintToString(arguments));
    EXPECT_EQ(outcome.status, error.status);
    EXPECT_EQ(outcome.out, "");
    ASSERT_FALSE(outcome.err.empty());
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << "not one line: " << outcome.err;
    EXPECT_NE(outcome.err.find(named), std::string::npos) << outcome.err;
    EXPECT_NE(outcome.err.find(error.cause), std::string::npos) << outcome.err;
    EXPECT_EQ(FolderEntries(), entries) << "the run left files behind";
  }
  close(listener);
}

// A file the program may not open or reach, and a file it may not write. Root may do all of
// it, so the program then runs as "nobody".
TEST_F(CliTest, RefusedOpenAndRefusedWrite) {
  const std::string secret = File("secret.bin", Program);
  fs::permissions(secret, fs::perms::none);
  fs::create_directory(PathOf("closed"));
  const std::string unreachable = File("closed/prog.bin", Program);
  fs::permissions(PathOf("closed"), fs::perms::none);
  for (const std::string& input : {secret, unreachable}) {
    const Outcome outcome = Run({input}, AsNobody());
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "quorvane-cli: '" + input + "': permission denied\n");
  }

  const fs::path locked = PathOf("locked");
  fs::create_directory(locked);
  const std::string old = "the listing of an earlier run\r\n";
  WriteWholeFile(locked / "out.asm", old);
  fs::permissions(locked / "out.asm", fs::perms::owner_read | fs::perms::others_read);
  const std::string output = (locked / "out.asm").string();
  const Outcome unwritable = Run({File("prog.bin", Program), "-o", output}, AsNobody());
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_EQ(unwritable.err,
            "quorvane-cli: '" + output + "': not replaced: permission denied\n");
  EXPECT_EQ(ReadWholeFile(output), old);
  EXPECT_EQ(std::distance(fs::directory_iterator(locked), fs::directory_iterator()), 1);
}

struct OverwriteCase {
  std::vector<std::string> arguments;  // "@" stands for the scratch folder
  std::string refused;                 // the file named in the message
  std::string because;                 // behind "': "
};

// No file written replaces a file read - the image, also the one a project names, the project
// and the symbol file, through symbolic and hard links - nor another file written: each is
// refused before anything is written, and every file stays as it was.
TEST_F(CliTest, RefusesToWriteOverAFileItReads) {
  const std::string input = File("prog.bin", Program);
  fs::create_symlink("prog.bin", PathOf("link.bin"));
  fs::create_hard_link(input, PathOf("hard.bin"));
  const std::string symbols = "start EQU $0000\n";
  File("names.sym", symbols);
  const std::string project = "quorvane-project 1\nimage \"prog.bin\"\nsize 4\nsha256 " +
                              std::string(64, '0') + "\nstart $0000\nlayout no-bytes\n";
  File("prog.qvp", project);
  fs::create_symlink("out.lst", PathOf("out-link.lst"));
  const std::string isInput = "is the input file, not replaced";
  const std::vector<OverwriteCase> cases = {
      {{"@/prog.bin", "-o", "@/prog.bin"}, "@/prog.bin", isInput},
      {{"@/prog.bin", "-o", "@/link.bin"}, "@/link.bin", isInput},
      {{"@/prog.bin", "-o", "@/hard.bin"}, "@/hard.bin", isInput},
      {{"@/prog.bin", "-o", "/dev/null", "--symbols-out", "@/prog.bin"}, "@/prog.bin", isInput},
      {{"@/prog.bin", "--symbols-out", "@/link.bin"}, "@/link.bin", isInput},
      {{"@/prog.bin", "--symbols-out", "@/hard.bin"}, "@/hard.bin", isInput},
      {{"--project", "@/prog.qvp", "-o", "/dev/null", "--symbols-out", "@/prog.bin"},
       "@/prog.bin", isInput},
      {{"--project", "@/prog.qvp", "-o", "@/hard.bin"}, "@/hard.bin", isInput},
      {{"--project", "@/prog.qvp", "--symbols-out", "@/prog.qvp"}, "@/prog.qvp", isInput},
      {{"--symbols", "@/names.sym", "--symbols-out", "@/x.sym", "-o", "@/names.sym",
        "@/prog.bin"}, "@/names.sym", isInput},
      {{"--symbols", "@/names.sym", "--symbols-out", "@/names.sym", "@/prog.bin"},
       "@/names.sym", isInput},
      {{"@/prog.bin", "-o", "@/out.lst", "--symbols-out", "@/out.lst"}, "@/out.lst",
       "is also the output file, not replaced"},
      {{"@/prog.bin", "-o", "@/out.lst", "--symbols-out", "@/out-link.lst"}, "@/out-link.lst",
       "is also the output file, not replaced"},
  };
  const std::vector<std::string> entries = FolderEntries();
  for (const OverwriteCase& test : cases) {
    std::vector<std::string> arguments;
    for (const std::string& argument : test.arguments) arguments.push_back(InFolder(argument));
    SCOPED_TRACE(testing::PrintToString(arguments));
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "quorvane-cli: '" + InFolder(test.refused) + "': " + test.because + "\n");
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(ReadWholeFile(input), Program);
    EXPECT_EQ(ReadWholeFile(PathOf("names.sym")), symbols);
    EXPECT_EQ(ReadWholeFile(PathOf("prog.qvp")), project);
    EXPECT_EQ(FolderEntries(), entries) << "a file was written";
  }
}

const std::string ProgramListing = "0000 LD A,$41\r\n0002 LD A,A\r\n0003 RET\r\n";

// What editors do: a link is followed and its target replaced, a hard link shares the new
// content, and the file keeps its mode and owner.
TEST_F(CliTest, ReplacingKeepsLinksModeAndOwner) {
  const std::string input = File("prog.bin", Program);
  File("real.asm", "old");
  fs::create_symlink("real.asm", PathOf("link.asm"));
  fs::create_symlink(PathOf("link.asm"), PathOf("chain.asm"));
  fs::create_symlink("made.asm", PathOf("dangling.asm"));
  File("shared.asm", "old");
  fs::create_hard_link(PathOf("shared.asm"), PathOf("other-name.asm"));
  File("private.asm", "old");
  fs::permissions(PathOf("private.asm"), fs::perms::owner_read | fs::perms::owner_write);
  File("group.asm", "old");
  fs::permissions(PathOf("group.asm"), fs::perms::owner_read | fs::perms::owner_write |
                                           fs::perms::group_read);
  File("nobodys.asm", "old");
  if (RunningAsRoot()) {
    ASSERT_EQ(chown(PathOf("nobodys.asm").c_str(), 65534, 65534), 0);
  }
  const std::vector<std::string> entries = FolderEntries();

  for (const char* output : {"chain.asm", "dangling.asm", "shared.asm", "private.asm",
                             "group.asm", "nobodys.asm"}) {
    const Outcome outcome = Run({"--format", "no-bytes", input, "-o", PathOf(output).string()});
    EXPECT_EQ(outcome.status, 0) << output << ": " << outcome.err;
  }

  for (const char* name : {"real.asm", "made.asm", "shared.asm", "other-name.asm", "private.asm",
                           "group.asm", "nobodys.asm"}) {
    EXPECT_EQ(ReadWholeFile(PathOf(name)), ProgramListing) << name;
  }
  for (const char* name : {"link.asm", "chain.asm", "dangling.asm"}) {
    EXPECT_TRUE(fs::is_symlink(PathOf(name))) << name;
  }
  EXPECT_EQ(fs::status(PathOf("private.asm")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(PathOf("group.asm")).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  struct stat nobodys;
  ASSERT_EQ(stat(PathOf("nobodys.asm").c_str(), &nobodys), 0);
  EXPECT_EQ(nobodys.st_uid, RunningAsRoot() ? 65534u : geteuid());
  std::vector<std::string> expected = entries;
  expected.push_back("made.asm");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FolderEntries(), expected) << "a temporary file was left behind";
}

// Another user's files, written as "nobody": a file it may not write is left alone, one it may
// write keeps its owner and mode, and a writable file in a folder it may not write in is
// written in place.
TEST_F(CliTest, AnotherUsersFilesAsNobody) {
  if (!RunningAsRoot()) {
    GTEST_SKIP() << "needs root to make files of another user";
  }
  const std::string input = File("prog.bin", Program);
  fs::create_directory(PathOf("public"));
  fs::permissions(PathOf("public"), fs::perms::all | fs::perms::sticky_bit);
  fs::create_directory(PathOf("readonly"));
  const std::string old = "old\r\n";
  struct Case {
    std::string name;
    fs::perms mode;
    bool written;
  };
  const fs::perms everyone = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const fs::perms everyoneWrites = everyone | fs::perms::owner_write | fs::perms::group_write |
                                   fs::perms::others_write;
  const std::vector<Case> cases = {
      {"public/protected.asm", everyone, false},
      {"public/shared.asm", everyoneWrites, true},
      {"readonly/writable.asm", everyoneWrites, true},
  };
  for (const Case& test : cases) {
    WriteWholeFile(PathOf(test.name), old);
    fs::permissions(PathOf(test.name), test.mode);
  }
  fs::permissions(PathOf("readonly"), fs::perms::all & ~fs::perms::group_write &
                                          ~fs::perms::others_write);

  for (const Case& test : cases) {
    const std::string output = PathOf(test.name).string();
    const Outcome outcome =
        Run({"--format", "no-bytes", input, "-o", output}, AsNobody());
    SCOPED_TRACE(test.name);
    EXPECT_EQ(outcome.status, test.written ? 0 : 1) << outcome.err;
    if (!test.written) {
      EXPECT_EQ(outcome.err, "quorvane-cli: '" + output + "': not replaced: permission denied\n");
    }
    EXPECT_EQ(ReadWholeFile(output), test.written ? ProgramListing : old);
    struct stat written;
    ASSERT_EQ(stat(output.c_str(), &written), 0);
    EXPECT_EQ(written.st_uid, 0u);
    EXPECT_EQ(fs::status(output).permissions(), test.mode);
  }
  const Outcome created = Run({input, "-o", PathOf("readonly/new.asm").string()},
                              AsNobody());
  EXPECT_EQ(created.status, 1);
  EXPECT_NE(created.err.find("cannot be created: permission denied"), std::string::npos)
      << created.err;
  EXPECT_EQ(std::distance(fs::directory_iterator(PathOf("public")), fs::directory_iterator()), 2);
  EXPECT_EQ(std::distance(fs::directory_iterator(PathOf("readonly")), fs::directory_iterator()), 1);
}

// A run killed while it wrote once left its temporary file beside the output; such files never
// stand in the way of a later run.
TEST_F(CliTest, LeftoverTemporaryFilesDoNotBlockAWrite) {
  for (int index = 0; index < 100; ++index) File("out.asm.save-" + std::to_string(index), "x");
  File("out.asm.save-AbC123", "x");
  const Outcome outcome =
      Run({"--format", "no-bytes", File("prog.bin", Program), "-o", PathOf("out.asm").string()});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(ReadWholeFile(PathOf("out.asm")), ProgramListing);
}

// Past the file-size limit, which by default ends a process with SIGXFSZ, the write fails and
// says why; the old file stays and no temporary file is left.
TEST_F(CliTest, FileSizeLimitLeavesTheOldFile) {
  const std::string old = "the listing of an earlier run\r\n";
  const std::string output = File("lim.asm", old);
  const std::string input = File("image.bin", std::string(4096, '\0'));
  const Outcome outcome = Run({input, "-o", output}, WithFileSizeLimit("1000"));
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "quorvane-cli: '" + output + "': cannot be written: file too large\n");
  EXPECT_EQ(ReadWholeFile(output), old);
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"image.bin", "lim.asm"}));
}


// A pipe, a FIFO, standard input and devices are read as a Unix tool reads them, up to the 64 KiB
// of memory.
TEST_F(CliTest, ReadsPipesAndDevices) {
  const fs::path fifo = PathOf("image.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  std::thread writer(FeedFifo, fifo, Program);
  Outcome outcome = Run({"--format", "no-bytes", fifo.string()});
  writer.join();
  EXPECT_EQ(outcome.out, ProgramListing) << outcome.err;

  // What the shell's <(command) gives: a pipe, named /dev/fd/N.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  fcntl(ends[1], F_SETFD, FD_CLOEXEC);
  ASSERT_EQ(write(ends[1], Program.data(), Program.size()), static_cast<ssize_t>(Program.size()));
  close(ends[1]);
  outcome = Run({"--format", "no-bytes", "/dev/fd/" + std::to_string(ends[0])});
  close(ends[0]);
  EXPECT_EQ(outcome.out, ProgramListing) << outcome.err;

  outcome = Run({"--format", "no-bytes", "/dev/stdin"},
                WithStandardInput(File("prog.bin", Program)));
  EXPECT_EQ(outcome.out, ProgramListing) << outcome.err;

  outcome = Run({"/dev/null"});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out + outcome.err, "");

  // A device without end fills memory and no more.
  outcome = Run({"--format", "no-bytes", "--start", "$FF00", "/dev/zero"});
  EXPECT_EQ(outcome.status, 0);
  const std::vector<std::string> lines = Lines(outcome.out);
  ASSERT_EQ(lines.size(), 256u);
  EXPECT_EQ(lines.front(), "FF00 NOP");
  EXPECT_EQ(lines.back(), "FFFF NOP");
  EXPECT_EQ(outcome.err, "quorvane-cli: warning: End of memory: '/dev/zero' gives more than 256 "
                         "bytes, 256 stored up to $FFFF\n");
}

// The size in the warning is the file's own, also past what 32 bits hold.
TEST_F(CliTest, EndOfMemoryGivesTheSizeOfAHugeFile) {
  const fs::path huge = PathOf("huge.bin");
  WriteWholeFile(huge, "");
  fs::resize_file(huge, (uint64_t{1} << 32) + 5);  // sparse: takes no room on disk
  const Outcome outcome = Run({"--format", "no-bytes", "--start", "$FFFE", huge.string()});
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.out, "FFFE NOP\r\nFFFF NOP\r\n");
  EXPECT_EQ(outcome.err, "quorvane-cli: warning: End of memory: '" + huge.string() +
                             "' holds 4294967301 bytes, 2 stored up to $FFFF\n");
}

TEST_F(CliTest, FailedRunLeavesTheOutputFileAsItWas) {
  const std::string old = "kept\r\n";
  const std::string output = File("out.asm", old);
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{PathOf("missing.bin").string(), "-o", output},
        std::vector<std::string>{"--start", "70000", File("prog.bin", Program), "-o", output}}) {
    EXPECT_NE(Run(arguments).status, 0);
    EXPECT_EQ(ReadWholeFile(output), old);
  }
}

// A listing that cannot be written to standard output (a full disk) is an error, not a
// silent success.
TEST_F(CliTest, FailedWriteToStandardOutput) {
  RunOptions toFullDisk;
  toFullDisk.standardOutput = "/dev/full";
  const Outcome outcome = Run({File("prog.bin", Program)}, toFullDisk);
  EXPECT_EQ(outcome.status, 1);
  ASSERT_FALSE(outcome.err.empty());
  EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << "not one line: " << outcome.err;
  EXPECT_NE(outcome.err.find("standard output"), std::string::npos) << outcome.err;
}

// /dev/stdout, /dev/fd/1 and a link to them mean the open descriptor, written through where
// it stands: a file the shell opened for appending keeps what it held, and output written
// around the program's stays. The shell does the redirecting here, as users do.
TEST_F(CliTest, StandardOutputByNameIsWrittenThroughNotReplaced) {
  const std::string input = File("prog.bin", Program);
  fs::create_symlink("/dev/stdout", PathOf("out-link"));
  const std::string cli = std::string("'") + QUORVANE_CLI + "' --format no-bytes '" + input + "'";
  const std::string listing = ProgramListing;
  for (const std::string& name :
       std::vector<std::string>{"/dev/stdout", "/dev/fd/1", PathOf("out-link").string()}) {
    SCOPED_TRACE(name);
    const std::string appended = File("appended.txt", "KEEP\n");
    EXPECT_EQ(std::system((cli + " -o " + name + " >> '" + appended + "'").c_str()), 0);
    EXPECT_EQ(ReadWholeFile(appended), "KEEP\n" + listing);
    const std::string around = PathOf("around.txt").string();
    EXPECT_EQ(std::system(("(echo header; " + cli + " -o " + name + "; echo footer) > '" +
                           around + "'").c_str()),
              0);
    EXPECT_EQ(ReadWholeFile(around), "header\n" + listing + "footer\n");
    const std::string piped = PathOf("piped.txt").string();
    EXPECT_EQ(std::system((cli + " -o " + name + " | cat > '" + piped + "'").c_str()), 0);
    EXPECT_EQ(ReadWholeFile(piped), listing);
  }
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"appended.txt", "around.txt", "out-link",
                                                        "piped.txt", "prog.bin"}));
}

// Standard output past the file-size limit ends with a message, as a file written with -o
// does, not with the signal that would end the program without one.
TEST_F(CliTest, StandardOutputPastTheFileSizeLimit) {
  const Outcome outcome =
      Run({File("image.bin", std::string(4096, '\0'))}, WithFileSizeLimit("1000"));
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "quorvane-cli: cannot write to standard output\n");
}

// A pipe or a device as the output (-o /dev/stdout) is written through, not replaced by a file.
TEST_F(CliTest, OutputToAPipe) {
  const fs::path pipe = PathOf("listing.pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
  // Opened for reading first, without waiting, so that the program's open for writing succeeds.
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  const Outcome outcome = Run({File("prog.bin", Program), "--format", "no-bytes", "-o", pipe});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  std::string received(4096, '\0');
  const ssize_t count = read(reader, received.data(), received.size());
  close(reader);
  received.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
  EXPECT_EQ(received, "0000 LD A,$41\r\n0002 LD A,A\r\n0003 RET\r\n");
  EXPECT_TRUE(fs::is_fifo(pipe));
}

}  // namespace

std::string Hex4(uint32_t value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value);
  return text;
}

// The line of a listing that starts at address; "" when none does.
std::string LineAt(const std::vector<std::string>& lines, uint32_t address) {
  for (const std::string& line : lines) {
    if (line.starts_with(Hex4(address) + " ")) return line;
  }
  return "";
}

// The ROM of the test programs, traced end to end: every byte is listed on the side its source
// puts it, and the one jump whose target is computed is reported.
TEST_F(CliTest, TraceListsCodeAsInstructionsAndDataAsDataAndReportsWhereTheFlowIsLost) {
  const AssembledProgram rom =
      AssembleFile(fs::path(QUORVANE_TEST_PROGRAMS) / "rom.asm", folder_);
  ASSERT_TRUE(rom.assembled) << rom.messages;
  const std::string input = PathOf("rom.bin").string();
  // Without the trace's labels, each line starts with its address.
  const std::vector<std::string> options = {"--trace", "--no-names", "--rst", "8:byte",
                                            "--rst=$18:string", "--format", "no-bytes", input};
  const Outcome outcome = Run(options);
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.err, "");
  const std::vector<std::string> lines = Lines(outcome.out);
  EXPECT_EQ(ListedAsCode(lines, rom.origin, rom.End()), rom.code);
  const uint16_t commands = rom.Label("commands");
  const uint16_t errorNumber = rom.Label("bad_command") + 1;
  EXPECT_EQ(LineAt(lines, commands), Hex4(commands) + " DEFW $" + Hex4(rom.Label("cmd_list")));
  EXPECT_EQ(LineAt(lines, errorNumber), Hex4(errorNumber) + " DEFB $02");
  EXPECT_EQ(LineAt(lines, rom.Label("msg_ok")), Hex4(rom.Label("msg_ok")) + " DEFB $4F;O");

  std::vector<std::string> reporting = options;
  reporting.insert(reporting.begin(), "--trace-report");
  const Outcome reported = Run(reporting);
  EXPECT_EQ(reported.out, outcome.out);
  // The lost flows come first, then the regions of the trace from the first byte on.
  const std::string lost =
      Hex4(rom.Label("bad_command") - 1) + ": flow lost: jump to an address computed at run time\n";
  EXPECT_EQ(reported.err.substr(0, lost.size() + 6), lost + "$" + Hex4(rom.origin) + "-");
}

// An entry starts a path where nothing else does; the marks given win over the trace.
TEST_F(CliTest, TraceTakesEntriesAndKeepsTheMarksGiven) {
  std::ofstream(PathOf("tool.asm")) << R"asm(
        org $8000
        ld a,1
        ret
helper: ld b,2
        ld c,3
        jr $-$40
        db "Helper",0
)asm";
  const AssembledProgram tool = AssembleFile(PathOf("tool.asm"), folder_);
  ASSERT_TRUE(tool.assembled) << tool.messages;
  const std::string input = PathOf("tool.bin").string();
  const auto run = [&](std::vector<std::string> options) {
    options.insert(options.end(), {"--trace", "--start", "$8000", "--format", "no-bytes", input});
    const Outcome outcome = Run(options);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    return Lines(outcome.out);
  };
  EXPECT_EQ(LineAt(run({}), 0x8003), "8003 DEFB $06");
  EXPECT_EQ(LineAt(run({"--entry", "$8003"}), 0x8003), "8003 LD B,$02");
  const std::vector<std::string> marked = run({"--entry", "$8003", "--byte", "$8005"});
  EXPECT_EQ(std::vector<std::string>(marked.begin() + 2, marked.begin() + 6),
            (std::vector<std::string>{"8003 LD B,$02", "8005 DEFB $0E", "8006 DEFB $03",
                                      "8007 DEFB $18"}));
  // A run of code marks is entered at its start: the text is listed as the code it would be.
  const std::vector<std::string> forced = run({"--code", "$8009-$800F"});
  EXPECT_EQ(LineAt(forced, 0x8009), "8009 LD C,B");
  EXPECT_EQ(LineAt(forced, 0x800E), "800E LD (HL),D");
}

// Traced and exported, the ROM's texts come out as DEFM, and the source still assembles back to
// the ROM's bytes with both assemblers.
TEST_F(CliTest, TracedExportWritesTextsAsDefmAndAssemblesBack) {
  const AssembledProgram rom =
      AssembleFile(fs::path(QUORVANE_TEST_PROGRAMS) / "rom.asm", folder_);
  ASSERT_TRUE(rom.assembled) << rom.messages;
  for (const std::string& assembler : AssemblerNames()) {
    SCOPED_TRACE(assembler);
    const std::string source = PathOf("traced-" + assembler + ".asm").string();
    const Outcome outcome = Run({"--trace", "--rst", "8:byte", "--rst", "$18:string", "--export",
                                 assembler, "-o", source, PathOf("rom.bin").string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    const std::string text = ReadWholeFile(source);
    EXPECT_NE(text.find("        DEFM \"Nonsense in command\",$0D,$00\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("        DEFM \"LIS\",$D4\r\n"), std::string::npos) << text;
    const Assembly assembly = Assemble(assembler, source, folder_);
    ASSERT_TRUE(assembly.succeeded) << assembly.messages;
    EXPECT_EQ(assembly.bytes, rom.bytes);
  }
}

// ---- Projects and symbol files -----------------------------------------------------------------

// $8000: LD A,1 / CALL $800A / JR $8000 / "Hi",0 / RET
const std::string NamedProgram = {'\x3E', '\x01', '\xCD', '\x0A', '\x80', '\x18',
                                  '\xF9', 'H',    'i',    '\0',   '\xC9'};

std::string Sha256Of(const fs::path& path) {
  const std::string output =
      assembled_program_detail::RunCapturing("sha256sum '" + path.string() + "'");
  return output.substr(0, 64);
}

class ProjectTest : public CliTest {
 protected:
  // prog.bin and a project on it, in the given layout, with marks, labels and comments; one
  // comment stands inside the JR, which no line starts at.
  std::string WriteProject(const std::string& layout) {
    const fs::path image = File("prog.bin", NamedProgram);
    return File("prog.qvp",
                "quorvane-project 1\n"
                "image \"prog.bin\"\n"
                "size 11\n"
                "sha256 " + Sha256Of(image) + "\n"
                "start $8000\n"
                "layout " + layout + "\n"
                "mark byte $8007-$8009\n"
                "label $8000 start\n"
                "label $800A done\n"
                "comment $8002 \"call it\"\n"
                "comment $8006 \"inside\"\n"
                "comment $800A \"back\"\n");
  }

  // The listing of the same marks from the command line, with the comments in place.
  std::string ExpectedListing(const std::string& layout) {
    const Outcome plain = Run({"--start", "$8000", "--format", layout, "--byte", "$8007-$8009",
                               PathOf("prog.bin").string()});
    EXPECT_EQ(plain.status, 0) << plain.err;
    const std::map<std::string, std::string> comments = {
        {"8002", "call it"}, {"8005", "moved from $8006: inside"}, {"800A", "back"}};
    std::string expected;
    std::istringstream lines(plain.out);
    for (std::string line; std::getline(lines, line);) {
      line.pop_back();  // the CR
      const auto comment = comments.find(line.substr(0, 4));
      if (comment != comments.end()) line = line.substr(0, line.find(';')) + ";" + comment->second;
      expected += line + "\r\n";
    }
    return expected;
  }
};

TEST_F(ProjectTest, ListsWhatTheProjectDescribesInEveryLayout) {
  for (const std::string layout : {"no-bytes", "bytes-as-comments", "bytes-after-address"}) {
    SCOPED_TRACE(layout);
    const std::string project = WriteProject(layout);
    // The names of the project show as in AProjectsNamesShow; here the layout and comments.
    const Outcome outcome = Run({"--project", project, "--no-names"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, ExpectedListing(layout));
  }
}

// Options beside the project win over its own or add to them.
TEST_F(ProjectTest, OptionsBesideTheProjectWin) {
  const std::string project = WriteProject("bytes-after-address");
  const Outcome outcome = Run({"--project", project, "--format", "no-bytes", "--code",
                               "$8007-$8009"});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("8002 CALL done;call it\r\n"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("8007 LD C,B\r\n"), std::string::npos) << outcome.out;
}

// The export uses the project's labels and comments and assembles back with both assemblers;
// --symbols adds names and --symbols-out writes every label.
TEST_F(ProjectTest, ExportsWithItsLabelsAndComments) {
  const std::string project = WriteProject("no-bytes");
  File("more.sym", "text EQU $8007\n");
  for (const std::string& assembler : AssemblerNames()) {
    SCOPED_TRACE(assembler);
    const fs::path source = PathOf("prog." + assembler);
    const fs::path labels = PathOf("labels.sym");
    const Outcome outcome =
        Run({"--project", project, "--export", assembler, "--labels", "data", "--symbols",
             PathOf("more.sym").string(), "--symbols-out", labels.string(), "-o", source.string()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const std::string text = ReadWholeFile(source);
    EXPECT_NE(text.find("start:\r\n        LD A,$01\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("        CALL done               ; call it\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("        JR start                ; inside\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("text:\r\n        DEFB $48"), std::string::npos) << text;
    EXPECT_EQ(ReadWholeFile(labels), "start EQU $8000\ntext EQU $8007\ndone EQU $800A\n");
    const Assembly assembly = Assemble(assembler, source, folder_);
    ASSERT_TRUE(assembly.succeeded) << assembly.messages;
    EXPECT_EQ(std::string(assembly.bytes.begin(), assembly.bytes.end()), NamedProgram);
  }
}

// Without --export, --symbols-out writes the labels an export would define, beside the listing.
TEST_F(ProjectTest, SymbolsOutBesideTheListing) {
  const std::string input = File("prog.bin", NamedProgram);
  const fs::path labels = PathOf("labels.sym");
  const Outcome outcome = Run({"--start", "$8000", "--symbols-out", labels.string(), input});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, Run({"--start", "$8000", input}).out);
  EXPECT_EQ(ReadWholeFile(labels), "L8000 EQU $8000\nL800A EQU $800A\n");
}

// --labels reaches the labels written by --symbols-out without an export: data also names
// the address that LD HL loads.
TEST_F(ProjectTest, DataLabelsWrittenWithoutAnExport) {
  const std::string input = File("data.bin", std::string{'\x21', '\x04', '\x80', '\xC9', '\x01'});
  const fs::path labels = PathOf("labels.sym");
  for (const auto& [kind, expected] :
       std::vector<std::pair<std::string, std::string>>{{"data", "L8004 EQU $8004\n"},
                                                        {"code", ""}}) {
    SCOPED_TRACE(kind);
    const Outcome outcome = Run({"--start", "$8000", "--labels", kind, "--symbols-out",
                                 labels.string(), "-o", "/dev/null", input});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(ReadWholeFile(labels), expected);
  }
}

struct ProjectVariant {
  const char* name;
  std::string projectName;  // in the scratch folder
  std::string before;       // put before the project's text
  std::string image;        // the image line's path
  std::string start;
  std::string standardInput;  // "" for none
  bool listed;              // the listing of the image, or nothing with an end-of-memory warning
};

// Projects as the desktop program saves and reads them: a start outside memory lists nothing
// and is no failure, a byte-order mark is skipped, a backslash is part of a file name, and an
// image that can be read only once - a FIFO, standard input - is read once and checked.
TEST_F(ProjectTest, ProjectsTheDesktopProgramReads) {
  const std::string image = File("prog.bin", NamedProgram);
  const fs::path fifo = PathOf("image.fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const std::vector<ProjectVariant> variants = {
      {"start-below-memory", "below.qvp", "", "prog.bin", "-5", "", false},
      {"start-above-memory", "above.qvp", "", "prog.bin", "65536", "", false},
      {"byte-order-mark", "p.qvp", "\xEF\xBB\xBF", "prog.bin", "$8000", "", true},
      {"backslash", "my\\project.qvp", "", "prog.bin", "$8000", "", true},
      {"fifo", "p.qvp", "", "image.fifo", "$8000", "", true},
      {"standard-input", "p.qvp", "", "/dev/stdin", "$8000", image, true},
  };
  const std::string listing =
      Run({"--start", "$8000", "--format", "no-bytes", image}).out;
  for (const ProjectVariant& variant : variants) {
    SCOPED_TRACE(variant.name);
    const std::string project =
        File(variant.projectName, variant.before + "quorvane-project 1\nimage \"" + variant.image +
                                      "\"\nsize 11\nsha256 " + Sha256Of(image) + "\nstart " +
                                      variant.start + "\nlayout no-bytes\n");
    std::thread writer;
    if (variant.image == "image.fifo") writer = std::thread(FeedFifo, fifo, NamedProgram);
    const Outcome outcome =
        Run({"--project", project}, WithStandardInput(variant.standardInput));
    if (writer.joinable()) writer.join();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, variant.listed ? listing : "");
    EXPECT_EQ(outcome.err, variant.listed ? "" : "quorvane-cli: warning: End of memory: '" + image +
                                                     "' holds 11 bytes, 0 stored up to $FFFF\n");
  }
  // Where the desktop program has nothing to export, neither has the batch tool.
  const Outcome exported = Run({"--project", PathOf("below.qvp").string(), "--export", "pasmo"});
  EXPECT_EQ(exported.status, 1);
  EXPECT_NE(exported.err.find("quorvane-cli: nothing to export"), std::string::npos) << exported.err;
  EXPECT_EQ(exported.out, "");
}

TEST_F(ProjectTest, RefusesAnImageThatChanged) {
  const std::string project = WriteProject("no-bytes");
  const std::string output = PathOf("out.lst").string();
  std::string changed = NamedProgram;
  changed[1] = '\x02';
  File("prog.bin", changed);
  Outcome outcome = Run({"--project", project, "-o", output});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "quorvane-cli: '" + PathOf("prog.bin").string() +
                             "': its SHA-256 differs from the project's\n");
  File("prog.bin", NamedProgram + "!");
  outcome = Run({"--project", project, "-o", output});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.err, "quorvane-cli: '" + PathOf("prog.bin").string() +
                             "': its size is 12 bytes, the project's 11\n");
  EXPECT_FALSE(fs::exists(output));
}

// A symbol file that an editor saved with a byte-order mark reads as the same names.
TEST_F(ProjectTest, SymbolFileWithAByteOrderMark) {
  const std::string input = File("prog.bin", NamedProgram);
  const std::string symbols = File("names.sym", "\xEF\xBB\xBFtext EQU $8007\n");
  const fs::path labels = PathOf("labels.sym");
  const Outcome outcome = Run({"--start", "$8000", "--symbols", symbols, "--symbols-out",
                               labels.string(), "-o", "/dev/null", input});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(ReadWholeFile(labels), "L8000 EQU $8000\ntext EQU $8007\nL800A EQU $800A\n");
}

struct BadInputCase {
  const char* name;
  const char* option;     // --project or --symbols
  std::string content;
  const char* message;    // behind "quorvane-cli: 'FILE': "
};

// Each is refused with one line that names the file and the line, status 1, and nothing
// written: neither the listing nor the labels.
TEST_F(ProjectTest, MalformedProjectAndSymbolFiles) {
  const std::string project = ReadWholeFile(WriteProject("no-bytes"));
  const std::vector<BadInputCase> cases = {
      {"truncated", "--project", project.substr(0, project.find("start")),
       "line 5: the file ends before its \"start\" statement: it is cut short"},
      {"binary", "--project", std::string("\x7F" "ELF\x02\x01\x01\0\0", 9),
       "line 1: binary content (a NUL byte), not a project file"},
      {"unknown", "--project", project + "bookmark $8000\n", "line 13: unknown statement \"bookmark\""},
      {"range", "--project", project + "comment $10000 \"x\"\n",
       "line 13: address $10000 is out of range ($0000 to $FFFF)"},
      {"duplicate-label", "--project",
       project.substr(0, project.find("comment")) + "label $800B start\n",
       "line 10: the label \"start\" is given twice"},
      {"symbols-truncated", "--symbols", "a1 EQU $8000\nb1 EQU", "line 2: not a symbol: \"NAME EQU value\" or \"name = value\" expected"},
      {"symbols-binary", "--symbols", std::string("\0\0\0\0", 4), "line 1: binary content, not a symbol file"},
      {"symbols-range", "--symbols", "far EQU 10000H\n", "line 1: the value 10000H of far is above $FFFF"},
      {"symbols-duplicate", "--symbols", "here EQU 1\nhere EQU 1\n", "line 2: 'here' is given twice"},
      {"symbols-name", "--symbols", "DJNZ EQU 1\n", "line 1: 'DJNZ' is not a name both assemblers take as a label"},
  };
  const std::string output = PathOf("out.asm").string();
  const std::string labels = PathOf("out.sym").string();
  for (const BadInputCase& bad : cases) {
    SCOPED_TRACE(bad.name);
    const std::string file = File(std::string(bad.name) + ".txt", bad.content);
    std::vector<std::string> arguments = {bad.option, file, "--export", "pasmo", "-o", output,
                                          "--symbols-out", labels};
    if (std::string(bad.option) == "--symbols") arguments.push_back(PathOf("prog.bin").string());
    const Outcome outcome = Run(arguments);
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, "quorvane-cli: '" + file + "': " + bad.message + "\n");
    EXPECT_EQ(outcome.out, "");
    EXPECT_FALSE(fs::exists(output));
    EXPECT_FALSE(fs::exists(labels));
  }
}

// ---- Container files -----------------------------------------------------------------------

std::string AsText(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

const std::string BloadProgram =
    " org 0C000h\ntable: db 1,2,3,4,5\nstart: ld hl,table\n call fetch\n ret\n"
    "fetch: ld a,(hl)\n ret\n end start\n";

// Each listed and traced as the same bytes given raw at their address with their entry.
TEST_F(CliTest, InputListsAndTracesAContainerAsItsBytesAtTheirAddress) {
  struct Case {
    std::string input;
    std::string file;
    std::string raw;
    std::vector<std::string> rawOptions;
  };
  const std::string com = " org 100h\n ld c,9\n ld de,text\n call 5\n rst 0\ntext: db \"hi$\"\n";
  const std::string hex = " org 6000h\nstart: ld hl,text\n ret\ntext: ds 40,'*'\n end start\n";
  const std::vector<Case> cases = {
      {"bload", AsText(Pasmo(BloadProgram, "--msx")), AsText(Pasmo(BloadProgram, "--bin")),
       {"--start", "$C000", "--entry", "$C005"}},
      {"com", AsText(Pasmo(com, "--bin")), AsText(Pasmo(com, "--bin")),
       {"--start", "$0100", "--entry", "$0100"}},
      {"hex", AsText(Pasmo(hex, "--hex")), AsText(Pasmo(hex, "--bin")), {"--start", "$6000"}},
      {"auto", AsText(Pasmo(hex, "--hex")), AsText(Pasmo(hex, "--bin")), {"--start", "$6000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    const std::string file = File("program." + c.input, c.file);
    const std::string raw = File("program.bin", c.raw);
    const Outcome read = Run({"--input", c.input, "--trace", "--trace-report", file});
    std::vector<std::string> rawArguments = {"--trace", "--trace-report", raw};
    rawArguments.insert(rawArguments.begin(), c.rawOptions.begin(), c.rawOptions.end());
    const Outcome expected = Run(rawArguments);
    ASSERT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.out, expected.out);
    const std::string chosen =
        c.input == "auto" ? "quorvane-cli: '" + file + "': read as hex: the text is Intel HEX records\n"
                          : "";
    EXPECT_EQ(read.err, chosen + expected.err);
  }
}

TEST_F(CliTest, CartridgeHeaderComesOutAsNamedDataAndInitIsTraced) {
  const std::string rom = File(
      "game.rom", AsText(Pasmo(" org 4000h\n db \"AB\"\n dw init,0,0,0\n ds 6\n"
                               "init: ld hl,text\n ret\ntext: db \"Hello\",0\n ds 6000h-$,0\n",
                               "--bin")));
  const Outcome outcome = Run({"--input", "msx-rom", "--trace", "--format", "no-bytes", rom});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  const std::vector<std::string> lines = Lines(outcome.out);
  ASSERT_GT(lines.size(), 14u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7),
            (std::vector<std::string>{"4000 DEFB $41;AB", "4001 DEFB $42;B", "4002 DEFW $4010;INIT",
                                      "4004 DEFW $0000;STATEMENT", "4006 DEFW $0000;DEVICE",
                                      "4008 DEFW $0000;TEXT", "400A DEFB $00;RESERVED"}));
  EXPECT_EQ(lines[12], "4010 LD HL,$4014");
  EXPECT_EQ(lines[13], "4013 RET");
}

// Two CODE blocks and a BASIC loader, whose note goes to standard error; the export writes both
// blocks, each after its ORG, and assembles back to them.
TEST_F(CliTest, TapeExportAssemblesBackToEachBlock) {
  const std::string high = " org 9000h\n ld a,2\n ret\n";
  const std::string low = " org 8000h\nstart: call 9000h\n jr start\n end start\n";
  const std::string tape = File("two.tap", AsText(Joined({Pasmo(high, "--tapbas"),
                                                          Pasmo(low, "--tap")})));
  for (const std::string& assembler : AssemblerNames()) {
    SCOPED_TRACE(assembler);
    const std::string source = PathOf("tape-" + assembler + ".asm").string();
    const Outcome outcome =
        Run({"--input", "tap", "--trace", "--export", assembler, "-o", source, tape});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.err.find("': note: block 2: BASIC program"), std::string::npos)
        << outcome.err;
    const Assembly assembly = Assemble(assembler, source, folder_);
    ASSERT_TRUE(assembly.succeeded) << assembly.messages;
    Bytes expected = Pasmo(low, "--bin");
    if (assembler == "pasmo") expected.resize(0x1000, 0);  // pasmo fills between the ORGs
    const Bytes highBytes = Pasmo(high, "--bin");
    expected.insert(expected.end(), highBytes.begin(), highBytes.end());
    EXPECT_EQ(assembly.bytes, expected);
  }
}

TEST_F(CliTest, StartIsRefusedWhenAutoFindsAContainer) {
  const std::string hex = File("p.hex", AsText(Pasmo(" org 6000h\n ret\n", "--hex")));
  const Outcome outcome = Run({"--input", "auto", "--start", "$8000", hex});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_NE(outcome.err.find("--start moves only a raw file: a hex file says where its bytes load"),
            std::string::npos) << outcome.err;
  // A file that is raw after all still moves.
  const std::string raw = File("p.bin", Program);
  const Outcome moved = Run({"--input", "auto", "--start", "$8000", "--format", "no-bytes", raw});
  ASSERT_EQ(moved.status, 0) << moved.err;
  EXPECT_EQ(Lines(moved.out).front(), "8000 LD A,$41");
}

// The project says which loader read its image, and the image is read through it again.
TEST_F(ProjectTest, ProjectWithALoaderReadsItsImageThroughIt) {
  const std::string code = " org 8000h\nstart: call 9000h\n jr start\n";
  const std::string tape = File("one.tap", AsText(Pasmo(code, "--tap")));
  File("one.qvp", "quorvane-project 1\n"
                  "image \"one.tap\"\n"
                  "size " + std::to_string(fs::file_size(tape)) + "\n"
                  "sha256 " + Sha256Of(tape) + "\n"
                  "loader tap\n"
                  "start $0000\n"
                  "layout no-bytes\n");
  const Outcome project = Run({"--project", PathOf("one.qvp").string()});
  const Outcome direct = Run({"--input", "tap", "--format", "no-bytes", tape});
  ASSERT_EQ(project.status, 0) << project.err;
  EXPECT_EQ(project.out, direct.out);
  EXPECT_EQ(Lines(project.out).front(), "8000 CALL $9000");
}

namespace {

// CALL $1234 a byte a line, written from its last byte to its first: one piece in address order,
// listed as the instruction and exported after one ORG.
TEST_F(CliTest, HexRecordsOutOfOrderAreOnePiece) {
  const std::string hex =
      File("backwards.hex", ":0100020012EB\r\n:0100010034CA\r\n:01000000CD32\r\n:00000001FF\r\n");
  const Outcome listed = Run({"--input", "hex", "--format", "no-bytes", hex});
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_EQ(listed.out, "0000 CALL $1234\r\n");
  const Outcome exported = Run({"--input", "hex", "--export", "pasmo", hex});
  ASSERT_EQ(exported.status, 0) << exported.err;
  EXPECT_EQ(exported.out, "        ORG $0000\r\n        CALL $1234\r\n");
}

TEST_F(CliTest, HexFileWithOnlyAnEndRecordIsRefused) {
  const std::string hex = File("empty.hex", ":00000001FF\r\n");
  for (const char* input : {"hex", "auto"}) {
    SCOPED_TRACE(input);
    const Outcome outcome = Run({"--input", input, hex});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find("quorvane-cli: '" + hex +
                               "': the HEX file holds no data records to load\n"),
              std::string::npos)
        << outcome.err;
  }
}

// A system ROM is no cartridge: named .rom, it is read raw from $0000, and the choice says so.
TEST_F(CliTest, AutoReadsARomThatIsNoCartridgeRaw) {
  std::string bios(0x8000, '\xFF');
  bios[0] = '\xF3';  // DI
  const std::string rom = File("bios.rom", bios);
  const Outcome outcome = Run({"--input", "auto", "--format", "no-bytes", rom});
  ASSERT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "quorvane-cli: '" + rom +
                             "': read as raw: the name ends in .rom, as any ROM dump's may, and "
                             "the content is no MSX cartridge\n");
  EXPECT_EQ(Lines(outcome.out).front(), "0000 DI");
  EXPECT_EQ(Lines(outcome.out).size(), 0x8000u);
}

}  // namespace
