// The state folder on disk: where it is, and files in it replaced whole.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/state_folder.h"
#include "tests/common/files.h"
#include "tests/common/test_support.h"

namespace {

namespace fs = std::filesystem;

// The state folder is the XDG value plus "quorvane" when that value is absolute; otherwise it is
// the home folder plus ".local/state/quorvane", and an empty or unset home gives an empty path.
TEST(StateFolderTest, XdgStateHomeWhenAbsoluteElseTheHomeFolders) {
  struct Case {
    const char* xdg;
    const char* home;
    std::string folder;
  };
  const Case cases[] = {
      {"/var/state", "/home/ann", "/var/state/quorvane"},
      {"state", "/home/ann", "/home/ann/.local/state/quorvane"},  // relative: not taken
      {"", "/home/ann", "/home/ann/.local/state/quorvane"},
      {nullptr, "/home/ann", "/home/ann/.local/state/quorvane"},
      {nullptr, "", ""},
      {nullptr, nullptr, ""},
  };
  for (const Case& test : cases) {
    // Null pointers are printed as "(unset)", because streaming a null char pointer is undefined.
    EXPECT_EQ(StateFolderOf(test.xdg, test.home), test.folder)
        << (test.xdg ? test.xdg : "(unset)") << ", " << (test.home ? test.home : "(unset)");
  }
}

TEST(StateFolderTest, AFileIsReplacedWholeInAFolderMadeForIt) {
  const fs::path root = MakeTemporaryFolder("quorvane-state");
  const std::string folder = (root / "deep" / "quorvane").string();
  // Neither "deep" nor "quorvane" exists yet, so the first write has to make both folders.
  EXPECT_EQ(ReadFileInFolder(folder, "work"), std::nullopt);

  // Eight bytes with a zero in them; the shorter "new" written after them must leave no tail of
  // "work".
  ASSERT_TRUE(WriteFileInFolder(folder, "work", std::string("old\0work", 8)));
  ASSERT_TRUE(WriteFileInFolder(folder, "work", "new"));
  EXPECT_EQ(ReadFileInFolder(folder, "work"), "new");
  EXPECT_EQ(ReadWholeFile(fs::path(folder) / "work"), "new");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1)
      << "no temporary file left behind";

  RemoveFileInFolder(folder, "work");
  EXPECT_FALSE(fs::exists(fs::path(folder) / "work"));
  EXPECT_EQ(ReadFileInFolder(folder, "work"), std::nullopt);

  fs::remove_all(root);
  // A plain file now stands where the folder's parent should be, so the folder cannot be made.
  WriteWholeFile(root, "a file where the folder should be");
  EXPECT_FALSE(WriteFileInFolder(folder, "work", "lost"));
  EXPECT_FALSE(WriteFileInFolder("", "work", "nowhere"));
  EXPECT_EQ(ReadFileInFolder("", "work"), std::nullopt);
  fs::remove(root);
}

}  // namespace
