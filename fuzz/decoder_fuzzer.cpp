// Holds the engine's listing against a second decoder written apart from it
// (reference_decoder.h): every line of a run, text, bytes and layout, must be the same, and so
// must the address where the run ends. A wrong mnemonic, operand, blank or item length shows
// as the first line that differs.
//
// Input: byte 0 the layout; byte 1 the kind of run (ChooseRange); bytes 2-3 the start and 4-5
// the length (little-endian); byte 6 how memory is filled (FillMemory) and bytes 7-10 the seed
// of the fill; byte 11 how often an address gets a data mark at random; byte 12 how many mark
// ranges follow (0 to 7), each its first address (two bytes), its length minus one and its
// mark; the rest of the input is copied into memory from the start of the run.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "engine/range_driver.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/layouts.h"
#include "fuzz/reference_decoder.h"

namespace {

[[noreturn]] void Differs(int line, std::string_view engine, std::string_view expected) {
  std::fprintf(stderr, "line %d differs\n  engine:    \"%.*s\"\n  reference: \"%.*s\"\n", line,
               static_cast<int>(engine.size()), engine.data(), static_cast<int>(expected.size()),
               expected.data());
  std::abort();
}

// Compares each line of the engine's run with the reference's line as it comes.
class ComparingSink final : public LineSink {
 public:
  explicit ComparingSink(reference::RunLister& expected) : expected_(expected) {}
  char* LineSpace(std::size_t room) override {
    space_.resize(room);
    return space_.data();
  }
  void AddLine(std::size_t length, const Item&) override {
    const std::string_view line(space_.data(), length);
    if (expected_.Done()) Differs(lines_, line, "(the run has ended)");
    const std::string expected = expected_.NextLine();
    if (line != expected) Differs(lines_, line, expected);
    ++lines_;
  }
  // After the engine's run: the reference's must have ended too, behind the same item.
  void CheckEnd(uint16_t engineNext) const {
    if (!expected_.Done()) Differs(lines_, "(the run has ended)", expected_.NextLine());
    if (engineNext == expected_.Next()) return;
    std::fprintf(stderr, "the run ends before %04X, the reference's before %04X\n", engineNext,
                 expected_.Next());
    std::abort();
  }

 private:
  reference::RunLister& expected_;
  std::string space_;
  int lines_ = 0;
};

// Most runs are short, so that many inputs are tried a second; one in 32 ends anywhere in the
// 64 KiB behind the start, and one in 32 goes on through $FFFF, which from a low start is a run
// over all of memory.
struct Range {
  int32_t end;    // as the engine takes it
  uint32_t stop;  // the first address behind the range
};

Range ChooseRange(int kind, uint16_t start, uint16_t length) {
  if (kind == 31) return {RangeThroughTopOfMemory, 0x10000};
  const auto end = static_cast<uint16_t>(start + (kind == 30 ? length : length % 4096));
  return {end, end};
}

// Random bytes; bytes where prefixes and the CB and ED pages come thick, so that chains of
// prefixes and the indexed CB forms are common; or memory made of DD and FD alone, where an
// item can take all of memory.
void FillMemory(MemoryImage& image, int kind, uint32_t seed) {
  static constexpr uint8_t PageBytes[] = {0xDD, 0xFD, 0xCB, 0xED};
  if (kind == 0) return;
  FillNumbers numbers(seed);
  for (uint8_t& byte : image.bytes) {
    const uint32_t number = numbers.Next();
    switch (kind) {
      case 1: byte = static_cast<uint8_t>(number >> 24); break;
      case 2:
        byte = number % 8 < 4 ? PageBytes[number % 8] : static_cast<uint8_t>(number >> 24);
        break;
      default: byte = number & 0x100 ? 0xDD : 0xFD; break;
    }
  }
}

// Up to a quarter of all addresses get a byte or word mark.
void ScatterMarks(MemoryImage& image, uint8_t chance, uint32_t seed) {
  if (chance == 0) return;
  FillNumbers numbers(~seed);
  for (uint8_t& mark : image.marks) {
    const uint32_t number = numbers.Next();
    if ((number & 0x3FF) < chance) mark = number & 0x400 ? MarkWord : MarkByte;
  }
}

// A range may go on past $FFFF at $0000.
void MarkRanges(FuzzInput& input, MemoryImage& image) {
  const int count = input.Byte() % 8;
  for (int range = 0; range < count; ++range) {
    const uint16_t first = input.Word();
    const uint8_t length = input.Byte();
    const uint8_t mark = input.Byte() % 3;
    for (int offset = 0; offset <= length; ++offset) {
      image.marks[static_cast<uint16_t>(first + offset)] = mark;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const LayoutPair layout = Layouts[input.Byte() % 3];
  const int rangeKind = input.Byte() % 32;
  const uint16_t start = input.Word();
  const Range range = ChooseRange(rangeKind, start, input.Word());
  const int fillKind = input.Byte() % 4;
  const uint32_t seed = input.Long();
  const uint8_t markChance = input.Byte();

  const auto made = std::make_unique<MemoryImage>();
  MemoryImage& image = *made;
  FillMemory(image, fillKind, seed);
  ScatterMarks(image, markChance, seed);
  MarkRanges(input, image);
  const std::span<const uint8_t> rest = input.Rest();
  for (std::size_t offset = 0; offset < rest.size() && offset < 0x10000; ++offset) {
    image.bytes[static_cast<uint16_t>(start + offset)] = rest[offset];
  }

  reference::RunLister expected({image.bytes.data(), image.marks.data()}, start, range.stop,
                               layout.reference);
  ComparingSink sink(expected);
  sink.CheckEnd(
      DisassembleRange(image, layout.engine, start, range.end, sink, [] { return false; }));
  return 0;
}
