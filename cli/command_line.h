// The batch tool's command line: options, addresses and ranges.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/code_trace.h"
#include "engine/listing_line.h"
#include "engine/memory_image.h"

struct MarkRange {
  uint16_t first;
  uint16_t last;  // inclusive
  Mark mark;
};

struct CommandLine {
  bool help = false;
  int32_t start = 0;
  LineFormat format = FormatBytesAfterAddress;
  std::vector<MarkRange> marks;  // in the order given: a later range wins
  bool trace = false;            // tell code from data before listing
  bool traceReport = false;      // and say on standard error where the flow was lost
  std::vector<uint16_t> entries;
  std::vector<CallArguments> arguments;
  std::string file;
  bool hasOutput = false;
  std::string output;
};

// Fills commandLine from the arguments; on a usage error returns false with error set to a
// line that names the problem and the argument.
bool ParseCommandLine(const std::vector<std::string>& arguments, CommandLine& commandLine,
                      std::string& error);

extern const char* const Usage;
