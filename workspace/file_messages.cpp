#include "workspace/file_messages.h"

#include <vector>

#include "workspace/settings.h"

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
    case WriteOutcome::WriteError: ShowMessage(title, "Write error:" + path); break;
  }
  return false;
}

bool RefuseInputFile(std::string_view title, const std::string& path, WrittenFile written) {
  std::vector<std::string> read = SymbolFilesRead;
  read.push_back(ImagePath);
  if (written != WrittenFile::Project) read.push_back(ProjectPath);
  for (const std::string& input : read) {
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
  if (file.size > file.bytes.size()) {
    ShowMessage(title, "File too big:" + path);
    return std::nullopt;
  }
  return std::string(file.bytes.begin(), file.bytes.end());
}
