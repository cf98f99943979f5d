// The shell tests run the whole program, start-up and event loop, on the headless platform:
// a test queues what the user does, runs the program and looks at what it left behind.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless/script.h"
#include "platform/platform.h"
#include "tests/common/test_support.h"
#include "shell/shell.h"

namespace fs = std::filesystem;

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = MakeTemporaryFolder("quorvane-shell");
    ASSERT_FALSE(folder.empty());
    ResetHeadless();
  }

  void TearDown() override { fs::remove_all(folder); }

  fs::path WriteFile(const std::string& name, const std::string& bytes) {
    const fs::path path = folder / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Menu "Open..." answered with the file, as the user would load it.
  static void ScriptOpen(const fs::path& path) {
    ScriptMenu(0);
    ScriptAnswer(path.string());
  }

  static void ScriptStartAddress(const std::string& answer) {
    ScriptMenu(5);
    ScriptAnswer(answer);
  }

  // Runs the program as RunProgram does, on this test's desktop, until the script runs out (the
  // headless window then asks to close).
  void RunScript() {
    char name[] = "quorvane";
    char* argv[] = {name, nullptr};
    int argc = 1;
    if (StartProgram(desktop, argc, argv)) RunEventLoop(desktop);
    LeaveProgram();
  }

  fs::path folder;
  Desktop desktop;
  Session& session = desktop.session;
};
