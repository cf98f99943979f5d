// Replacing a file in a process that a signal ends while it writes, or on a disk without room
// for the new content: the old file stays as it was and the temporary file goes. Each case runs
// in a child process of its own.
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "platform/platform.h"
#include "tests/common/files.h"
#include "tests/common/test_support.h"

namespace {

namespace fs = std::filesystem;

struct SignalCase {
  int signal;
  bool ignoredByStarter;  // the process was started with the signal ignored, as nohup does
  bool hardLinked = false;  // a second name for the file: it is written in place
};

void PrintTo(const SignalCase& test, std::ostream* out) {
  *out << strsignal(test.signal) << (test.ignoredByStarter ? " (ignored)" : "")
       << (test.hardLinked ? " (hard linked)" : "");
}

class SignalWhileWriting : public ::testing::TestWithParam<SignalCase> {
 protected:
  void SetUp() override {
    folder = MakeTemporaryFolder("quorvane-replace");
    ASSERT_FALSE(folder.empty());
    std::ofstream(folder / "out.asm", std::ios::binary) << OldContent;
  }
  void TearDown() override { fs::remove_all(folder); }

  // Begins replacing the file, writes part of the new content and sends itself the signal;
  // then finishes, if it is still there. Never returns.
  [[noreturn]] void ReplaceAndSignal(const SignalCase& test) const {
    const rlimit noCoreFile{0, 0};
    setrlimit(RLIMIT_CORE, &noCoreFile);
    if (test.ignoredByStarter) std::signal(test.signal, SIG_IGN);
    FileReplacement replacement;
    if (BeginReplacing((folder / "out.asm").string(), replacement) != WriteOutcome::Written) {
      _exit(10);
    }
    WriteReplacement(replacement, "the new listing, ");
    raise(test.signal);
    WriteReplacement(replacement, "written to its end\r\n");
    _exit(FinishReplacing(replacement) == WriteOutcome::Written ? 0 : 11);
  }

  std::size_t EntryCount() const {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  }

  const std::string OldContent = "the old listing\r\n";
  fs::path folder;
};

TEST_P(SignalWhileWriting, LeavesTheOldFileOrTheWholeNewOne) {
  const SignalCase& test = GetParam();
  if (test.hardLinked) fs::create_hard_link(folder / "out.asm", folder / "link.asm");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) ReplaceAndSignal(test);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);

  if (test.ignoredByStarter) {
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(ReadWholeFile(folder / "out.asm"), "the new listing, written to its end\r\n");
  } else {
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), test.signal);
    EXPECT_EQ(ReadWholeFile(folder / "out.asm"), OldContent);
  }
  if (test.hardLinked) {
    EXPECT_EQ(ReadWholeFile(folder / "link.asm"), ReadWholeFile(folder / "out.asm"));
  }
  EXPECT_EQ(EntryCount(), test.hardLinked ? 2u : 1u) << "a temporary file was left behind";
}

const SignalCase SignalCases[] = {
    {SIGHUP, false}, {SIGINT, false}, {SIGQUIT, false}, {SIGTERM, false}, {SIGINT, true},
    {SIGTERM, false, true}, {SIGINT, true, true},
};

INSTANTIATE_TEST_SUITE_P(Signals, SignalWhileWriting, ::testing::ValuesIn(SignalCases),
                         [](const auto& info) {
                           return std::string(sigabbrev_np(info.param.signal)) +
                                  (info.param.ignoredByStarter ? "_ignored" : "") +
                                  (info.param.hardLinked ? "_hard_linked" : "");
                         });

// ---- Without room for the new content ---------------------------------------------------------

// What runs out while the new content is written: the room on a full disk (a small file system
// of its own, mounted where the system lets a test mount one), or the room the file-size limit
// leaves.
enum class Shortage { FullDisk, FileSizeLimit };

struct RoomCase {
  const char* name;
  Shortage shortage;
  bool hardLinked;  // a second name for the file: it is written in place
  std::size_t oldSize;
  std::size_t newSize;
};

void PrintTo(const RoomCase& test, std::ostream* out) { *out << test.name; }

class RoomRunsOut : public ::testing::TestWithParam<RoomCase> {
 protected:
  void SetUp() override {
    folder = MakeTemporaryFolder("quorvane-room");
    ASSERT_FALSE(folder.empty());
    fs::create_directory(Disk());
  }
  void TearDown() override { fs::remove_all(folder); }

  fs::path Disk() const { return folder / "disk"; }

  // A file system of 64 KiB of its own, in a mount namespace of the process's own; false when
  // the system lets no test mount one.
  bool MountSmallDisk() const {
    return unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("quorvane-test", Disk().c_str(), "tmpfs", 0, "size=64k") == 0;
  }

