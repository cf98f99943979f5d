// quorvane-cli: lists a raw Z80 binary in batch, on the same engine as the desktop program,
// and writes exactly the bytes that the desktop program's Save writes for that listing; or
// exports it as an assembler source.
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/command_line.h"
#include "cli/line_writer.h"
#include "engine/code_trace.h"
#include "engine/trace_reasons.h"
#include "platform/platform.h"
#include "workspace/project_file.h"
#include "workspace/session.h"
#include "workspace/session_listing.h"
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

// Where the image comes from: the command line's file, or the one a project names, which must
// still be the file the project was made of.
struct ImageSource {
  std::string path;  // as the program opens it
  std::optional<Project> project;
};

bool TakeProjectFile(const std::string& path, Session& session, ImageSource& source) {
  std::string text;
  std::string error;
  if (!ReadTextFile(path, text)) return false;
  Project project;
  if (!ReadProjectText(text, project, error)) {
    Fail(ExitFailure, Quoted(path) + ": " + error);
    return false;
  }
  TakeProject(session, project);
  source.path = ProjectImagePath(project.imagePath, path);
  source.project = std::move(project);
  return true;
}

bool TakeSymbolFile(const std::string& path, Session& session) {
  std::string text;
  if (!ReadTextFile(path, text)) return false;
  const std::optional<std::string> error = ImportSymbols(session, text, path);
  if (!error) return true;
  Fail(ExitFailure, Quoted(path) + ": " + *error);
  return false;
}

