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
int32_t LoadFile(const CommandLine& commandLine) {
  const std::size_t room = MemoryRoomFrom(commandLine.start);
  const FileStart start = ReadFileStart(commandLine.file, room, WaitWithoutLimit);
  if (start.outcome != ReadOutcome::Read) {
    Fail(ExitFailure, Quoted(commandLine.file) + ": " + ReadFailure(start));
    return -1;
  }
  if (start.bytes.empty()) return commandLine.start;
  if (start.size > room) WarnEndOfMemory(commandLine, start, room);
  return StoreImageBytes(commandLine.start, start.bytes).end;
}

void ApplyMarks(const std::vector<MarkRange>& marks) {
  for (const MarkRange& range : marks) {
    for (uint32_t address = range.first; address <= range.last; ++address) {
      MarkMap[address] = range.mark;
    }
  }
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

int WriteListing(const CommandLine& commandLine) {
  if (commandLine.hasOutput) {
    int error = 0;
    const WriteOutcome outcome = WriteListingFile(commandLine.output, error);
    if (outcome == WriteOutcome::Written) return 0;
    return Fail(ExitFailure, Quoted(commandLine.output) + ": " + WriteFailure(outcome, error));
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
  // Checked before anything is read: the listing would replace the image it lists.
  if (commandLine.hasOutput && SameRegularFile(commandLine.file, commandLine.output)) {
    return Fail(ExitFailure, Quoted(commandLine.output) + ": is the input file, not replaced");
  }
  const int32_t end = LoadFile(commandLine);
  if (end < 0) return ExitFailure;
  ApplyMarks(commandLine.marks);
  LineFormat = commandLine.format;
  if (end > commandLine.start) DisassembleRange(commandLine.start, end);
  return WriteListing(commandLine);
}
