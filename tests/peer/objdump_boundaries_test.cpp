// A second opinion on where instructions begin and end: random images listed by this program and
// by objdump must cut memory into the same items. The one known difference: a DD or FD prefix in
// front of an opcode it does not change belongs to that instruction here, while objdump lists it
// as a byte of data ("defb 0xdd") and starts the instruction behind it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "engine/range_driver.h"
#include "tests/engine/engine_fixture.h"

namespace {

struct PeerItem {
  int length;
  std::string text;
};

std::vector<uint8_t> RandomImage(uint32_t seed) {
  std::mt19937 generator(seed);
  std::vector<uint8_t> bytes(65536);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(generator() >> 24);
  return bytes;
}

// objdump's items by address, from lines such as "    1a3:\tdd 21 34 12 \tld ix,0x1234".
std::map<int32_t, PeerItem> ObjdumpItems(const std::vector<uint8_t>& image) {
  // Test processes run side by side: each writes its own image.
  const std::string path =
      ::testing::TempDir() + "peer_image_" + std::to_string(getpid()) + ".bin";
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  const std::string command = std::string(Z80_OBJDUMP) + " -D -b binary -m z80 " + path;
  std::FILE* output = popen(command.c_str(), "r");
  std::map<int32_t, PeerItem> items;
  if (!output) return items;
  static const std::regex itemLine(R"(^\s*([0-9a-f]+):\t((?:[0-9a-f]{2} )+)\s*\t(.*)$)");
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, output)) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    std::smatch match;
    if (!std::regex_match(line, match, itemLine)) continue;
    const int length = static_cast<int>(match[2].length() / 3);
    items[std::stoi(match[1].str(), nullptr, 16)] = {length, match[3].str()};
  }
  pclose(output);
  std::remove(path.c_str());
  return items;
}

struct ListedItem {
  int32_t address;
  int length;
  std::string line;
};

// This program's items, from layout 7, which shows every byte of an item behind " ; ".
std::vector<ListedItem> ListedItems(const std::vector<uint8_t>& image) {
  static MemoryImage memory;
  std::copy(image.begin(), image.end(), memory.bytes.begin());
  LinesSink listing;
  DisassembleRange(memory, FormatBytesAsComments, 0, RangeThroughTopOfMemory, listing,
                   RunawayStop());
  std::vector<ListedItem> items;
  for (const std::string& line : listing.lines) {
    const int length = static_cast<int>((line.size() - line.rfind(" ; ") - 3) / 3);
    items.push_back({std::stoi(line.substr(0, 4), nullptr, 16), length, line});
  }
  return items;
}

bool IsIndexPrefix(uint8_t byte) { return byte == 0xDD || byte == 0xFD; }

// The known difference: objdump lists one or more of the item's leading prefix bytes one by one
// as data (a DD before FD 85 as well: the later prefix wins), and its next item ends where this
// program's item ends.
bool PrefixListedAsData(const ListedItem& item, const std::vector<uint8_t>& image,
                        const std::map<int32_t, PeerItem>& peer) {
  int32_t address = item.address;
  const int32_t end = item.address + item.length;
  for (; address < end && IsIndexPrefix(image[address]); ++address) {
    const auto found = peer.find(address);
    if (found == peer.end()) return false;
    if (found->second.length != 1 || !found->second.text.starts_with("defb")) break;
  }
  const auto rest = peer.find(address);
  return address > item.address && rest != peer.end() && address + rest->second.length == end;
}

class ObjdumpBoundaries : public ::testing::TestWithParam<uint32_t> {};

TEST_P(ObjdumpBoundaries, AgreeOnEveryItemOfARandomImage) {
  const std::vector<uint8_t> image = RandomImage(GetParam());
  const std::map<int32_t, PeerItem> peer = ObjdumpItems(image);
  ASSERT_GT(peer.size(), 40000u) << "no listing from " << Z80_OBJDUMP << " (run scripts/setup)";

  int agreements = 0;
  int prefixesAsData = 0;
  std::vector<std::string> disagreements;
  for (const ListedItem& item : ListedItems(image)) {
    // Past $FFFF the Z80 fetches from $0000 on; objdump stops at the end of the file.
    if (item.address + item.length > 0x10000) continue;
    const auto same = peer.find(item.address);
    if (same != peer.end() && same->second.length == item.length) {
      ++agreements;
    } else if (PrefixListedAsData(item, image, peer)) {
      ++prefixesAsData;
    } else {
      disagreements.push_back(item.line + "  |  objdump: " +
                              (same == peer.end() ? "no item here" : same->second.text));
    }
  }
  EXPECT_GT(agreements, 40000);
  EXPECT_GT(prefixesAsData, 0) << "random bytes always hold some DD or FD before a plain opcode";
  for (std::size_t index = 0; index < disagreements.size() && index < 20; ++index) {
    ADD_FAILURE() << disagreements[index];
  }
  EXPECT_TRUE(disagreements.empty()) << disagreements.size() << " items disagree";
}

INSTANTIATE_TEST_SUITE_P(Seeds, ObjdumpBoundaries, ::testing::Values(1u, 2u, 3u, 4u));

}  // namespace
