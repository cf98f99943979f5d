/*
 * Tests saving the listing to a file: which extension the name gets from the chosen file-type
 * entry, CR LF line endings, replacing an existing file, the message for each failing place, and
 * keeping links, modes and owners. SaveTest shows a two-line listing and makes an empty "out"
 * folder for each test; its Save scripts the requester's answer and file-type entry, then runs
 * SaveListing. FailedSaveTable sets up a failing place for each case name, lowers the file-size
 * limit through FileSizeLimit for the full-disk cases, and checks the message, the unchanged last
 * directory, that no extra file stays and that the old content survives.
 */
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <set>

#include "tests/workspace/workspace_fixture.h"

namespace {

// The exact bytes expected on disk for the two lines SetUp shows: each line is followed by CR LF,
// 20 bytes in all.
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

  // The answer is the path the scripted requester returns, and patternIndex is the file-type entry
  // chosen in it (0 for .asm, 1 for .lst, by the order of box.patterns). An empty answer acts as
  // Cancel.
  void Save(const std::string& answer, int patternIndex = 0) {
    ScriptAnswer(answer, patternIndex);
    SaveListing(desktop);
  }

  // Collects bare file names, not paths, from one directory without recursing. Tests compare these
  // sets to prove that no temporary or extra file is left behind.
  std::set<std::string> NamesIn(const fs::path& directory) const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
};

// typed is the name entered in the requester, patternIndex the chosen entry, and saved the one
// name expected in the folder afterwards.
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
  EXPECT_EQ(ReadWholeFile(Out() / save.saved), TwoNops);
  EXPECT_EQ(desktop.lastDirectory, OutDirectory());
  EXPECT_TRUE(Headless().messages.empty());
}

// The entry's extension is appended unless the name already ends in it, compared without case. For
// example, "prog.lst" with entry 0 becomes "prog.lst.asm", while "prog.LsT" with entry 1 is kept
// as typed. A bare ".asm" already counts as ending in the extension.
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
  // Before any save the requester starts in the fixture folder, with a trailing slash. After the
  // save, lastDirectory becomes the out folder, and the open requester below starts there too.
  EXPECT_EQ(box.defaultPath, folder.string() + "/");
  EXPECT_EQ(box.patterns, "Assembler file (*.asm)|*.asm|Listing (*.lst)|*.lst");
  EXPECT_EQ(box.patternIndex, 0);

  // Both requesters start where the last save went.
  ScriptAnswer("");
  OpenImage(desktop);
  EXPECT_EQ(Headless().boxes.back().defaultPath, OutDirectory());
}

TEST_F(SaveTest, WritesUtf8WithoutByteOrderMarkAndCrLfAfterEveryLine) {
  // The empty middle line must still be followed by CR LF, and the non-ASCII bytes must be written
  // unchanged, with nothing added before them.
  ShowLines({"0000 NOP;\xC3\xA4", "", "0001 NOP"}, 0);
  Save((Out() / "text").string());
  EXPECT_EQ(ReadWholeFile(Out() / "text.asm"), "0000 NOP;\xC3\xA4\r\n\r\n0001 NOP\r\n");
}

TEST_F(SaveTest, ReplacesAnExistingLongerFileWithoutAsking) {
  // The 100-byte old file is longer than TwoNops, so a save that left the old tail in place would
  // fail the content check. Only the save requester is recorded: no overwrite question is asked.
  WriteWholeFile(Out() / "prog.asm", std::string(100, 'x'));
  Save((Out() / "prog.asm").string());
  EXPECT_EQ(ReadWholeFile(Out() / "prog.asm"), TwoNops);
  EXPECT_EQ(NamesIn(Out()), std::set<std::string>{"prog.asm"});
  EXPECT_EQ(Headless().boxes.size(), 1u);
  EXPECT_TRUE(Headless().messages.empty());
}

TEST_F(SaveTest, CancelAfterASaveWritesNothing) {
  Save((Out() / "first").string());
  // The second, cancelled requester must neither write a file nor move lastDirectory away from
  // where the first save went.
  Save("");
  EXPECT_EQ(NamesIn(Out()), std::set<std::string>{"first.asm"});
  EXPECT_EQ(desktop.lastDirectory, OutDirectory());
  EXPECT_TRUE(Headless().messages.empty());
}

TEST_F(SaveTest, EmptyListingIsReportedWithoutRequester) {
  ListingClear();
  // With no lines, the message comes before any requester opens, so the answer scripted here is
  // never taken.
  Save((Out() / "prog").string());
  EXPECT_EQ(Headless().messages, (Messages{{"Save file", "Nothing to save!"}}));
  EXPECT_TRUE(Headless().boxes.empty());
  EXPECT_TRUE(NamesIn(Out()).empty());
}

