/*
 * Mirrors unsaved work into two state files, the project text and a copy of the loaded bytes.
 * keptWork.saved is the project last saved or opened, which UnsavedWork compares against;
 * keptWork.written is what this run last put in the state folder, which KeepWork and KeptWorkLags
 * compare against. ReadKeptSession reads both files back and checks the copy before it is loaded.
 */
#include "workspace/recovery.h"

#include <string>

#include "platform/sha256.h"
#include "workspace/project_file.h"
#include "workspace/session.h"

namespace {

// ProjectOf's relative image path is replaced with the load path itself, so the kept project names
// its image without depending on any project file's folder.
Project KeptProjectOf(const Session& session) {
  Project project = ProjectOf(session, session.load.path);
  project.imagePath = session.load.path;
  return project;
}

bool SameImage(const Project& first, const Project& second) {
  return first.imagePath == second.imagePath && first.imageSize == second.imageSize &&
         first.imageSha256 == second.imageSha256 && first.loader == second.loader;
}

bool HoldsWork(const Project& project) {
  return !project.userMarks.empty() || !project.tracedMarks.empty() || !project.texts.empty() ||
         !project.userTexts.empty() || !project.entries.empty() || !project.arguments.empty() ||
         !project.labels.empty() || !project.comments.empty();
}

bool ImageLoaded(const Desktop& desktop) { return !desktop.session.load.path.empty(); }

std::string Sha256Of(const std::string& bytes) {
  Sha256 digest;
  digest.Add(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  return digest.HexDigest();
}

// The copy holds the bytes read: the start of a raw file larger than memory, or the whole file.
bool CopyFits(const Project& project, const std::string& copy) {
  // A shorter copy is accepted only after a raw load, whose memory held just the file's start; its
  // digest is not compared, since imageSha256 is that of the whole file.
  if (copy.size() < project.imageSize) return project.loader == Container::Raw;
  return copy.size() == project.imageSize && Sha256Of(copy) == project.imageSha256;
}

std::optional<KeptSession> Refused(std::string_view title, const std::string& why) {
  ShowMessage(title, why);
  return std::nullopt;
}

}  // namespace

std::optional<Project> UnsavedWork(const Desktop& desktop) {
  if (!ImageLoaded(desktop)) return std::nullopt;
  Project project = KeptProjectOf(desktop.session);
  const std::optional<Project>& saved = desktop.keptWork.saved;
  // Against a saved project of the same image, any difference is unsaved; without one, only work
  // beyond the image counts.
  const bool unsaved =
      saved && SameImage(*saved, project) ? project != *saved : HoldsWork(project);
  if (!unsaved) return std::nullopt;
  return project;
}

bool KeptWorkLags(const Desktop& desktop) {
  if (!ImageLoaded(desktop)) return false;
  return UnsavedWork(desktop) != desktop.keptWork.written;
}

void KeepWork(Desktop& desktop) {
  if (!ImageLoaded(desktop)) return;
  const std::optional<Project> unsaved = UnsavedWork(desktop);
  std::optional<Project>& written = desktop.keptWork.written;
  // Both empty also compare equal, so a session without work leaves an earlier run's files alone.
  if (unsaved == written) return;
  if (!unsaved) {
    RemoveStateFile(LastSessionName);
    RemoveStateFile(LastImageName);
    written.reset();
    return;
  }
  // A failed copy write returns before the project text, leaving written unchanged so the next
  // call tries again.
  if (!written || !SameImage(*written, *unsaved)) {
    const std::vector<uint8_t>& bytes = desktop.session.load.bytes;
    const std::string_view copy(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!WriteStateFile(LastImageName, copy)) return;
  }
  // written advances only once the project text is written.
  if (WriteStateFile(LastSessionName, WriteProjectText(*unsaved))) written = unsaved;
}

void NoteWorkSaved(Desktop& desktop) {
  desktop.keptWork.saved = KeptProjectOf(desktop.session);
}

std::optional<KeptSession> ReadKeptSession(std::string_view title) {
  const std::optional<std::string> text = ReadStateFile(LastSessionName);
  if (!text) return Refused(title, "No session to reopen.");
  KeptSession kept;
  std::string error;
  if (!ReadProjectText(*text, kept.project, error)) {
    return Refused(title, "The last session cannot be read: " + error);
  }
  const std::optional<std::string> copy = ReadStateFile(LastImageName);
  if (!copy || !CopyFits(kept.project, *copy)) {
    return Refused(title, "The copy of the last session's image is missing or is another's.");
  }
  kept.image.outcome = ReadOutcome::Read;
  kept.image.bytes.assign(copy->begin(), copy->end());
  kept.image.size = kept.project.imageSize;
  kept.image.sha256 = kept.project.imageSha256;
  return kept;
}

void NoteWorkReopened(Desktop& desktop, const Project& project) {
  // With saved gone, UnsavedWork falls back to HoldsWork, and written matching the reopened
  // project keeps KeepWork from rewriting it until it changes.
  desktop.keptWork.saved.reset();
  desktop.keptWork.written = project;
}
