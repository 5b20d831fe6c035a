#pragma once

// The common save dialog: TFileSaveDialog with OWL's TOpenSaveDialog::TData,
// shown as a modal QFileDialog.
//
// Filters are written as OWL writes them: pairs of a description and its
// patterns, separated by '|' ("PNG File (*.PNG)|*.png|BMP File|*.bmp").
// FilterIndex is 1-based: it picks the filter shown first and receives the
// one the user chose. FileName presets the name (cut to MaxPath - 1
// characters) and receives the chosen path. The default extension is added
// to a chosen name that has none.
//
// A process-wide file dialog driver can take the place of the user, as the
// message box recorder and the dialog driver do: with one installed,
// Execute() hands it the dialog's data and returns what it answers (IDOK
// or IDCANCEL) without showing anything.

#include "platform/win/MessageBox.h"
#include "platform/win/WinTypes.h"
#include "shared/Export.h"

#include <functional>
#include <string>
#include <vector>

namespace OWL {

class TWindow;

// Dialog options (the OPENFILENAME flags).
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002; // ask before replacing a file
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;    // no read-only box (there is none here)

class CLY_EXPORT TOpenSaveDialog {
public:
    struct CLY_EXPORT TData {
        TData(DWORD flags = 0, const char* filter = nullptr, const char* customFilter = nullptr,
              const char* initialDir = nullptr, const char* defExt = nullptr, int maxPath = 0,
              int filterIndex = 0);

        DWORD Flags;
        DWORD Error = 0;
        std::string FileName;
        std::string Filter;
        std::string CustomFilter;
        int FilterIndex;
        std::string InitialDir;
        std::string DefExt;
        int MaxPath;

        // Sets the preset file name, cut to MaxPath - 1 characters.
        void SetFileName(const char* name);
        // The filter's (description, patterns) pairs.
        std::vector<std::pair<std::string, std::string>> FilterPairs() const;
    };

    enum class TKind { Open, Save };

    TOpenSaveDialog(TWindow* parent, TData& data, TKind kind, const char* title = nullptr);
    virtual ~TOpenSaveDialog();
    TOpenSaveDialog(const TOpenSaveDialog&) = delete;
    TOpenSaveDialog& operator=(const TOpenSaveDialog&) = delete;

    // IDOK when the user chose a file (the data then holds it), IDCANCEL otherwise.
    virtual int Execute();

    TWindow* GetParentO() const { return Parent; }
    TData& GetData() const { return Data; }
    TKind GetKind() const { return Kind; }
    const std::string& GetTitle() const { return Title; }

private:
    TWindow* Parent;
    TData& Data;
    TKind Kind;
    std::string Title;
};

class CLY_EXPORT TFileSaveDialog : public TOpenSaveDialog {
public:
    TFileSaveDialog(TWindow* parent, TData& data, const char* title = nullptr)
        : TOpenSaveDialog(parent, data, TKind::Save, title) {}
};

using TFileDialogDriver = std::function<int(TOpenSaveDialog& dialog)>;
// Installs the process-wide file dialog driver and returns the previous one.
CLY_EXPORT TFileDialogDriver SetFileDialogDriver(TFileDialogDriver driver);

} // namespace OWL
