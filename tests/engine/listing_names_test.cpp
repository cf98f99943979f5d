// The names a listing shows: the operands that name a labelled address, in every form that names
// one, and the index of who refers to an address.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/address_references.h"
#include "engine/decoder.h"
#include "engine/listing_line.h"
#include "engine/listing_names.h"

namespace {

constexpr int32_t Start = 0x8000;
constexpr int32_t End = 0x8020;
const std::vector<ListedSpan> Range = {{uint16_t{Start}, End}};

// The line of the item at address, named as the listing names it.
std::string NamedItemLine(const MemoryImage& image, const ListingNames& names, uint16_t address) {
  const Item item = DecodeItem(image, address);
  std::string line(LineRoom(item), '\0');
  line.resize(WriteListingLine(line.data(), item, FormatNoBytes, image) - line.data());
  const std::string name = names.OperandName(item);
  return name.empty() ? line : NamedLine(line, item, name);
}

TEST(ListingNames, EveryOperandFormThatNamesAnAddress) {
  struct Case {
    std::vector<uint8_t> bytes;  // at $8000; a LD BC,$0000 stands at $8010
    SymbolTable names;
    std::string line;
    OwnLabels ownLabels = OwnLabels::No;
  };
  const SymbolTable print = {{0x8010, {"print"}}};
  const Case cases[] = {
      {{0xCD, 0x10, 0x80}, print, "8000 CALL print"},
      {{0xC2, 0x10, 0x80}, print, "8000 JP NZ,print"},
      {{0x18, 0x0F}, print, "8000 JR print+1"},  // into the middle of an item
      {{0x10, 0x0E}, print, "8000 DJNZ print"},
      {{0xDF}, {{0x0018, {"putc"}}}, "8000 RST putc"},  // a name outside the range
      {{0x32, 0x10, 0x80}, print, "8000 LD  (print),A"},
      {{0x2A, 0x12, 0x80}, print, "8000 LD HL,(print+2)"},
      {{0x21, 0x10, 0x80}, print, "8000 LD HL,print"},
      {{0xFD, 0x21, 0x10, 0x80}, print, "8000 LD IY,print"},
      {{0xED, 0x43, 0x10, 0x80}, print, "8000 LD (print),BC"},
      {{0x3E, 0x10}, print, "8000 LD A,$10"},             // a byte is no address
      {{0xCD, 0x34, 0x12}, print, "8000 CALL $1234"},     // no name there
      {{0xCD, 0x10, 0x80}, {{0x8000, {"main"}}}, "8000 CALL $8010"},  // no own labels untraced
      // After a trace, the labels the export makes: a jump's target has one, a load's not, but
      // a load of an address that has a label shows it.
      {{0xCD, 0x10, 0x80}, {}, "8000 CALL L8010", OwnLabels::Yes},
      {{0x18, 0x0F}, print, "8000 JR print+1", OwnLabels::Yes},
      {{0x21, 0x18, 0x80}, {}, "8000 LD HL,$8018", OwnLabels::Yes},
      {{0x21, 0x10, 0x80, 0xC3, 0x10, 0x80}, {}, "8000 LD HL,L8010", OwnLabels::Yes},
  };
  for (const Case& test : cases) {
    MemoryImage image;
    std::copy(test.bytes.begin(), test.bytes.end(), image.bytes.begin() + Start);
    image.bytes[0x8010] = 0x01;
    const ListingNames names(image, Range, LabelChoice::Code, test.names, test.ownLabels);
    EXPECT_EQ(NamedItemLine(image, names, Start), test.line) << test.line;
  }
}

TEST(ListingNames, WordsAndTheNameLinesOfAnAddress) {
  MemoryImage image;
  image.MarkRange(0x8000, 0x8001, MarkWord);
  image.bytes[0x8000] = 0x04;
  image.bytes[0x8001] = 0x80;
  const SymbolTable user = {{0x8004, {"table", "TABLE"}}};
  for (const OwnLabels ownLabels : {OwnLabels::No, OwnLabels::Yes}) {
    const ListingNames names(image, Range, LabelChoice::Code, user, ownLabels);
    EXPECT_EQ(NamedItemLine(image, names, Start), "8000 DEFW table");
    EXPECT_EQ(names.Defined(0x8004), (std::vector<std::string>{"table", "TABLE"}));
    EXPECT_TRUE(names.Defined(0x8002).empty());
  }
}

// An item that the end of the range cuts off is exported as bytes, and names nothing.
TEST(ListingNames, AnItemCutOffByTheEndNamesNothing) {
  MemoryImage image;
  image.bytes[0x8000] = 0xCD;  // CALL $0000, of which the range holds two bytes
  const SymbolTable cold = {{0x0000, {"cold"}}};
  const std::vector<ListedSpan> twoBytes = {{uint16_t{Start}, Start + 2}};
  const ListingNames names(image, twoBytes, LabelChoice::Code, cold, OwnLabels::Yes);
  EXPECT_EQ(NamedItemLine(image, names, Start), "8000 CALL $0000");
}

// A call from one piece into another names its target there, which has a label of its own
// after a trace; an item names nothing when the end of its own piece cuts it off, even where the
// next piece holds the rest of it.
TEST(ListingNames, OperandsNameAcrossPiecesUnlessTheirOwnPieceCutsThemOff) {
  using Names = std::vector<std::string>;
  struct Case {
    std::vector<ListedSpan> pieces;
    OwnLabels ownLabels;
    std::string line;
    Names definedAtTarget;
  };
  const Case cases[] = {
      {{{0x8000, 0x8003}, {0x9000, 0x9001}}, OwnLabels::Yes, "8000 CALL L9000", {"L9000"}},
      {{{0x8000, 0x8002}, {0x9000, 0x9001}}, OwnLabels::Yes, "8000 CALL $9000", {}},
      {{{0x8000, 0x8003}, {0x9000, 0x9001}}, OwnLabels::No, "8000 CALL here", {"here"}},
      {{{0x8000, 0x8002}, {0x8002, 0x9001}}, OwnLabels::No, "8000 CALL $9000", {"here"}},
      {{{0x8000, 0x9001}}, OwnLabels::No, "8000 CALL here", {"here"}},
  };
  MemoryImage image;
  image.bytes[0x8000] = 0xCD;  // CALL $9000
  image.bytes[0x8002] = 0x90;
  const SymbolTable here = {{0x9000, {"here"}}};
  const SymbolTable none;
  for (const Case& test : cases) {
    SCOPED_TRACE(test.line + " in pieces from $8000 to " + std::to_string(test.pieces[0].end));
    const SymbolTable& names = test.ownLabels == OwnLabels::Yes ? none : here;
    const ListingNames listing(image, test.pieces, LabelChoice::Code, names, test.ownLabels);
    EXPECT_EQ(NamedItemLine(image, listing, Start), test.line);
    EXPECT_EQ(listing.Defined(0x9000), test.definedAtTarget);
  }
}

TEST(AddressReferences, EveryKindOfReferenceInAddressOrderOnce) {
  MemoryImage image;
  const std::vector<uint8_t> program = {
      0xCD, 0x10, 0x80,  // 8000 CALL $8010
      0x18, 0x0C,        // 8003 JR $8011
      0x3A, 0x10, 0x80,  // 8005 LD A,($8010)
      0x21, 0x10, 0x80,  // 8008 LD HL,$8010
      0xD7,              // 800B RST $10
      0xC3, 0x10, 0x80,  // 800C JP $8010
  };
  std::copy(program.begin(), program.end(), image.bytes.begin() + Start);
  image.bytes[0x801E] = 0xCD;  // CALL $0010, cut off by the end
  image.bytes[0x801F] = 0x10;
  const AddressReferences references(image, Range);
  using Addresses = std::vector<uint16_t>;
  EXPECT_EQ(references.To(0x8010, 0x8011), (Addresses{0x8000, 0x8005, 0x8008, 0x800C}));
  EXPECT_EQ(references.To(0x8010, 0x8013), (Addresses{0x8000, 0x8003, 0x8005, 0x8008, 0x800C}));
  EXPECT_EQ(references.To(0x0010, 0x0011), (Addresses{0x800B}));
  EXPECT_EQ(references.To(0x8000, 0x8010), Addresses{});
}

}  // namespace
