#include <optional>
#include <string>
#include <vector>

#include "engine/hex_text.h"
#include "engine/source_labels.h"
#include "platform/platform.h"
#include "workspace/file_messages.h"
#include "workspace/file_names.h"
#include "workspace/line_address.h"
#include "workspace/settings.h"
#include "workspace/symbol_file.h"
#include "workspace/value_text.h"
#include "workspace/workspace.h"

namespace {

constexpr std::string_view LabelTitle = "Label";
constexpr std::string_view ImportTitle = "Import symbols";
constexpr std::string_view SymbolPatterns = "Symbol files (*.sym)|*.sym|All files (*.*)|*.*";

// The address that already has the name, if any. Both assemblers tell names apart by case.
std::optional<uint16_t> AddressNamed(const SymbolTable& symbols, std::string_view name) {
  for (const auto& [address, names] : symbols) {
    for (const std::string& known : names) {
      if (known == name) return address;
    }
  }
  return std::nullopt;
}

}  // namespace

// A new name takes the place of the address's first, which is the one references use.
void EnterLabel() {
  const int selected = ListingSelected();
  if (selected < 0) return;
  const uint16_t address = LineAddress(ListingLine(selected));
  const auto current = Labels.find(address);
  const std::string proposed = current == Labels.end() ? "" : current->second.front();
  const std::string answer = InputBox(LabelTitle, "Name of " + HexWord(address) + ":", proposed);
  if (answer.empty()) return;
  const Read<std::string_view> name = ReadBoxLabel(answer);
  if (!name) return ShowMessage(LabelTitle, name.error());
  const std::optional<uint16_t> named = AddressNamed(Labels, answer);
  if (named && *named != address) {
    return ShowMessage(LabelTitle, answer + " already names " + HexWord(*named) + "!");
  }
  std::vector<std::string>& names = Labels[address];
  if (names.empty()) {
    names.push_back(answer);
  } else if (names.front() != answer) {
    std::erase(names, answer);
    names.front() = answer;
  }
}

// The file's names join those of the session; a name the session has for another address
// moves to the one the file gives, as the file comes from the assembler that knows.
void ImportSymbolFile() {
  const std::string path =
      OpenFileRequester("Please choose symbols to import", LastDirectory, SymbolPatterns, 0);
  if (path.empty()) return;
  const std::optional<std::string> text = ReadTextFile(ImportTitle, path);
  if (!text) return;
  std::string error;
  if (!ReadSymbolText(*text, Labels, error)) return ShowMessage(ImportTitle, path + ": " + error);
  SymbolFilesRead.push_back(path);
  LastDirectory = DirectoryOf(path);
}
