/*
 * Runs a file dialog and writes the choice back into the caller's TData. Execute() hands the
 * dialog to the installed driver if there is one, otherwise RunQtDialog maps the data to a
 * QFileDialog and back. The driver is shared by the whole process and guarded by DriverMutex().
 */
#include "platform/owl/FileDialog.h"

#include "platform/owl/QtText.h"
#include "platform/owl/Window.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>
#include <QWidget>

#include <mutex>
#include <utility>

namespace OWL {

using detail::FromCp1252;

namespace {

std::mutex& DriverMutex() {
    static std::mutex mutex;
    return mutex;
}

// Hold DriverMutex() while using the returned reference.
TFileDialogDriver& Driver() {
    static TFileDialogDriver driver;
    return driver;
}

// The Qt name filters of the data's filter pairs: "Description (patterns)",
// the patterns separated by blanks instead of ';'.
QStringList NameFilters(const TOpenSaveDialog::TData& data) {
    QStringList filters;
    for (const auto& [description, patterns] : data.FilterPairs()) {
        QString qtPatterns = FromCp1252(patterns);
        qtPatterns.replace(';', ' ');
        filters << FromCp1252(description) + " (" + qtPatterns + ")";
    }
    return filters;
}

int RunQtDialog(TOpenSaveDialog& dialog) {
    TOpenSaveDialog::TData& data = dialog.GetData();
    QWidget* parent = dialog.GetParentO() ? dialog.GetParentO()->GetWidget() : nullptr;
    const bool save = dialog.GetKind() == TOpenSaveDialog::TKind::Save;
    QFileDialog qt(parent, FromCp1252(dialog.GetTitle()));
    qt.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    qt.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    qt.setOption(QFileDialog::DontConfirmOverwrite, !(data.Flags & OFN_OVERWRITEPROMPT));
    const QStringList filters = NameFilters(data);
    if (!filters.isEmpty()) {
        qt.setNameFilters(filters);
        // An index outside 1 to the filter count falls back to the first filter: with three
        // filters, 0 and 4 both select filters[0].
        const int index = data.FilterIndex >= 1 && data.FilterIndex <= filters.size() ? data.FilterIndex : 1;
        qt.selectNameFilter(filters[index - 1]);
    }
    if (!data.DefExt.empty()) {
        qt.setDefaultSuffix(FromCp1252(data.DefExt));
    }
    if (!data.InitialDir.empty()) {
        qt.setDirectory(QtFileName(data.InitialDir));
    }
    if (!data.FileName.empty()) {
        qt.selectFile(QtFileName(data.FileName));
    }
    // On cancel the data keeps its old values.
    if (qt.exec() != QDialog::Accepted || qt.selectedFiles().isEmpty()) {
        return IDCANCEL;
    }
    data.SetFileName(FileSystemName(qt.selectedFiles().front()).c_str());
    // indexOf gives -1 when nothing matches, so FilterIndex becomes 0, as it does when there are
    // no filters.
    data.FilterIndex = static_cast<int>(filters.indexOf(qt.selectedNameFilter())) + 1;
    return IDOK;
}

} // namespace

// Null strings become empty. A maxPath of zero or less becomes MAX_PATH, so MaxPath - 1 does not
// start out negative, which SetFileName's cast would turn into a huge limit.
TOpenSaveDialog::TData::TData(DWORD flags, const char* filter, const char* customFilter,
                              const char* initialDir, const char* defExt, int maxPath, int filterIndex)
    : Flags(flags), Filter(filter ? filter : ""), CustomFilter(customFilter ? customFilter : ""),
      FilterIndex(filterIndex), InitialDir(initialDir ? initialDir : ""), DefExt(defExt ? defExt : ""),
      MaxPath(maxPath > 0 ? maxPath : MAX_PATH) {}

void TOpenSaveDialog::TData::SetFileName(const char* name) {
    FileName = name ? name : "";
    if (FileName.size() > static_cast<std::size_t>(MaxPath - 1)) {
        FileName.resize(static_cast<std::size_t>(MaxPath - 1));
    }
}

std::vector<std::pair<std::string, std::string>> TOpenSaveDialog::TData::FilterPairs() const {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Empty parts between bars are kept so that later descriptions stay paired with their
    // patterns. A final bar adds no part: "A|*.a|" gives "A" and "*.a".
    while (start < Filter.size()) {
        const std::size_t bar = Filter.find('|', start);
        const std::size_t end = bar == std::string::npos ? Filter.size() : bar;
        parts.push_back(Filter.substr(start, end - start));
        start = end + 1;
    }
    std::vector<std::pair<std::string, std::string>> pairs;
    // A last description without patterns is dropped: "A|*.a|B" yields only the pair A, *.a.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        if (!parts[i].empty() || !parts[i + 1].empty()) {
            pairs.emplace_back(parts[i], parts[i + 1]);
        }
    }
    return pairs;
}

// The data is held by reference and must outlive the dialog.
TOpenSaveDialog::TOpenSaveDialog(TWindow* parent, TData& data, TKind kind, const char* title)
    : Parent(parent), Data(data), Kind(kind), Title(title ? title : "") {}

TOpenSaveDialog::~TOpenSaveDialog() = default;

int TOpenSaveDialog::Execute() {
    TFileDialogDriver driver;
    {
        // The driver is copied under the lock and called after its release, so it can itself call
        // SetFileDialogDriver or open another dialog without deadlock.
        std::lock_guard lock(DriverMutex());
        driver = Driver();
    }
    if (driver) {
        return driver(*this) == IDOK ? IDOK : IDCANCEL;
    }
    return RunQtDialog(*this);
}

// An empty driver brings the Qt dialog back; passing the returned one restores the earlier state.
TFileDialogDriver SetFileDialogDriver(TFileDialogDriver driver) {
    std::lock_guard lock(DriverMutex());
    return std::exchange(Driver(), std::move(driver));
}

} // namespace OWL
