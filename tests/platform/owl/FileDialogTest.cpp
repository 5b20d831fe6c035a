// The save dialog: its data (OWL filters, preset name), the driver that
// stands in for the user, and the Qt dialog it shows otherwise.

#include "TestSupport.h"

#include "platform/owl/ComboBoxData.h"
#include "platform/owl/FileDialog.h"

#include <QApplication>
#include <QFileDialog>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace OWL;

namespace {

// Checks the save dialog's data, then its two ways of getting an answer: from an installed driver,
// or from a real QFileDialog when there is none. Both ways write the chosen name back into the
// caller's TData, and Execute() returns IDOK or IDCANCEL. The Qt dialog blocks in its own event
// loop, so those tests queue the user's actions before calling Execute(). The last test covers the
// plain data behind a combo box.
constexpr const char* kFilter = "JPEG File (*.JPG)|*.jpg|PNG File (*.PNG)|*.png;*.PNG|";

// Installs a file dialog driver for one test.
class DriverScope {
public:
    // Setting a driver hands back the one it replaces, which the destructor reinstalls; nested
    // scopes therefore unwind in reverse order.
    explicit DriverScope(TFileDialogDriver driver) : Previous(SetFileDialogDriver(std::move(driver))) {}
    ~DriverScope() { SetFileDialogDriver(std::move(Previous)); }

private:
    TFileDialogDriver Previous;
};

} // namespace

TEST(FileDialogTest, DataSplitsOwlFiltersAndCutsThePresetName) {
    TOpenSaveDialog::TData data(OFN_HIDEREADONLY, kFilter, nullptr, nullptr, "JPG", 8, 1);
    // Labels and patterns alternate between the bars, and the closing bar does not start a third
    // pair.
    const auto pairs = data.FilterPairs();
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].first, "JPEG File (*.JPG)");
    EXPECT_EQ(pairs[0].second, "*.jpg");
    EXPECT_EQ(pairs[1].second, "*.png;*.PNG");
    // Eleven letters against a MaxPath of 8 leave the first seven.
    data.SetFileName("abcdefghijk");
    EXPECT_EQ(data.FileName, "abcdefg"); // MaxPath - 1 characters
    data.SetFileName(nullptr);
    EXPECT_EQ(data.FileName, "");
    EXPECT_EQ(TOpenSaveDialog::TData().MaxPath, MAX_PATH);
}

TEST(FileDialogTest, TheDriverAnswersInsteadOfTheUser) {
    TOpenSaveDialog::TData data(OFN_OVERWRITEPROMPT, kFilter, nullptr, nullptr, "JPG", MAX_PATH, 1);
    data.SetFileName("Sweep");
    std::string seenName;
    // Starts as the other kind, so that finding Save later proves the driver was really called.
    TOpenSaveDialog::TKind seenKind = TOpenSaveDialog::TKind::Open;
    DriverScope driver([&](TOpenSaveDialog& dialog) {
        seenName = dialog.GetData().FileName;
        seenKind = dialog.GetKind();
        dialog.GetData().SetFileName("/tmp/chosen.png");
        // The driver's return value decides the result of Execute().
        return IDOK;
    });
    TFileSaveDialog dialog(nullptr, data);
    EXPECT_EQ(dialog.Execute(), IDOK);
    EXPECT_EQ(seenName, "Sweep");
    EXPECT_EQ(seenKind, TOpenSaveDialog::TKind::Save);
    EXPECT_EQ(data.FileName, "/tmp/chosen.png");

    // Replaces the first driver until the test ends.
    DriverScope cancel([](TOpenSaveDialog&) { return 12345; }); // anything but OK cancels
    EXPECT_EQ(TFileSaveDialog(nullptr, data).Execute(), IDCANCEL);
}

TEST(FileDialogTest, WithoutADriverTheQtDialogAsksWithTheFiltersAndDefaultExtension) {
    const std::filesystem::path folder = owltest::OutputDir() / "file-dialog";
    std::filesystem::create_directories(folder);
    // The filter index counts from 1, so 2 picks the PNG entry.
    TOpenSaveDialog::TData data(OFN_HIDEREADONLY, kFilter, nullptr, folder.string().c_str(), "PNG",
                                MAX_PATH, 2);
    QStringList filtersSeen;
    QString filterSelected;
    // Must be queued before Execute(), which does not return until the dialog is closed; the timer
    // fires inside the dialog's event loop.
    QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* qt = qobject_cast<QFileDialog*>(modal);
        if (!qt) { // not the expected dialog: end it so the test fails rather than hangs
            if (auto* other = qobject_cast<QDialog*>(modal)) {
                other->reject();
            }
            return;
        }
        filtersSeen = qt->nameFilters();
        filterSelected = qt->selectedNameFilter();
        qt->selectFile("picture"); // no extension: the default one is added
        // QFileDialog makes accept() protected, but it is public and virtual in QDialog, so the
        // cast reaches the file dialog's own override.
        static_cast<QDialog*>(qt)->accept();
    });
    ASSERT_EQ(TFileSaveDialog(nullptr, data).Execute(), IDOK);
    // Qt wants the patterns in brackets behind the label and parted by spaces, so "*.png;*.PNG"
    // becomes "(*.png *.PNG)".
    EXPECT_EQ(filtersSeen, (QStringList{"JPEG File (*.JPG) (*.jpg)", "PNG File (*.PNG) (*.png *.PNG)"}));
    EXPECT_EQ(filterSelected, "PNG File (*.PNG) (*.png *.PNG)");
    // The extension is added in the spelling given to the data, "PNG", not in that of the first
    // pattern.
    EXPECT_EQ(std::filesystem::path(data.FileName).filename(), "picture.PNG");
    EXPECT_EQ(data.FilterIndex, 2);

    QTimer::singleShot(0, [] {
        if (auto* qt = QApplication::activeModalWidget()) {
            qobject_cast<QDialog*>(qt)->reject();
        }
    });
    EXPECT_EQ(TFileSaveDialog(nullptr, data).Execute(), IDCANCEL);
}

TEST(ComboBoxDataTest, KeepsItemsInOrderAndTheSelection) {
    TComboBoxData data;
    EXPECT_EQ(data.GetSelIndex(), -1);
    data.AddString("Bite");
    // The flag selects this item; adding a further item without it leaves the selection at index
    // 1.
    data.AddString("Open-close", true);
    // A null string still takes a place in the list, as an empty item.
    data.AddString(nullptr);
    ASSERT_EQ(data.GetStrings().size(), 3u);
    EXPECT_EQ(data.GetStrings()[0], "Bite");
    EXPECT_EQ(data.GetStrings()[2], "");
    EXPECT_EQ(data.GetSelIndex(), 1);
    EXPECT_EQ(data.GetSelection(), "Open-close");
    // Clearing drops the selection along with the items, so no index is left pointing into an
    // empty list.
    data.Clear();
    EXPECT_TRUE(data.GetStrings().empty());
    EXPECT_EQ(data.GetSelIndex(), -1);
    EXPECT_EQ(data.GetSelection(), "");
}
