#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/platform.h"
#include "workspace/file_messages.h"
#include "workspace/workspace.h"

namespace {

constexpr std::string_view ImportTitle = "Import file";
constexpr int PipeQuietLimitMs = 2000;

// The requester's entries, in order: the entry chosen picks the loader; the last lets the
// content and the name decide.
constexpr std::string_view ImportPatterns =
    "MSX cartridge (*.rom)|*.rom|"
    "MSX BLOAD file (*.bin)|*.bin|"
    "CP/M program (*.com)|*.com|"
    "ZX Spectrum snapshot (*.sna)|*.sna|"
    "ZX Spectrum snapshot (*.z80)|*.z80|"
    "ZX Spectrum tape (*.tap)|*.tap|"
    "Intel HEX (*.hex)|*.hex|"
    "All files (*.*)|*.*";
constexpr std::array<std::optional<Container>, 8> ImportFormats = {
    Container::MsxRom, Container::Bload, Container::Com, Container::Sna,
    Container::Z80,    Container::Tap,   Container::Hex, std::nullopt,
};
constexpr int AutoPattern = static_cast<int>(ImportFormats.size()) - 1;

// The format of the requester's entry, or the one the content and the name point to, with why.
ContainerChoice ChosenFormat(const FileStart& file, std::string_view path) {
  const int index = SelectedPatternIndex();
  const std::optional<Container> asked =
      index >= 0 && index < AutoPattern ? ImportFormats[index] : std::nullopt;
  if (!asked) return DetectContainer(file.bytes, path);
  return {*asked, std::string(ContainerName(*asked)) + ": the format chosen"};
}

// What the batch tool tells on standard error: the format read and the reader's notes.
void ShowWhatWasRead(const ContainerChoice& choice, const std::vector<std::string>& notes) {
  std::string text = "Read as " + choice.reason + ".";
  for (const std::string& note : notes) text += "\nNote: " + note;
  ShowMessage(ImportTitle, text);
}

// A file that is raw bytes after all loads as Open loads it, from the start address, but into
// an empty memory as every import does.
void TakeRawImage(Desktop& desktop, std::string_view path, const FileStart& file) {
  EmptyMemory(desktop.session);
  ReportLoad(TakeImage(desktop.session, path, file), path);
}

}  // namespace

FileStart ReadContainerImage(std::string_view path) {
  return ReadFileStart(path, ContainerFileRoom, PipeQuietLimitMs, ReadDigest::Sha256);
}

// Nothing changes until the file has been read and its reader has taken it; then the steps
// to undo go with the old image, the comments of the old listing go as they would with
// Disassemble, and the header's names stay.
void ImportImage(Desktop& desktop) {
  const std::string path = OpenFileRequester("Please choose file to import", desktop.lastDirectory,
                                             ImportPatterns, AutoPattern);
  if (path.empty()) return;
  const FileStart file = ReadContainerImage(path);
  if (file.outcome != ReadOutcome::Read) return ShowMessage(ImportTitle, "Open error:" + path);
  const ContainerChoice choice = ChosenFormat(file, path);
  Session& session = desktop.session;
  if (choice.format == Container::Raw) {
    ForgetUndoHistory(desktop);
    TakeRawImage(desktop, path, file);
    ListAfresh(desktop);
    return ShowWhatWasRead(choice, {});
  }
  const ContainerResult read = ReadContainerFile(file, choice.format);
  if (const auto* error = std::get_if<ContainerError>(&read)) {
    return ShowMessage(ImportTitle, path + ": " + error->message);
  }
  const ContainerImage& container = std::get<ContainerImage>(read);
  ForgetUndoHistory(desktop);
  if (!desktop.keepComments) session.comments.clear();
  TakeContainer(session, path, file, container);
  TakeContainerMeaning(session, container);
  RebuildListingWithComments(desktop);
  ShowWhatWasRead(choice, container.notes);
}
