// quorvane-cli: lists a raw Z80 binary in batch, on the same engine as the desktop program,
// and writes exactly the bytes that the desktop program's Save writes for that listing; or
// exports it as an assembler source.
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/line_writer.h"
#include "engine/code_trace.h"
#include "engine/range_driver.h"
#include "engine/trace_reasons.h"
#include "platform/platform.h"
#include "workspace/image_file.h"
#include "workspace/project_file.h"
#include "workspace/source_file.h"
#include "workspace/symbol_file.h"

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

void WarnEndOfMemory(const std::string& path, const FileStart& start, std::size_t room) {
  const std::string held = start.stream ? "gives more than " + std::to_string(room)
                                        : "holds " + std::to_string(start.size);
  std::fprintf(stderr,
               "quorvane-cli: warning: End of memory: %s %s bytes, %zu stored up to $FFFF\n",
               Quoted(path).c_str(), held.c_str(), room);
}

// What the output is made of: the command line's file and options, or a project with the
// options given beside it.
struct Job {
  Project project;
  std::string imagePath;  // as the program opens it
  bool checkImage = false;  // against the project's size and SHA-256
  std::vector<MarkRange> marks;  // the command line's, after the project's
  SymbolTable labels;
};

// The largest project or symbol file read: far more than any program's names and comments.
constexpr std::size_t MostTextBytes = 64 << 20;

// A project or symbol file, whole; false after reporting why it could not be read.
bool ReadTextFile(const std::string& path, std::string& text) {
  const FileStart file = ReadFileStart(path, MostTextBytes, WaitWithoutLimit);
  if (file.outcome != ReadOutcome::Read) {
    Fail(ExitFailure, Quoted(path) + ": " + ReadFailure(file));
    return false;
  }
  if (file.size > MostTextBytes) {
    Fail(ExitFailure, Quoted(path) + ": too large, more than " + std::to_string(MostTextBytes) +
                          " bytes");
    return false;
  }
  text.assign(file.bytes.begin(), file.bytes.end());
  return true;
}

// The project, with the options given beside it in place of its own.
bool ReadProject(const CommandLine& commandLine, Job& job) {
  std::string text;
  std::string error;
  if (!ReadTextFile(commandLine.project, text)) return false;
  if (!ReadProjectText(text, job.project, error)) {
    Fail(ExitFailure, Quoted(commandLine.project) + ": " + error);
    return false;
  }
  job.imagePath = ProjectImagePath(job.project.imagePath, commandLine.project);
  job.checkImage = true;
  job.labels = job.project.labels;
  return true;
}

bool ReadSymbols(const std::string& path, SymbolTable& labels) {
  std::string text;
  std::string error;
  if (!ReadTextFile(path, text)) return false;
  if (ReadSymbolText(text, labels, error)) return true;
  Fail(ExitFailure, Quoted(path) + ": " + error);
  return false;
}

bool PrepareJob(const CommandLine& commandLine, Job& job) {
  if (!commandLine.project.empty()) {
    if (!ReadProject(commandLine, job)) return false;
  } else {
    job.imagePath = commandLine.file;
  }
  Project& project = job.project;
  if (commandLine.project.empty() || commandLine.startGiven) project.start = commandLine.start;
  if (commandLine.project.empty() || commandLine.formatGiven) project.format = commandLine.format;
  project.entries.insert(project.entries.end(), commandLine.entries.begin(),
                         commandLine.entries.end());
  project.arguments.insert(project.arguments.end(), commandLine.arguments.begin(),
                           commandLine.arguments.end());
  job.marks = commandLine.marks;
  return commandLine.symbols.empty() || ReadSymbols(commandLine.symbols, job.labels);
}

// The files written, each with the option that names it.
std::vector<std::string> FilesWritten(const CommandLine& commandLine) {
  std::vector<std::string> written;
  if (commandLine.hasOutput) written.push_back(commandLine.output);
  if (!commandLine.symbolsOut.empty()) written.push_back(commandLine.symbolsOut);
  return written;
}

