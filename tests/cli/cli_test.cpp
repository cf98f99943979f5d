// The batch tool as a user runs it: the real program on real files in a scratch folder, its
// standard output, standard error, exit status and the files it leaves behind.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/common/test_support.h"

namespace fs = std::filesystem;

extern char** environ;

namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

std::string ReadWholeFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void WriteWholeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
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

// No listing comes near this size. A run that goes round memory for ever, streaming, reaches
// it in moments and the system stops it (SIGXFSZ), so it neither fills the disk nor waits for
// RunLimit.
constexpr rlim_t OutputLimit = rlim_t{64} << 20;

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

  // standardOutput: where the program's standard output goes instead of being captured.
  Outcome Run(const std::vector<std::string>& arguments, bool asNobody = false,
              const std::string& standardOutput = "") const {
    std::vector<std::string> command = {QUORVANE_CLI};
    if (asNobody && RunningAsRoot()) {
      // A copy in the scratch folder, since "nobody" may not reach into the build folder.
      const fs::path program = folder_ / ".quorvane-cli";
      fs::copy_file(QUORVANE_CLI, program, fs::copy_options::skip_existing);
      command = {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                 program.string()};
    }
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& argument : command) argv.push_back(argument.data());
    argv.push_back(nullptr);

    const fs::path outPath = folder_ / ".stdout";
    const fs::path errPath = folder_ / ".stderr";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string outTarget = standardOutput.empty() ? outPath.string() : standardOutput;
    posix_spawn_file_actions_addopen(&actions, 1, outTarget.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    pid_t child = 0;
    const int spawned = SpawnWithOutputLimit(child, argv, actions);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << argv[0];
    Outcome outcome{spawned == 0 ? WaitWithLimit(child) : -1, ReadWholeFile(outPath),
                    ReadWholeFile(errPath)};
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
      {"65535", "FFFF RET"}, {"$", "0000 RET"},     {"00010", "000A RET"},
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
    EXPECT_EQ(outcome.err, "");
  }
}

struct ErrorCase {
  std::vector<std::string> arguments;  // "@" stands for the scratch folder
  int status;
  std::string named;                   // what the message must name
};

// Every error: its exit status, one line on standard error naming the culprit, no listing.
TEST_F(CliTest, Errors) {
  File("prog.bin", Program);
  fs::create_directory(PathOf("folder"));
  const std::vector<ErrorCase> cases = {
      {{"@/missing.bin"}, 1, "@/missing.bin"},
      {{"@/folder"}, 1, "@/folder"},
      {{""}, 1, "file name"},
      {{"--start", "65536", "@/prog.bin"}, 2, "65536"},
      {{"--start", "$10000", "@/prog.bin"}, 2, "$10000"},
      // Both wrap to exactly 0 in 32 bits: still far above 65535.
      {{"--start", "4294967296", "@/prog.bin"}, 2, "4294967296"},
      {{"--start", "$100000000", "@/prog.bin"}, 2, "$100000000"},
      {{"--start", "12x", "@/prog.bin"}, 2, "12x"},
      {{"--start", "-5", "@/prog.bin"}, 2, "-5"},
      {{"--start", "0x100", "@/prog.bin"}, 2, "0x100"},
      {{"--start", "", "@/prog.bin"}, 2, "--start"},
      {{"--start=$$10", "@/prog.bin"}, 2, "$$10"},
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
      {{"@/prog.bin", "-o", "@/nowhere/out.asm"}, 1, "@/nowhere/out.asm"},
      {{"@/prog.bin", "-o", "@/folder"}, 1, "@/folder"},
      {{"@/prog.bin", "-o", ""}, 1, "file name"},
      {{"--export", "masm", "@/prog.bin"}, 2, "masm"},
      {{"--export", "pasmo", "--labels", "all", "@/prog.bin"}, 2, "all"},
      {{"--labels", "data", "@/prog.bin"}, 2, "--labels"},
      {{"--export", "z80asm", "--format", "no-bytes", "@/prog.bin"}, 2, "--format"},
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
    EXPECT_EQ(FolderEntries(), entries) << "the run left files behind";
  }
}

// A file the program may not open, and a folder it may not write in. Root may do both, so the
// program then runs as "nobody".
TEST_F(CliTest, RefusedOpenAndRefusedWrite) {
  const std::string secret = File("secret.bin", Program);
  fs::permissions(secret, fs::perms::none);
  const Outcome unreadable = Run({secret}, true);
  EXPECT_EQ(unreadable.status, 1);
  EXPECT_EQ(unreadable.out, "");
  EXPECT_NE(unreadable.err.find(secret), std::string::npos) << unreadable.err;
  EXPECT_EQ(unreadable.err.find("no such file"), std::string::npos) << unreadable.err;

  const fs::path locked = PathOf("locked");
  fs::create_directory(locked);
  const std::string old = "the listing of an earlier run\r\n";
  WriteWholeFile(locked / "out.asm", old);
  fs::permissions(locked, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  if (!RunningAsRoot()) fs::permissions(locked, fs::perms::owner_write, fs::perm_options::remove);
  const std::string output = (locked / "out.asm").string();
  const Outcome unwritable = Run({File("prog.bin", Program), "-o", output}, true);
  EXPECT_EQ(unwritable.status, 1);
  EXPECT_NE(unwritable.err.find(output), std::string::npos) << unwritable.err;
  EXPECT_EQ(ReadWholeFile(output), old);
  fs::permissions(locked, fs::perms::owner_all, fs::perm_options::add);
  EXPECT_EQ(std::distance(fs::directory_iterator(locked), fs::directory_iterator()), 1);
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
  const Outcome outcome = Run({File("prog.bin", Program)}, false, "/dev/full");
  EXPECT_EQ(outcome.status, 1);
  ASSERT_FALSE(outcome.err.empty());
  EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << "not one line: " << outcome.err;
  EXPECT_NE(outcome.err.find("standard output"), std::string::npos) << outcome.err;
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
