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

constexpr std::size_t SixtyFourMiB = 64 << 20;

struct DigestCase {
  const char* name;
  std::string bytes;
  std::size_t maxBytes;
  const char* sha256;
};

// Known digests: the standard's "abc", the empty file, and a file far larger than both one read
// and the bytes kept, whose size and digest are still the whole file's.
TEST(ReadFileStart, DigestsEveryByteOfRealFiles) {
  const std::filesystem::path folder = MakeTemporaryFolder("quorvane-hash");
  ASSERT_FALSE(folder.empty());
  const DigestCase cases[] = {
      {"abc", "abc", SixtyFourMiB,
       "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"empty", "", SixtyFourMiB,
       "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"large", std::string(1000000, 'a'), 10,
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const DigestCase& test : cases) {
    SCOPED_TRACE(test.name);
    WriteFile(folder / test.name, test.bytes);
    const FileStart read = ReadFileStart((folder / test.name).string(), test.maxBytes,
                                         WaitWithoutLimit, ReadDigest::Sha256);
    ASSERT_EQ(read.outcome, ReadOutcome::Read);
    EXPECT_EQ(read.sha256, test.sha256);
    EXPECT_EQ(read.size, test.bytes.size());
    EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()),
              test.bytes.substr(0, test.maxBytes));
  }
  EXPECT_EQ(ReadFileStart((folder / "abc").string(), 10, WaitWithoutLimit).sha256, "");
  EXPECT_EQ(ReadFileStart((folder / "missing").string(), 10, WaitWithoutLimit, ReadDigest::Sha256)
                .outcome,
            ReadOutcome::Missing);
  std::filesystem::remove_all(folder);
}

// A limit of 64 MiB is a limit, not what a small file costs: its bytes take about what it holds.
TEST(ReadFileStart, SmallFileTakesTheRoomItNeeds) {
  const std::filesystem::path folder = MakeTemporaryFolder("quorvane-read");
  ASSERT_FALSE(folder.empty());
  WriteFile(folder / "small.sym", "a EQU 1\n");
  const FileStart regular = ReadFileStart((folder / "small.sym").string(), SixtyFourMiB, 0);
  EXPECT_EQ(regular.outcome, ReadOutcome::Read);
  EXPECT_EQ(regular.bytes.size(), 8u);
  EXPECT_LT(regular.bytes.capacity(), 4096u);
  const FileStart device = ReadFileStart("/dev/null", SixtyFourMiB, 1000);
  EXPECT_EQ(device.outcome, ReadOutcome::Read);
  EXPECT_LT(device.bytes.capacity(), std::size_t{1} << 20);
  std::filesystem::remove_all(folder);
}

}  // namespace
