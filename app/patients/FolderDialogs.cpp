// The folder dialog and the file-error box of the commands that copy
// traces to and from folders.

#include "app/patients/FolderDialogs.h"

#include "app/shell/CALYRAApp.h"
#include "app/shell/DialogPlacement.h"
#include "platform/owl/Frame.h"
#include "platform/owl/QtText.h"
#include "platform/win/Cp1252.h"

#include <QFileDialog>
#include <QWidget>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

using namespace OWL;

namespace {

// The one browser that BrowseForFolder and SetFolderBrowser share, built on first use. While it is
// empty, the Qt dialog is used.
TFolderBrowser& CurrentBrowser() {
    static TFolderBrowser browser;
    return browser;
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// `text` with its first "%s" replaced by `argument`; a text without "%s"
// stays as it is.
std::string Substitute(const std::string& text, const char* argument) {
    // "Cannot read %s." with "A.TRC" finds the mark at 12 and goes on from 14, giving "Cannot read
    // A.TRC." The text is not used as a format string, so a percent sign in a path stays as it is.
    const std::size_t at = text.find("%s");
    if (!argument || at == std::string::npos) {
        return text;
    }
    return text.substr(0, at) + argument + text.substr(at + 2);
}

} // namespace

// The shell's folder browser: a folder dialog that shows folders only (new
// folders can be made in it).
std::string BrowseForFolder(QWidget* owner, const std::string& root, const std::string& title) {
    // An installed browser replaces the Qt dialog completely and is not given the owner window.
    if (CurrentBrowser()) {
        return CurrentBrowser()(root, title);
    }
    // The title is Cp1252 text and is converted for Qt. A cancelled dialog gives an empty string,
    // which callers take as no choice.
    const QString chosen = QFileDialog::getExistingDirectory(
        owner, QString::fromStdString(win::Cp1252ToUtf8(title)),
        OWL::QtFileName(root), QFileDialog::ShowDirsOnly);
    return chosen.isEmpty() ? std::string() : OWL::FileSystemName(chosen);
}

// Returns the browser that was set before, so a caller can put it back afterwards.
TFolderBrowser SetFolderBrowser(TFolderBrowser browser) {
    TFolderBrowser previous = std::move(CurrentBrowser());
    CurrentBrowser() = std::move(browser);
    return previous;
}

std::string ComputerFolder() {
    return "/";
}

std::string NetworkFolder() {
    // The desktop mounts network places below the user's runtime folder.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // With the variable at "/run/user/1000" this is "/run/user/1000/gvfs". An unset or empty
    // variable leaves the path empty, which IsFolder refuses.
    const std::string folder = runtime && *runtime ? std::string(runtime) + "/gvfs" : std::string();
    return IsFolder(folder) ? folder : std::string();
}

// ---------------------------------------------------------------------------

const TResponseTable<TDirectoryDlg> TDirectoryDlg::ResponseTable{
    {&TDialog::ResponseTable},
    {OnCommand(kBrowseId, &TDirectoryDlg::CmBrowse),
     OnCommand(kBrowseNetworkId, &TDirectoryDlg::CmBrowseNetwork)}};

void TDirectoryDlg::AddDialogResource(win::ResourceModule& resources) {
    win::DialogTemplate dialog;
    dialog.cx = 180;
    dialog.cy = 83;
    dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    dialog.fontName = "MS Sans Serif";
    dialog.fontPointSize = 10;
    // WS_VISIBLE is left out on purpose of the shared style: the two browse buttons start hidden
    // until SetupWindow decides, while Cancel adds the flag itself.
    const DWORD button = WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON;
    dialog.items = {
        {"BUTTON", "", -1, 6, 4, 168, 52, WS_CHILD | WS_VISIBLE | BS_GROUPBOX},
        {"STATIC", "", 4091, 12, 14, 156, 9, WS_CHILD | WS_VISIBLE},
        {"EDIT", "", kPathId, 12, 24, 156, 12, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP},
        {"BUTTON", "&Browse", kBrowseId, 12, 39, 60, 13, button},
        {"BUTTON", "Browse &Network", kBrowseNetworkId, 78, 39, 70, 13, button},
        {"BUTTON", "OK", IDOK, 34, 63, 50, 14,
         WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON},
        {"BUTTON", "Cancel", IDCANCEL, 96, 63, 50, 14, WS_CHILD | WS_VISIBLE | button},
    };
    resources.AddDialog(kDialogId, dialog);
}

// The edit control gets the size of the transfer's path buffer as its limit, so typed text fits
// the buffer it is transferred to.
TDirectoryDlg::TDirectoryDlg(TWindow* parent, TDirectoryTransfer& transfer, TResId resId,
                             TModule* module)
    : TDialog(parent, resId, module), Path(new TEdit(this, kPathId, sizeof transfer.Path)),
      Browse(new TButton(this, kBrowseId)), BrowseNetwork(new TButton(this, kBrowseNetworkId)),
      Transfer(transfer) {
    SetTransferBuffer(&Transfer);
}

void TDirectoryDlg::SetupWindow() {
    // The base class comes first because it sets up the child controls that the lines below show
    // or hide.
    TDialog::SetupWindow();
    SetCaption(Transfer.Prompt);
    // The browse buttons show only where the system has their root.
    Browse->ShowWindow(ComputerFolder().empty() ? SW_HIDE : SW_SHOW);
    BrowseNetwork->ShowWindow(NetworkFolder().empty() ? SW_HIDE : SW_SHOW);
    CentreOverParent(*this);
}

void TDirectoryDlg::CmBrowse() {
    BrowseFrom(ComputerFolder());
}

void TDirectoryDlg::CmBrowseNetwork() {
    BrowseFrom(NetworkFolder());
}

// An empty root or a cancelled choice leaves the path as it was.
void TDirectoryDlg::BrowseFrom(const std::string& root) {
    if (root.empty()) {
        return;
    }
    const std::string chosen = BrowseForFolder(GetWidget(), root, Transfer.Prompt);
    if (chosen.empty()) {
        return;
    }
    // A path longer than the buffer is cut and still terminated. The field is then set from the
    // buffer, not from `chosen`, so both hold the same text.
    std::snprintf(Transfer.Path, sizeof Transfer.Path, "%s", chosen.c_str());
    Path->SetText(Transfer.Path);
}

// ---------------------------------------------------------------------------

std::optional<std::string> CALYRAApp::ChooseDirectory(const char* prompt, const char* initialFolder) {
    // Zeroed, then filled with bounded copies in which a null argument counts as empty text.
    // Cancel gives no value at all, which differs from OK with an empty path.
    TDirectoryTransfer transfer{};
    std::snprintf(transfer.Path, sizeof transfer.Path, "%s", initialFolder ? initialFolder : "");
    std::snprintf(transfer.Prompt, sizeof transfer.Prompt, "%s", prompt ? prompt : "");
    TDirectoryDlg dialog(GetMainWindow(), transfer, TDirectoryDlg::kDialogId, this);
    if (dialog.Execute() != IDOK) {
        return std::nullopt;
    }
    // The bounded length stops the read at the end of the buffer even without a terminating NUL.
    return std::string(transfer.Path, strnlen(transfer.Path, sizeof transfer.Path));
}

void CALYRAApp::ShowFileError(UINT textId, UINT captionId, const char* path) {
    std::string text = LoadString(textId);
    // Clipped before the path is put in, so the limit of 131 applies to the message alone and a
    // long path is shown whole.
    if (text.size() > 131) {
        text.resize(131);
    }
    text = Substitute(text, path);
    std::string caption = LoadString(captionId);
    if (caption.size() > 79) {
        caption.resize(79);
    }
    MessageBeep(MB_ICONSTOP);
    ::MessageBox(GetMainWindow() ? GetMainWindow()->GetHandle() : nullptr, text.c_str(),
                 caption.c_str(), MB_OK | MB_ICONSTOP);
}
