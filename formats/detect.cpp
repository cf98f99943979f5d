// Which format a file is in. The content decides where it can: tapes, HEX text, BLOAD files and
// cartridges carry marks that a file of another kind hardly ever has by chance, and a 48K
// snapshot has its own size. A CP/M program and a .z80 snapshot have no such mark, so for them
// (and for a content that fits no rule) the name's extension decides; a file that fits neither
// is raw bytes, and so is a .rom that is no cartridge.
#include <algorithm>
#include <array>
#include <cctype>

#include "formats/readers.h"

namespace formats_detail {
namespace {

constexpr std::size_t SnaSize = 27 + 0xC000;
// A BLOAD file copied through CP/M or from tape may be rounded up to whole records.
constexpr std::size_t BloadSlack = 255;

bool LooksLikeBload(Bytes bytes) {
  if (bytes.size() < 7 || bytes[0] != 0xFE) return false;
  const uint16_t start = WordAt(bytes, 1);
  const uint16_t end = WordAt(bytes, 3);
  if (end < start) return false;
  const std::size_t count = std::size_t{end} - start + 1;
  const std::size_t body = bytes.size() - 7;
  return body >= count && body - count <= BloadSlack;
}

bool LooksLikeMsxRom(Bytes bytes) {
  return std::holds_alternative<ContainerImage>(ReadMsxRom(bytes));
}

bool LooksLikeSna(Bytes bytes) { return bytes.size() == SnaSize; }

struct ContentRule {
  Container format;
  bool (*fits)(Bytes bytes);
  std::string_view reason;
};

constexpr std::array<ContentRule, 5> ContentRules = {{
    {Container::Hex, LooksLikeHex, "the text is Intel HEX records"},
    {Container::Tap, LooksLikeTap, "the file is a chain of tape blocks"},
    {Container::Bload, LooksLikeBload, "$FE and addresses that fit the file's length"},
    {Container::MsxRom, LooksLikeMsxRom, "a cartridge's size with AB where the BIOS looks"},
    {Container::Sna, LooksLikeSna, "49179 bytes, the size of a 48K snapshot"},
}};

struct ExtensionRule {
  std::string_view extension;
  Container format;
};

constexpr std::array<ExtensionRule, 7> ExtensionRules = {{
    {"com", Container::Com},
    {"sna", Container::Sna},
    {"z80", Container::Z80},
    {"tap", Container::Tap},
    {"hex", Container::Hex},
    {"ihx", Container::Hex},
    {"ihex", Container::Hex},
}};

// Dumps of any ROM end in .rom, system ROMs as well as cartridges: the name alone does not
// make a file a cartridge, and one whose content is none is read as it is.
constexpr std::string_view SharedRomExtension = "rom";

std::string LowerExtension(std::string_view fileName) {
  const std::size_t slash = fileName.find_last_of("/\\");
  const std::string_view base =
      slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
  const std::size_t dot = base.rfind('.');
  if (dot == std::string_view::npos) return "";
  std::string extension(base.substr(dot + 1));
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return extension;
}

ContainerChoice Chosen(Container format, std::string_view reason) {
  return {format, std::string(ContainerName(format)) + ": " + std::string(reason)};
}

}  // namespace
}  // namespace formats_detail

ContainerChoice DetectContainer(std::span<const uint8_t> bytes, std::string_view fileName) {
  using namespace formats_detail;
  for (const ContentRule& rule : ContentRules) {
    if (rule.fits(bytes)) return Chosen(rule.format, rule.reason);
  }
  const std::string extension = LowerExtension(fileName);
  for (const ExtensionRule& rule : ExtensionRules) {
    if (rule.extension == extension) {
      return Chosen(rule.format, "the name ends in ." + std::string(rule.extension));
    }
  }
  if (extension == SharedRomExtension) {
    return Chosen(Container::Raw,
                  "the name ends in .rom, as any ROM dump's may, and the content is no MSX "
                  "cartridge");
  }
  return Chosen(Container::Raw, "neither the content nor the name says otherwise");
}
