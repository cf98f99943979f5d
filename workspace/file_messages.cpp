/*
 * Turns the outcomes of file reads and writes into message boxes under the command's title, and
 * keeps writes off files the session has read. ReportWrite and RefuseInputFile return a flag so
 * that callers can stop early. ReadTextFile reads through ReadFileStart with a size cap and a
 * silence limit for pipes.
 */
#include "workspace/file_messages.h"

#include <vector>


namespace {

// Far more than a project of a whole 64 KiB image with a comment on every line takes.
constexpr std::size_t MaxTextFileBytes = 64 << 20;
constexpr int PipeQuietLimitMs = 2000;

}  // namespace

bool ReportWrite(std::string_view title, WriteOutcome outcome, const std::string& path) {
  switch (outcome) {
    case WriteOutcome::Written: return true;
    case WriteOutcome::CreateError: ShowMessage(title, "Create error:" + path); break;
    case WriteOutcome::NotWritable: ShowMessage(title, "Write protected:" + path); break;
    case WriteOutcome::WriteError:
    // A write that stopped part-way is reported the same as one that failed.
    case WriteOutcome::CutShort: ShowMessage(title, "Write error:" + path); break;
  }
  return false;
}

void ReportLoad(LoadNotice notice, std::string_view path) {
  constexpr std::string_view LoadTitle = "Load file";
  switch (notice) {
    case LoadNotice::None: break;
    case LoadNotice::OpenError: ShowMessage(LoadTitle, "Open error:" + std::string(path)); break;
    case LoadNotice::ReadTimeout: ShowMessage(LoadTitle, "Read timeout:" + std::string(path)); break;
    case LoadNotice::EndOfMemory: ShowMessage(LoadTitle, "End of memory"); break;
  }
}

bool RefuseInputFile(const Session& session, std::string_view title, const std::string& path,
                     WrittenFile written) {
  std::vector<std::string> read = session.symbolFilesRead;
  read.push_back(session.load.path);
  // The project is left out only for Save project, which may write over its own file.
  if (written != WrittenFile::Project) read.push_back(session.projectPath);
  for (const std::string& input : read) {
    // Paths the session has not set are skipped.
    if (input.empty() || !SameFile(input, path)) continue;
    ShowMessage(title, "Input file, not replaced:" + path);
    return true;
  }
  return false;
}

std::optional<std::string> ReadTextFile(std::string_view title, const std::string& path) {
  const FileStart file = ReadFileStart(path, MaxTextFileBytes, PipeQuietLimitMs);
  if (file.outcome != ReadOutcome::Read) {
    ShowMessage(title, "Open error:" + path);
    return std::nullopt;
  }
  // At most MaxTextFileBytes are read, so a size above the bytes read means the text was cut off;
  // it is refused rather than returned in part.
  if (file.size > file.bytes.size()) {
    ShowMessage(title, "File too big:" + path);
    return std::nullopt;
  }
  return std::string(file.bytes.begin(), file.bytes.end());
}