// No file read may be replaced by one written, nor one written by another: checked before
// anything is written, through links and hard links.
bool WritesOverInput(const CommandLine& commandLine, const std::vector<std::string>& read) {
  const std::vector<std::string> written = FilesWritten(commandLine);
  for (const std::string& output : written) {
    for (const std::string& input : read) {
      if (input.empty() || !SameFile(input, output)) continue;
      Fail(ExitFailure, Quoted(output) + ": is the input file, not replaced");
      return true;
    }
  }
  if (written.size() == 2 && SameFile(written[0], written[1])) {
    Fail(ExitFailure, Quoted(written[1]) + ": is also the output file, not replaced");
    return true;
  }
  return false;
}

// Loads the file as the desktop program does; a pipe or a device is read up to the room in
// memory. For a project the bytes read are checked, once read: a pipe gives them only once.
// Returns the end of what was stored, or nothing after reporting why nothing could be read or,
// for a project, how the file differs from the one it was made on.
std::optional<int32_t> LoadFile(const Job& job, MemoryImage& image) {
  const int32_t start = job.project.start;
  const ReadDigest digest = job.checkImage ? ReadDigest::Sha256 : ReadDigest::None;
  const ImageFileLoad load = ReadImageFile(job.imagePath, start, image, WaitWithoutLimit, digest);
  if (load.file.outcome != ReadOutcome::Read) {
    Fail(ExitFailure, Quoted(job.imagePath) + ": " + ReadFailure(load.file));
    return std::nullopt;
  }
  if (job.checkImage && load.file.size != job.project.imageSize) {
    Fail(ExitFailure, Quoted(job.imagePath) + ": its size is " + std::to_string(load.file.size) +
                          " bytes, the project's " + std::to_string(job.project.imageSize));
    return std::nullopt;
  }
  if (job.checkImage && load.file.sha256 != job.project.imageSha256) {
    Fail(ExitFailure, Quoted(job.imagePath) + ": its SHA-256 differs from the project's");
    return std::nullopt;
  }
  const std::size_t room = MemoryRoomFrom(start);
  if (load.file.size > room) WarnEndOfMemory(job.imagePath, load.file, room);
  return load.stored.end;
}

// The project's marks, then the command line's, which win; returns the addresses the user
// marked.
AddressSet ApplyMarks(const Job& job, MemoryImage& image) {
  AddressSet userMarked;
  AddressSet traced;
  ApplyMarkedRanges(job.project.userMarks, image, userMarked);
  ApplyMarkedRanges(job.project.tracedMarks, image, traced);
  for (const MarkRange& range : job.marks) {
    image.MarkRange(range.first, range.last, range.mark);
    for (uint32_t address = range.first; address <= range.last; ++address) userMarked.set(address);
  }
  return userMarked;
}

// Tells code from data for the listing; the marks of the user stay as they are given.
// Returns the characters of the texts found, for an export.
AddressSet TraceProgram(const CommandLine& commandLine, const Job& job, MemoryImage& image,
                        const AddressSet& userMarked, int32_t end) {
  const CodeTrace trace = TraceCode(
      image, userMarked, {job.project.start, end, job.project.entries, job.project.arguments});
  ApplyTrace(trace, image, userMarked);
  if (commandLine.traceReport) {
    for (const std::string& line : TraceReportLines(trace, image)) {
      std::fprintf(stderr, "%s\n", line.c_str());
    }
  }
  return TextAddresses(trace);
}

// What the output lists or exports, once the image is loaded, marked and perhaps traced:
// the span the desktop program lists, or none, where it lists nothing.
struct Listed {
  const MemoryImage& image;
  std::optional<ListedSpan> span;
  LineFormat format;
  ExportOptions options;
};

