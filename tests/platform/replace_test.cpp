// Replacing a file in a process that a signal ends while it writes: the old file stays as it
// was and the temporary file goes. Each case runs in a child process of its own.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/platform.h"
#include "tests/common/files.h"
#include "tests/common/test_support.h"

namespace {

namespace fs = std::filesystem;

struct SignalCase {
  int signal;
  bool ignoredByStarter;  // the process was started with the signal ignored, as nohup does
};

void PrintTo(const SignalCase& test, std::ostream* out) {
  *out << strsignal(test.signal) << (test.ignoredByStarter ? " (ignored)" : "");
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
  EXPECT_EQ(EntryCount(), 1u) << "a temporary file was left behind";
}

const SignalCase SignalCases[] = {
    {SIGHUP, false}, {SIGINT, false}, {SIGQUIT, false}, {SIGTERM, false}, {SIGINT, true},
};

INSTANTIATE_TEST_SUITE_P(Signals, SignalWhileWriting, ::testing::ValuesIn(SignalCases),
                         [](const auto& info) {
                           return std::string(sigabbrev_np(info.param.signal)) +
                                  (info.param.ignoredByStarter ? "_ignored" : "");
                         });

}  // namespace
