// Modal boxes and the file requesters. The requesters are Qt's own, not the desktop's, so that
// they look and behave the same everywhere and can be driven from outside in tests.
#include <fnmatch.h>

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMessageBox>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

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
  QStringList shown;     // the display names, as the requester's list of types shows them
  QStringList filters;   // Qt's "Name (patterns)" entries
  QStringList patterns;  // the patterns of each entry, separated by blanks
};

// "Name|filter|Name|filter" becomes Qt's "Name (patterns)" entries. Qt reads the patterns from
// the last parentheses and, asked to hide them, shows the display name as it was given.
NameFilterList NameFilters(std::string_view patterns) {
  const QStringList parts = Text(patterns).split('|');
  NameFilterList list;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    list.shown << parts[i].trimmed();
    list.patterns << QtFilterPatterns(parts[i + 1]);
    list.filters << parts[i] + " (" + list.patterns.back() + ")";
  }
  return list;
}

bool IsUtf8(const std::string& name) {
  return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())).toStdString() == name;
}

bool MatchesAnyPattern(const std::string& name, const QString& patterns) {
  for (const QString& pattern : patterns.split(' ', Qt::SkipEmptyParts)) {
    if (fnmatch(pattern.toStdString().c_str(), name.c_str(), 0) == 0) return true;
  }
  return false;
}

// Qt lists no file whose name is not valid UTF-8, as such a name cannot be held in a QString.
// The requester offers these files in a list of its own below Qt's: choosing one there (or
// picking it and confirming) returns its path with the name's own bytes.
class Requester final : public QFileDialog {
 public:
  Requester(const QString& title, NameFilterList names)
      : QFileDialog(MainWindowWidget(), title), names_(std::move(names)) {
    setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails |
               QFileDialog::DontConfirmOverwrite);
    setNameFilters(names_.filters);
  }

  // Once the requester shows its folder and pattern.
  void OfferNamesNotInUtf8() {
    label_ = new QLabel("Names not in UTF-8:", this);
    list_ = new QListWidget(this);
    list_->setObjectName("namesNotInUtf8");
    list_->setMaximumHeight(list_->fontMetrics().height() * 5);
    auto* grid = qobject_cast<QGridLayout*>(layout());
    const int row = grid->rowCount();
    grid->addWidget(label_, row, 0, Qt::AlignTop);
    grid->addWidget(list_, row, 1);
    connect(this, &QFileDialog::directoryEntered, this, &Requester::ListNamesNotInUtf8);
    connect(this, &QFileDialog::filterSelected, this, &Requester::ListNamesNotInUtf8);
    connect(list_, &QListWidget::itemActivated, this, &Requester::Choose);
    connect(list_, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
      if (item != nullptr) NameField()->setText(item->text());
    });
    ListNamesNotInUtf8();
  }

  // The name goes into the field only: selectFile would also select the file in the folder's
  // list, and a selected file wins over the name typed in its place.
  void ProposeName(const QString& name) {
    if (NameField() != nullptr) NameField()->setText(name);
  }

  int SelectedPatternIndex() const {
    return std::max(0, static_cast<int>(names_.shown.indexOf(selectedNameFilter())));
  }

  // The chosen file's full path, or "" when the requester was cancelled.
  std::string ChosenPath() const {
    if (result() != QDialog::Accepted) return "";
    if (!chosenNotInUtf8_.empty()) return chosenNotInUtf8_;
    // The name in the field is the one saved to, even where a file of the folder's list is
    // still selected from the name proposed.
    const QString typed = NameField() == nullptr ? QString() : NameField()->text();
    if (acceptMode() == QFileDialog::AcceptSave && !typed.isEmpty()) {
      return QDir::toNativeSeparators(directory().absoluteFilePath(typed)).toStdString();
    }
    if (selectedFiles().isEmpty()) return "";
    return QDir::toNativeSeparators(selectedFiles().first()).toStdString();
  }

 protected:
  // The proposed name shows selected, so that a name typed replaces it instead of following it
  // (QFileDialog leaves the cursor behind the name it was given).
  void setVisible(bool visible) override {
    QFileDialog::setVisible(visible);
    if (visible && NameField() != nullptr) NameField()->selectAll();
  }

  void accept() override {
    QListWidgetItem* picked = list_ == nullptr ? nullptr : list_->currentItem();
    if (picked != nullptr && NameField()->text() == picked->text()) return Choose(picked);
    QFileDialog::accept();
  }

 private:
  QLineEdit* NameField() const { return findChild<QLineEdit*>("fileNameEdit"); }

  void Choose(QListWidgetItem* item) {
    chosenNotInUtf8_ = item->data(Qt::UserRole).toByteArray().toStdString();
    QDialog::accept();
  }

  void ListNamesNotInUtf8() {
    list_->clear();
    const QString patterns = names_.patterns.value(SelectedPatternIndex());
    std::error_code error;
    const std::filesystem::path folder = directory().absolutePath().toStdString();
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
      const std::string name = entry.path().filename().native();
      if (IsUtf8(name) || entry.is_directory(error) || !MatchesAnyPattern(name, patterns)) continue;
      auto* item = new QListWidgetItem(QString::fromUtf8(name.data(), name.size()), list_);
      item->setData(Qt::UserRole, QByteArray::fromStdString(entry.path().native()));
    }
    list_->sortItems();
    label_->setVisible(list_->count() > 0);
    list_->setVisible(list_->count() > 0);
  }

  NameFilterList names_;
  QLabel* label_ = nullptr;
  QListWidget* list_ = nullptr;
  std::string chosenNotInUtf8_;
};

