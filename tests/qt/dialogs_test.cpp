#include <QAbstractButton>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QClipboard>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/platform.h"
#include "qt_fixture.h"
#include "tests/common/test_support.h"
#include "workspace/desktop.h"
#include "workspace/workspace.h"

namespace {

namespace fs = std::filesystem;

// Acts on the modal box once it is up, from inside its own event loop.
template <typename Box, typename Action>
void WhenBoxIsUp(Action action) {
  QTimer::singleShot(0, [action] {
    Box* box = qobject_cast<Box*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    action(box);
  });
}

TEST_F(QtTest, InputBoxReturnsTheTextOrNothingWhenCancelled) {
  WhenBoxIsUp<QInputDialog>([](QInputDialog* box) {
    EXPECT_EQ(box->windowTitle(), "Start Address");
    EXPECT_EQ(box->labelText(), "Start from($-hex/dec):");
    EXPECT_EQ(box->textValue(), "0");
    box->setTextValue("$8000");
    box->accept();
  });
  EXPECT_EQ(InputBox("Start Address", "Start from($-hex/dec):", "0"), "$8000");

  WhenBoxIsUp<QInputDialog>([](QInputDialog* box) { box->reject(); });
  EXPECT_EQ(InputBox("Start Address", "Start from($-hex/dec):", "0"), "");
}

// The list of References: Return or a double click chooses the selected text, Escape cancels.
TEST_F(QtTest, ListBoxChoosesWithReturnOrADoubleClickAndEscapeCancels) {
  const std::vector<std::string> texts = {"8000 CALL print", "8003 CALL print", "8010 JP print"};
  WhenBoxIsUp<QDialog>([](QDialog* box) {
    EXPECT_EQ(box->windowTitle(), "References");
    QListWidget* list = box->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(1)->text(), "8003 CALL print");
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
  });
  EXPECT_EQ(ChooseFromList("References", "References to $8020:", texts), 2);