  // Takes away the room behind the first 12 KiB of a file, or every byte the disk has left.
  void TakeRoom(Shortage shortage) const {
    if (shortage == Shortage::FileSizeLimit) {
      rlimit limit{};
      getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = 12 * 1024;
      setrlimit(RLIMIT_FSIZE, &limit);
      return;
    }
    std::ofstream filler(Disk() / "filler", std::ios::binary);
    const std::string block(4096, 'f');
    while (filler.write(block.data(), block.size())) filler.flush();
  }

  void GiveRoomBack(Shortage shortage) const {
    if (shortage == Shortage::FileSizeLimit) {
      rlimit limit{};
      getrlimit(RLIMIT_FSIZE, &limit);
      limit.rlim_cur = limit.rlim_max;
      setrlimit(RLIMIT_FSIZE, &limit);
      return;
    }
    fs::remove(Disk() / "filler");
  }

  static std::string Content(const fs::path& path, const std::string& old, const std::string& made) {
    const std::string content = ReadWholeFile(path);
    if (content == old) return "old";
    if (content == made) return "new";
    return std::to_string(content.size()) + " other bytes";
  }

  static std::string Replace(const fs::path& path, const std::string& content) {
    int error = 0;
    const WriteOutcome outcome = ReplaceFileWith(
        path.string(), [&](const ByteWriter& write) { return write(content); }, error);
    if (outcome == WriteOutcome::Written) return "written";
    return "outcome " + std::to_string(static_cast<int>(outcome)) + ": " + strerrorname_np(error);
  }

  std::string Entries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(Disk())) {
      names.insert(entry.path().filename().string());
    }
    std::string text;
    for (const std::string& name : names) text += " " + name;
    return text;
  }

  // Writes the old file, takes the room away, replaces the file, gives the room back and
  // replaces it again; what each step left, one line each. "skip" when no disk could be had.
  std::string ReplaceWithoutRoom(const RoomCase& test) const {
    if (test.shortage == Shortage::FullDisk && !MountSmallDisk()) return "skip";
    const std::string old(test.oldSize, 'o');
    const std::string made(test.newSize, 'n');
    const fs::path file = Disk() / "out.asm";
    std::ofstream(file, std::ios::binary) << old;
    if (test.hardLinked) fs::create_hard_link(file, Disk() / "link.asm");
    const auto contents = [&] {
      std::string text = ", file " + Content(file, old, made);
      if (test.hardLinked) text += ", link " + Content(Disk() / "link.asm", old, made);
      return text;
    };
    TakeRoom(test.shortage);
    std::string report = Replace(file, made);
    report += contents() + "," + Entries() + "\n";
    GiveRoomBack(test.shortage);
    report += Replace(file, made);
    return report + contents();
  }

  fs::path folder;
};

TEST_P(RoomRunsOut, LeavesTheOldFileAsItWas) {
  const RoomCase& test = GetParam();
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(report[0]);
    const std::string text = ReplaceWithoutRoom(test);
    const bool sent = write(report[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    _exit(sent ? 0 : 1);
  }
  close(report[1]);
  std::string text;
  char piece[256];
  for (ssize_t got; (got = read(report[0], piece, sizeof piece)) > 0;) text.append(piece, got);
  close(report[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  if (text == "skip") GTEST_SKIP() << "the system lets no test mount a small file system";

  const bool fullDisk = test.shortage == Shortage::FullDisk;
  const std::string names = std::string(fullDisk ? " filler" : "") +
                            (test.hardLinked ? " link.asm" : "") + " out.asm";
  const bool fits = test.shortage == Shortage::FileSizeLimit && test.newSize <= 12 * 1024;
  const std::string refused = std::string("outcome 3: ") + (fullDisk ? "ENOSPC" : "EFBIG") +
                              ", file old" + (test.hardLinked ? ", link old" : "");
  const std::string written = std::string("written, file new") + (test.hardLinked ? ", link new" : "");
  EXPECT_EQ(text, (fits ? written : refused) + "," + names + "\n" + written);
}

const RoomCase RoomCases[] = {
    {"full_disk", Shortage::FullDisk, false, 8192, 16384},
    {"full_disk_hard_linked", Shortage::FullDisk, true, 8192, 16384},
    {"file_size_limit_hard_linked", Shortage::FileSizeLimit, true, 8192, 16384},
    // Shorter than the old content, the new one still must not pass the limit.
    {"file_size_limit_hard_linked_shrinking", Shortage::FileSizeLimit, true, 20000, 16384},
    // Up to the limit it fits.
    {"file_size_limit_hard_linked_fits", Shortage::FileSizeLimit, true, 20000, 12 * 1024},
};

INSTANTIATE_TEST_SUITE_P(Shortages, RoomRunsOut, ::testing::ValuesIn(RoomCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