// An input box whose proposed text is the start of the answer: it shows with the cursor at the
// end of the text and nothing selected, where QInputDialog selects the whole text as it shows.
class CompletingInputBox final : public QInputDialog {
 public:
  using QInputDialog::QInputDialog;

  void setVisible(bool visible) override {
    QInputDialog::setVisible(visible);
    auto* field = findChild<QLineEdit*>();
    if (visible && field != nullptr) field->end(false);
  }
};

std::string RunRequester(QFileDialog::AcceptMode mode, std::string_view title,
                         std::string_view defaultPath, std::string_view patterns,
                         int patternIndex) {
  Requester dialog(Text(title), NameFilters(patterns));
  dialog.setAcceptMode(mode);
  dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                     : QFileDialog::AnyFile);
  const QStringList filters = dialog.nameFilters();
  if (patternIndex >= 0 && patternIndex < filters.size()) {
    dialog.selectNameFilter(filters[patternIndex]);
  }
  const QFileInfo path(Text(defaultPath));
  if (path.isDir()) {
    dialog.setDirectory(path.filePath());
  } else {
    dialog.setDirectory(path.path());
    dialog.ProposeName(path.fileName());
  }
  dialog.OfferNamesNotInUtf8();
  RunModal(dialog);
  LastPatternIndex = dialog.SelectedPatternIndex();
  return dialog.ChosenPath();
}

}  // namespace

void ShowMessage(std::string_view title, std::string_view text) {
  QMessageBox box(QMessageBox::NoIcon, Text(title), Text(text), QMessageBox::Ok,
                  MainWindowWidget());
  RunModal(box);
}

bool AskYesNo(std::string_view title, std::string_view question) {
  QMessageBox box(QMessageBox::Question, Text(title), Text(question),
                  QMessageBox::Yes | QMessageBox::No, MainWindowWidget());
  box.setDefaultButton(QMessageBox::No);
  return RunModal(box) == QMessageBox::Yes;
}

std::optional<std::string> InputBoxAnswer(std::string_view title, std::string_view prompt,
                                          std::string_view proposed) {
  QInputDialog box(MainWindowWidget());
  box.setWindowTitle(Text(title));
  box.setLabelText(Text(prompt));
  box.setTextValue(Text(proposed));
  if (RunModal(box) != QDialog::Accepted) return std::nullopt;
  return box.textValue().toStdString();
}

std::string InputBox(std::string_view title, std::string_view prompt, std::string_view proposed) {
  return InputBoxAnswer(title, prompt, proposed).value_or("");
}

std::string InputBoxToComplete(std::string_view title, std::string_view prompt,
                               std::string_view proposed) {
  CompletingInputBox box(MainWindowWidget());
  box.setWindowTitle(Text(title));
  box.setLabelText(Text(prompt));
  box.setTextValue(Text(proposed));
  return RunModal(box) == QDialog::Accepted ? box.textValue().toStdString() : "";
}

// Return or a double click on a text chooses it; Escape cancels, as in every dialog.
int ChooseFromList(std::string_view title, std::string_view prompt,
                   const std::vector<std::string>& texts) {
  QDialog box(MainWindowWidget());
  box.setWindowTitle(Text(title));
  auto* layout = new QVBoxLayout(&box);
  layout->addWidget(new QLabel(Text(prompt), &box));
  auto* list = new QListWidget(&box);
  for (const std::string& text : texts) list->addItem(Text(text));
  list->setCurrentRow(0);
  layout->addWidget(list);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
  QObject::connect(list, &QListWidget::itemActivated, &box, &QDialog::accept);
  list->setFocus();
  return RunModal(box) == QDialog::Accepted ? list->currentRow() : -1;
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