// Files may grow to no more than limit bytes while one of these lives. A write past it fails
// whether SIGXFSZ, which by default ends the process there, was left as it was or ignored.
class FileSizeLimit {
 public:
  // Keeps the hard maximum and lowers only the soft limit, a change any process may make. The old
  // limits and the old SIGXFSZ handler are stored so that the destructor can put them back.
  FileSizeLimit(rlim_t limit, void (*signalHandler)(int)) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    const rlimit lowered{limit, saved_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &lowered);
    savedHandler_ = std::signal(SIGXFSZ, signalHandler);
  }
  // Runs at the end of the save's block, so that later writes in the same test, such as reading
  // back or clearing the folder, are no longer limited.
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

// name picks the setup in Target and also names the test instance. message is the text the report
// puts before the full target path.
struct FailedSave {
  const char* name;
  const char* message;
};

void PrintTo(const FailedSave& save, std::ostream* out) { *out << save.name; }

class FailedSaveTable : public SaveTest, public ::testing::WithParamInterface<FailedSave> {
 protected:
  // The path to save to, with an earlier file there when the place allows one.
  fs::path Target(const std::string& name) {
    // No file is created here, because the parent folder does not exist.
    if (name == "missing_folder") return folder / "missing" / "prog.asm";
    if (name == "folder_as_target") {
      fs::create_directory(Out() / "prog.asm");
      return Out() / "prog.asm";
    }
    if (name == "new_file_in_unwritable_folder") {
      // Read and search rights only: the folder can be listed, but no new entry can be made in it.
      // The test gives the rights back once the save is done.
      fs::permissions(Out(), fs::perms::owner_read | fs::perms::owner_exec);
      return Out() / "prog.asm";
    }
    // Every remaining case has an earlier file at the target, so the test can check that a failed
    // save leaves its content untouched.
    WriteWholeFile(Out() / "prog.asm", OldContent);
    if (name == "unwritable_file") fs::permissions(Out() / "prog.asm", fs::perms::owner_read);
    return Out() / "prog.asm";
  }

