#include <array>
#include <span>
#include <string_view>

#include "engine/listing_line.h"
#include "engine/memory_image.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "workspace/settings.h"
#include "workspace/workspace.h"

namespace {

constexpr int WindowWidth = 640;
constexpr int WindowHeight = 480;
constexpr int ListingHeight = 460;
constexpr int MenuSeparator = -1;

// keys: as "Ctrl+O" or "F5"; none when empty.
struct MenuItem {
  int id;
  std::string_view text;
  std::string_view keys = {};
};

constexpr MenuItem Separator{MenuSeparator, ""};

constexpr std::array FileMenu = {
    MenuItem{MenuOpen, "Open...", "Ctrl+O"},
    MenuItem{MenuSave, "Save...", "Ctrl+S"},
    MenuItem{MenuDisassemble, "Disassemble", "F5"},
    MenuItem{MenuComment, "Comment...", "Ctrl+;"},
    Separator,
    MenuItem{MenuQuit, "Quit", "Ctrl+Q"},
};

constexpr std::array OptionMenu = {
    MenuItem{MenuStartAddress, "Starting address..."},
    Separator,
    MenuItem{MenuBytesAfterAddress, "Byte after address"},
    MenuItem{MenuNoBytes, "No bytes"},
    MenuItem{MenuBytesAsComments, "Byte as comments"},
};

// The letters of the marks are the keys of disassemblers: C code, B byte, W word.
constexpr std::array ToolsMenu = {
    MenuItem{MenuGoToAddress, "Go to address...", "Ctrl+G"},
    MenuItem{MenuFind, "Find...", "Ctrl+F"},
    MenuItem{MenuFindNext, "Find next", "F3"},
    Separator,
    MenuItem{MenuToolsMarkCode, "Mark as code", "C"},
    MenuItem{MenuToolsMarkByte, "Mark as byte", "B"},
    MenuItem{MenuToolsMarkWord, "Mark as word", "W"},
    Separator,
    MenuItem{MenuClearMarks, "Clear marks"},
    Separator,
    MenuItem{MenuTraceCode, "Trace code", "Ctrl+T"},
    MenuItem{MenuEntryPoint, "Entry point", "E"},
    MenuItem{MenuCallArguments, "Call arguments..."},
    MenuItem{MenuLabel, "Label...", "L"},
    Separator,
    MenuItem{MenuSaveProject, "Save project...", "Ctrl+Shift+S"},
    MenuItem{MenuOpenProject, "Open project...", "Ctrl+Shift+O"},
    MenuItem{MenuKeepComments, "Keep comments when disassembling", "Ctrl+K"},
    MenuItem{MenuImportSymbols, "Import symbols...", "Ctrl+I"},
    MenuItem{MenuExportSymbols, "Export symbols...", "Ctrl+Shift+E"},
    Separator,
    MenuItem{MenuWhereFromComments, "Where-from comments"},
    MenuItem{MenuExportSource, "Export source...", "Ctrl+E"},
};

struct Menu {
  std::string_view title;
  std::string_view openKeys;
  std::span<const MenuItem> items;
};

constexpr std::array MenuBar = {
    Menu{"File", "Alt+F", FileMenu},
    Menu{"Option", "Alt+O", OptionMenu},
    Menu{"Tools", "Alt+T", ToolsMenu},
};

constexpr std::array PopupMenu = {
    MenuItem{MenuPopupMarkCode, "Mark as code"},
    MenuItem{MenuPopupMarkByte, "Mark as byte"},
    MenuItem{MenuPopupMarkWord, "Mark as word"},
};

// The layout items of the "Option" menu and the line layouts they choose, in the order in
// which their check marks are set.
struct LayoutItem {
  MenuId id;
  LineFormat format;
};

constexpr std::array LayoutItems = {
    LayoutItem{MenuNoBytes, FormatNoBytes},
    LayoutItem{MenuBytesAsComments, FormatBytesAsComments},
    LayoutItem{MenuBytesAfterAddress, FormatBytesAfterAddress},
};

void AddMenuWithItems(const Menu& menu) {
  AddMenu(menu.title, menu.openKeys);
  for (const MenuItem& item : menu.items) {
    if (item.id == MenuSeparator) {
      AddMenuSeparator();
    } else {
      AddMenuItem(item.id, item.text, item.keys);
    }
  }
}

void BuildMenus() {
  if (CreateMenuBar()) {
    for (const Menu& menu : MenuBar) AddMenuWithItems(menu);
    UpdateFormatChecks();
    SetMenuCheck(MenuKeepComments, KeepComments);
    SetMenuCheck(MenuWhereFromComments, WhereFromComments);
  }
  if (CreatePopupMenu()) {
    for (const MenuItem& item : PopupMenu) AddPopupItem(item.id, item.text);
  }
}

enum class LoopStep { Continue, Leave };

template <MenuId Item>
LoopStep ChooseLayout() {
  for (const LayoutItem& item : LayoutItems) {
    if (item.id == Item) ListingFormat = item.format;
  }
  UpdateFormatChecks();
  return LoopStep::Continue;
}

template <uint8_t LineMark>
LoopStep MarkLine() {
  MarkSelectedLine(LineMark);
  return LoopStep::Continue;
}

template <void (*Command)()>
LoopStep Run() {
  Command();
  return LoopStep::Continue;
}

// A project brings its own layout.
LoopStep OpenProject() {
  OpenProjectFile();
  UpdateFormatChecks();
  return LoopStep::Continue;
}

LoopStep KeepCommentsOrNot() {
  ToggleKeepComments();
  SetMenuCheck(MenuKeepComments, KeepComments);
  return LoopStep::Continue;
}

LoopStep WhereFromCommentsOrNot() {
  ToggleWhereFromComments();
  SetMenuCheck(MenuWhereFromComments, WhereFromComments);
  return LoopStep::Continue;
}

LoopStep Quit() { return LoopStep::Leave; }

struct Command {
  MenuId id;
  LoopStep (*run)();
};

// The menu commands, for the menu bar and the pop-up menu alike.
constexpr std::array Commands = {
    Command{MenuOpen, Run<OpenImage>},
    Command{MenuSave, Run<SaveListing>},
    Command{MenuComment, Run<EditComment>},
    Command{MenuDisassemble, Run<RebuildListing>},
    Command{MenuQuit, Quit},
    Command{MenuStartAddress, Run<EnterStartAddress>},
    Command{MenuNoBytes, ChooseLayout<MenuNoBytes>},
    Command{MenuBytesAsComments, ChooseLayout<MenuBytesAsComments>},
    Command{MenuBytesAfterAddress, ChooseLayout<MenuBytesAfterAddress>},
    Command{MenuPopupMarkCode, MarkLine<MarkCode>},
    Command{MenuPopupMarkByte, MarkLine<MarkByte>},
    Command{MenuPopupMarkWord, MarkLine<MarkWord>},
    Command{MenuGoToAddress, Run<GoToAddress>},
    Command{MenuFind, Run<FindText>},
    Command{MenuFindNext, Run<FindNext>},
    Command{MenuToolsMarkCode, MarkLine<MarkCode>},
    Command{MenuToolsMarkByte, MarkLine<MarkByte>},
    Command{MenuToolsMarkWord, MarkLine<MarkWord>},
    Command{MenuClearMarks, Run<ClearMarks>},
    Command{MenuExportSource, Run<ExportSourceFile>},
    Command{MenuWhereFromComments, WhereFromCommentsOrNot},
    Command{MenuTraceCode, Run<TraceListing>},
    Command{MenuEntryPoint, Run<AddEntryPoint>},
    Command{MenuCallArguments, Run<EnterArgumentRule>},
    Command{MenuLabel, Run<EnterLabel>},
    Command{MenuSaveProject, Run<SaveProjectFile>},
    Command{MenuOpenProject, OpenProject},
    Command{MenuKeepComments, KeepCommentsOrNot},
    Command{MenuImportSymbols, Run<ImportSymbolFile>},
    Command{MenuExportSymbols, Run<ExportSymbolFile>},
};

LoopStep DispatchMenuCommand(int id) {
  for (const Command& command : Commands) {
    if (command.id == id) return command.run();
  }
  return LoopStep::Continue;
}

LoopStep Dispatch(const Event& event) {
  switch (event.kind) {
    case EventKind::ListRightButtonReleased:
      if (ListingSelected() != -1) ShowPopupMenu();
      return LoopStep::Continue;
    case EventKind::ListMenuKey:
      if (ListingSelected() != -1) ShowPopupMenuAtLine(ListingSelected());
      return LoopStep::Continue;
    case EventKind::MenuCommand:
      return DispatchMenuCommand(event.menuId);
    case EventKind::FilesDropped:
      DropImage(event.droppedNames);
      return LoopStep::Continue;
    case EventKind::CloseRequest:
      return LoopStep::Leave;
    case EventKind::ListOther:
    case EventKind::Other:
      break;
  }
  return LoopStep::Continue;
}

}  // namespace

void UpdateFormatChecks() {
  for (const LayoutItem& item : LayoutItems) SetMenuCheck(item.id, item.format == ListingFormat);
}

bool StartProgram(int& argc, char** argv) {
  StartGui(argc, argv);
  ResetSettings(CurrentDirectory());
  if (!OpenMainWindow("Quorvane 0.9a", WindowWidth, WindowHeight)) return false;
  CreateListing(0, 0, WindowWidth, ListingHeight);
  AcceptDroppedFiles();
  SetListingFont("Courier", 12);
  Image.ClearMarks();
  BuildMenus();
  return true;
}

// Escape is tested before the event is even looked at: held down while anything reaches the
// window, it ends the program.
void RunEventLoop() {
  for (;;) {
    const Event event = WaitEvent();
    if (EscapeDown()) return;
    if (Dispatch(event) == LoopStep::Leave) return;
  }
}

void LeaveProgram() { StopGui(); }

int RunProgram(int& argc, char** argv) {
  if (StartProgram(argc, argv)) RunEventLoop();
  LeaveProgram();
  return 0;
}
