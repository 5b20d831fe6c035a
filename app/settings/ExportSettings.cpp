/*
 * Collects a choice of settings groups in a form and turns the chosen groups into one registry
 * script, which is written to the file the user named. CmExportSettings drives it: it saves the
 * running settings to the store, shows the form, builds the text from the form's results and
 * writes it. The form keeps two sets of values, the ones its widgets change and the Export results
 * that OKButtonClick fills on acceptance, so the results mean something only after IDOK. The
 * script is read from the registry, not from the program's memory, which is why the save comes
 * first.
 */
#include "app/settings/ExportSettings.h"

#include "app/settings/PresetLists.h"
#include "app/settings/RegistryScript.h"
#include "app/shell/CALYRAApp.h"
#include "app/shell/ProgramStrings.h"
#include "platform/owl/KeptText.h"
#include "platform/owl/QtText.h"
#include "platform/win/AtomicFile.h"
#include "platform/win/MessageBox.h"
#include "shared/RegistryPaths.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace calyra {

namespace {

// Succeeds only for an open key holding a DWORD under that name. A null key, a missing value,
// another type or data longer than four bytes gives 0 with ok false, so the caller can tell a
// stored 0 from no count at all.
DWORD ReadCount(HKEY key, const char* name, bool& ok) {
    DWORD value = 0;
    DWORD size = sizeof value;
    DWORD type = REG_NONE;
    ok = key &&
         RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
             ERROR_SUCCESS &&
         type == REG_DWORD;
    return ok ? value : 0;
}

// The most presets a list holds: the stored "MaxPresets" within its
// bounds, as the list reader takes it. A stored count beyond it names
// sections the program never reads.
DWORD MostPresets(HKEY key) {
    bool ok = false;
    const DWORD stored = ReadCount(key, "MaxPresets", ok);
    // The stored DWORD is read as signed before clamping: 0xFFFFFFFF becomes -1 and is raised to
    // kMinPresets, where an unsigned reading would have ended at kMostPresets. Without a readable
    // value the minimum applies.
    const long long most = ok ? static_cast<long long>(static_cast<int>(stored)) : kMinPresets;
    return static_cast<DWORD>(std::clamp<long long>(most, kMinPresets, kMostPresets));
}

} // namespace

const char* const TExportSettingsForm::Explanation =
    "Save program settings to a file to use on another computer.";

TExportSettingsForm::TExportSettingsForm()
    : TSettingsForm("Export Settings", 509, 345, "Tahoma", 11) {}

// Overwrites PathEdit, so a caller that wants to propose a file name must set ExportFileName
// before the dialog is created.
void TExportSettingsForm::FormShow() {
    PathEdit = ExportFileName;
}

void TExportSettingsForm::BrowseButtonClick() {
    const QString chosen = QFileDialog::getSaveFileName(nullptr, "Choose a folder and file name",
                                                        OWL::QtFileName(PathEdit), "Registry Files (*.reg)");
    // A cancelled file dialog returns an empty string, and the path entered before then stays.
    if (!chosen.isEmpty()) {
        PathEdit = OWL::FileSystemName(chosen);
    }
}

bool TExportSettingsForm::OKButtonClick() {
    if (PathEdit.empty()) {
        return false;
    }
    // The results are taken only after the empty path has been refused, so a refused click leaves
    // all of them as they were. A path such as "/home/a/setup" becomes "/home/a/setup.reg", while
    // PathEdit keeps the text as entered.
    ExportFileName = PathEdit;
    if (ExportFileName.find(".reg") == std::string::npos) {
        ExportFileName += ".reg";
    }
    ExportColors = ColorsCheckBox;
    ExportComments = CommentsCheckBox;
    ExportFonts = FontsCheckBox;
    ExportPresets = PresetsCheckBox;
    return true;
}

std::unique_ptr<QDialog> TExportSettingsForm::CreateDialog() {
    // Must run before the widgets are built, because the line edit takes its first text from
    // PathEdit. The widgets' handlers write straight into this form's members, so the form has to
    // outlive the dialog.
    FormShow();
    std::unique_ptr<QDialog> dialog = NewDialog();
    QDialog* d = dialog.get();
    auto* layout = new QVBoxLayout(d);
    layout->addWidget(new QLabel(Explanation));
    layout->addWidget(new QLabel("File Name"));
    auto* row = new QHBoxLayout;
    auto* path = new QLineEdit(OWL::QtFileName(PathEdit));
    OWL::KeepAsFileSystemName(*path);
    path->setObjectName("PathEdit");
    QObject::connect(path, &QLineEdit::textChanged,
                     [this](const QString& text) { PathEdit = OWL::FileSystemName(text); });
    auto* browse = new QPushButton("Browse");
    QObject::connect(browse, &QPushButton::clicked, [this, path] {
        BrowseButtonClick();
        // Setting the text also fires textChanged, which stores the same path in PathEdit again;
        // after a cancelled browse it just shows the old path.
        path->setText(OWL::QtFileName(PathEdit));
    });
    row->addWidget(path);
    row->addWidget(browse);
    layout->addLayout(row);
    auto* group = new QGroupBox("Settings");
    auto* groupLayout = new QVBoxLayout(group);
    const std::pair<const char*, bool*> boxes[] = {
        {"Colors", &ColorsCheckBox},
        {"Comments and Summary Titles", &CommentsCheckBox},
        {"Fonts", &FontsCheckBox},
        {"Recording Presets", &PresetsCheckBox}};
    for (const auto& [text, field] : boxes) {
        auto* box = new QCheckBox(text);
        box->setChecked(*field);
        // The handler runs long after this function has returned, so it captures the field's
        // address by value; a reference to the loop's binding would point into the array that is
        // gone by then.
        bool* target = field;
        QObject::connect(box, &QCheckBox::toggled, [target](bool on) { *target = on; });
        groupLayout->addWidget(box);
    }
    layout->addWidget(group);
    // The dialog is accepted only when OKButtonClick has taken the values, so an empty path keeps
    // it open.
    QObject::connect(AddOkCancelRow(d, layout, false).ok, &QPushButton::clicked, [this, d] {
        if (OKButtonClick()) {
            d->accept();
        }
    });
    path->setFocus();
    return dialog;
}

