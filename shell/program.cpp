#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "engine/listing_line.h"
#include "engine/memory_image.h"
#include "platform/platform.h"
#include "shell/shell.h"
#include "workspace/recovery.h"
#include "workspace/workspace.h"

namespace {

constexpr int WindowWidth = 640;
constexpr int WindowHeight = 480;
constexpr int ListingHeight = 460;
// The memory map stands at the right edge of the list, over its full height, once shown.
constexpr int MemoryMapWidth = 16;
constexpr int MenuSeparator = -1;
// How far the state folder may lag a change of the work: changes within it are kept together.
constexpr std::chrono::milliseconds KeepDelay{2000};
// The window's settings in the state folder, once the user has chosen one.
constexpr std::string_view WindowSettingsName = "window";
constexpr std::string_view ResizableSetting = "resizable\n";
constexpr std::string_view FixedSetting = "fixed\n";

// keys: as "Ctrl+O" or "F5"; none when empty.
struct MenuItem {
  int id;
  std::string_view text;
  std::string_view keys = {};
};

constexpr MenuItem Separator{MenuSeparator, ""};

constexpr MenuItem FileMenu[] = {
    MenuItem{MenuOpen, "Open...", "Ctrl+O"},
    MenuItem{MenuSave, "Save...", "Ctrl+S"},
    MenuItem{MenuDisassemble, "Disassemble", "F5"},
    MenuItem{MenuComment, "Comment...", "Ctrl+;"},
    Separator,
    MenuItem{MenuQuit, "Quit", "Ctrl+Q"},
};

constexpr MenuItem OptionMenu[] = {
    MenuItem{MenuStartAddress, "Starting address..."},
    Separator,
    MenuItem{MenuBytesAfterAddress, "Byte after address"},
    MenuItem{MenuNoBytes, "No bytes"},
    MenuItem{MenuBytesAsComments, "Byte as comments"},
};

// The letters of the marks are the keys of disassemblers: C code, B byte, W word.
constexpr MenuItem ToolsMenu[] = {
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
    MenuItem{MenuBack, "Back", "Alt+Left"},
    MenuItem{MenuForward, "Forward", "Alt+Right"},
    MenuItem{MenuShowNames, "Show names"},
    MenuItem{MenuReferences, "References...", "Ctrl+R"},
    MenuItem{MenuUndo, "Undo", "Ctrl+Z"},
    MenuItem{MenuRedo, "Redo", "Ctrl+Shift+Z"},
    MenuItem{MenuLabelData, "Label data in exports"},
    MenuItem{MenuMarkText, "Mark as text", "T"},
    MenuItem{MenuImportFile, "Import file...", "Ctrl+Shift+I"},
    Separator,
    MenuItem{MenuFindBytes, "Find bytes...", "Ctrl+Shift+F"},
    MenuItem{MenuReopenLastSession, "Reopen last session"},
    MenuItem{MenuResizableWindow, "Resizable window"},
    Separator,
    MenuItem{MenuWhereFromComments, "Where-from comments"},
    MenuItem{MenuExportSource, "Export source...", "Ctrl+E"},
};

struct Menu {
  std::string_view title;
  std::string_view openKeys;
  std::span<const MenuItem> items;
};

constexpr Menu MenuBar[] = {
    Menu{"File", "Alt+F", FileMenu},
    Menu{"Option", "Alt+O", OptionMenu},
    Menu{"Tools", "Alt+T", ToolsMenu},
};

constexpr MenuItem PopupMenu[] = {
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

constexpr LayoutItem LayoutItems[] = {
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

void BuildMenus(const Desktop& desktop) {
  if (CreateMenuBar()) {
    for (const Menu& menu : MenuBar) AddMenuWithItems(menu);
    UpdateFormatChecks(desktop.session.format);
    SetMenuCheck(MenuKeepComments, desktop.keepComments);
    SetMenuCheck(MenuWhereFromComments, desktop.session.whereFromComments);
    SetMenuCheck(MenuShowNames, desktop.showNames);
    SetMenuCheck(MenuLabelData, desktop.session.exportLabels == LabelChoice::CodeAndData);
  }
  if (CreatePopupMenu()) {
    for (const MenuItem& item : PopupMenu) AddPopupItem(item.id, item.text);
  }
}

enum class LoopStep { Continue, Leave };

template <MenuId Item>
LoopStep ChooseLayout(Desktop& desktop) {
  for (const LayoutItem& item : LayoutItems) {
    if (item.id == Item) desktop.session.format = item.format;
  }
  UpdateFormatChecks(desktop.session.format);
  return LoopStep::Continue;
}

template <Mark LineMark>
LoopStep MarkLine(Desktop& desktop) {
  MarkSelectedLine(desktop, LineMark);
  return LoopStep::Continue;
}

template <void (*Command)(Desktop&)>
LoopStep Run(Desktop& desktop) {
  Command(desktop);
  return LoopStep::Continue;
}

// The marks of the Tools menu go beyond the pop-up's: from then on the listing shows what its
// lines are.
template <LoopStep (*Step)(Desktop&)>
LoopStep Pictured(Desktop& desktop) {
  desktop.pictured = true;
  return Step(desktop);
}

// A project brings its own layout.
LoopStep OpenProject(Desktop& desktop) {
  OpenProjectFile(desktop);
  UpdateFormatChecks(desktop.session.format);
  return LoopStep::Continue;
}

LoopStep KeepCommentsOrNot(Desktop& desktop) {
  desktop.keepComments = !desktop.keepComments;
  SetMenuCheck(MenuKeepComments, desktop.keepComments);
  return LoopStep::Continue;
}

// The export says on each label where it is reached from, or not.
LoopStep WhereFromCommentsOrNot(Desktop& desktop) {
  bool& whereFrom = desktop.session.whereFromComments;
  whereFrom = !whereFrom;
  SetMenuCheck(MenuWhereFromComments, whereFrom);
  return LoopStep::Continue;
}

LoopStep ShowNamesOrNot(Desktop& desktop) {
  ToggleShowNames(desktop);
  SetMenuCheck(MenuShowNames, desktop.showNames);
  return LoopStep::Continue;
}

// The export labels the addresses that loads and DEFW words name too, or only the targets of
// jumps, calls and restarts.
LoopStep LabelDataOrNot(Desktop& desktop) {
  LabelChoice& choice = desktop.session.exportLabels;
  choice = choice == LabelChoice::CodeAndData ? LabelChoice::Code : LabelChoice::CodeAndData;
  SetMenuCheck(MenuLabelData, choice == LabelChoice::CodeAndData);
  return LoopStep::Continue;
}

void ApplyWindowSize(const Desktop& desktop) {
  SetWindowResizable(desktop.resizableWindow);
  SetMenuCheck(MenuResizableWindow, desktop.resizableWindow);
}

// Remembered from then on, for every later run.
LoopStep ResizableOrNot(Desktop& desktop) {
  desktop.resizableWindow = !desktop.resizableWindow;
  ApplyWindowSize(desktop);
  WriteStateFile(WindowSettingsName, desktop.resizableWindow ? ResizableSetting : FixedSetting);
  return LoopStep::Continue;
}

LoopStep Quit(Desktop&) { return LoopStep::Leave; }

struct Command {
  MenuId id;
  LoopStep (*run)(Desktop&);
};

// The menu commands, for the menu bar and the pop-up menu alike.
constexpr Command Commands[] = {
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
    Command{MenuBack, Run<GoBack>},
    Command{MenuForward, Run<GoForward>},
    Command{MenuShowNames, ShowNamesOrNot},
    Command{MenuReferences, Run<ListReferences>},
    Command{MenuUndo, Run<Undo>},
    Command{MenuRedo, Run<Redo>},
    Command{MenuLabelData, LabelDataOrNot},
    Command{MenuImportFile, Run<ImportImage>},
    Command{MenuToolsMarkCode, Pictured<MarkLine<MarkCode>>},
    Command{MenuToolsMarkByte, Pictured<MarkLine<MarkByte>>},
    Command{MenuToolsMarkWord, Pictured<MarkLine<MarkWord>>},
    Command{MenuMarkText, Run<MarkSelectedAsText>},
    Command{MenuClearMarks, Run<ClearSelectedMarks>},
    Command{MenuExportSource, Run<ExportSourceFile>},
    Command{MenuWhereFromComments, WhereFromCommentsOrNot},
    Command{MenuTraceCode, Run<TraceListing>},
    Command{MenuEntryPoint, Run<ToggleEntryPoint>},
    Command{MenuCallArguments, Run<EnterArgumentRule>},
    Command{MenuLabel, Run<EnterLabel>},
    Command{MenuSaveProject, Run<SaveProjectFile>},
    Command{MenuOpenProject, OpenProject},
    Command{MenuKeepComments, KeepCommentsOrNot},
    Command{MenuImportSymbols, Run<ImportSymbolFile>},
    Command{MenuExportSymbols, Run<ExportSymbolFile>},
    Command{MenuFindBytes, Run<FindBytes>},
    Command{MenuReopenLastSession, Run<ReopenLastSession>},
    Command{MenuResizableWindow, ResizableOrNot},
};

LoopStep DispatchMenuCommand(Desktop& desktop, int id) {
  for (const Command& command : Commands) {
    if (command.id == id) return command.run(desktop);
  }
  return LoopStep::Continue;
}

LoopStep Dispatch(Desktop& desktop, const Event& event) {
  switch (event.kind) {
    case EventKind::ListRightButtonReleased:
      if (ListingSelected() != -1) ShowPopupMenu();
      return LoopStep::Continue;
    case EventKind::ListMenuKey:
      if (ListingSelected() != -1) ShowPopupMenuAtLine(ListingSelected());
      return LoopStep::Continue;
    case EventKind::MenuCommand:
      return DispatchMenuCommand(desktop, event.menuId);
    case EventKind::ListActivated:
      FollowSelectedLine(desktop);
      return LoopStep::Continue;
    case EventKind::FilesDropped:
      DropImage(desktop, event.droppedNames);
      return LoopStep::Continue;
    case EventKind::MapClicked:
      GoToMapAddress(desktop, static_cast<uint16_t>(event.address));
      return LoopStep::Continue;
    case EventKind::CloseRequest:
    case EventKind::Terminate:
      return LoopStep::Leave;
    case EventKind::TimeUp:
    case EventKind::ListOther:
    case EventKind::Other:
      break;
  }
  return LoopStep::Continue;
}

// Only commands and drops change the work; moving about the listing does not.
bool MayChangeWork(const Event& event) {
  return event.kind == EventKind::MenuCommand || event.kind == EventKind::FilesDropped;
}

using Clock = std::chrono::steady_clock;

// When the state folder is next brought up to the work; never while it holds the work.
class KeepTimer {
 public:
  int TimeLimitMs() const {
    if (due_ == Never) return NoTimeLimit;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due_ - Clock::now());
    return static_cast<int>(std::max<int64_t>(0, left.count()));
  }
  // From the first change the folder lacks: later changes do not put the write off.
  void AfterChange(const Desktop& desktop) {
    if (due_ == Never && KeptWorkLags(desktop)) due_ = Clock::now() + KeepDelay;
  }
  void Keep(Desktop& desktop) {
    KeepWork(desktop);
    due_ = Never;
  }

 private:
  static constexpr Clock::time_point Never = Clock::time_point::max();
  Clock::time_point due_ = Never;
};

}  // namespace

void UpdateFormatChecks(LineFormat format) {
  for (const LayoutItem& item : LayoutItems) SetMenuCheck(item.id, item.format == format);
}

bool StartProgram(Desktop& desktop, int& argc, char** argv) {
  if (!StartGui(argc, argv)) return false;
  ResetDesktop(desktop, CurrentDirectory());
  if (!OpenMainWindow("Quorvane 0.9a", WindowWidth, WindowHeight)) return false;
  CreateListing(0, 0, WindowWidth, ListingHeight);
  CreateMemoryMap(WindowWidth - MemoryMapWidth, 0, MemoryMapWidth, ListingHeight);
  AcceptDroppedFiles();
  SetListingFont("Courier", 12);
  BuildMenus(desktop);
  if (ReadStateFile(WindowSettingsName) == ResizableSetting) {
    desktop.resizableWindow = true;
    ApplyWindowSize(desktop);
  }
  return true;
}

// Escape is tested before the event is even looked at: held down while anything reaches the
// window, it ends the program.
void RunEventLoop(Desktop& desktop) {
  KeepTimer timer;
  for (;;) {
    const Event event = WaitEvent(timer.TimeLimitMs());
    if (EscapeDown()) break;
    if (event.kind == EventKind::TimeUp) {
      timer.Keep(desktop);
      continue;
    }
    if (Dispatch(desktop, event) == LoopStep::Leave) break;
    if (MayChangeWork(event)) timer.AfterChange(desktop);
  }
  timer.Keep(desktop);
}

void LeaveProgram() { StopGui(); }

// The whole of the user's work lives here, for as long as the program runs.
int RunProgram(int& argc, char** argv) {
  const auto desktop = std::make_unique<Desktop>();
  const bool started = StartProgram(*desktop, argc, argv);
  if (started) RunEventLoop(*desktop);
  LeaveProgram();
  return started ? 0 : ExitNoWindow;
}
