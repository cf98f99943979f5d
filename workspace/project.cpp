#include <filesystem>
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

// Relative to the project's folder, so that both can move together; a path that cannot be
// made relative (one absolute, the other not) is kept as it is.
std::string ImagePathInProject(const std::string& imagePath, const std::string& projectPath) {
  const fs::path image = fs::path(imagePath).lexically_normal();
  const fs::path folder = fs::path(projectPath).parent_path().lexically_normal();
  if (image.is_absolute() != folder.is_absolute()) return imagePath;
  const fs::path relative = image.lexically_relative(folder);
  return relative.empty() ? imagePath : relative.string();
}

// The image's size and digest are those of the bytes the session loaded.
Project SessionProject(const std::string& projectPath) {
  Project project;
  project.imagePath = ImagePathInProject(ImagePath, projectPath);
  project.imageSize = ImageSize;
  project.imageSha256 = ImageSha256;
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
bool UserTakesImage(const Project& project, const std::string& path, const FileStart& image) {
  std::string difference;
  if (image.size != project.imageSize) {
    difference = " is " + std::to_string(image.size) + " bytes, the project says " +
                 std::to_string(project.imageSize) + ".";
  } else if (image.sha256 != project.imageSha256) {
    difference = " has changed: its SHA-256 differs from the project's.";
  } else {
    return true;
  }
  return AskYesNo(OpenTitle, "The image " + path + difference + " Open it all the same?");
}

void ApplyProject(const Project& project, const std::string& imagePath, const FileStart& image) {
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
  TakeImage(imagePath, image);
  Comments = project.comments;
  RebuildListingWithComments();
}

}  // namespace

// The size and digest are those of the bytes loaded, not of the file as it may be by now.
void SaveProjectFile() {
  if (ImagePath.empty()) return ShowMessage(SaveTitle, "Nothing to save!");
  const std::string chosen = SaveFileRequester("Please choose project file to save",
                                               ProjectPath.empty() ? LastDirectory : ProjectPath,
                                               ProjectPatterns, 0);
  if (chosen.empty()) return;
  const std::string path = WithExtension(chosen, ProjectExtension);
  if (RefuseInputFile(SaveTitle, path, WrittenFile::Project)) return;
  const std::string text = WriteProjectText(SessionProject(path));
  int error = 0;
  const WriteOutcome outcome =
      ReplaceFileWith(path, [&](const ByteWriter& write) { return write(text); }, error);
  if (!ReportWrite(SaveTitle, outcome, path)) return;
  ProjectPath = path;
  LastDirectory = DirectoryOf(path);
}

// Nothing of the session changes until the project has been read, its image read and, when
// that differs, taken by the user. The image is read once: what is checked is what is loaded.
void OpenProjectFile() {
  const std::string path =
      OpenFileRequester("Please choose project to open", LastDirectory, ProjectPatterns, 0);
  if (path.empty()) return;
  const std::optional<std::string> text = ReadTextFile(OpenTitle, path);
  if (!text) return;
  Project project;
  std::string error;
  if (!ReadProjectText(*text, project, error)) return ShowMessage(OpenTitle, path + ": " + error);
  const std::string imagePath = ProjectImagePath(project.imagePath, path);
  const FileStart image = ReadImage(imagePath, project.start);
  if (image.outcome != ReadOutcome::Read) return ShowMessage(OpenTitle, "Open error:" + imagePath);
  if (!UserTakesImage(project, imagePath, image)) return;
  ApplyProject(project, imagePath, image);
  ProjectPath = path;
  LastDirectory = DirectoryOf(path);
}

void ToggleKeepComments() { KeepComments = !KeepComments; }
