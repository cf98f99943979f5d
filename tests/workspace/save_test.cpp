#include <sys/resource.h>

#include <csignal>
#include <set>

#include "tests/workspace/workspace_fixture.h"

namespace {

const std::string TwoNops = "0000 NOP\r\n0001 NOP\r\n";

class SaveTest : public WorkspaceTest {
 protected:
  void SetUp() override {
    WorkspaceTest::SetUp();
    ShowLines({"0000 NOP", "0001 NOP"}, 1);
    fs::create_directory(folder / "out");
  }

  fs::path Out() const { return folder / "out"; }
  std::string OutDirectory() const { return Out().string() + "/"; }

  static void Save(const std::string& answer, int patternIndex = 0) {
    ScriptAnswer(answer, patternIndex);
    SaveListing();
  }

  std::set<std::string> NamesIn(const fs::path& directory) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
};

struct ExtensionCase {
  const char* typed;
  int patternIndex;
  const char* saved;
};

void PrintTo(const ExtensionCase& save, std::ostream* out) {
  *out << '"' << save.typed << "\" with entry " << save.patternIndex;
}

class ExtensionTable : public SaveTest, public ::testing::WithParamInterface<ExtensionCase> {};

TEST_P(ExtensionTable, SelectedEntryDecidesTheExtension) {
  const ExtensionCase& save = GetParam();
  Save((Out() / save.typed).string(), save.patternIndex);

  EXPECT_EQ(NamesIn(Out()), std::set<std::string>{save.saved});
  EXPECT_EQ(ReadBytes(Out() / save.saved), TwoNops);
  EXPECT_EQ(LastDirectory, OutDirectory());
  EXPECT_TRUE(Headless().messages.empty());
}

const ExtensionCase ExtensionCases[] = {
    {"prog", 0, "prog.asm"},
    {"prog", 1, "prog.lst"},
    {"PROG.ASM", 0, "PROG.ASM"},
    {"prog.LsT", 1, "prog.LsT"},
    {"prog.lst", 0, "prog.lst.asm"},
    {"prog.asm", 1, "prog.asm.lst"},
    {"prog.txt", 0, "prog.txt.asm"},
    {"a", 0, "a.asm"},
    {".asm", 0, ".asm"},
};

INSTANTIATE_TEST_SUITE_P(Names, ExtensionTable, ::testing::ValuesIn(ExtensionCases));

TEST_F(SaveTest, RequesterOffersBothKindsFromLastDirectory) {
  Save((Out() / "prog").string());
  ASSERT_EQ(Headless().boxes.size(), 1u);
  const BoxRecord& box = Headless().boxes[0];
  EXPECT_EQ(box.kind, "save");
  EXPECT_EQ(box.title, "Please choose file to save");
  EXPECT_EQ(box.prompt, folder.string() + "/");
  EXPECT_EQ(box.proposed, "Assembler file (*.asm)|*.asm|Listing (*.lst)|*.lst");
  EXPECT_EQ(box.patternIndex, 0);

  // Both requesters start where the last save went.
  ScriptAnswer("");
  OpenImage();
  EXPECT_EQ(Headless().boxes.back().prompt, OutDirectory());
}

TEST_F(SaveTest, WritesUtf8WithoutByteOrderMarkAndCrLfAfterEveryLine) {
  ShowLines({"0000 NOP;\xC3\xA4", "", "0001 NOP"}, 0);
  Save((Out() / "text").string());
  EXPECT_EQ(ReadBytes(Out() / "text.asm"), "0000 NOP;\xC3\xA4\r\n\r\n0001 NOP\r\n");
}

TEST_F(SaveTest, ReplacesAnExistingLongerFileWithoutAsking) {
  WriteBytes(Out() / "prog.asm", std::string(100, 'x'));
  Save((Out() / "prog.asm").string());
  EXPECT_EQ(ReadBytes(Out() / "prog.asm"), TwoNops);
  EXPECT_EQ(NamesIn(Out()), std::set<std::string>{"prog.asm"});
  EXPECT_EQ(Headless().boxes.size(), 1u);
  EXPECT_TRUE(Headless().messages.empty());
}

TEST_F(SaveTest, CancelAfterASaveWritesNothing) {
  Save((Out() / "first").string());
  Save("");
  EXPECT_EQ(NamesIn(Out()), std::set<std::string>{"first.asm"});
  EXPECT_EQ(LastDirectory, OutDirectory());
  EXPECT_TRUE(Headless().messages.empty());
}

TEST_F(SaveTest, EmptyListingIsReportedWithoutRequester) {
  ListingClear();
  Save((Out() / "prog").string());
  EXPECT_EQ(Headless().messages, (Messages{{"Save file", "Nothing to save!"}}));
  EXPECT_TRUE(Headless().boxes.empty());
  EXPECT_TRUE(NamesIn(Out()).empty());
}

// Files may grow to no more than limit bytes while one of these lives; a write past it fails
// instead of ending the process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t limit) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    const rlimit lowered{limit, saved_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &lowered);
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, savedHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  void (*savedHandler_)(int) = SIG_DFL;
};

struct FailedSave {
  const char* name;
  const char* message;
};

void PrintTo(const FailedSave& save, std::ostream* out) { *out << save.name; }

class FailedSaveTable : public SaveTest, public ::testing::WithParamInterface<FailedSave> {
 protected:
  // The path to save to, with an earlier file there when the place allows one.
  fs::path Target(const std::string& name) {
    if (name == "missing_folder") return folder / "missing" / "prog.asm";
    if (name == "folder_as_target") {
      fs::create_directory(Out() / "prog.asm");
      return Out() / "prog.asm";
    }
    WriteBytes(Out() / "prog.asm", OldContent);
    if (name == "unwritable_folder") {
      fs::permissions(Out(), fs::perms::owner_read | fs::perms::owner_exec);
    }
    return Out() / "prog.asm";
  }

  void Save(const fs::path& target, const std::string& name) {
    FileModesEnforced modes;
    if (name == "file_system_full") {
      FileSizeLimit limit(TwoNops.size() / 2);
      SaveTest::Save(target.string());
    } else {
      SaveTest::Save(target.string());
    }
  }

  const std::string OldContent = "the old listing, longer than the new one\r\n";
};

TEST_P(FailedSaveTable, ReportsThePathAndLeavesTheOldFile) {
  const FailedSave& save = GetParam();
  const fs::path target = Target(save.name);
  const bool oldFile = fs::is_regular_file(target);
  const std::set<std::string> before = NamesIn(Out());

  Save(target, save.name);
  fs::permissions(Out(), fs::perms::owner_all);

  EXPECT_EQ(Headless().messages, (Messages{{"Save file", save.message + target.string()}}));
  EXPECT_EQ(LastDirectory, folder.string() + "/");
  EXPECT_EQ(NamesIn(Out()), before) << "a temporary file was left behind";
  if (oldFile) {
    EXPECT_EQ(ReadBytes(target), OldContent);
  }
}

const FailedSave FailedSaves[] = {
    {"missing_folder", "Create error:"},
    {"folder_as_target", "Create error:"},
    {"unwritable_folder", "Create error:"},
    {"file_system_full", "Write error:"},
};

INSTANTIATE_TEST_SUITE_P(Places, FailedSaveTable, ::testing::ValuesIn(FailedSaves),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