  void Save(const fs::path& target, const std::string& name) {
    FileModesEnforced modes;
    if (name.starts_with("file_system_full")) {
      // Half of the 20 bytes of TwoNops is 10, so the first line fits but the write of the second
      // goes past the limit. The ignored variant sets SIG_IGN, and the other keeps the default
      // action.
      FileSizeLimit limit(TwoNops.size() / 2, name.ends_with("ignored") ? SIG_IGN : SIG_DFL);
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
  // This is false for the missing folder, the folder used as the target, and the new file in an
  // unwritable folder, so only the other cases compare old content.
  const bool oldFile = fs::is_regular_file(target);
  const std::set<std::string> before = NamesIn(Out());

  Save(target, save.name);
  // Gives back the owner's full rights that new_file_in_unwritable_folder took away, so the folder
  // can be read and emptied afterwards.
  fs::permissions(Out(), fs::perms::owner_all);

  EXPECT_EQ(Headless().messages, (Messages{{"Save file", save.message + target.string()}}));
  // A failed save leaves lastDirectory where the requester started, not at the target's folder.
  EXPECT_EQ(desktop.lastDirectory, folder.string() + "/");
  EXPECT_EQ(NamesIn(Out()), before) << "a temporary file was left behind";
  if (oldFile) {
    EXPECT_EQ(ReadWholeFile(target), OldContent);
  }
}

const FailedSave FailedSaves[] = {
    {"missing_folder", "Create error:"},
    {"folder_as_target", "Create error:"},
    {"new_file_in_unwritable_folder", "Create error:"},
    {"unwritable_file", "Write protected:"},
    {"file_system_full", "Write error:"},
    {"file_system_full_signal_ignored", "Write error:"},
};

INSTANTIATE_TEST_SUITE_P(Places, FailedSaveTable, ::testing::ValuesIn(FailedSaves),
                         [](const auto& info) { return std::string(info.param.name); });

fs::perms ModeOf(const fs::path& path) { return fs::status(path).permissions(); }

// stat follows links, so this is the owner of the file that the path finally reaches.
uid_t OwnerOf(const fs::path& path) {
  struct stat status {};
  stat(path.c_str(), &status);
  return status.st_uid;
}

// What editors do: a link is followed and its target replaced, a hard link shares the new
// content, and the file keeps its mode and owner.
TEST_F(SaveTest, ReplacingKeepsLinksModeAndOwner) {
  WriteWholeFile(Out() / "real.asm", "old");
  // link.asm points relatively at real.asm, and chain.asm reaches it through a second link.
  // dangling.asm points at made.asm, which does not exist yet, so saving through it must create
  // made.asm.
  fs::create_symlink("real.asm", Out() / "link.asm");
  fs::create_symlink(Out() / "link.asm", Out() / "chain.asm");
  fs::create_symlink("made.asm", Out() / "dangling.asm");
  WriteWholeFile(Out() / "shared.asm", "old");
  // Both names share one inode, so other-name.asm shows the new content only if that same inode is
  // written.
  fs::create_hard_link(Out() / "shared.asm", Out() / "other-name.asm");
  WriteWholeFile(Out() / "private.asm", "old");
  fs::permissions(Out() / "private.asm", fs::perms::owner_read | fs::perms::owner_write);
  WriteWholeFile(Out() / "nobodys.asm", "old");
  // Only root can give a file to another user. Otherwise nobodys.asm stays the test user's own,
  // and that owner is what is expected.
  const bool root = geteuid() == 0;
  if (root) {
    ASSERT_EQ(chown((Out() / "nobodys.asm").c_str(), NobodyUser, NobodyUser), 0);
  }
  std::set<std::string> names = NamesIn(Out());

  for (const char* name : {"chain.asm", "dangling.asm", "shared.asm", "private.asm",
                           "nobodys.asm"}) {
    Save((Out() / name).string());
  }

  EXPECT_TRUE(Headless().messages.empty());
  for (const char* name : {"real.asm", "made.asm", "shared.asm", "other-name.asm", "private.asm",
                           "nobodys.asm"}) {
    EXPECT_EQ(ReadWholeFile(Out() / name), TwoNops) << name;
  }
  for (const char* name : {"link.asm", "chain.asm", "dangling.asm"}) {
    EXPECT_TRUE(fs::is_symlink(Out() / name)) << name;
  }
  EXPECT_EQ(ModeOf(Out() / "private.asm"), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(OwnerOf(Out() / "nobodys.asm"), root ? NobodyUser : geteuid());
  names.insert("made.asm");
  EXPECT_EQ(NamesIn(Out()), names) << "a temporary file was left behind";
}

// A writable file in a folder that refuses new files is written in place.
TEST_F(SaveTest, WritableFileInAReadOnlyFolderIsWrittenInPlace) {
  WriteWholeFile(Out() / "prog.asm", "the old listing, longer than the new one\r\n");
  fs::permissions(Out(), fs::perms::owner_read | fs::perms::owner_exec);
  {
    FileModesEnforced modes;
    Save((Out() / "prog.asm").string());
  }
  fs::permissions(Out(), fs::perms::owner_all);
  EXPECT_TRUE(Headless().messages.empty());
  EXPECT_EQ(ReadWholeFile(Out() / "prog.asm"), TwoNops);
  EXPECT_EQ(NamesIn(Out()), std::set<std::string>{"prog.asm"});
}

// Another user's files, saved as "nobody": a file it may not write is left alone, and one it
// may write keeps its owner and mode.
TEST_F(SaveTest, AnotherUsersFilesAsNobody) {
  if (geteuid() != 0) {
    GTEST_SKIP() << "needs root to make files of another user";
  }
  // The sticky bit on out means that a user other than the owner cannot remove or rename root's
  // files there. A save acting as nobody must therefore leave protected.asm alone, and must bring
  // shared.asm up to date while keeping owner 0 and its mode.
  fs::permissions(folder, fs::perms::all & ~fs::perms::group_write & ~fs::perms::others_write);
  fs::permissions(Out(), fs::perms::all | fs::perms::sticky_bit);
  const fs::perms everyone = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const fs::perms everyoneWrites = everyone | fs::perms::owner_write | fs::perms::group_write |
                                   fs::perms::others_write;
  WriteWholeFile(Out() / "protected.asm", "old");
  fs::permissions(Out() / "protected.asm", everyone);
  WriteWholeFile(Out() / "shared.asm", "old");
  fs::permissions(Out() / "shared.asm", everyoneWrites);
  {
    ActingAsNobody nobody;
    Save((Out() / "protected.asm").string());
    Save((Out() / "shared.asm").string());
  }
  EXPECT_EQ(Headless().messages,
            (Messages{{"Save file", "Write protected:" + (Out() / "protected.asm").string()}}));
  EXPECT_EQ(ReadWholeFile(Out() / "protected.asm"), "old");
  EXPECT_EQ(ReadWholeFile(Out() / "shared.asm"), TwoNops);
  EXPECT_EQ(ModeOf(Out() / "protected.asm"), everyone);
  EXPECT_EQ(ModeOf(Out() / "shared.asm"), everyoneWrites);
  EXPECT_EQ(OwnerOf(Out() / "protected.asm"), 0u);
  EXPECT_EQ(OwnerOf(Out() / "shared.asm"), 0u);
  EXPECT_EQ(NamesIn(Out()), (std::set<std::string>{"protected.asm", "shared.asm"}));
}

// A save killed while it wrote once left its temporary file beside the target; such files
// never stand in the way of a later save.
TEST_F(SaveTest, LeftoverTemporaryFilesDoNotBlockASave) {
  // Makes 100 leftovers named after the target with a ".save-" suffix and indexes 0 to 99. The
  // save must still succeed and write the target.
  for (int index = 0; index < 100; ++index) {
    WriteWholeFile(Out() / ("prog.asm.save-" + std::to_string(index)), "x");
  }
  Save((Out() / "prog.asm").string());
  EXPECT_TRUE(Headless().messages.empty());
  EXPECT_EQ(ReadWholeFile(Out() / "prog.asm"), TwoNops);
}

}  // namespace
