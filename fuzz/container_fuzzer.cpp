// The container readers on any bytes: each file is read into segments that fit memory without
// overlapping, with entries and header fields on loaded bytes, or refused with a message; and
// the choice of format names the format it chose.
//
// Input: byte 0 picks the format, bytes 1 and 2 where raw bytes load, byte 3 the file's name;
// the rest is the file.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <variant>

#include "formats/container.h"
#include "fuzz/fuzz_input.h"

namespace {

constexpr std::array<Container, 8> Formats = {Container::Raw, Container::MsxRom, Container::Bload,
                                              Container::Com, Container::Sna,    Container::Z80,
                                              Container::Tap, Container::Hex};
constexpr std::array<const char*, 6> Names = {"file",  "GAME.COM", "shot.z80",
                                              "a.tap", "b.hex",    "cart.rom"};

[[noreturn]] void Fails(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "%s %s\n", what, detail.c_str());
  std::abort();
}

bool Loaded(const ContainerImage& image, uint16_t address) {
  return std::any_of(image.segments.begin(), image.segments.end(), [address](const Segment& s) {
    return address >= s.address && std::size_t{address} - s.address < s.bytes.size();
  });
}

void CheckImage(const ContainerImage& image, Container format) {
  if (image.format != format) Fails("an image of another format");
  uint32_t end = 0;
  for (const Segment& segment : image.segments) {
    if (segment.bytes.empty()) Fails("an empty segment");
    if (segment.address < end) Fails("segments overlap or are out of order");
    end = segment.address + static_cast<uint32_t>(segment.bytes.size());
    if (end > 0x10000) Fails("a segment passes $FFFF");
  }
  for (const uint16_t entry : image.entries) {
    if (!Loaded(image, entry)) Fails("an entry outside the loaded bytes");
    if (std::count(image.entries.begin(), image.entries.end(), entry) > 1) Fails("an entry twice");
  }
  for (const HeaderField& field : image.header) {
    if (field.first > field.last || !Loaded(image, field.first) || !Loaded(image, field.last)) {
      Fails("a header field outside the loaded bytes:", field.name);
    }
  }
}

void CheckRefusal(const ContainerError& error, Container format) {
  if (error.message.empty()) Fails("a refusal without a message");
  if (format == Container::Raw) Fails("raw bytes refused:", error.message);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzInput input(data, size);
  const Container format = Formats[input.Byte() % Formats.size()];
  const uint16_t rawAddress = input.Word();
  const char* name = Names[input.Byte() % Names.size()];
  const std::span<const uint8_t> file = input.Rest();

  const ContainerResult result = ReadContainer(format, file, rawAddress);
  if (const auto* image = std::get_if<ContainerImage>(&result)) {
    CheckImage(*image, format);
  } else {
    CheckRefusal(std::get<ContainerError>(result), format);
  }

  const ContainerChoice choice = DetectContainer(file, name);
  if (choice.reason.rfind(std::string(ContainerName(choice.format)) + ": ", 0) != 0) {
    Fails("a choice whose reason names another format:", choice.reason);
  }
  return 0;
}
