#include <optional>
#include <string>
#include <variant>

#include "platform/platform.h"
#include "workspace/file_messages.h"
#include "workspace/file_names.h"
#include "workspace/project_file.h"
#include "workspace/recovery.h"
#include "workspace/workspace.h"

namespace {

constexpr std::string_view SaveTitle = "Save project";
constexpr std::string_view OpenTitle = "Open project";
constexpr std::string_view ProjectPatterns = "Quorvane project (*.qvp)|*.qvp";
constexpr std::string_view ProjectExtension = ".qvp";

// When the image is not the one the project was made of, the user says whether to go on.
bool UserTakesImage(const Project& project, const std::string& path, const FileStart& image) {
  const std::string difference = ImageDifference(project, image);
  if (difference.empty()) return true;
  return AskYesNo(OpenTitle, "The image " + path + " " + difference + " Open it all the same?");
}

// The image as the project's loader reads it: raw bytes from the project's start, or a
// container file whole.
FileStart ReadProjectImage(const Project& project, const std::string& imagePath) {
  if (project.loader == Container::Raw) return ReadImage(imagePath, project.start);
  return ReadContainerImage(imagePath);
}

void ApplyProject(Desktop& desktop, const Project& project, const std::string& imagePath,
                  const FileStart& image, const ContainerImage* container) {
  ForgetUndoHistory(desktop);
  Session& session = desktop.session;
  TakeProject(session, project);
  if (container != nullptr) {
    TakeContainer(session, imagePath, image, *container);
  } else {
    ReportLoad(TakeImage(session, imagePath, image), imagePath);
  }
  RebuildListingWithComments(desktop);
}

}  // namespace

// The size and digest are those of the bytes loaded, not of the file as it may be by now.
void SaveProjectFile(Desktop& desktop) {
  Session& session = desktop.session;
  if (session.load.path.empty()) return ShowMessage(SaveTitle, "Nothing to save!");
  const std::string chosen = SaveFileRequester(
      "Please choose project file to save",
      session.projectPath.empty() ? desktop.lastDirectory : session.projectPath, ProjectPatterns,
      0);
  if (chosen.empty()) return;
  const std::string path = WithExtension(chosen, ProjectExtension);
  if (RefuseInputFile(session, SaveTitle, path, WrittenFile::Project)) return;
  const std::string text = WriteProjectText(ProjectOf(session, path));
  int error = 0;
  const WriteOutcome outcome =
      ReplaceFileWith(path, [&](const ByteWriter& write) { return write(text); }, error);
  if (!ReportWrite(SaveTitle, outcome, path)) return;
  session.projectPath = path;
  desktop.lastDirectory = DirectoryOf(path);
  NoteWorkSaved(desktop);
}

// Nothing of the session changes until the project has been read, its image read and, when
// that differs, taken by the user. The image is read once: what is checked is what is loaded.
void OpenProjectFile(Desktop& desktop) {
  const std::string path = OpenFileRequester("Please choose project to open",
                                             desktop.lastDirectory, ProjectPatterns, 0);
  if (path.empty()) return;
  const std::optional<std::string> text = ReadTextFile(OpenTitle, path);
  if (!text) return;
  Project project;
  std::string error;
  if (!ReadProjectText(*text, project, error)) return ShowMessage(OpenTitle, path + ": " + error);
  const std::string imagePath = ProjectImagePath(project.imagePath, path);
  const FileStart image = ReadProjectImage(project, imagePath);
  if (image.outcome != ReadOutcome::Read) return ShowMessage(OpenTitle, "Open error:" + imagePath);
  if (!UserTakesImage(project, imagePath, image)) return;
  std::optional<ContainerResult> container;
  if (project.loader != Container::Raw) {
    container = ReadContainerFile(image, project.loader);
    if (const auto* error = std::get_if<ContainerError>(&*container)) {
      return ShowMessage(OpenTitle, imagePath + ": " + error->message);
    }
  }
  desktop.pictured = true;
  ApplyProject(desktop, project, imagePath, image,
               container ? &std::get<ContainerImage>(*container) : nullptr);
  desktop.session.projectPath = path;
  desktop.lastDirectory = DirectoryOf(path);
  NoteWorkSaved(desktop);
}

// As Open project, from the state folder's copies: the image keeps its own path, so that the
// project saved afterwards is the one the last session would have saved.
void ReopenLastSession(Desktop& desktop) {
  constexpr std::string_view ReopenTitle = "Reopen last session";
  const std::optional<KeptSession> kept = ReadKeptSession(ReopenTitle);
  if (!kept) return;
  const Project& project = kept->project;
  std::optional<ContainerResult> container;
  if (project.loader != Container::Raw) {
    container = ReadContainerFile(kept->image, project.loader);
    if (const auto* error = std::get_if<ContainerError>(&*container)) {
      return ShowMessage(ReopenTitle, project.imagePath + ": " + error->message);
    }
  }
  desktop.pictured = true;
  ApplyProject(desktop, project, project.imagePath, kept->image,
               container ? &std::get<ContainerImage>(*container) : nullptr);
  NoteWorkReopened(desktop, project);
}
