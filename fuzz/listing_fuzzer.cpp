// Fuzzes the range driver: the input becomes the memory image, the marks, the start and end of
// the run and a line layout. The range is listed in layout 7, which shows every byte of every
// item, and checked; then in the chosen layout, which must list the same items.
//
// With bit 7 of byte 1 set, the code-flow trace runs over the range first, the mark ranges
// being the user's: its instructions must not overlap, the user's marks must stay, and the
// listing made from its marks must still cover the range item by item.
//
// Input: byte 0 the layout, byte 1 how the range is chosen (ChooseRange), bytes 2-3 the start,
// bytes 4-5 the length (little-endian), then mark ranges (first address, two bytes; length
// minus one; mark), as many as byte 6 says (0 to 7), and the rest is copied into memory from the
// start address.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/code_trace.h"
#include "engine/range_driver.h"
#include "tests/common/lines_sink.h"

namespace {

MemoryImage Image;
LinesSink Listing;  // the lines of the last run
LineFormat Format = FormatBytesAsComments;

int ListingCount() { return static_cast<int>(Listing.lines.size()); }
std::string_view ListingLine(int index) { return Listing.lines[static_cast<std::size_t>(index)]; }

constexpr LineFormat Layouts[] = {FormatNoBytes, FormatBytesAsComments, FormatBytesAfterAddress};

class InputReader {
 public:
  InputReader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return position_ < size_ ? data_[position_++] : 0; }
  uint16_t Word() {
    const uint8_t low = Byte();
    return static_cast<uint16_t>(low | Byte() << 8);
  }
  std::size_t Left() const { return size_ - position_; }
  const uint8_t* Rest() const { return data_ + position_; }