// The listing goes out as it is made, through write, with the comments on its lines.
bool StreamListing(const Listed& listed, std::function<bool(std::string_view)> write) {
  StreamLineSink sink(std::move(write));
  if (const std::optional<ListedSpan> span = listed.span) {
    const CommentMap& comments = *listed.options.comments;
    const auto neverCancelled = [] { return false; };
    if (comments.empty()) {
      ListRange(listed.image, listed.format, span->start, span->end, sink, neverCancelled);
    } else {
      CommentingLineSink commenting(comments, sink);
      ListRange(listed.image, listed.format, span->start, span->end, commenting, neverCancelled);
      commenting.Finish();
    }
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
bool StreamOutput(const CommandLine& commandLine, const Listed& listed, const ByteWriter& write) {
  if (!commandLine.exportDialect) return StreamListing(listed, write);
  return WriteSource(write, listed.image, listed.span->start, listed.span->end, listed.options);
}

// Replaces the file as editors do; a failure leaves the old file as it was.
int WriteFile(const std::string& path, const std::function<bool(const ByteWriter&)>& content) {
  int error = 0;
  const WriteOutcome outcome = ReplaceFileWith(path, content, error);
  if (outcome == WriteOutcome::Written) return 0;
  return Fail(ExitFailure, Quoted(path) + ": " + WriteFailure(outcome, error));
}

int WriteOutput(const CommandLine& commandLine, const Listed& listed) {
  if (commandLine.hasOutput) {
    return WriteFile(commandLine.output, [&](const ByteWriter& write) {
      return StreamOutput(commandLine, listed, write);
    });
  }
  if (!StreamOutput(commandLine, listed, WriteToStandardOutput) || std::fflush(stdout) != 0) {
    return Fail(ExitFailure, "cannot write to standard output");
  }
  return 0;
}

// The labels the export defines, by address, as "NAME EQU $hex" lines.
int WriteSymbolsOut(const CommandLine& commandLine, const Listed& listed) {
  SymbolTable defined;
  for (const ExportedLabel& label :
       ExportLabels(listed.image, listed.span->start, listed.span->end, listed.options)) {
    defined[label.address].push_back(label.name);
  }
  const std::string text = WriteSymbolText(defined);
  return WriteFile(commandLine.symbolsOut, [&](const ByteWriter& write) { return write(text); });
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
  // Standard output past the file-size limit ends with a message, as a file does, instead of
  // the signal that would end the program without one.
  std::signal(SIGXFSZ, SIG_IGN);
  // Checked before anything is read, and the image a project names once it is known: the
  // listing, source or labels would replace a file they are made of.
  if (WritesOverInput(commandLine, {commandLine.file, commandLine.project, commandLine.symbols})) {
    return ExitFailure;
  }
  static Job job;
  if (!PrepareJob(commandLine, job)) return ExitFailure;
  if (WritesOverInput(commandLine, {job.imagePath})) return ExitFailure;
  static MemoryImage image;
  const std::optional<int32_t> end = LoadFile(job, image);
  if (!end) return ExitFailure;
  const std::optional<ListedSpan> span = SpanToList(job.project.start, *end);
  const bool exports = commandLine.exportDialect || !commandLine.symbolsOut.empty();
  if (exports && !span) return Fail(ExitFailure, "nothing to export: no byte loaded at the start");
  const AddressSet userMarked = ApplyMarks(job, image);
  const AddressSet texts = commandLine.trace && span
                               ? TraceProgram(commandLine, job, image, userMarked, span->end)
                               : AddressesIn(job.project.texts);
  ExportOptions options{commandLine.exportDialect.value_or(Dialect::Pasmo), commandLine.labels,
                        &job.project.comments, &texts, &job.labels};
  options.whereFromComments = commandLine.whereFromComments;
  const Listed listed{image, span, job.project.format, options};
  const int status = WriteOutput(commandLine, listed);
  if (status != 0 || commandLine.symbolsOut.empty()) return status;
  return WriteSymbolsOut(commandLine, listed);
}
