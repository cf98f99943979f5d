#include <array>
#include <string>

#include "engine/source_export.h"
#include "platform/platform.h"
#include "workspace/file_names.h"
#include "workspace/settings.h"
#include "workspace/source_file.h"
#include "workspace/workspace.h"

namespace {

constexpr std::string_view ExportTitle = "Export source";

// The requester's entries, in order: the entry chosen picks the assembler and the extension.
struct SourceKind {
  Dialect dialect;
  std::string_view extension;
};

constexpr std::string_view SourcePatterns = "pasmo source (*.asm)|*.asm|z80asm source (*.z80)|*.z80";
constexpr std::array<SourceKind, 2> SourceKinds = {{
    {Dialect::Pasmo, ".asm"},
    {Dialect::Z80asm, ".z80"},
}};

const SourceKind& SelectedKind() {
  const int index = SelectedPatternIndex();
  return SourceKinds[index > 0 && index < static_cast<int>(SourceKinds.size()) ? index : 0];
}

}  // namespace

// The range is the one Disassemble lists, with the marks as they are now.
void ExportSourceFile() {
  if (LoadResult < 0 || StartAddress < 0 || StartAddress >= LoadEnd) {
    ShowMessage(ExportTitle, "Nothing to export!");
    return;
  }
  const std::string chosen =
      SaveFileRequester("Please choose file to export", LastDirectory, SourcePatterns, 0);
  if (chosen.empty()) return;
  const SourceKind& kind = SelectedKind();
  const std::string path = WithExtension(chosen, kind.extension);
  const ExportOptions options{kind.dialect, LabelChoice::Code, &Comments, &TracedTexts};
  int error = 0;
  const WriteOutcome outcome = ReplaceFileWith(
      path,
      [&](const ByteWriter& write) {
        return WriteSource(write, Image, StartAddress, LoadEnd, options);
      },
      error);
  switch (outcome) {
    case WriteOutcome::Written:
      LastDirectory = DirectoryOf(path);
      return;
    case WriteOutcome::CreateError:
      ShowMessage(ExportTitle, "Create error:" + path);
      return;
    case WriteOutcome::NotWritable:
      ShowMessage(ExportTitle, "Write protected:" + path);
      return;
    case WriteOutcome::WriteError:
      ShowMessage(ExportTitle, "Write error:" + path);
      return;
  }
}