// The session the command line describes, before its image is loaded: the project's, with the
// options given beside it in place of its own, or the options' alone. The command line's marks
// come after the project's and win.
bool PrepareSession(const CommandLine& commandLine, Session& session, ImageSource& source) {
  if (!commandLine.project.empty()) {
    if (!TakeProjectFile(commandLine.project, session, source)) return false;
  } else {
    source.path = commandLine.file;
  }
  if (commandLine.project.empty() || commandLine.startGiven) session.start = commandLine.start;
  if (commandLine.project.empty() || commandLine.formatGiven) session.format = commandLine.format;
  session.entries.insert(session.entries.end(), commandLine.entries.begin(),
                         commandLine.entries.end());
  session.argumentRules.insert(session.argumentRules.end(), commandLine.arguments.begin(),
                               commandLine.arguments.end());
  for (const MarkRange& range : commandLine.marks) {
    MarkAddresses(session, range.first, range.last, range.mark);
  }
  session.exportLabels = commandLine.labels;
  session.whereFromComments = commandLine.whereFromComments;
  return commandLine.symbols.empty() || TakeSymbolFile(commandLine.symbols, session);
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

// The project's image must still be the file the project was made of.
bool MatchesProject(const ImageSource& source, const FileStart& file) {
  const std::optional<Project>& project = source.project;
  if (project && file.size != project->imageSize) {
    Fail(ExitFailure, Quoted(source.path) + ": its size is " + std::to_string(file.size) +
                          " bytes, the project's " + std::to_string(project->imageSize));
    return false;
  }
  if (project && file.sha256 != project->imageSha256) {
    Fail(ExitFailure, Quoted(source.path) + ": its SHA-256 differs from the project's");
    return false;
  }
  return true;
}

// The loader that reads the image: the project's, or the one --input names or, with auto, the
// one the file's content and name point to.
Container LoaderOf(const CommandLine& commandLine, const ImageSource& source,
                   const FileStart& file) {
  if (source.project) return source.project->loader;
  if (commandLine.input) return *commandLine.input;
  const ContainerChoice choice = DetectContainer(file.bytes, source.path);
  std::fprintf(stderr, "quorvane-cli: %s: read as %s\n", Quoted(source.path).c_str(),
               choice.reason.c_str());
  return choice.format;
}

// Takes the container in file into the session with what its header says, or reports why its
// reader refused it; the reader's notes go to standard error.
bool TakeContainerFile(const ImageSource& source, const FileStart& file, Container loader,
                       Session& session) {
  const ContainerResult read = ReadContainerFile(file, loader);
  if (const auto* error = std::get_if<ContainerError>(&read)) {
    Fail(ExitFailure, Quoted(source.path) + ": " + error->message);
    return false;
  }
  const ContainerImage& container = std::get<ContainerImage>(read);
  for (const std::string& note : container.notes) {
    std::fprintf(stderr, "quorvane-cli: %s: note: %s\n", Quoted(source.path).c_str(),
                 note.c_str());
  }
  TakeContainer(session, source.path, file, container);
  // A project holds what the header said already, as the user left it.
  if (!source.project) TakeContainerMeaning(session, container);
  return true;
}

// Loads the file as the desktop program does; a pipe or a device is read up to the room in
// memory, or whole when it may be a container. For a project the bytes read are checked, once
// read: a pipe gives them only once. False after reporting why nothing could be read or, for a
// project, how the file differs from the one it was made on.
bool LoadFile(const CommandLine& commandLine, const ImageSource& source, Session& session) {
  const bool raw = source.project ? source.project->loader == Container::Raw
                                  : commandLine.input == Container::Raw;
  const std::size_t room = MemoryRoomFrom(session.start);
  const FileStart file =
      ReadFileStart(source.path, raw ? room : ContainerFileRoom, WaitWithoutLimit,
                    source.project ? ReadDigest::Sha256 : ReadDigest::None);
  if (file.outcome != ReadOutcome::Read) {
    Fail(ExitFailure, Quoted(source.path) + ": " + ReadFailure(file));
    return false;
  }
  if (!MatchesProject(source, file)) return false;
  const Container loader = raw ? Container::Raw : LoaderOf(commandLine, source, file);
  if (loader != Container::Raw && commandLine.startGiven) {
    Fail(ExitFailure, StartRefusal(loader));
    return false;
  }
  if (loader != Container::Raw) return TakeContainerFile(source, file, loader, session);
  TakeImage(session, source.path, file);
  if (file.size > room) WarnEndOfMemory(source.path, file, room);
  return true;
}

// Tells code from data for the listing; the marks of the user stay as they are given.
void TraceProgram(const CommandLine& commandLine, Session& session) {
  const std::optional<CodeTrace> trace = TraceSession(session, [] { return false; });
  if (!trace || !commandLine.traceReport) return;
  for (const std::string& line : TraceReportLines(*trace, session.image)) {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

// The listing goes out as it is made, through write, with the comments on its lines.
bool StreamListing(const Session& session, NamesShown namesShown,
                   std::function<bool(std::string_view)> write) {
  StreamLineSink sink(std::move(write));
  ListSession(session, sink, [] { return false; }, namesShown);
  return sink.Finish();
}

bool WriteToStandardOutput(std::string_view bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size();
}

std::string WriteFailure(WriteOutcome outcome, int error) {
  switch (outcome) {
    case WriteOutcome::CreateError: return "cannot be created: " + ErrorText(error);
    case WriteOutcome::NotWritable: return "not replaced: " + ErrorText(error);
    case WriteOutcome::CutShort:
      return "cannot be written: " + ErrorText(error) + "; its old content is lost";
    case WriteOutcome::Written:
    case WriteOutcome::WriteError: break;
  }
  return "cannot be written: " + ErrorText(error);
}

// The listing, or with --export the source, goes out through write as it is made.
bool StreamOutput(const CommandLine& commandLine, const Session& session,
                  const ByteWriter& write) {
  if (!commandLine.exportDialect) {
    return StreamListing(session, commandLine.noNames ? NamesShown::No : NamesShown::Yes, write);
  }
  return WriteSessionSource(session, *commandLine.exportDialect, write);
}

// Replaces the file as editors do; a failure leaves the old file as it was.
int WriteFile(const std::string& path, const std::function<bool(const ByteWriter&)>& content) {
  int error = 0;
  const WriteOutcome outcome = ReplaceFileWith(path, content, error);
  if (outcome == WriteOutcome::Written) return 0;
  return Fail(ExitFailure, Quoted(path) + ": " + WriteFailure(outcome, error));
}

int WriteOutput(const CommandLine& commandLine, const Session& session) {
  if (commandLine.hasOutput) {
    return WriteFile(commandLine.output, [&](const ByteWriter& write) {
      return StreamOutput(commandLine, session, write);
    });
  }
  if (!StreamOutput(commandLine, session, WriteToStandardOutput) || std::fflush(stdout) != 0) {
    return Fail(ExitFailure, "cannot write to standard output");
  }
  return 0;
}

// The labels the export defines, by address, as "NAME EQU $hex" lines.
int WriteSymbolsOut(const CommandLine& commandLine, const Session& session) {
  const std::string text = WriteSymbolText(
      ExportedSymbols(session, commandLine.exportDialect.value_or(Dialect::Pasmo)));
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
  const auto session = std::make_unique<Session>();
  ImageSource source;
  if (!PrepareSession(commandLine, *session, source)) return ExitFailure;
  if (WritesOverInput(commandLine, {source.path})) return ExitFailure;
  if (!LoadFile(commandLine, source, *session)) return ExitFailure;
  const bool listed = ListedSpanOf(*session).has_value();
  const bool exports = commandLine.exportDialect || !commandLine.symbolsOut.empty();
  if (exports && !listed) {
    return Fail(ExitFailure, "nothing to export: no byte loaded at the start");
  }
  if (commandLine.trace && listed) TraceProgram(commandLine, *session);
  if (commandLine.xref) CommentReferences(*session);
  const int status = WriteOutput(commandLine, *session);
  if (status != 0 || commandLine.symbolsOut.empty()) return status;
  return WriteSymbolsOut(commandLine, *session);
}
