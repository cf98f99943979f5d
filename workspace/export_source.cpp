/*
 * Writes the listed range out as assembler source or as a symbol file, to a name the user picks in
 * a save requester. Both commands stop when nothing is listed and add the extension the chosen
 * kind needs. They also refuse to replace a file the session has read. They write through
 * ReplaceFileWith and remember the directory only after a successful write. The source kind is
 * read back from the requester's selected entry once the requester has closed.
 */
#include <array>
#include <string>

#include "engine/source_export.h"
#include "platform/platform.h"
#include "workspace/file_messages.h"
#include "workspace/file_names.h"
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
// The order must match the entries of SourcePatterns, because the selected entry's index picks
// from this array: entry 1 (*.z80) gives Z80asm and ".z80".
constexpr std::array<SourceKind, 2> SourceKinds = {{
    {Dialect::Pasmo, ".asm"},
    {Dialect::Z80asm, ".z80"},
}};

constexpr std::string_view SymbolPatterns = "Symbol file (*.sym)|*.sym";

const SourceKind& SelectedKind() {
  const int index = SelectedPatternIndex();
  // A negative or too-large index falls back to the first kind, pasmo with ".asm".
  return SourceKinds[index > 0 && index < static_cast<int>(SourceKinds.size()) ? index : 0];
}

// The range is the one Disassemble lists.
bool NothingToExport(const Session& session, std::string_view title) {
  if (ListedSpanOf(session)) return false;
  ShowMessage(title, "Nothing to export!");
  return true;
}


}  // namespace

// With the marks as they are now.
void ExportSourceFile(Desktop& desktop) {
  const Session& session = desktop.session;
  if (NothingToExport(session, ExportTitle)) return;
  const std::string chosen =
      SaveFileRequester("Please choose file to export", desktop.lastDirectory, SourcePatterns, 0);
  if (chosen.empty()) return;
  const SourceKind& kind = SelectedKind();
  // The extension follows the entry picked, not the name typed: "prog.z80" with the pasmo entry
  // becomes "prog.z80.asm".
  const std::string path = WithExtension(chosen, kind.extension);
  if (RefuseInputFile(session, ExportTitle, path, WrittenFile::Other)) return;
  int error = 0;
  const WriteOutcome outcome = ReplaceFileWith(
      path,
      [&](const ByteWriter& write) { return WriteSessionSource(session, kind.dialect, write); },
      error);
  if (ReportWrite(ExportTitle, outcome, path)) desktop.lastDirectory = DirectoryOf(path);
}

// The labels of the pasmo source, with the user's names first.
void ExportSymbolFile(Desktop& desktop) {
  const Session& session = desktop.session;
  if (NothingToExport(session, SymbolsTitle)) return;
  const std::string chosen = SaveFileRequester("Please choose file to export symbols",
                                               desktop.lastDirectory, SymbolPatterns, 0);
  if (chosen.empty()) return;
  const std::string path = WithExtension(chosen, ".sym");
  if (RefuseInputFile(session, SymbolsTitle, path, WrittenFile::Other)) return;
  // The symbols are always those of the pasmo dialect, whichever source kind was exported.
  const std::string text = WriteSymbolText(ExportedSymbols(session, Dialect::Pasmo));
  int error = 0;
  const WriteOutcome outcome =
      ReplaceFileWith(path, [&](const ByteWriter& write) { return write(text); }, error);
  if (ReportWrite(SymbolsTitle, outcome, path)) desktop.lastDirectory = DirectoryOf(path);
}
