#include <array>
#include <string>

#include "engine/source_export.h"
#include "platform/platform.h"
#include "workspace/file_messages.h"
#include "workspace/file_names.h"
#include "workspace/settings.h"
#include "workspace/source_file.h"
#include "workspace/symbol_file.h"
#include "workspace/workspace.h"

namespace {

constexpr std::string_view ExportTitle = "Export source";
constexpr std::string_view SymbolsTitle = "Export symbols";

// The requester's entries, in order: the entry chosen picks the assembler and the extension.
struct SourceKind {
  Dialect dialect;
  std::string_view extension;
};

constexpr std::string_view SourcePatterns =
    "pasmo source (*.asm)|*.asm|z80asm source (*.z80)|*.z80";
constexpr std::array<SourceKind, 2> SourceKinds = {{
    {Dialect::Pasmo, ".asm"},
    {Dialect::Z80asm, ".z80"},
}};

constexpr std::string_view SymbolPatterns = "Symbol file (*.sym)|*.sym";

const SourceKind& SelectedKind() {
  const int index = SelectedPatternIndex();
  return SourceKinds[index > 0 && index < static_cast<int>(SourceKinds.size()) ? index : 0];
}

// The range is the one Disassemble lists.
bool NothingToExport(std::string_view title) {
  if (LoadResult >= 0 && SpanToList(StartAddress, LoadEnd)) return false;
  ShowMessage(title, "Nothing to export!");
  return true;
}

ExportOptions SessionExportOptions(Dialect dialect) {
  ExportOptions options{dialect, LabelChoice::Code, &Comments, &TracedTexts, &Labels};
  options.whereFromComments = WhereFromComments;
  return options;
}

}  // namespace

// With the marks as they are now.
void ExportSourceFile() {
  if (NothingToExport(ExportTitle)) return;
  const std::string chosen =
      SaveFileRequester("Please choose file to export", LastDirectory, SourcePatterns, 0);
  if (chosen.empty()) return;
  const SourceKind& kind = SelectedKind();
  const std::string path = WithExtension(chosen, kind.extension);
  if (RefuseInputFile(ExportTitle, path, WrittenFile::Other)) return;
  const ExportOptions options = SessionExportOptions(kind.dialect);
  int error = 0;
  const WriteOutcome outcome = ReplaceFileWith(
      path,
      [&](const ByteWriter& write) {
        return WriteSource(write, Image, StartAddress, LoadEnd, options);
      },
      error);
  if (ReportWrite(ExportTitle, outcome, path)) LastDirectory = DirectoryOf(path);
}

void ToggleWhereFromComments() { WhereFromComments = !WhereFromComments; }

// The labels of the pasmo source, with the user's names first.
void ExportSymbolFile() {
  if (NothingToExport(SymbolsTitle)) return;
  const std::string chosen =
      SaveFileRequester("Please choose file to export symbols", LastDirectory, SymbolPatterns, 0);
  if (chosen.empty()) return;
  const std::string path = WithExtension(chosen, ".sym");
  if (RefuseInputFile(SymbolsTitle, path, WrittenFile::Other)) return;
  SymbolTable symbols;
  for (const ExportedLabel& label :
       ExportLabels(Image, StartAddress, LoadEnd, SessionExportOptions(Dialect::Pasmo))) {
    symbols[label.address].push_back(label.name);
  }
  const std::string text = WriteSymbolText(symbols);
  int error = 0;
  const WriteOutcome outcome =
      ReplaceFileWith(path, [&](const ByteWriter& write) { return write(text); }, error);
  if (ReportWrite(SymbolsTitle, outcome, path)) LastDirectory = DirectoryOf(path);
}
