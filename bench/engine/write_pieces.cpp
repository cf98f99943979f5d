// Writes the benchmark's random image as a container file of many one-byte pieces that do not
// touch, for bench/many-pieces: an Intel HEX file with a record at every other address
// (32,768 pieces) or a tape with a CODE block at every fourth address (16,384 pieces).
//
//   write_pieces hex|tap FILE
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tests/common/random_image.h"

namespace {

constexpr unsigned HexStep = 2;
constexpr unsigned TapeStep = 4;

std::string HexRecord(unsigned address, uint8_t byte) {
  const unsigned sum = 1 + (address >> 8) + (address & 0xFF) + byte;
  char line[32];
  std::snprintf(line, sizeof line, ":01%04X00%02X%02X\n", address, byte, (0x100 - sum) & 0xFF);
  return line;
}

std::string HexFile(const std::vector<uint8_t>& image) {
  std::string text;
  for (unsigned address = 0; address < image.size(); address += HexStep) {
    text += HexRecord(address, image[address]);
  }
  return text + ":00000001FF\n";
}

// A block as the ROM saves it: its length, the flag, the data and their XOR.
void AddBlock(std::string& tape, uint8_t flag, const std::string& data) {
  const std::size_t length = data.size() + 2;
  tape += static_cast<char>(length & 0xFF);
  tape += static_cast<char>(length >> 8);
  uint8_t check = flag;
  for (const char byte : data) check ^= static_cast<uint8_t>(byte);
  tape += static_cast<char>(flag);
  tape += data;
  tape += static_cast<char>(check);
}

std::string Word(unsigned value) {
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

std::string TapeFile(const std::vector<uint8_t>& image) {
  std::string tape;
  for (unsigned address = 0; address < image.size(); address += TapeStep) {
    AddBlock(tape, 0x00, "\x03" "piece     " + Word(1) + Word(address) + Word(0x8000));
    AddBlock(tape, 0xFF, std::string(1, static_cast<char>(image[address])));
  }
  return tape;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view format = argc == 3 ? argv[1] : "";
  if (format != "hex" && format != "tap") {
    std::fprintf(stderr, "usage: %s hex|tap FILE\n", argv[0]);
    return 2;
  }
  const std::vector<uint8_t> image = MakeRandomImage();
  const std::string contents = format == "hex" ? HexFile(image) : TapeFile(image);
  std::FILE* file = std::fopen(argv[2], "wb");
  if (!file) {
    std::perror(argv[2]);
    return 1;
  }
  const bool written = std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
  if (std::fclose(file) != 0 || !written) {
    std::perror(argv[2]);
    return 1;
  }
  return 0;
}
