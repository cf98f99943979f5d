// quorvane-cli: lists a raw Z80 binary in batch, on the same engine as the desktop program,
// and writes exactly the bytes that the desktop program's Save writes for that listing; or
// exports it as an assembler source.
#include <cstdio>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/line_writer.h"
#include "engine/code_trace.h"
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

// Why a file could not be read, in the words of a Unix tool.
std::string ReadFailure(const FileStart& start) {
  switch (start.outcome) {
    case ReadOutcome::Missing: return "no such file";
    case ReadOutcome::Folder: return "is a folder, not a file";
    case ReadOutcome::Refused: return "permission denied";
    case ReadOutcome::NotAFile: return "not a regular file";
    case ReadOutcome::TimedOut: return "nothing arrived";
    case ReadOutcome::Read:
    case ReadOutcome::Failed: break;
  }
  return "cannot be read: " + ErrorText(start.error);
}

void WarnEndOfMemory(const CommandLine& commandLine, const FileStart& start, std::size_t room) {
  const std::string held = start.stream ? "gives more than " + std::to_string(room)
                                        : "holds " + std::to_string(start.size);
  std::fprintf(stderr,
               "quorvane-cli: warning: End of memory: %s %s bytes, %zu stored up to $FFFF\n",
               Quoted(commandLine.file).c_str(), held.c_str(), room);
}

// Loads the file as the desktop program does; a pipe or a device is read up to the room in
// memory. Returns the end of what was stored, or -1 after reporting why nothing could be read.
int32_t LoadFile(const CommandLine& commandLine, MemoryImage& image) {
  const ImageFileLoad load = ReadImageFile(commandLine.file, commandLine.start, image,
                                           WaitWithoutLimit);
  if (load.file.outcome != ReadOutcome::Read) {
    Fail(ExitFailure, Quoted(commandLine.file) + ": " + ReadFailure(load.file));
    return -1;
  }
  const std::size_t room = MemoryRoomFrom(commandLine.start);
  if (load.file.size > room) WarnEndOfMemory(commandLine, load.file, room);
  return load.stored.end;
}

AddressSet MarkedAddresses(const std::vector<MarkRange>& ranges) {
  AddressSet marked;
  for (const MarkRange& range : ranges) {
    for (uint32_t address = range.first; address <= range.last; ++address) marked.set(address);
  }
  return marked;
}

// Tells code from data for the listing; the marks of the command line stay as they are given.
void TraceProgram(const CommandLine& commandLine, MemoryImage& image, int32_t end) {
  const AddressSet userMarked = MarkedAddresses(commandLine.marks);
  const CodeTrace trace = TraceCode(
      image, userMarked, {commandLine.start, end, commandLine.entries, commandLine.arguments});
  ApplyTrace(trace, image, userMarked);
  if (!commandLine.traceReport) return;
  for (const LostFlow& lost : trace.lostFlows) {
    std::fprintf(stderr, "%04X: %s\n", lost.address, LostFlowText(lost).c_str());
  }
}

// The listing goes out as it is made, through write.
bool StreamListing(const CommandLine& commandLine, const MemoryImage& image, int32_t end,
                   std::function<bool(std::string_view)> write) {
  StreamLineSink sink(std::move(write));
  if (end > commandLine.start) {
    DisassembleRange(image, commandLine.format, commandLine.start, end, sink, [] { return false; });
  }
  return sink.Finish();
}

bool WriteToStandardOutput(std::string_view bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
}

std::string WriteFailure(WriteOutcome outcome, int error) {
  switch (outcome) {
    case WriteOutcome::CreateError: return "cannot be created: " + ErrorText(error);
    case WriteOutcome::NotWritable: return "not replaced: " + ErrorText(error);
    case WriteOutcome::Written:
    case WriteOutcome::WriteError: break;
  }
  return "cannot be written: " + ErrorText(error);
}

// The listing, or with --export the source, goes out through write as it is made.
bool StreamOutput(const CommandLine& commandLine, const MemoryImage& image, int32_t end,
                  const ByteWriter& write) {
  if (!commandLine.exportDialect) return StreamListing(commandLine, image, end, write);
  return WriteSource(write, image, commandLine.start, end,
                     {*commandLine.exportDialect, commandLine.labels, nullptr});
}

// Replaces the output file as editors do; a failure leaves the old file as it was.
int WriteOutputFile(const CommandLine& commandLine, const MemoryImage& image, int32_t end) {
  int error = 0;
  const WriteOutcome outcome = ReplaceFileWith(
      commandLine.output,
      [&](const ByteWriter& write) { return StreamOutput(commandLine, image, end, write); }, error);
  if (outcome == WriteOutcome::Written) return 0;
  return Fail(ExitFailure, Quoted(commandLine.output) + ": " + WriteFailure(outcome, error));
}

int WriteOutput(const CommandLine& commandLine, const MemoryImage& image, int32_t end) {
  if (commandLine.hasOutput) return WriteOutputFile(commandLine, image, end);
  if (!StreamOutput(commandLine, image, end, WriteToStandardOutput) || std::fflush(stdout) != 0) {
    return Fail(ExitFailure, "cannot write to standard output");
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
  // Checked before anything is read: the listing or source would replace the image it lists.
  if (commandLine.hasOutput && SameRegularFile(commandLine.file, commandLine.output)) {
    return Fail(ExitFailure, Quoted(commandLine.output) + ": is the input file, not replaced");
  }
  static MemoryImage image;
  const int32_t end = LoadFile(commandLine, image);
  if (end < 0) return ExitFailure;
  for (const MarkRange& range : commandLine.marks) {
    image.MarkRange(range.first, range.last, range.mark);
  }
  if (commandLine.trace) TraceProgram(commandLine, image, end);
  return WriteOutput(commandLine, image, end);
}