 private:
  const uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

[[noreturn]] void Violation(int line, const char* what) {
  std::fprintf(stderr, "listing line %d: %s\n  %.*s\n", line, what,
               static_cast<int>(ListingLine(line).size()), ListingLine(line).data());
  std::abort();
}

int HexValue(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  return -1;
}

// The item's address from the line's first four characters, or -1 when they are not four
// upper-case hex digits followed by a blank.
int32_t LineAddress(std::string_view line) {
  if (line.size() < 5 || line[4] != ' ') return -1;
  int32_t address = 0;
  for (char digit : line.substr(0, 4)) {
    const int value = HexValue(digit);
    if (value < 0) return -1;
    address = address << 4 | value;
  }
  return address;
}

// The bytes a line shows, as "3E 12 " pairs; each must be memory's byte at its offset from the
// item's address.
void CheckShownBytes(int index, std::string_view bytes, int32_t address) {
  if (bytes.empty() || bytes.size() % 3 != 0) Violation(index, "bytes are not hex pairs");
  for (std::size_t offset = 0; offset < bytes.size(); offset += 3) {
    const int high = HexValue(bytes[offset]);
    const int low = HexValue(bytes[offset + 1]);
    if (high < 0 || low < 0 || bytes[offset + 2] != ' ') Violation(index, "bytes are not hex pairs");
    const uint8_t expected = Image.bytes[static_cast<uint16_t>(address + offset / 3)];
    if ((high << 4 | low) != expected) Violation(index, "a shown byte differs from memory");
  }
}

// Layout 7 shows every byte of an item behind " ; ", so the listing tells where each item ends.
// Items follow each other from the start without gap or overlap, none starts outside the range,
// and the run ends: its last item reaches the end or crosses the top of memory, and only the
// last may cross it. Returns the item addresses.
std::vector<int32_t> CheckCompleteListing(uint16_t start, uint32_t stop) {
  std::vector<int32_t> addresses;
  int32_t expected = start;
  const int count = ListingCount();
  for (int index = 0; index < count; ++index) {
    const std::string_view line = ListingLine(index);
    const int32_t address = LineAddress(line);
    if (address < 0) Violation(index, "line does not start with four hex digits and a blank");
    if (address != expected) Violation(index, "gap or overlap with the item before");
    if (static_cast<uint32_t>(address) >= stop) Violation(index, "item starts behind the end");
    const std::size_t comment = line.rfind(" ; ");
    if (comment == std::string_view::npos) Violation(index, "no byte comment");
    const std::string_view bytes = line.substr(comment + 3);
    CheckShownBytes(index, bytes, address);
    expected = address + static_cast<int32_t>(bytes.size() / 3);
    if (expected > 0xFFFF && index + 1 != count) Violation(index, "run went on past $FFFF");
    addresses.push_back(address);
  }
  if (expected <= 0xFFFF && static_cast<uint32_t>(expected) < stop) {
    std::fprintf(stderr, "run ended at %04X before its end\n", static_cast<unsigned>(expected));
    std::abort();
  }
  return addresses;
}

// Another layout lists the same items; layout 8 shows the first four bytes of each.
void CheckSameItems(const std::vector<int32_t>& addresses) {
  if (ListingCount() != static_cast<int>(addresses.size())) {
    std::fprintf(stderr, "layout %d lists %d items, layout 7 %zu\n", static_cast<int>(Format),
                 ListingCount(), addresses.size());
    std::abort();
  }
  for (int index = 0; index < ListingCount(); ++index) {
    const std::string_view line = ListingLine(index);
    if (LineAddress(line) != addresses[index]) Violation(index, "not the item of layout 7");
    if (Format != FormatBytesAfterAddress) continue;
    if (line.size() < 19 || line.substr(17, 2) != "  ") Violation(index, "byte field columns");
    std::string_view field = line.substr(5, ByteFieldWidth);
    field.remove_prefix(std::min(field.find_first_not_of(' '), field.size()));
    CheckShownBytes(index, field, addresses[index]);
  }
}

// Runs are kept to a few thousand items, so that many inputs are tried a second: mode 0 and 1
// end less than 4 KiB behind the start (in 16 bits, so near the top the end can fall below the
// start), mode 2 lists through $FFFF from a start in the top 4 KiB.
struct Range {
  uint16_t start;
  int32_t end;
};

Range ChooseRange(int mode, uint16_t start, uint16_t length) {
  if (mode == 2) return {static_cast<uint16_t>(start | 0xF000), RangeThroughTopOfMemory};
  return {start, static_cast<uint16_t>(start + length % 4096)};
}

// Each instruction the trace keeps is followed by exactly its own bytes, decoded without marks.
void CheckTracedInstructions(const CodeTrace& trace) {
  static MemoryImage unmarked;
  unmarked.bytes = Image.bytes;
  for (uint32_t address = 0; address < 65536;) {
    const ByteRole role = trace.roles[address];
    if (role == ByteRole::InInstruction) {
      std::fprintf(stderr, "%04X: inside no instruction\n", static_cast<unsigned>(address));
      std::abort();
    }
    if (role != ByteRole::Instruction) {
      ++address;
      continue;
    }
    const uint32_t length = DecodeItem(unmarked, static_cast<uint16_t>(address)).length;
    for (uint32_t offset = 1; offset < length; ++offset) {
      if (address + offset > 0xFFFF || trace.roles[address + offset] != ByteRole::InInstruction) {
        std::fprintf(stderr, "%04X: instruction overlaps another or the range's end\n",
                     static_cast<unsigned>(address));
        std::abort();
      }
    }
    address += length;
  }
}

void TraceRange(uint16_t start, int32_t end, const AddressSet& userMarked) {
  const MarkMap userMarks = Image.marks;
  const CodeTrace trace = TraceCode(Image, userMarked, {start, end});
  CheckTracedInstructions(trace);
  ApplyTrace(trace, Image, userMarked);
  for (uint32_t address = 0; address < 65536; ++address) {
    if (userMarked[address] && Image.marks[address] != userMarks[address]) {
      std::fprintf(stderr, "%04X: the user's mark changed\n", static_cast<unsigned>(address));
      std::abort();
    }
  }
}

void ListRange(LineFormat layout, uint16_t start, int32_t end) {
  Format = layout;
  Listing.lines.clear();
  DisassembleRange(Image, layout, start, end, Listing, [] { return false; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  InputReader input(data, size);
  const LineFormat layout = Layouts[input.Byte() % 3];
  const uint8_t rangeByte = input.Byte();
  const int rangeMode = rangeByte % 3;
  const bool traced = rangeByte & 0x80;
  const uint16_t first = input.Word();
  const auto [start, end] = ChooseRange(rangeMode, first, input.Word());
  const int markRanges = input.Byte() % 8;

  Image = MemoryImage{};
  AddressSet userMarked;
  for (int range = 0; range < markRanges; ++range) {
    const uint16_t markFirst = input.Word();
    const uint8_t length = input.Byte();
    const uint8_t mark = input.Byte() % 3;
    for (int offset = 0; offset <= length; ++offset) {
      Image.marks[static_cast<uint16_t>(markFirst + offset)] = mark;
      userMarked.set(static_cast<uint16_t>(markFirst + offset));
    }
  }
  for (std::size_t offset = 0; offset < input.Left() && offset < 65536; ++offset) {
    Image.bytes[static_cast<uint16_t>(start + offset)] = input.Rest()[offset];
  }

  if (traced) TraceRange(start, end, userMarked);
  const uint32_t stop = end == RangeThroughTopOfMemory ? 0x10000 : static_cast<uint32_t>(end);
  ListRange(FormatBytesAsComments, start, end);
  const std::vector<int32_t> addresses = CheckCompleteListing(start, stop);
  if (layout != FormatBytesAsComments) {
    ListRange(layout, start, end);
    CheckSameItems(addresses);
  }
  return 0;
}