  WhenBoxIsUp<QDialog>([](QDialog* box) {
    QListWidget* list = box->findChild<QListWidget*>();
    ASSERT_NE(list, nullptr);
    // A view takes a double click only on the item the press before it was on, as a mouse does.
    const QPoint row = list->visualItemRect(list->item(1)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
    if (box->isVisible()) box->reject();
  });
  EXPECT_EQ(ChooseFromList("References", "References to $8020:", texts), 1);

  WhenBoxIsUp<QDialog>([](QDialog* box) {
    QTest::keyClick(box->findChild<QListWidget*>(), Qt::Key_Escape);
  });
  EXPECT_EQ(ChooseFromList("References", "References to $8020:", texts), -1);
}

// A box can tell an empty text confirmed from a cancel.
TEST_F(QtTest, InputBoxAnswerTellsAnEmptyTextFromACancel) {
  WhenBoxIsUp<QInputDialog>([](QInputDialog* box) {
    box->setTextValue("");
    box->accept();
  });
  EXPECT_EQ(InputBoxAnswer("Label", "Name of $0000:", "start"), std::optional<std::string>(""));
  WhenBoxIsUp<QInputDialog>([](QInputDialog* box) { box->reject(); });
  EXPECT_EQ(InputBoxAnswer("Label", "Name of $0000:", "start"), std::nullopt);
}

// The proposal of a box to complete is not replaced by what is typed: it goes on from it.
TEST_F(QtTest, TypingInABoxToCompleteGoesOnFromTheProposal) {
  WhenBoxIsUp<QInputDialog>([](QInputDialog* box) {
    auto* field = box->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(field->hasSelectedText());
    QTest::keyClicks(field, "string");
    QTest::keyClick(field, Qt::Key_Return);
  });
  EXPECT_EQ(InputBoxToComplete("Call arguments", "Routine:", "$0018:"), "$0018:string");

  // The proposal of a plain box is still replaced.
  WhenBoxIsUp<QInputDialog>([](QInputDialog* box) {
    QTest::keyClicks(box->findChild<QLineEdit*>(), "$8000");
    QTest::keyClick(box->findChild<QLineEdit*>(), Qt::Key_Return);
  });
  EXPECT_EQ(InputBox("Start Address", "Start from($-hex/dec):", "0"), "$8000");
}

// Escape that cancels a box is the box's own: the program goes on once the key is up.
TEST_F(QtTest, EscapeInABoxActsOnlyThere) {
  WhenBoxIsUp<QInputDialog>([](QInputDialog* box) {
    QTest::keyClick(box, Qt::Key_Escape);
  });
  EXPECT_EQ(InputBox("Comment", "Make your comment:", "text"), "");
  MenuAction(5)->trigger();
  const Event next = WaitEvent();
  EXPECT_EQ(next.kind, EventKind::MenuCommand);
  EXPECT_EQ(next.menuId, 5);
}

TEST_F(QtTest, MessageBoxShowsTitleAndText) {
  WhenBoxIsUp<QMessageBox>([](QMessageBox* box) {
    EXPECT_EQ(box->windowTitle(), "Address");
    EXPECT_EQ(box->text(), "Wrong number!");
    box->accept();
  });
  ShowMessage("Address", "Wrong number!");
}

// Yes answers yes; No and the Escape key, which closes the box, answer no.
TEST_F(QtTest, QuestionBoxAnswersYesOnlyForYes) {
  WhenBoxIsUp<QMessageBox>([](QMessageBox* box) {
    EXPECT_EQ(box->windowTitle(), "Open project");
    EXPECT_EQ(box->text(), "Go on?");
    box->button(QMessageBox::Yes)->click();
  });
  EXPECT_TRUE(AskYesNo("Open project", "Go on?"));
  WhenBoxIsUp<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::No)->click(); });
  EXPECT_FALSE(AskYesNo("Open project", "Go on?"));
  WhenBoxIsUp<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
  EXPECT_FALSE(AskYesNo("Open project", "Go on?"));
}

class RequesterTest : public QtTest {
 protected:
  void SetUp() override {
    QtTest::SetUp();
    folder = MakeTemporaryFolder("quorvane-qt");
    ASSERT_FALSE(folder.empty());
    std::ofstream(folder / "ROM") << "no extension";
  }
  void TearDown() override { fs::remove_all(folder); }

  fs::path folder;
};

// "*.*" has to show files without an extension too, such as ROM dumps.
TEST_F(RequesterTest, AllFilesPatternListsFilesWithoutExtension) {
  WhenBoxIsUp<QFileDialog>([this](QFileDialog* box) {
    EXPECT_EQ(box->windowTitle(), "Please choose file to load");
    EXPECT_EQ(box->directory().absolutePath().toStdString(), folder.string());
    EXPECT_EQ(box->selectedNameFilter(), "All files (*.*)");
    EXPECT_TRUE(box->testOption(QFileDialog::DontUseNativeDialog));
    const auto* shown = box->findChild<QFileSystemModel*>();
    ASSERT_NE(shown, nullptr);
    const QStringList listed = QDir(folder.string().c_str()).entryList(shown->nameFilters());
    EXPECT_TRUE(listed.contains("ROM")) << listed.join(' ').toStdString();
    box->selectFile((folder / "ROM").string().c_str());
    QMetaObject::invokeMethod(box, "accept");
  });
  const std::string chosen = OpenFileRequester("Please choose file to load",
                                               folder.string() + "/", "All files (*.*)|*.*", 0);
  EXPECT_EQ(chosen, (folder / "ROM").string());
}

