#pragma once

// The folder dialog of the commands that copy traces to and from an
// external drive or folder (TDirectoryDlg, run by CALYRAApp::ChooseDirectory):
// an edit holding the folder path, with buttons that browse for a folder
// from the computer's root or from the network places when the system has
// them. Its transfer buffer holds the path and the prompt, which becomes
// the dialog's caption.

#include "platform/owl/Controls.h"
#include "platform/owl/Dialog.h"

#include <functional>

class QWidget;
#include <string>

// The dialog's transfer buffer: the folder path, then the prompt.
struct TDirectoryTransfer {
    char Path[260];
    char Prompt[80];
};

class TDirectoryDlg : public OWL::TDialog {
public:
    static constexpr int kDialogId = 4093;
    static constexpr int kPathId = 4090;
    static constexpr int kBrowseId = 4092;
    static constexpr int kBrowseNetworkId = 4094;

    TDirectoryDlg(OWL::TWindow* parent, TDirectoryTransfer& transfer,
                  OWL::TResId resId = kDialogId, OWL::TModule* module = nullptr);

    static const OWL::TResponseTable<TDirectoryDlg> ResponseTable;
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }

    // The browse buttons: the folder browser from the computer's root or
    // from the network places; a chosen folder replaces the path.
    void CmBrowse();
    void CmBrowseNetwork();

    OWL::TEdit* Path;
    OWL::TButton* Browse;
    OWL::TButton* BrowseNetwork;

    static void AddDialogResource(win::ResourceModule& resources);

protected:
    void SetupWindow() override;

private:
    void BrowseFrom(const std::string& root);

    TDirectoryTransfer& Transfer;
};

// The roots the browse buttons start from: the computer's root folder, and
// the folder where the desktop mounts network places (empty when the
// system has none; its button stays hidden then).
std::string ComputerFolder();
std::string NetworkFolder();

// The folder browser: the folder chosen below `root`, or empty when the
// user cancelled. A process-wide browser can take the place of the user
// (tests answer through it); SetFolderBrowser returns the previous one.
using TFolderBrowser = std::function<std::string(const std::string& root, const std::string& title)>;
TFolderBrowser SetFolderBrowser(TFolderBrowser browser);
// Shows the folder browser (or asks the installed one) over `owner`.
std::string BrowseForFolder(QWidget* owner, const std::string& root, const std::string& title);