std::string SettingsExportText(const std::string& iniFileName, bool colors, bool comments,
                               bool fonts, bool presets) {
    const std::string program = RegistryRootKey + "\\";
    const std::string settings = program + iniFileName + "\\";
    std::string text = "Windows Registry Editor Version 5.00\r\n\r\n";
    if (colors) {
        // Colour schemes lie directly below the program key and are shared by all settings names;
        // the other groups lie below the key of iniFileName.
        ExportRegistryKey(HKEY_CURRENT_USER, program + "ColorSchemes", text);
    }
    if (comments) {
        ExportRegistryKey(HKEY_CURRENT_USER, settings + "Trace Comments", text);
        ExportRegistryKey(HKEY_CURRENT_USER, settings + "Summary Titles", text);
    }
    if (fonts) {
        ExportRegistryKey(HKEY_CURRENT_USER, settings + "FONT", text);
    }
    if (presets) {
        const std::string counts = program + iniFileName + "\\CALYRA";
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, (counts + "\\").c_str(), 0, KEY_READ, &key) !=
            ERROR_SUCCESS) {
            // A null key makes the reads below fail in an orderly way: both counts become 0 and
            // the limit becomes the minimum.
            key = nullptr;
        }
        bool ok = false;
        const DWORD most = MostPresets(key);
        // The count is cut to the list limit: with a limit of 20, a stored 25 exports Preset1 to
        // Preset20 and writes 20 as the count, so the script never announces more sections than it
        // goes through.
        const DWORD lists = std::min(ReadCount(key, "NumPresets", ok), most);
        // Here ok still tells whether NumPresets was readable. Without it the second count is not
        // even read and is taken as 0.
        const DWORD listsM = ok ? std::min(ReadCount(key, "NumPresetsM", ok), most) : 0;
        if (key) {
            RegCloseKey(key);
        }
        char line[128];
        // The section for the counts is written by hand, so that it carries the limited numbers
        // and no other values of that key. It is written even when both counts are 0.
        text += "[HKEY_CURRENT_USER\\" + counts + "]\r\n";
        // A DWORD in a registry script is eight hexadecimal digits, so 12 is written as
        // dword:0000000c.
        std::snprintf(line, sizeof line, "\"NumPresets\"=dword:%08x\r\n", lists);
        text += line;
        std::snprintf(line, sizeof line, "\"NumPresetsM\"=dword:%08x\r\n\r\n", listsM);
        text += line;
        // The sections are numbered from 1, and the last one has the number of the count itself.
        for (DWORD n = 1; n <= lists; ++n) {
            ExportRegistryKey(HKEY_CURRENT_USER, settings + "Preset" + std::to_string(n), text);
        }
        for (DWORD n = 1; n <= listsM; ++n) {
            ExportRegistryKey(HKEY_CURRENT_USER, settings + "PresetM" + std::to_string(n), text);
        }
        for (const char* special :
             {"EMGActivityPreset", "Bite Registration", "AnimationPreset", "T-Scan"}) {
            ExportRegistryKey(HKEY_CURRENT_USER, settings + special, text);
        }
    }
    return text;
}

} // namespace calyra

void CALYRAApp::CmExportSettings() {
    try {
        SaveSettings();
    } catch (const std::exception&) {
        // The export takes what the store holds.
    }
    calyra::TExportSettingsForm form;
    if (form.ShowModal() != IDOK) {
        return;
    }
    const std::string text = calyra::SettingsExportText(
        IniFileName, form.ExportColors, form.ExportComments, form.ExportFonts, form.ExportPresets);
    // Written whole or not at all, and private: the file is the user's
    // settings.
    const int error = win::WriteFileAtomically(form.ExportFileName, text, 0600);
    // The result is an errno value, 0 for success, which strerror turns into the reason shown to
    // the user.
    if (error != 0) {
        char message[1024];
        std::snprintf(message, sizeof message,
                      LoadString(calyra::IDS_COULD_NOT_CREATE_FILE).c_str(),
                      form.ExportFileName.c_str(), std::strerror(error));
        MessageBeep(MB_ICONEXCLAMATION);
        MessageBox(nullptr, message, "Export Settings", MB_OK | MB_ICONEXCLAMATION);
    }
}
