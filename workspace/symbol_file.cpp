#include "workspace/symbol_file.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <unordered_set>
#include <vector>

#include "engine/hex_text.h"
#include "workspace/byte_order_mark.h"
#include "workspace/value_text.h"

namespace {

// The name is a view of the text read.
struct Symbol {
  std::string_view name;
  uint16_t address;
};

using NameSet = std::unordered_set<std::string_view>;

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r") + 1 - first);
}

// The line cut into words at blanks.
std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  words.reserve(4);
  for (std::size_t at = line.find_first_not_of(" \t\r"); at != std::string_view::npos;
       at = line.find_first_not_of(" \t\r", at)) {
    const std::size_t end = std::min(line.find_first_of(" \t\r", at), line.size());
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

bool EqualsIgnoringCase(std::string_view text, std::string_view upper) {
  return text.size() == upper.size() &&
         std::equal(text.begin(), text.end(), upper.begin(), [](char a, char b) {
           return std::toupper(static_cast<unsigned char>(a)) == b;
         });
}

// "NAME EQU value", "NAME: EQU value" (as z80asm writes its label files) or "name = value":
// the name and the value's text; nullopt for a line of neither form.
std::optional<std::pair<std::string_view, std::string_view>> SplitDefinition(
    std::string_view line) {
  std::vector<std::string_view> words = Words(line);
  // "name=$8000" and "name =$8000": the "=" as a word of its own.
  if (words.size() < 3) {
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    words = Words(line.substr(0, equals));
    words.push_back("=");
    for (std::string_view word : Words(line.substr(equals + 1))) words.push_back(word);
  }
  if (words.size() != 3) return std::nullopt;
  std::string_view name = words[0];
  if (EqualsIgnoringCase(words[1], "EQU")) {
    if (name.ends_with(':')) name.remove_suffix(1);
  } else if (words[1] != "=") {
    return std::nullopt;
  }
  return std::make_pair(name, words[2]);
}

std::string LineError(std::size_t number, std::string_view message) {
  return "line " + std::to_string(number) + ": " + std::string(message);
}

Read<Symbol> ReadDefinition(std::string_view line) {
  const auto definition = SplitDefinition(line);
  if (!definition) {
    return InputError{"not a symbol: \"NAME EQU value\" or \"name = value\" expected"};
  }
  const Read<std::string_view> name = ReadSymbolName(definition->first);
  if (!name) return InputError{name.error()};
  const Read<uint16_t> value = ReadSymbolValue(definition->second, *name);
  if (!value) return InputError{value.error()};
  return Symbol{*name, *value};
}

// One pass over the table, whatever the number of names: a file of many names must not cost a
// pass for each.
void RemoveNames(SymbolTable& symbols, const NameSet& names) {
  for (auto entry = symbols.begin(); entry != symbols.end();) {
    std::erase_if(entry->second, [&](const std::string& name) { return names.contains(name); });
    entry = entry->second.empty() ? symbols.erase(entry) : std::next(entry);
  }
}

}  // namespace

bool ReadSymbolText(std::string_view text, SymbolTable& symbols, std::string& error) {
  text = WithoutByteOrderMark(text);
  std::vector<Symbol> read;
  NameSet names;
  std::size_t number = 0;
  while (!text.empty()) {
    ++number;
    const std::size_t end = std::min(text.find('\n'), text.size());
    const std::string_view line = Trimmed(text.substr(0, end));
    text.remove_prefix(std::min(end + 1, text.size()));
    if (line.empty() || line.front() == ';') continue;
    if (line.find('\0') != std::string_view::npos) {
      error = LineError(number, "binary content, not a symbol file");
      return false;
    }
    const Read<Symbol> symbol = ReadDefinition(line);
    if (!symbol) {
      error = LineError(number, symbol.error());
      return false;
    }
    if (!names.insert(symbol->name).second) {
      error = LineError(number, "'" + std::string(symbol->name) + "' is given twice");
      return false;
    }
    read.push_back(*symbol);
  }
  RemoveNames(symbols, names);
  // By address, each next to the last, rather than a search of the whole table for each.
  std::stable_sort(read.begin(), read.end(),
                   [](const Symbol& a, const Symbol& b) { return a.address < b.address; });
  auto entry = symbols.begin();
  for (const Symbol& symbol : read) {
    entry = symbols.try_emplace(entry, symbol.address);
    entry->second.emplace_back(symbol.name);
  }
  return true;
}

std::string WriteSymbolText(const SymbolTable& symbols) {
  std::string text;
  for (const auto& [address, names] : symbols) {
    for (const std::string& name : names) text += name + " EQU " + HexWord(address) + "\n";
  }
  return text;
}
