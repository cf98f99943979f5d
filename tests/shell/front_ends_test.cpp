// The window and the batch tool list a project alike: what the window showed before a load
// leaves nothing behind in the listing the window saves.
#include <string>

#include "tests/common/assembled_program.h"
#include "tests/formats/formats_fixture.h"
#include "tests/shell/shell_fixture.h"

namespace {

constexpr int HexPattern = 6;
constexpr int ListingPattern = 1;

class FrontEndsTest : public ShellTest {
 protected:
  // 64 KiB whose bytes at $0004 read as the word $1234 behind a CALL.
  fs::path WholeMemoryImage() {
    std::string bytes(0x10000, '\x55');
    bytes[4] = '\x34';
    bytes[5] = '\x12';
    return WriteFile("memory.bin", bytes);
  }

  // LD A,1; RET; and a CALL whose word the file does not hold.
  fs::path CutCallHex() {
    return WriteFile("cut.hex",
                     HexRecord(0, 0x0000, {0x3E, 0x01, 0xC9, 0xCD}) + HexRecord(1, 0, {}));
  }

  // The memory image opened and listed first, as a user works on it before the next load.
  void ScriptOpenedMemory() {
    ScriptOpen(WholeMemoryImage());
    ScriptMenu(3);
  }

  void ScriptSaveListing(const std::string& name) {
    ScriptMenu(1);
    ScriptAnswer((folder / name).string(), ListingPattern);
  }

  std::string BatchListing(const fs::path& project) const {
    using namespace assembled_program_detail;
    return RunCapturing(std::string(QUORVANE_CLI) + " --project " + Quoted(project));
  }

  // The 64 KiB file fills memory to its top, which its load says; nothing else goes wrong.
  static std::vector<std::pair<std::string, std::string>> EndOfMemoryOnly() {
    return {{"Load file", "End of memory"}};
  }

  std::string Read(const std::string& name) const {
    return ReadWholeFile(folder / name);
  }
};

// Each load after a 64 KiB image: the CALL at the end of what it loads takes zeros, not the
// image's $1234, in the window's Save as in the batch tool's listing of the project saved.
TEST_F(FrontEndsTest, EveryLoadButOpenListsAsTheBatchToolDoesWhateverWasLoadedBefore) {
  constexpr int AutoPattern = 7;
  struct Case {
    std::string name;  // of the listing and the project saved after the load
    int menu;
    std::string answer;
    int pattern;
    // The CALL at the load's end: a piece's item stops where the piece does; a raw file's
    // item reads on into the empty memory behind it, as a raw listing always has.
    std::string cutCall;
    std::string importBox;  // what Import file says it read; "" for a project
  };
  const fs::path raw = WriteFile("cut.bin", "\x3E\x01\xC9\xCD");
  const std::string pieceCut = "0003          CD   DEFB $CD\r\n";
  const std::string rawCut = "0003    CD 00 00   CALL $0000\r\n";
  const Case cases[] = {
      {"hex", 135, CutCallHex().string(), HexPattern, pieceCut, "Read as hex: the format chosen."},
      {"raw", 135, raw.string(), AutoPattern, rawCut,
       "Read as raw: neither the content nor the name says otherwise."},
      {"hex-project", 131, (folder / "hex.qvp").string(), 0, pieceCut, ""},
      {"raw-project", 131, (folder / "raw.qvp").string(), 0, rawCut, ""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    ResetHeadless();
    ScriptOpenedMemory();
    ScriptMenu(test.menu);
    ScriptAnswer(test.answer, test.pattern);
    ScriptSaveListing(test.name);
    ScriptMenu(130);
    ScriptAnswer((folder / test.name).string());
    RunScript();
    auto messages = EndOfMemoryOnly();
    if (!test.importBox.empty()) messages.emplace_back("Import file", test.importBox);
    ASSERT_EQ(Headless().messages, messages);
    const std::string listing = Read(test.name + ".lst");
    EXPECT_NE(listing.find(test.cutCall), std::string::npos) << listing;
    EXPECT_EQ(listing, BatchListing(folder / (test.name + ".qvp")));
  }
}

}  // namespace
