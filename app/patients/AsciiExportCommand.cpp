// Command 116: the trace of the current document as a tab-separated text
// file, with the columns the user chooses in the convert form.

#include "app/shell/CALYRAApp.h"

#include "app/patients/AsciiExport.h"
#include "app/patients/ConvertForm.h"
#include "app/patients/TransferStrings.h"
#include "app/shell/MessageDialogs.h"
#include "data/RawDataFile.h"
#include "docview/DataDocument.h"
#include "docview/DisplaySettings.h"
#include "platform/owl/FileDialog.h"
#include "platform/owl/Frame.h"

#include <memory>

namespace {

// Climbs from the manager's current document to the topmost parent, because the trace hangs on the
// root and the current document may be a child of it. Gives null without a manager or a current
// document, and also when the root is of another type, since the cast then fails.
TDataDocument* CurrentDataDocument(OWL::TDocManager* manager) {
    OWL::TDocument* doc = manager ? manager->GetCurrentDoc() : nullptr;
    while (doc && doc->GetParentDoc()) {
        doc = doc->GetParentDoc();
    }
    return dynamic_cast<TDataDocument*>(doc);
}

// Whether the name (after its last separator) has an extension.
bool HasExtension(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t dot = path.rfind('.');
    // The dot must stand after the last separator and not directly behind it. In "/data.1/trace"
    // the dot (5) lies before the slash (7), so there is no extension; in "/x/.trace" the dot (3)
    // directly follows the slash (2), so the leading dot does not count either.
    return dot != std::string::npos && (slash == std::string::npos || dot > slash + 1);
}

} // namespace

void CALYRAApp::ConvertToAsciiEnable(OWL::TCommandEnabler& enabler) {
    enabler.Enable(GetDocManager() && GetDocManager()->GetCurrentDoc() != nullptr);
}

// Runs the dialogs in turn, form first and file name second; cancelling either ends the command
// without a file. The enabler asks only for a current document, so the trace is checked again
// here.
void CALYRAApp::ConvertToAscii() {
    using namespace calyra;
    TDataDocument* doc = CurrentDataDocument(GetDocManager());
    RawDataFile* trace = doc ? doc->GetData() : nullptr;
    if (!trace) {
        return;
    }
    ConvertOptions options;
    ReadConvertOptions(*trace, options);
    {
        TConvertForm form(options);
        if (form.ShowModal() != IDOK) {
            return;
        }
    }
    // Stored before the file name is asked for, so the chosen columns are remembered even when the
    // file dialog is cancelled.
    WriteConvertOptions(options);

    OWL::TOpenSaveDialog::TData data(0, LoadString(IDS_TEXT_FILE_FILTER).c_str(), nullptr, nullptr,
                                     nullptr, 260);
    OWL::TFileSaveDialog dialog(GetMainWindow(), data);
    if (dialog.Execute() != IDOK) {
        return;
    }
    const std::string caption = LoadString(IDS_FILE_WRITE_ERROR);
    HWND owner = GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr;
    std::string path = data.FileName;
    if (path.empty() || path.back() == '/') {
        ::MessageBox(owner, LoadString(IDS_NOT_A_FILE_NAME).c_str(), caption.c_str(),
                     MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (!HasExtension(path)) {
        path += ".txt";
    }
    if (!WriteAsciiTrace(*trace, path, options)) {
        std::string text = LoadString(IDS_UNABLE_TO_WRITE_FILE);
        // The path is put in by replacement, not by a format call, so a percent sign in it stays
        // plain text. A string without "%s" is shown as it is.
        if (const std::size_t at = text.find("%s"); at != std::string::npos) {
            text.replace(at, 2, path);
        }
        ::MessageBox(owner, text.c_str(), caption.c_str(), MB_OK | MB_ICONEXCLAMATION);
    }
}

// Fills the header texts and units from the program's strings, then writes with the hourglass and
// a message box up. The result is kept in a variable so that both are taken down on success and
// failure alike, before the caller shows an error.
bool CALYRAApp::WriteAsciiTrace(RawDataFile& trace, const std::string& path,
                                const calyra::ConvertOptions& options) {
    using namespace calyra;
    TAsciiTexts texts;
    texts.PresetLine = LoadString(IDS_PRESET_LINE);
    texts.RateLine = LoadString(IDS_RATE_LINE);
    texts.Description = LoadString(IDS_DESCRIPTION_LINE);
    texts.Millimetres = LoadString(IDS_UNIT_MM);
    texts.Pascal = LoadString(IDS_UNIT_PA);
    texts.MicroVolts = LoadString(IDS_UNIT_MICROVOLT);

    Hourglass(true);
    std::string wait = LoadString(IDS_CONVERTING_TRACE);
    if (const std::size_t at = wait.find("%s"); at != std::string::npos) {
        wait.replace(at, 2, path);
    }
    std::unique_ptr<TMessageDialog> box = TMessageDialog::ShowOver(GetMainWindow(), wait, this);
    const bool written = WriteAsciiFile(trace, path, options, texts);
    if (box) {
        box->Destroy();
    }
    Hourglass(false);
    return written;
}
