#include <optional>
#include <string>
#include <vector>

#include "engine/hex_text.h"
#include "engine/source_labels.h"
#include "platform/platform.h"
#include "workspace/file_messages.h"
#include "workspace/file_names.h"
#include "workspace/symbol_file.h"
#include "workspace/value_text.h"
#include "workspace/workspace.h"

namespace {

constexpr std::string_view LabelTitle = "Label";
constexpr std::string_view ImportTitle = "Import symbols";
constexpr std::string_view SymbolPatterns = "Symbol files (*.sym)|*.sym|All files (*.*)|*.*";

// How many names a symbol file that has been read gives, counted on their own: in the session
// they join the names already there.
std::size_t NamesIn(std::string_view text) {
  SymbolTable read;
  std::string error;
  ReadSymbolText(text, read, error);
  std::size_t count = 0;
  for (const auto& [address, names] : read) count += names.size();
  return count;
}

}  // namespace

void EnterLabel(Desktop& desktop) {
  const int selected = ListingSelected();
  if (selected < 0) return;
  Session& session = desktop.session;
  const uint16_t address = desktop.rows[selected].address;
  const auto current = session.labels.find(address);
  const std::string proposed = current == session.labels.end() ? "" : current->second.front();
  const std::optional<std::string> answer =
      InputBoxAnswer(LabelTitle, "Name of " + HexWord(address) + ":", proposed);
  if (!answer) return;
  if (answer->empty()) {
    if (proposed.empty()) return;
    RecordUndoStep(desktop);
    UnnameAddress(session, address);
    return RelistInPlace(desktop);
  }
  const Read<std::string_view> name = ReadBoxLabel(*answer);
  if (!name) return ShowMessage(LabelTitle, name.error());
  const std::optional<uint16_t> named = AddressNamed(session.labels, *answer);
  if (named && *named != address) {
    return ShowMessage(LabelTitle, *answer + " already names " + HexWord(*named) + "!");
  }
  RecordUndoStep(desktop);
  NameAddress(session, address, *answer);
  RelistInPlace(desktop);
}

// The file's names join those of the session; a name the session has for another address
// moves to the one the file gives, as the file comes from the assembler that knows.
void ImportSymbolFile(Desktop& desktop) {
  const std::string path = OpenFileRequester("Please choose symbols to import",
                                             desktop.lastDirectory, SymbolPatterns, 0);
  if (path.empty()) return;
  const std::optional<std::string> text = ReadTextFile(ImportTitle, path);
  if (!text) return;
  RecordUndoStep(desktop);
  const std::optional<std::string> error = ImportSymbols(desktop.session, *text, path);
  if (error) return ShowMessage(ImportTitle, path + ": " + *error);
  desktop.lastDirectory = DirectoryOf(path);
  RelistInPlace(desktop);
  const std::size_t count = NamesIn(*text);
  ShowMessage(ImportTitle, "Read " + std::to_string(count) + (count == 1 ? " name" : " names") +
                               " from " + path + ".");
}

void ToggleShowNames(Desktop& desktop) {
  desktop.showNames = !desktop.showNames;
  RelistInPlace(desktop);
}
