// Shared set-up of the workspace tests: the headless platform with a fresh script, a clean
// memory image, marks and settings, and a temporary folder for real files.
#pragma once

#include <gtest/gtest.h>

#include <sys/types.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/memory_image.h"
#include "engine/listing_line.h"
#include "platform/headless/script.h"
#include "platform/platform.h"
#include "tests/common/files.h"
#include "tests/common/listing_rows.h"
#include "tests/common/test_support.h"
#include "workspace/desktop.h"
#include "workspace/workspace.h"

namespace fs = std::filesystem;

using Messages = std::vector<std::pair<std::string, std::string>>;

// Bytes that differ from their neighbours, so a copy to the wrong place shows.
inline std::string PatternBytes(std::size_t count, int seed = 1) {
  std::string bytes(count, '\0');
  for (std::size_t index = 0; index < count; ++index) {
    bytes[index] = static_cast<char>((index * 7 + seed) % 251);
  }
  return bytes;
}

class WorkspaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = MakeTemporaryFolder("quorvane-workspace");
    ASSERT_FALSE(folder.empty());
    ResetHeadless();
    ResetDesktop(desktop, folder.string());
    session.image.bytes.fill(0);
    session.format = FormatNoBytes;
  }

  void TearDown() override {
    std::error_code error;
    fs::remove_all(folder, error);
  }

  fs::path File(const std::string& name, const std::string& bytes) const {
    WriteWholeFile(folder / name, bytes);
    return folder / name;
  }

  // The listing as the program would have built it from these lines.
  void ShowLines(const std::vector<std::string>& lines, int selected) {
    ShowListing(desktop, lines, selected);
  }

  fs::path folder;
  Desktop desktop;
  Session& session = desktop.session;
};

// While one of these lives, this thread's file access is that of the unprivileged user
// "nobody" (root only; for anyone else nothing changes).
class ActingAsNobody {
 public:
  ActingAsNobody();
  ~ActingAsNobody();
  ActingAsNobody(const ActingAsNobody&) = delete;
  ActingAsNobody& operator=(const ActingAsNobody&) = delete;

 private:
  uid_t savedUser_;
  gid_t savedGroup_;
};

constexpr uid_t NobodyUser = 65534;

// Root ignores file modes; while one of these lives, this thread's file access obeys them as
// anyone else's does. Nothing changes for a user who is not root.
class FileModesEnforced {
 public:
  FileModesEnforced();
  ~FileModesEnforced();
  FileModesEnforced(const FileModesEnforced&) = delete;
  FileModesEnforced& operator=(const FileModesEnforced&) = delete;

 private:
  uint32_t savedEffective_[2] = {0, 0};
};
