#include <array>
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

struct MenuItem {
  int id;
  std::string_view text;
};

constexpr std::array FileMenu = {
    MenuItem{0, "Open..."},     MenuItem{1, "Save..."},       MenuItem{3, "Disassemble"},
    MenuItem{2, "Comment..."},  MenuItem{MenuSeparator, ""},  MenuItem{4, "Quit"},
};

constexpr std::array OptionMenu = {
    MenuItem{5, "Starting address..."}, MenuItem{MenuSeparator, ""},
    MenuItem{FormatBytesAfterAddress, "Byte after address"},
    MenuItem{FormatNoBytes, "No bytes"},
    MenuItem{FormatBytesAsComments, "Byte as comments"},
};

constexpr std::array PopupMenu = {
    MenuItem{9, "Mark as code"}, MenuItem{10, "Mark as byte"}, MenuItem{11, "Mark as word"},
};

template <std::size_t Count>
void AddMenuWithItems(std::string_view title, const std::array<MenuItem, Count>& items) {
  AddMenu(title);
  for (const MenuItem& item : items) {
    if (item.id == MenuSeparator) {
      AddMenuSeparator();
    } else {
      AddMenuItem(item.id, item.text);
    }
  }
}

void BuildMenus() {
  if (CreateMenuBar()) {
    AddMenuWithItems("File", FileMenu);
    AddMenuWithItems("Option", OptionMenu);
    UpdateFormatChecks();
  }
  if (CreatePopupMenu()) {
    for (const MenuItem& item : PopupMenu) AddPopupItem(item.id, item.text);
  }
}

enum class LoopStep { Continue, Leave };

template <LineFormat Format>
LoopStep ChooseFormat() {
  ListingFormat = Format;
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

LoopStep Quit() { return LoopStep::Leave; }

// The menu commands by id, for the menu bar and the pop-up menu alike.
constexpr std::array<LoopStep (*)(), 12> MenuCommands = {
    Run<OpenImage>,                        // 0  Open...
    Run<SaveListing>,                      // 1  Save...
    Run<EditComment>,                      // 2  Comment...
    Run<RebuildListing>,                   // 3  Disassemble
    Quit,                                  // 4  Quit
    Run<EnterStartAddress>,                // 5  Starting address...
    ChooseFormat<FormatNoBytes>,           // 6  No bytes
    ChooseFormat<FormatBytesAsComments>,   // 7  Byte as comments
    ChooseFormat<FormatBytesAfterAddress>, // 8  Byte after address
    MarkLine<MarkCode>,                    // 9  Mark as code
    MarkLine<MarkByte>,                    // 10 Mark as byte
    MarkLine<MarkWord>,                    // 11 Mark as word
};

LoopStep DispatchMenuCommand(int id) {
  if (id < 0 || id >= static_cast<int>(MenuCommands.size())) return LoopStep::Continue;
  return MenuCommands[static_cast<std::size_t>(id)]();
}

LoopStep Dispatch(const Event& event) {
  switch (event.kind) {
    case EventKind::ListRightButtonReleased:
      if (ListingSelected() != -1) ShowPopupMenu();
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
  for (const int32_t format : {FormatNoBytes, FormatBytesAsComments, FormatBytesAfterAddress}) {
    SetMenuCheck(format, format == ListingFormat);
  }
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
