// Where a reader's rule turns, a case on each side: where a small cartridge loads, and which
// entries count as loaded.
#include <gtest/gtest.h>

#include "tests/formats/formats_fixture.h"

namespace {

// 16 KiB with a header at its start that has only INIT and TEXT.
Bytes SmallCartridge(uint16_t init, uint16_t text) {
  Bytes rom(0x4000);
  rom[0] = 'A';
  rom[1] = 'B';
  PutWord(rom, 2, init);
  PutWord(rom, 8, text);
  return rom;
}

TEST(Boundaries, ASmallCartridgeLoadsInPage2OnlyWhenItRunsFromThere) {
  struct Case {
    const char* what;
    uint16_t init;
    uint16_t text;
    uint16_t address;
  };
  const Case cases[] = {
      {"INIT just below page 2", 0x7FFF, 0, 0x4000},
      {"INIT at the start of page 2", 0x8000, 0, 0x8000},
      {"INIT at the end of page 2", 0xBFFF, 0, 0x8000},
      {"INIT just above page 2", 0xC000, 0, 0x4000},
      {"TEXT without INIT", 0, 0x8010, 0x8000},
      {"TEXT beside an INIT in page 1", 0x4010, 0x8010, 0x4000},
      {"neither", 0, 0, 0x4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ContainerImage image = ReadOrFail(Container::MsxRom, SmallCartridge(c.init, c.text));
    ASSERT_EQ(image.segments.size(), 1u);
    EXPECT_EQ(image.segments.front().address, c.address);
  }
}

// A BLOAD file of three bytes at $C000-$C002, entered at execute.
Bytes BloadEnteredAt(uint16_t execute) {
  Bytes file = {0xFE, 0x00, 0xC0, 0x02, 0xC0, 0x00, 0x00, 0x3E, 0x01, 0xC9};
  PutWord(file, 5, execute);
  return file;
}

TEST(Boundaries, AnEntryCountsOnlyOnTheLoadedBytes) {
  const std::pair<uint16_t, bool> cases[] = {
      {0xBFFF, false}, {0xC000, true}, {0xC002, true}, {0xC003, false}};
  for (const auto& [entry, loaded] : cases) {
    SCOPED_TRACE(entry);
    const ContainerImage image = ReadOrFail(Container::Bload, BloadEnteredAt(entry));
    EXPECT_EQ(image.entries, loaded ? std::vector<uint16_t>{entry} : std::vector<uint16_t>{});
    EXPECT_EQ(image.notes.size(), loaded ? 0u : 1u);
  }
}

}  // namespace