TEST_F(RequesterTest, SaveRequesterReportsThePatternChosenAndCancelGivesNothing) {
  const char* patterns = "Assembler source (*.asm)|*.asm|Listing (*.lst)|*.lst";
  WhenBoxIsUp<QFileDialog>([this](QFileDialog* box) {
    EXPECT_EQ(box->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(box->nameFilters(),
              (QStringList{"Assembler source (*.asm) (*.asm)", "Listing (*.lst) (*.lst)"}));
    EXPECT_EQ(box->selectedNameFilter(), "Listing (*.lst)");
    box->selectNameFilter("Assembler source (*.asm) (*.asm)");
    box->selectFile((folder / "out").string().c_str());
    QMetaObject::invokeMethod(box, "accept");
  });
  EXPECT_EQ(SaveFileRequester("Save", folder.string() + "/", patterns, 1),
            (folder / "out").string());
  EXPECT_EQ(SelectedPatternIndex(), 0);

  WhenBoxIsUp<QFileDialog>([](QFileDialog* box) { box->reject(); });
  EXPECT_EQ(SaveFileRequester("Save", folder.string() + "/", patterns, 1), "");
  EXPECT_EQ(SelectedPatternIndex(), 1);
}

// A project saved before proposes its own name; a name typed replaces it.
TEST_F(RequesterTest, NameTypedReplacesTheProposedOne) {
  WhenBoxIsUp<QFileDialog>([](QFileDialog* box) {
    auto* field = box->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), "ROM");
    field->setFocus();
    QTest::keyClicks(field, "leak");
    QMetaObject::invokeMethod(box, "accept");
  });
  EXPECT_EQ(SaveFileRequester("Save", (folder / "ROM").string(), "All files (*.*)|*.*", 0),
            (folder / "leak").string());
}

// A name that is not valid UTF-8, as an old archive may have left it.
const std::string NotUtf8 = "zz\xFF\xFE";

QListWidget* NamesNotInUtf8(QFileDialog* box) {
  return box->findChild<QListWidget*>("namesNotInUtf8");
}

// Qt lists no such name; the requester offers it in a list of its own and gives its bytes,
// chosen there at once or picked and confirmed.
TEST_F(RequesterTest, FileNamedNotInUtf8CanBeOpened) {
  const fs::path rom = folder / (NotUtf8 + ".bin");
  std::ofstream(rom) << "\x3E\x01\xC9";
  desktop.lastDirectory = folder.string() + "/";
  for (const bool pickAndConfirm : {false, true}) {
    WhenBoxIsUp<QFileDialog>([pickAndConfirm](QFileDialog* box) {
      QListWidget* names = NamesNotInUtf8(box);
      if (names == nullptr || names->count() != 1) {
        ADD_FAILURE() << "no list with the one name";
        return box->reject();
      }
      EXPECT_TRUE(names->isVisible());
      EXPECT_EQ(names->item(0)->text(), QString::fromUtf8("zz\uFFFD\uFFFD.bin"));
      if (pickAndConfirm) {
        names->setCurrentRow(0);
        QMetaObject::invokeMethod(box, "accept");
      } else {
        emit names->itemActivated(names->item(0));
      }
    });
    session.load.result = LoadNone;
    OpenImage(desktop);
    EXPECT_EQ(session.load.result, 3) << (pickAndConfirm ? "picked and confirmed" : "chosen at once");
  }
}

// Saved over by its own bytes; only names that the chosen pattern matches are offered, and a
// folder without such names shows no list.
TEST_F(RequesterTest, FileNamedNotInUtf8CanBeSavedOver) {
  const fs::path listing = folder / (NotUtf8 + ".asm");
  std::ofstream(listing) << "old";
  std::ofstream(folder / (NotUtf8 + ".bin")) << "rom";
  FillListing(2, 1);
  desktop.lastDirectory = folder.string() + "/";
  WhenBoxIsUp<QFileDialog>([](QFileDialog* box) {
    QListWidget* names = NamesNotInUtf8(box);
    if (names == nullptr || names->count() != 1) {
      ADD_FAILURE() << "no list with the one name";
      return box->reject();
    }
    emit names->itemActivated(names->item(0));
  });
  SaveListing(desktop);
  std::ifstream saved(listing, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "0000 NOP\r\n0001 NOP\r\n");
  EXPECT_EQ(desktop.lastDirectory, folder.string() + "/");

  fs::remove(listing);
  WhenBoxIsUp<QFileDialog>([](QFileDialog* box) {
    EXPECT_FALSE(NamesNotInUtf8(box)->isVisible());
    box->reject();
  });
  SaveListing(desktop);
}

