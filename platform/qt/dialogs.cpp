// Modal boxes and the file requesters. The requesters are Qt's own, not the desktop's, so that
// they look and behave the same everywhere and can be driven from outside in tests.
#include <QFileDialog>
#include <QInputDialog>
#include <QMainWindow>
#include <QMessageBox>

#include <algorithm>

#include "platform/qt/qt_layer.h"

namespace {

int LastPatternIndex = 0;

QString Text(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// "*.*" means every file, also one without an extension (ROM dumps often have none); on this
// platform that takes "*". A list of filters may be separated by ";".
QString QtFilterPatterns(QString filter) {
  QStringList patterns = filter.split(';', Qt::SkipEmptyParts);
  for (QString& pattern : patterns) {
    pattern = pattern.trimmed();
    if (pattern == "*.*") pattern = "*";
  }
  return patterns.join(' ');
}

// Shows the box over a window that shows the listing as it stands. When the box closes, the
// main window takes the keyboard back: a window manager would see to that, but without one
// the keys would go nowhere.
int RunModal(QDialog& box) {
  PushListingToView();
  const int result = box.exec();
  if (MainWindowWidget() != nullptr) MainWindowWidget()->activateWindow();
  return result;
}

struct NameFilterList {
  QStringList shown;    // the display names, as the requester's list of types shows them
  QStringList filters;  // Qt's "Name (patterns)" entries
};

// "Name|filter|Name|filter" becomes Qt's "Name (patterns)" entries. Qt reads the patterns from
// the last parentheses and, asked to hide them, shows the display name as it was given.
NameFilterList NameFilters(std::string_view patterns) {
  const QStringList parts = Text(patterns).split('|');
  NameFilterList list;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    list.shown << parts[i].trimmed();
    list.filters << parts[i] + " (" + QtFilterPatterns(parts[i + 1]) + ")";
  }
  return list;
}

std::string RunRequester(QFileDialog::AcceptMode mode, std::string_view title,
                         std::string_view defaultPath, std::string_view patterns,
                         int patternIndex) {
  QFileDialog dialog(MainWindowWidget(), Text(title));
  dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails |
                    QFileDialog::DontConfirmOverwrite);
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile);
  const NameFilterList names = NameFilters(patterns);
  dialog.setNameFilters(names.filters);
  if (patternIndex >= 0 && patternIndex < names.filters.size()) {
    dialog.selectNameFilter(names.filters[patternIndex]);
  }
  const QFileInfo path(Text(defaultPath));
  if (path.isDir()) {
    dialog.setDirectory(path.filePath());
  } else {
    dialog.setDirectory(path.path());
    dialog.selectFile(path.fileName());
  }
  const bool chosen = RunModal(dialog) == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
  LastPatternIndex = std::max(0, static_cast<int>(names.shown.indexOf(dialog.selectedNameFilter())));
  return chosen ? QDir::toNativeSeparators(dialog.selectedFiles().first()).toStdString() : "";
}

}  // namespace

void ShowMessage(std::string_view title, std::string_view text) {
  QMessageBox box(QMessageBox::NoIcon, Text(title), Text(text), QMessageBox::Ok,
                  MainWindowWidget());
  RunModal(box);
}

std::string InputBox(std::string_view title, std::string_view prompt, std::string_view proposed) {
  QInputDialog box(MainWindowWidget());
  box.setWindowTitle(Text(title));
  box.setLabelText(Text(prompt));
  box.setTextValue(Text(proposed));
  return RunModal(box) == QDialog::Accepted ? box.textValue().toStdString() : "";
}

std::string OpenFileRequester(std::string_view title, std::string_view defaultPath,
                              std::string_view patterns, int patternIndex) {
  return RunRequester(QFileDialog::AcceptOpen, title, defaultPath, patterns, patternIndex);
}

std::string SaveFileRequester(std::string_view title, std::string_view defaultPath,
                              std::string_view patterns, int patternIndex) {
  return RunRequester(QFileDialog::AcceptSave, title, defaultPath, patterns, patternIndex);
}

int SelectedPatternIndex() { return LastPatternIndex; }
