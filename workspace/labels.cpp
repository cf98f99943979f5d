#include <optional>
#include <string>
#include <vector>

#include "engine/hex_text.h"
#include "engine/source_labels.h"
#include "platform/platform.h"
#include "workspace/file_messages.h"
#include "workspace/line_address.h"
#include "workspace/settings.h"
#include "workspace/symbol_file.h"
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

std::string AlreadyNames(std::string_view name, uint16_t address) {
  return std::string(name) + " already names " + HexWord(address) + "!";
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
  if (!ValidLabelName(answer)) return ShowMessage(LabelTitle, "Wrong name!");
  const std::optional<uint16_t> named = AddressNamed(Labels, answer);
  if (named && *named != address) return ShowMessage(LabelTitle, AlreadyNames(answer, *named));
  std::vector<std::string>& names = Labels[address];
  std::erase(names, answer);
  if (names.empty()) {
    names.push_back(answer);
  } else {
    names.front() = answer;
  }
}

// The names read join those the session has; a name it has for another address refuses the
// whole file, and one it has for the same address is taken once.
void ImportSymbolFile() {
  const std::string path =
      OpenFileRequester("Please choose symbols to import", LastDirectory, SymbolPatterns, 0);
  if (path.empty()) return;
  const std::optional<std::string> text = ReadTextFile(ImportTitle, path);
  if (!text) return;
  SymbolTable read;
  std::string error;
  if (!ReadSymbolText(*text, read, error)) return ShowMessage(ImportTitle, path + ": " + error);
  SymbolTable merged = Labels;
  for (const auto& [address, names] : read) {
    for (const std::string& name : names) {
      const std::optional<uint16_t> named = AddressNamed(merged, name);
      if (named && *named != address) return ShowMessage(ImportTitle, AlreadyNames(name, *named));
      if (!named) merged[address].push_back(name);
    }
  }
  Labels = std::move(merged);
}
