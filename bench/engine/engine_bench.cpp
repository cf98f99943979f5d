// Speed of the engine alone: a whole 64 KiB image of random bytes listed into the in-memory
// listing, once per line layout, reported as bytes of input per second.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/engine/random_image.h"
#include "engine/decoder_state.h"
#include "engine/line_emission.h"
#include "engine/range_driver.h"
#include "platform/platform.h"

namespace {

void ListWholeImage(benchmark::State& state) {
  const std::vector<uint8_t> image = MakeRandomImage();
  std::copy(image.begin(), image.end(), MemoryImage.begin());
  ClearMarks();
  LineFormat = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    ListingClear();
    DisassembleRange(0, RangeThroughTopOfMemory);
    benchmark::DoNotOptimize(ListingCount());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(image.size()));
  state.counters["lines"] = ListingCount();
}

BENCHMARK(ListWholeImage)
    ->ArgName("layout")
    ->Arg(FormatNoBytes)
    ->Arg(FormatBytesAsComments)
    ->Arg(FormatBytesAfterAddress)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
