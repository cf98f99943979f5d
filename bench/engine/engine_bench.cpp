// Speed of the engine alone: a whole 64 KiB image of random bytes decoded and laid out into
// lines, once per line layout, and exported as a source for each assembler, reported as bytes
// of input per second (the lines go into a buffer that is reused, as the batch tool's writer
// does); and the code-flow trace of a whole 64 KiB image, in milliseconds: of random bytes, of
// the test ROM repeated, and of the input that takes it longest among those of trace_inputs.h.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/engine/trace_inputs.h"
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
  void AddLine(std::size_t length, const Item&) override {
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

NamedBytes TestProgram(const std::string& name) {
  std::ifstream file(std::string(QUORVANE_TEST_PROGRAM_BINARIES) + "/" + name + ".bin",
                     std::ios::binary);
  return {name, {std::istreambuf_iterator<char>(file), {}}};
}

// Real code and data: the test programs' ROM (2 KiB) at $0000, and copies of it up to $FFFF,
// which no path reaches and which are judged stretch by stretch.
void TraceRomCopies(benchmark::State& state) {
  const NamedBytes rom = TestProgram("rom");
  static MemoryImage image;
  if (!rom.bytes.empty()) FillWithCopies(image, rom.bytes);
  TraceImage(state, image);
}

// The quickest of three traces of image, in milliseconds.
double QuickestTrace(const MemoryImage& image) {
  double quickest = 1e9;
  for (int run = 0; run < 3; ++run) {
    const auto begin = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(TraceCode(image, AddressSet{}, {0, RangeThroughTopOfMemory}));
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - begin;
    quickest = std::min(quickest, took.count());
  }
  return quickest;
}

// Every input of trace_inputs.h is traced; the one that takes longest is measured, and named.
void TraceWorstInput(benchmark::State& state) {
  static MemoryImage worst;
  static std::string worstName;
  if (worstName.empty()) {
    double longest = -1;
    const std::vector<NamedBytes> programs = {TestProgram("rom"), TestProgram("game"),
                                              TestProgram("cpm")};
    ForEachTraceInput(programs, [&](const std::string& name, const MemoryImage& image) {
      const double took = QuickestTrace(image);
      if (took <= longest) return;
      longest = took;
      worstName = name;
      worst.bytes = image.bytes;
    });
  }
  state.SetLabel(worstName);
  TraceImage(state, worst);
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
BENCHMARK(TraceWorstInput)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
