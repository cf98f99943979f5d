// Speed of the engine alone: a whole 64 KiB image of random bytes decoded and laid out into
// lines, once per line layout, and exported as a source for each assembler, reported as bytes
// of input per second (the lines go into a buffer that is reused, as the batch tool's writer
// does); and the code-flow trace of a whole 64 KiB image, in milliseconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/code_trace.h"
#include "engine/range_driver.h"
#include "engine/source_export.h"
#include "tests/common/random_image.h"

namespace {

class ReusedBufferSink final : public LineSink {
 public:
  char* LineSpace(std::size_t room) override {
    if (used_ + room > buffer_.size()) used_ = 0;
    return buffer_.data() + used_;
  }
  void AddLine(std::size_t length) override {
    used_ += length;
    ++lines;
  }
  int lines = 0;

 private:
  std::vector<char> buffer_ = std::vector<char>(1 << 16);
  std::size_t used_ = 0;
};

void ListWholeImage(benchmark::State& state) {
  const std::vector<uint8_t> bytes = MakeRandomImage();
  static MemoryImage image;
  std::copy(bytes.begin(), bytes.end(), image.bytes.begin());
  const auto format = static_cast<LineFormat>(state.range(0));
  ReusedBufferSink sink;
  for (auto _ : state) {
    sink.lines = 0;
    ListRange(image, format, 0, RangeThroughTopOfMemory, sink, [] { return false; });
    benchmark::DoNotOptimize(sink.lines);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
  state.counters["lines"] = sink.lines;
}

// Decoding alone: what an analysis pass over the whole image costs.
void DecodeWholeImage(benchmark::State& state) {
  const std::vector<uint8_t> bytes = MakeRandomImage();
  static MemoryImage image;
  std::copy(bytes.begin(), bytes.end(), image.bytes.begin());
  for (auto _ : state) {
    int items = 0;
    ForEachItem(image, 0, RangeThroughTopOfMemory, [&](const Item&) { return ++items > 0; });
    benchmark::DoNotOptimize(items);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}

// The whole image as an assembler source: labels found in a first pass, then every statement.
void ExportWholeImage(benchmark::State& state) {
  const std::vector<uint8_t> bytes = MakeRandomImage();
  static MemoryImage image;
  std::copy(bytes.begin(), bytes.end(), image.bytes.begin());
  const ExportOptions options{static_cast<Dialect>(state.range(0)), LabelChoice::CodeAndData};
  std::size_t characters = 0;
  for (auto _ : state) {
    characters = 0;
    ExportSource(image, 0, RangeThroughTopOfMemory, options,
                 [&](std::string_view line) { characters += line.size(); });
    benchmark::DoNotOptimize(characters);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
  state.counters["characters"] = static_cast<double>(characters);
}

// The code-flow trace of a whole 64 KiB image from $0000 and the restart addresses, reported
// in milliseconds with the bytes it took for code.
void TraceImage(benchmark::State& state, const MemoryImage& image) {
  const TraceRequest request{0, RangeThroughTopOfMemory};
  std::size_t code = 0;
  for (auto _ : state) {
    const CodeTrace trace = TraceCode(image, AddressSet{}, request);
    code = static_cast<std::size_t>(std::count_if(trace.roles.begin(), trace.roles.end(), IsCode));
    benchmark::DoNotOptimize(code);
  }
  state.counters["code bytes"] = static_cast<double>(code);
}

// Random bytes: paths run everywhere and into each other, and every gap is tried as code.
void TraceRandomImage(benchmark::State& state) {
  const std::vector<uint8_t> bytes = MakeRandomImage();
  static MemoryImage image;
  std::copy(bytes.begin(), bytes.end(), image.bytes.begin());
  TraceImage(state, image);
}

// Real code and data: the test programs' ROM (2 KiB) at $0000, and copies of it up to $FFFF,
// which no path reaches and which are judged stretch by stretch.
void TraceRomCopies(benchmark::State& state) {
  std::ifstream file(QUORVANE_TEST_ROM, std::ios::binary);
  const std::vector<uint8_t> rom{std::istreambuf_iterator<char>(file), {}};
  static MemoryImage image;
  for (std::size_t address = 0; !rom.empty() && address < image.bytes.size(); ++address) {
    image.bytes[address] = rom[address % rom.size()];
  }
  TraceImage(state, image);
}

BENCHMARK(ListWholeImage)
    ->ArgName("layout")
    ->Arg(FormatNoBytes)
    ->Arg(FormatBytesAsComments)
    ->Arg(FormatBytesAfterAddress)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(DecodeWholeImage)->Unit(benchmark::kMicrosecond);
BENCHMARK(ExportWholeImage)
    ->ArgName("dialect")
    ->Arg(static_cast<int>(Dialect::Pasmo))
    ->Arg(static_cast<int>(Dialect::Z80asm))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(TraceRandomImage)->Unit(benchmark::kMillisecond);
BENCHMARK(TraceRomCopies)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
