// The files Z80 programs come in, read into what the disassembler needs: where the bytes load,
// where the code starts, and which loaded bytes are a header rather than code. Bytes in, values
// out: no file is opened here, and a file that cannot be read gives a message for the user.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

enum class Container { Raw, MsxRom, Bload, Com, Sna, Z80, Tap, Hex };

// "raw", "msx-rom", "bload", "com", "sna", "z80", "tap", "hex".
std::string_view ContainerName(Container format);
std::optional<Container> ContainerByName(std::string_view name);

struct Segment {
  uint16_t address = 0;
  std::vector<uint8_t> bytes;
  bool operator==(const Segment&) const = default;
};

// Loaded bytes that are data with a meaning, from first to last inclusive: "AB", "INIT", ...
struct HeaderField {
  uint16_t first = 0;
  uint16_t last = 0;
  std::string name;
  bool word = false;  // a little-endian word (an address), rather than bytes
  bool operator==(const HeaderField&) const = default;
};

struct ContainerImage {
  Container format = Container::Raw;
  std::vector<Segment> segments;  // in address order; none overlaps another or passes $FFFF
  std::vector<uint16_t> entries;  // each inside a segment
  std::vector<HeaderField> header;
  std::vector<std::string> notes;  // what was read but not loaded, for the caller to show
};

struct ContainerError {
  std::string message;
};

using ContainerResult = std::variant<ContainerImage, ContainerError>;

// A raw file loads at rawAddress, as far as memory reaches; every other format says where
// its bytes go, and rawAddress plays no part.
ContainerResult ReadContainer(Container format, std::span<const uint8_t> bytes,
                              uint16_t rawAddress = 0);

struct ContainerChoice {
  Container format = Container::Raw;
  std::string reason;  // "tap: the file is a chain of tape blocks"
};

// The format of a file, judged by its content first and by its name's extension second.
ContainerChoice DetectContainer(std::span<const uint8_t> bytes, std::string_view fileName);
