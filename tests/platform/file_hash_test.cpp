#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/platform.h"
#include "tests/common/test_support.h"

namespace {

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Known digests: the standard's "abc", the empty file, and a file larger than one read.
TEST(FileSha256, DigestsOfRealFiles) {
  const std::filesystem::path folder = MakeTemporaryFolder("quorvane-hash");
  ASSERT_FALSE(folder.empty());
  WriteFile(folder / "abc", "abc");
  WriteFile(folder / "empty", "");
  WriteFile(folder / "large", std::string(1000000, 'a'));
  EXPECT_EQ(FileSha256((folder / "abc").string()),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(FileSha256((folder / "empty").string()),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(FileSha256((folder / "large").string()),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  EXPECT_EQ(FileSha256((folder / "missing").string()), "");
  std::filesystem::remove_all(folder);
}

}  // namespace
