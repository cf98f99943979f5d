#include <filesystem>
#include <optional>
#include <string>

#include "platform/platform.h"
#include "workspace/file_messages.h"
#include "workspace/file_names.h"
#include "workspace/project_file.h"
#include "workspace/settings.h"
#include "workspace/workspace.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view SaveTitle = "Save project";
constexpr std::string_view OpenTitle = "Open project";
constexpr std::string_view ProjectPatterns = "Quorvane project (*.qvp)|*.qvp";
constexpr std::string_view ProjectExtension = ".qvp";

// What tells one image file from another.
struct ImageFacts {
  uint64_t size;
  std::string sha256;
};

// Only a regular file has a size and digest to keep; a pipe is not waited for.
std::optional<ImageFacts> FactsOf(const std::string& path) {
  constexpr int NoWait = 0;
  const FileStart file = ReadFileStart(path, 0, NoWait);
  if (file.outcome != ReadOutcome::Read || file.stream) return std::nullopt;
  std::string sha256 = FileSha256(path);
  if (sha256.empty()) return std::nullopt;
  return ImageFacts{file.size, std::move(sha256)};
}

// Relative to the project's folder, so that both can move together; a path that cannot be
// made relative (one absolute, the other not) is kept as it is.
std::string ImagePathInProject(const std::string& imagePath, const std::string& projectPath) {
  const fs::path image = fs::path(imagePath).lexically_normal();
  const fs::path folder = fs::path(projectPath).parent_path().lexically_normal();
  if (image.is_absolute() != folder.is_absolute()) return imagePath;
  const fs::path relative = image.lexically_relative(folder);
  return relative.empty() ? imagePath : relative.string();
}

std::string ImagePathOfProject(const std::string& written, const std::string& projectPath) {
  if (fs::path(written).is_absolute()) return written;
  return (fs::path(projectPath).parent_path() / written).lexically_normal().string();
}

Project SessionProject(const std::string& projectPath, const ImageFacts& facts) {
  Project project;
  project.imagePath = ImagePathInProject(ImagePath, projectPath);
  project.imageSize = facts.size;
  project.imageSha256 = facts.sha256;
  project.start = StartAddress;
  project.format = ListingFormat;
  project.userMarks = MarkRuns(Image, UserMarked);
  AddressSet traced;
  for (uint32_t address = 0; address < traced.size(); ++address) {
    traced[address] = !UserMarked[address] && Image.marks[address] != MarkCode;
  }
  project.tracedMarks = MarkRuns(Image, traced);
  project.texts = AddressRuns(TracedTexts);
  project.entries = EntryPoints;
  project.arguments = ArgumentRules;
  project.labels = Labels;
  project.comments = Comments;
  return project;
}

// When the image is not the one the project was made of, the user says whether to go on. A
// different size says more than a different digest, so that is what is told when both differ.
bool UserTakesImage(const Project& project, const std::string& path, const ImageFacts& facts) {
  std::string difference;
  if (facts.size != project.imageSize) {
    difference = " is " + std::to_string(facts.size) + " bytes, the project says " +
                 std::to_string(project.imageSize) + ".";
  } else if (facts.sha256 != project.imageSha256) {
    difference = " has changed: its SHA-256 differs from the project's.";
  } else {
    return true;
  }
  return AskYesNo(OpenTitle, "The image " + path + difference + " Open it all the same?");
}

void ApplyProject(const Project& project, const std::string& imagePath) {
  StartAddress = project.start;
  ListingFormat = project.format;
  Image.ClearMarks();
  UserMarked.reset();
  ApplyMarkedRanges(project.userMarks, Image, UserMarked);
  AddressSet traced;
  ApplyMarkedRanges(project.tracedMarks, Image, traced);
  TracedTexts = AddressesIn(project.texts);
  EntryPoints = project.entries;
  ArgumentRules = project.arguments;
  Labels = project.labels;
  LoadImage(imagePath);
  Comments = project.comments;
  RebuildListingWithComments();
}

}  // namespace

// The size and digest are those of the image file as it is now.
void SaveProjectFile() {
  if (ImagePath.empty()) return ShowMessage(SaveTitle, "Nothing to save!");
  const std::string chosen = SaveFileRequester("Please choose project file to save",
                                               ProjectPath.empty() ? LastDirectory : ProjectPath,
                                               ProjectPatterns, 0);
  if (chosen.empty()) return;
  const std::string path = WithExtension(chosen, ProjectExtension);
  const std::optional<ImageFacts> facts = FactsOf(ImagePath);
  if (!facts) return ShowMessage(SaveTitle, "Open error:" + ImagePath);
  const std::string text = WriteProjectText(SessionProject(path, *facts));
  int error = 0;
  const WriteOutcome outcome =
      ReplaceFileWith(path, [&](const ByteWriter& write) { return write(text); }, error);
  if (!ReportWrite(SaveTitle, outcome, path)) return;
  ProjectPath = path;
  LastDirectory = DirectoryOf(path);
}

// Nothing of the session changes until the project has been read, its image found and, when
// that differs, taken by the user.
void OpenProjectFile() {
  const std::string path =
      OpenFileRequester("Please choose project to open", LastDirectory, ProjectPatterns, 0);
  if (path.empty()) return;
  const std::optional<std::string> text = ReadTextFile(OpenTitle, path);
  if (!text) return;
  Project project;
  std::string error;
  if (!ReadProjectText(*text, project, error)) return ShowMessage(OpenTitle, path + ": " + error);
  const std::string imagePath = ImagePathOfProject(project.imagePath, path);
  const std::optional<ImageFacts> facts = FactsOf(imagePath);
  if (!facts) return ShowMessage(OpenTitle, "Open error:" + imagePath);
  if (!UserTakesImage(project, imagePath, *facts)) return;
  ApplyProject(project, imagePath);
  ProjectPath = path;
  LastDirectory = DirectoryOf(path);
}

void ToggleKeepComments() { KeepComments = !KeepComments; }
