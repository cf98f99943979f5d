// The text formats a user hands the program: project files and symbol files. Whatever the text,
// reading either accepts it whole or refuses it with "line N: ..." and leaves what it fills as
// it was; what it accepts, written out and read again, comes back the same, and writing it
// again gives the same text.
// The text's first line is also read as each typed value: the places that share a syntax
// agree on it, and a value written as the program writes it reads back the same.
//
// Input: byte 0 even for a project file, odd for a symbol file; the rest is the file's text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/hex_text.h"
#include "workspace/project_file.h"
#include "workspace/symbol_file.h"
#include "workspace/value_text.h"

namespace {

[[noreturn]] void Fails(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "%s %s\n", what, detail.c_str());
  std::abort();
}

void CheckRefusal(bool read, bool unchanged, const std::string& error) {
  if (read) return;
  if (!unchanged) Fails("a refused file changed what it was read into:", error);
  if (error.rfind("line ", 0) != 0) Fails("a refusal that names no line:", error);
}

// Something to read into, so that a refusal that changes it shows.
Project SampleProject() {
  Project project;
  project.imagePath = "rom.bin";
  project.imageSize = 3;
  project.imageSha256 = std::string(64, 'a');
  project.start = 0x8000;
  project.labels[0x8000] = {"START"};
  project.comments[0x8001] = "kept";
  return project;
}

void CheckProjectText(std::string_view text) {
  const Project sample = SampleProject();
  Project project = sample;
  std::string error;
  const bool read = ReadProjectText(text, project, error);
  CheckRefusal(read, project == sample, error);
  if (!read) return;
  const std::string written = WriteProjectText(project);
  Project again = sample;
  if (!ReadProjectText(written, again, error)) Fails("a written project is refused:", error);
  if (!(again == project)) Fails("a project read back differs from the one written");
  if (WriteProjectText(again) != written) Fails("a project written twice gives two texts");
}

void CheckSymbolText(std::string_view text) {
  const SymbolTable sample = {{0x0038, {"INTERRUPT"}}};
  SymbolTable symbols = sample;
  std::string error;
  const bool read = ReadSymbolText(text, symbols, error);
  CheckRefusal(read, symbols == sample, error);
  if (!read) return;
  const std::string written = WriteSymbolText(symbols);
  SymbolTable again;
  if (!ReadSymbolText(written, again, error)) Fails("written symbols are refused:", error);
  if (again != symbols) Fails("symbols read back differ from the ones written");
}

template <typename T>
void CheckRefused(const Read<T>& read) {
  if (!read && read.error().empty()) Fails("a value refused without a message");
}

// An option takes what a box takes, but with a digit and no more than 65535.
void CheckAddresses(std::string_view text) {
  const Read<AddressValue> box = ReadBoxAddress(text);
  const Read<uint16_t> option = ReadOptionAddress(text, "--start");
  CheckRefused(box);
  CheckRefused(option);
  const bool lonePrefix = text.empty() || text == "$" || text == "#";
  const bool fits = box && !box->above16Bits && !lonePrefix;
  if (fits != static_cast<bool>(option)) Fails("an option and a box disagree on an address");
  if (option && *option != box->wrapped) Fails("an option and a box read two addresses");
  // A project's address is one a symbol file takes too, and both read what the program writes.
  const Read<uint16_t> project = ReadProjectAddress(text);
  const Read<uint16_t> symbol = ReadSymbolValue(text, "name");
  CheckRefused(project);
  CheckRefused(symbol);
  if (!project) return;
  if (!symbol || *symbol != *project) Fails("a symbol file refuses a project's address");
  const Read<uint16_t> again = ReadProjectAddress(HexWord(*project));
  if (!again || *again != *project) Fails("a written address reads back another");
}

void CheckRanges(std::string_view text) {
  const Read<AddressRange> project = ReadProjectRange(text);
  const Read<AddressRange> option = ReadOptionRange(text, "--byte");
  CheckRefused(project);
  CheckRefused(option);
  if (project && !(option && *option == *project)) Fails("an option refuses a project's range");
}

// Every place takes the same rules, and a rule written reads back the same.
void CheckRules(std::string_view text) {
  const Read<CallArguments> box = ReadBoxRule(text);
  const Read<CallArguments> option = ReadOptionRule(text, "--rst");
  const Read<CallArguments> project = ReadProjectRule(text);
  CheckRefused(box);
  CheckRefused(option);
  CheckRefused(project);
  if (static_cast<bool>(box) != static_cast<bool>(option) ||
      static_cast<bool>(box) != static_cast<bool>(project)) {
    Fails("the places disagree on a rule");
  }
  if (!box) return;
  if (!(*box == *option && *box == *project)) Fails("the places read two rules");
  const Read<CallArguments> again = ReadProjectRule(ArgumentRuleText(*box));
  if (!again || !(*again == *box)) Fails("a written rule reads back another");
}

void CheckValueTexts(std::string_view text) {
  const std::string_view line = text.substr(0, text.find('\n'));
  CheckAddresses(line);
  CheckRanges(line);
  CheckRules(line);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  CheckValueTexts(text);
  if (data[0] % 2 == 0) {
    CheckProjectText(text);
  } else {
    CheckSymbolText(text);
  }
  return 0;
}
