// Tools > Import file against File > Open and Disassemble of the same bytes, on the headless
// platform: the workspace code the window runs, from the file on disk to the last line listed.
// For each format, a file of random code (the benchmarks' random image) laid out as the format
// says, and the bytes it loads as a raw file at the same address; prints the median
// milliseconds of each over several runs, and the ratio. (The raw load of bytes that reach $FFFF
// says "End of memory", as it should; that message is not counted against it.)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/hex_text.h"
#include "platform/headless/script.h"
#include "tests/common/random_image.h"
#include "workspace/desktop.h"
#include "workspace/workspace.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int Runs = 15;

struct Laid {
  std::string name;
  int pattern;  // the Import file requester's entry
  uint16_t address;
  Bytes program;  // what loads at address
  Bytes file;
};

void PutWord(Bytes& bytes, std::size_t offset, uint16_t value) {
  bytes[offset] = static_cast<uint8_t>(value);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

Bytes Program(std::size_t size, uint32_t seed) { return MakeRandomImage(seed, size); }

Bytes Joined(Bytes first, const Bytes& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

Laid MsxRom() {
  Bytes rom = Program(0x8000, 1);
  std::fill(rom.begin(), rom.begin() + 16, 0);
  rom[0] = 'A';
  rom[1] = 'B';
  PutWord(rom, 2, 0x4010);
  return {"msx-rom", 0, 0x4000, rom, rom};
}

Laid Bload() {
  const Bytes program = Program(0x8000, 2);
  Bytes header(7);
  header[0] = 0xFE;
  PutWord(header, 1, 0x8000);
  PutWord(header, 3, 0xFFFF);
  PutWord(header, 5, 0x8000);
  return {"bload", 1, 0x8000, program, Joined(header, program)};
}

Laid Com() {
  const Bytes program = Program(0x8000, 3);
  return {"com", 2, 0x0100, program, program};
}

Laid Sna() {
  Bytes ram = Program(0xC000, 4);
  PutWord(ram, 0xFF00 - 0x4000, 0x8000);
  Bytes header(27);
  PutWord(header, 23, 0xFF00);
  return {"sna", 3, 0x4000, ram, Joined(header, ram)};
}

Laid Z80() {
  const Bytes ram = Program(0xC000, 5);
  Bytes header(30);
  PutWord(header, 6, 0x8000);
  return {"z80", 4, 0x4000, ram, Joined(header, ram)};
}

// A tape block: its length, then the flag, the bytes and their XOR.
Bytes TapeBlock(uint8_t flag, const Bytes& body) {
  Bytes block(2);
  PutWord(block, 0, static_cast<uint16_t>(body.size() + 2));
  block.push_back(flag);
  uint8_t check = flag;
  for (const uint8_t byte : body) check ^= byte;
  block.insert(block.end(), body.begin(), body.end());
  block.push_back(check);
  return block;
}

Laid Tap() {
  const Bytes program = Program(0x8000, 6);
  Bytes header(17, ' ');
  header[0] = 3;  // CODE
  PutWord(header, 11, static_cast<uint16_t>(program.size()));
  PutWord(header, 13, 0x8000);
  PutWord(header, 15, 0x8000);
  return {"tap", 5, 0x8000, program, Joined(TapeBlock(0x00, header), TapeBlock(0xFF, program))};
}

Laid Hex() {
  const Bytes program = Program(0x8000, 7);
  std::string text;
  const auto record = [&](uint8_t type, uint16_t address, const uint8_t* data, std::size_t count) {
    Bytes bytes = {static_cast<uint8_t>(count), static_cast<uint8_t>(address >> 8),
                   static_cast<uint8_t>(address), type};
    bytes.insert(bytes.end(), data, data + count);
    uint8_t sum = 0;
    for (const uint8_t byte : bytes) sum = static_cast<uint8_t>(sum + byte);
    bytes.push_back(static_cast<uint8_t>(-sum));
    text += ":";
    for (const uint8_t byte : bytes) text += std::string(HexByte(byte)).substr(1);
    text += "\r\n";
  };
  for (std::size_t at = 0; at < program.size(); at += 32) {
    record(0, static_cast<uint16_t>(0x8000 + at), program.data() + at, 32);
  }
  record(1, 0, nullptr, 0);
  return {"hex", 6, 0x8000, program, Bytes(text.begin(), text.end())};
}

void Write(const fs::path& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

template <class Run>
double MedianMilliseconds(Run run) {
  std::vector<double> times;
  for (int index = 0; index < Runs; ++index) {
    const auto start = std::chrono::steady_clock::now();
    run();
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  const fs::path folder =
      fs::temp_directory_path() / ("quorvane-containers-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  std::printf("%-8s %8s %10s %10s %7s  (median ms of %d, headless platform)\n", "format", "lines",
              "import", "raw", "ratio", Runs);
  const auto desktop = std::make_unique<Desktop>();
  for (const Laid& laid : {MsxRom(), Bload(), Com(), Sna(), Z80(), Tap(), Hex()}) {
    const fs::path file = folder / ("program." + laid.name);
    const fs::path raw = folder / (laid.name + ".bin");
    Write(file, laid.file);
    Write(raw, laid.program);
    ResetHeadless();
    ResetDesktop(*desktop, folder.string());
    const double imported = MedianMilliseconds([&] {
      ScriptAnswer(file.string(), laid.pattern);
      ImportImage(*desktop);
    });
    const int importedLines = ListingCount();
    if (!Headless().messages.empty()) {
      std::fprintf(stderr, "containers_bench: %s: %s\n", laid.name.c_str(),
                   Headless().messages.front().second.c_str());
      return 1;
    }
    desktop->session.start = laid.address;
    const double loadedRaw = MedianMilliseconds([&] {
      LoadImage(*desktop, raw.string());
      RebuildListing(*desktop);
    });
    std::printf("%-8s %8d %10.2f %10.2f %7.3f\n", laid.name.c_str(), importedLines, imported,
                loadedRaw, imported / loadedRaw);
  }
  fs::remove_all(folder);
  return 0;
}
