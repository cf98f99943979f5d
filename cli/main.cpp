// quorvane-cli: lists a raw Z80 binary in batch, on the same engine as the desktop program,
// and writes exactly the bytes that the desktop program's Save writes for that listing; or
// exports it as an assembler source.
#include <cstdio>
#include <string>

#include "cli/command_line.h"
#include "cli/line_writer.h"
#include "engine/range_driver.h"
#include "platform/platform.h"
#include "workspace/image_file.h"
#include "workspace/source_file.h"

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
int32_t LoadFile(const CommandLine& commandLine, MemoryImage& image) {
  if (commandLine.file.empty()) {
    Fail(ExitFailure, "empty file name given for FILE");
    return -1;
  }
  const ImageFileLoad load = ReadImageFile(commandLine.file, commandLine.start, image);
  if (load.size == FileSizeMissing) {
    Fail(ExitFailure, Quoted(commandLine.file) + ": no such file");
    return -1;
  }
  if (load.size == FileSizeFolder) {
    Fail(ExitFailure, Quoted(commandLine.file) + ": is a folder, not a file");
    return -1;
  }
  if (load.readFailed) {
    Fail(ExitFailure, Quoted(commandLine.file) + ": cannot be read");
    return -1;
  }
  if (static_cast<std::size_t>(load.size) > MemoryRoomFrom(commandLine.start)) {
    std::fprintf(stderr,
                 "quorvane-cli: warning: End of memory: %s holds %d bytes, %zu stored up to $FFFF\n",
                 Quoted(commandLine.file).c_str(), load.size, MemoryRoomFrom(commandLine.start));
  }
  return load.stored.end;
}

// The listing goes straight to the stream as it is made.
bool StreamListing(const CommandLine& commandLine, const MemoryImage& image, int32_t end,
                   std::FILE* file) {
  StreamLineSink sink(file);
  if (end > commandLine.start) {
    DisassembleRange(image, commandLine.format, commandLine.start, end, sink, [] { return false; });
  }
  return sink.Finish();
}

bool StreamSource(const CommandLine& commandLine, const MemoryImage& image, int32_t end,
                  std::FILE* file) {
  return WriteSource(file, image, commandLine.start, end,
                     {*commandLine.exportDialect, commandLine.labels, nullptr});
}

int WriteOutput(const CommandLine& commandLine, const MemoryImage& image, int32_t end) {
  const auto write = [&](std::FILE* file) {
    if (commandLine.exportDialect) return StreamSource(commandLine, image, end, file);
    return StreamListing(commandLine, image, end, file);
  };
  if (!commandLine.hasOutput) {
    if (!write(stdout)) return Fail(ExitFailure, "cannot write to standard output");
    return 0;
  }
  if (commandLine.output.empty()) return Fail(ExitFailure, "empty file name given for --output");
  switch (WriteFileWith(commandLine.output, write)) {
    case WriteOutcome::Written: return 0;
    case WriteOutcome::CreateError:
      return Fail(ExitFailure, Quoted(commandLine.output) + ": cannot be created");
    case WriteOutcome::WriteError:
      return Fail(ExitFailure, Quoted(commandLine.output) + ": cannot be written");
  }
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
  static MemoryImage image;
  const int32_t end = LoadFile(commandLine, image);
  if (end < 0) return ExitFailure;
  for (const MarkRange& range : commandLine.marks) image.MarkRange(range.first, range.last, range.mark);
  return WriteOutput(commandLine, image, end);
}