// ---- session.comments ------------------------------------------------------------------------------

QString ShownLine(int row) {
  const QAbstractItemModel* model = ListingView()->model();
  return model->data(model->index(row, 0)).toString();
}

// A comment of 200,000 "ä" after a line break, opened from a project: the list shows the line
// cut before 4000 bytes at the start of a character (byte 4000 is the second of an "ä"), with
// an ellipsis, and the break as its escape; Save writes the whole comment.
TEST_F(RequesterTest, HugeCommentIsShownCutAndSavedWhole) {
  std::string comment = "first\\nsecond:";
  for (int count = 0; count < 200000; ++count) comment += "\xC3\xA4";
  std::ofstream(folder / "nops.bin", std::ios::binary) << std::string(16, '\0');
  std::ofstream(folder / "huge.qvp", std::ios::binary)
      << "quorvane-project 1\nimage \"nops.bin\"\nsize 16\nsha256 "
      << ReadFileStart((folder / "nops.bin").string(), 16, WaitWithoutLimit, ReadDigest::Sha256).sha256
      << "\nstart $0000\nlayout bytes-after-address\ncomment $000F \"" << comment << "\"\n";
  desktop.lastDirectory = folder.string() + "/";
  const auto choose = [](const fs::path& path) {
    WhenBoxIsUp<QFileDialog>([path](QFileDialog* box) {
      box->selectFile(path.string().c_str());
      QMetaObject::invokeMethod(box, "accept");
    });
  };
  choose(folder / "huge.qvp");
  OpenProjectFile(desktop);
  PushListingToView();
  ListingView()->viewport()->repaint();
  ASSERT_EQ(ListingCount(), 16);
  const std::string line(ListingLine(15));
  EXPECT_EQ(line.substr(line.find(';')), ";first\\nsecond:" + comment.substr(14));

  const QString shown = ShownLine(15);
  EXPECT_LE(shown.toUtf8().size(), 4000 + 3);
  EXPECT_GT(shown.size(), 1000);
  EXPECT_TRUE(shown.endsWith(QChar(0x2026)));
  EXPECT_FALSE(shown.contains(QChar(0xFFFD)));
  EXPECT_TRUE(QString::fromStdString(line).startsWith(shown.chopped(1)));

  choose(folder / "listing");
  SaveListing(desktop);
  std::ifstream saved(folder / "listing.asm", std::ios::binary);
  const std::string text(std::istreambuf_iterator<char>(saved), {});
  EXPECT_TRUE(text.ends_with("\r\n" + line + "\r\n"));
  ResetDesktop(desktop, folder.string());
}

// QLineEdit takes pasted line breaks into the Comment box: the line shows them as escapes, and
// the session keeps the text as pasted.
TEST_F(QtTest, PastedLineBreaksStayOnTheCommentsLine) {
  FillListing(2, 0);
  QApplication::clipboard()->setText("one\ntwo\r\nthree");
  WhenBoxIsUp<QInputDialog>([](QInputDialog* box) {
    auto* edit = box->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->clear();
    edit->paste();
    box->accept();
  });
  EditComment(desktop);
  EXPECT_EQ(session.comments.at(0), "one\ntwo\r\nthree");
  EXPECT_EQ(ListingLine(0), "0000 NOP;one\\ntwo\\r\\nthree");
  EXPECT_EQ(ShownLine(0), "0000 NOP;one\\ntwo\\r\\nthree");
  session.comments.clear();
}

}  // namespace
