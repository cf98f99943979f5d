// quorvane-cli: lists a raw Z80 binary in batch, on the same engine as the desktop program,
// and writes exactly the bytes that the desktop program's Save writes for that listing.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "engine/decoder_state.h"
#include "engine/image_store.h"
#include "engine/line_emission.h"
#include "engine/range_driver.h"
#include "platform/platform.h"

namespace {

constexpr int ExitFailure = 1;
constexpr int ExitUsage = 2;

int Fail(int status, const std::string& message) {
  std::fprintf(stderr, "quorvane-cli: %s\n", message.c_str());
  return status;
}

std::string Quoted(const std::string& path) { return "'" + path + "'"; }

// Loads the file as the desktop program does; returns the end of what was stored, or -1
// after reporting why nothing could be read.
int32_t LoadFile(const CommandLine& commandLine) {
  if (commandLine.file.empty()) {
    Fail(ExitFailure, "empty file name given for FILE");
    return -1;
  }
  const int32_t size = FileSizeQuery(commandLine.file);
  if (size == FileSizeMissing) {
    Fail(ExitFailure, Quoted(commandLine.file) + ": no such file");
    return -1;
  }
  if (size == FileSizeFolder) {
    Fail(ExitFailure, Quoted(commandLine.file) + ": is a folder, not a file");
    return -1;
  }
  std::vector<uint8_t> bytes;
  const std::size_t room = MemoryRoomFrom(commandLine.start);
  if (!ReadFileStart(commandLine.file, room, bytes)) {
    Fail(ExitFailure, Quoted(commandLine.file) + ": cannot be read");
    return -1;
  }
  if (bytes.empty()) return commandLine.start;
  if (static_cast<std::size_t>(size) > room) {
    std::fprintf(stderr,
                 "quorvane-cli: warning: End of memory: %s holds %d bytes, %zu stored up to $FFFF\n",
                 Quoted(commandLine.file).c_str(), size, room);
  }
  return StoreImageBytes(commandLine.start, bytes).end;
}

void ApplyMarks(const std::vector<MarkRange>& marks) {
  for (const MarkRange& range : marks) {
    for (uint32_t address = range.first; address <= range.last; ++address) {
      MarkMap[address] = range.mark;
    }
  }
}

int WriteListing(const CommandLine& commandLine) {
  if (commandLine.hasOutput) {
    if (commandLine.output.empty()) return Fail(ExitFailure, "empty file name given for --output");
    switch (WriteListingFile(commandLine.output)) {
      case WriteOutcome::Written: return 0;
      case WriteOutcome::CreateError:
        return Fail(ExitFailure, Quoted(commandLine.output) + ": cannot be created");
      case WriteOutcome::WriteError:
        return Fail(ExitFailure, Quoted(commandLine.output) + ": cannot be written");
    }
  }
  if (!WriteListingTo(stdout)) return Fail(ExitFailure, "cannot write to standard output");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  CommandLine commandLine;
  std::string error;
  if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), commandLine, error)) {
    return Fail(ExitUsage, error + " (see --help)");
  }
  if (commandLine.help) {
    std::fputs(Usage, stdout);
    return 0;
  }
  const int32_t end = LoadFile(commandLine);
  if (end < 0) return ExitFailure;
  ApplyMarks(commandLine.marks);
  LineFormat = commandLine.format;
  if (end > commandLine.start) DisassembleRange(commandLine.start, end);
  return WriteListing(commandLine);
}
