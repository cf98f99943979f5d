// The text formats a user hands the program: project files and symbol files. Whatever the text,
// reading either accepts it whole or refuses it with "line N: ..." and leaves what it fills as
// it was; what it accepts, written out and read again, comes back the same, and writing it
// again gives the same text.
//
// Input: byte 0 even for a project file, odd for a symbol file; the rest is the file's text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "workspace/project_file.h"
#include "workspace/symbol_file.h"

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    CheckProjectText(text);
  } else {
    CheckSymbolText(text);
  }
  return 0;
}
