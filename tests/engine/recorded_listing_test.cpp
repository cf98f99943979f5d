// Whole listings of seeded random images with marks, in all three layouts, compared with
// digests recorded from the program's earlier engine: a change to any byte of any line shows.
#include <gtest/gtest.h>
#include <nettle/sha2.h>

#include <algorithm>
#include <array>
#include <random>
#include <string>
#include <vector>

#include "engine/range_driver.h"
#include "tests/common/random_image.h"
#include "tests/engine/engine_fixture.h"

namespace {

// The lines as Save writes them, each followed by CR LF.
class SavedTextSink final : public LineSink {
 public:
  // The buffer is resized to the room asked for and handed out for the engine to fill. It is
  // reused for every line, so the pointer is only good until the next call.
  char* LineSpace(std::size_t room) override {
    line_.resize(room);
    return line_.data();
  }
  // Only the first length characters of the buffer are taken, and the Item is not looked at. Each
  // line gets CR LF so the digest covers the line ends too.
  void AddLine(std::size_t length, const Item&) override {
    text.append(line_.data(), length);
    text += "\r\n";
  }
  // The whole listing in order, which is what gets hashed.
  std::string text;

 private:
  std::string line_;
};

// The digest is written as 64 lowercase hex characters, high nibble first. For example, a digest
// byte of $3A becomes "3a", matching the form of the recorded strings.
std::string Sha256Hex(const std::string& text) {
  sha256_ctx context;
  sha256_init(&context);
  sha256_update(&context, text.size(), reinterpret_cast<const uint8_t*>(text.data()));
  std::array<uint8_t, SHA256_DIGEST_SIZE> digest{};
  sha256_digest(&context, digest.size(), digest.data());
  std::string hex;
  for (const uint8_t byte : digest) {
    hex += "0123456789abcdef"[byte >> 4];
    hex += "0123456789abcdef"[byte & 15];
  }
  return hex;
}

// A file of 65536 - start random bytes loaded at start, so that it reaches the top of memory,
// with twelve mark ranges drawn from the same generator behind the bytes.
MemoryImage RecordedCaseImage(uint32_t seed, uint16_t start) {
  // std::mt19937's output sequence is fixed by the C++ standard, so a given seed rebuilds the same
  // bytes and marks on every platform and the digests stay comparable.
  std::mt19937 generator(seed);
  MemoryImage image;
  // A 32-bit counter lets the loop reach the test against $10000; a 16-bit one would wrap to 0 and
  // never stop. For example, start 65280 fills 256 bytes.
  for (uint32_t address = start; address < 0x10000; ++address) {
    // Only the top 8 bits of each 32-bit draw are used.
    image.bytes[address] = static_cast<uint8_t>(generator() >> 24);
  }
  constexpr Mark Marks[] = {MarkCode, MarkByte, MarkWord};
  // The mark draws come after the byte draws, so the marks depend on the start as well as on the
  // seed.
  for (int range = 0; range < 12; ++range) {
    // The start, length and mark are drawn on separate statements, which fixes their draw order.
    // Length is 0 to 63, and the end is clamped at $FFFF. For example, a first of $FFF0 with
    // length 40 gives $10018, which is clamped to $FFFF.
    const uint32_t first = generator() & 0xFFFF;
    const uint32_t length = generator() % 64;
    const Mark mark = Marks[generator() % 3];
    image.MarkRange(static_cast<uint16_t>(first), static_cast<uint16_t>(std::min(first + length, 0xFFFFu)), mark);
  }
  return image;
}

// One recorded case: the image's seed and start, the layout, and the expected SHA-256 of the saved
// text in lowercase hex.
struct RecordedListing {
  uint32_t seed;
  uint16_t start;
  LineFormat format;
  const char* sha256;
};

TEST(RecordedListing, RandomImagesWithMarksInEveryLayout) {
  constexpr LineFormat None = FormatNoBytes, Comments = FormatBytesAsComments,
                       After = FormatBytesAfterAddress;
  // Six images, each listed in all three layouts. The starts run from the bottom of memory up to
  // $FF00, so the listings vary in length.
  const std::vector<RecordedListing> cases = {
      {1, 0, None, "342f817c59ac0399f1203817f53f8c1540ee73d482a8475c51dee28b2c2fc562"},
      {1, 0, Comments, "e849e6a4c4a3f9b925e431858c21a9c3ac0ff0c7133c928444dcb196e7892ba1"},
      {1, 0, After, "dd654582666b56c39c73a8dfdfbd8d0b19ccc671babf0afc43a402519c226db1"},
      {2, 0, None, "c4e49676c5dd0782fe4a4b781105fba921ee358d372685e51fe1b752a9b5f5bc"},
      {2, 0, Comments, "ba383d7a0473ab920f77c54ffa00d8157239b37e61aacdcbbb0bd3ac814e4fb6"},
      {2, 0, After, "3a3f1c059bbc342806f53292f585c8b1b25df0a3560232f966564f282a6c1f0f"},
      {3, 16384, None, "fea4252cc5550697fcb17323b360806fdce2717f653c1a0c0a2dca4c32bce4ca"},
      {3, 16384, Comments, "306a3584e784a68706318a7d6874d7e6e3068bf702679afbae9dd7b22798327b"},
      {3, 16384, After, "dd4c39f8d4f9f184ea6a032ef5f60228a55b14d6a3b1edc7521a253b59268e18"},
      {4, 32768, None, "fb12222d2a0d8734ea01dfd1ea048cfbc84b9f3b851114a11427e8b3939acb46"},
      {4, 32768, Comments, "88fd3d33e220e0f9e44a2d630972bf063edc7340a05b1bdbf9407f12f62ad4e6"},
      {4, 32768, After, "f60337fd7e08d1d3832fc15fa7756f488d13439c04afe337060ff5c086ec409c"},
      {5, 65280, None, "d8a621a3966368c80758e7d2b84601e1a06befa551679d2bc37df4c69db2a33e"},
      {5, 65280, Comments, "5b03f8303c58ce395ebcd9ea0095109ac06c764693ced01e42ab9d3de134406e"},
      {5, 65280, After, "d6071cc0e5c4a4228eeede8d784c23d4990e727f059ce651b130e6a3c0c5f84f"},
      {6, 4660, None, "cef9016926369bb5fdd76c0529f71a9032549529949ef77c5055d555c9344658"},
      {6, 4660, Comments, "496aa9613e78393463c41f4f5f271f74cbb8f071b7b286f4c4f535a57b2ea9fe"},
      {6, 4660, After, "c6cc0621aa41b08094a62983970b5118413b6651c450580c64e46806d47752ae"},
  };
  // Each case builds its image afresh, so no state carries over from one case to the next.
  for (const RecordedListing& recorded : cases) {
    const MemoryImage image = RecordedCaseImage(recorded.seed, recorded.start);
    SavedTextSink sink;
    DisassembleRange(image, recorded.format, recorded.start, RangeThroughTopOfMemory, sink,
                     RunawayStop());
    // The layout is cast to int so the failure message prints it as a number.
    EXPECT_EQ(Sha256Hex(sink.text), recorded.sha256)
        << "seed " << recorded.seed << ", start " << recorded.start << ", layout "
        << static_cast<int>(recorded.format);
  }
}

}  // namespace
