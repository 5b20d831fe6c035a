// The reference-image libraries: the pop-up menu of the libraries, the
// dialog that picks pictures of a reference library and the comparable
// views that open every picture of a library at once, tiled.
//
// Every path is resolved against the library's folder (or, for the
// comparable views, the image folder): the process's current directory is
// never changed, as other threads rely on it. Catalogue names that would
// leave that root are not listed (ImageCatalogue.h).

#include "app/shell/ReferenceImages.h"

#include "app/shell/CALYRAApp.h"
#include "app/shell/ImageCatalogue.h"
#include "app/shell/ImageLibraryDialog.h"
#include "app/shell/MDIFrame.h"
#include "app/shell/ProgramIcons.h"
#include "docview/TextWindow.h"
#include "image/ImageWindow.h"
#include "platform/owl/Cursor.h"
#include "platform/owl/Frame.h"
#include "platform/owl/Menu.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageBox.h"

#include <QElapsedTimer>
#include <QTimer>

#include <filesystem>
#include <system_error>

namespace calyra {

namespace {

using Item = win::MenuItemTemplate;

// The catalogue looked for in a library's own folder, for reference libraries and comparable views
// alike.
constexpr const char* kCatalogueName = "images.txt";
// The longest message and caption of the library errors.
constexpr std::size_t kErrorTextLength = 80;
constexpr std::size_t kErrorCaptionLength = 40;
// The stage libraries have a "Characteristics" help topic of their own.
constexpr UINT kFirstStageLibrary = 172;
// Both ends belong to the range that ShowReferenceImages tests.
constexpr UINT kLastStageLibrary = 179;
// OWL's command that tiles the MDI children.
constexpr UINT kCmTileChildren = 24362;

// The item numbers are command ids and also the library ids that FindImageLibrary looks up. A new
// item therefore needs a library record with the same id and a place in one of the two command
// ranges below.
win::MenuTemplate ImageLibrariesMenu() {
    return {{Item::Popup(
        "IMAGE LIBRARIES",
        {Item::Item("Equipment", 170), Item::Item("Head and Neck Musculature", 171),
         Item::Popup("Staging of Internal Derangements",
                     {Item::Popup("Stage 0", {Item::Item("Normal TMJ", 172), Item::Item("TMJ Dynamics", 173)}),
                      Item::Item("Stage I", 174), Item::Item("Stage II", 175), Item::Item("Stage III", 176),
                      Item::Item("Stage IV", 177),
                      Item::Popup("Stage V", {Item::Item("DJD", 178), Item::Item("Dissected Perforations", 179)})}),
         Item::Item("TMJ Trauma", 186),
         Item::Popup("Other", {Item::Item("Anatomy", 194), Item::Item("Graphs", 187),
                               Item::Item("Pseudo-Discs", 188), Item::Item("Misc. Tomograms", 189)}),
         Item::Item("Range of Motion", 195), Item::Separator(),
         Item::Popup("Comparable Views",
                     {Item::Item("&Diagrams", 190), Item::Item("&Tomograms", 191), Item::Item("&MRIs", 192),
                      Item::Item("&Anat. Sections", 193),
                      Item::Popup("&Stages", {Item::Item("Stage 0 - Stage I", 180), Item::Item("Stage 0 - Stage II", 181),
                                              Item::Item("Stage 0 - Stage III", 182),
                                              Item::Item("Stage 0 - Stage IV", 183),
                                              Item::Item("Stage 0 - Stage V", 184)})})})}};
}

// Null when there is no main window or it is not an MDI frame. Callers ask again each time they
// need the client instead of keeping it, as the frame may go while pictures are still opening.
OWL::TMDIClient* MdiClient(const CALYRAApp& app) {
    auto* frame = dynamic_cast<OWL::TMDIFrame*>(app.GetMainWindow());
    return frame ? frame->GetClientWindow() : nullptr;
}

// The error_code form does not throw: a path that is missing or cannot be examined simply counts
// as no folder.
bool IsFolder(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

} // namespace

// These commands lead to a dialog for picking pictures. The ranges must not overlap those of
// IsComparableViewsCommand: 180 to 185 and 190 to 193 are left out here for that reason.
bool IsReferenceLibraryCommand(UINT command) {
    return (command >= 170 && command <= 179) || (command >= 186 && command <= 189) ||
           (command >= 194 && command <= 197);
}

// These commands open a whole library at once, without a dialog.
bool IsComparableViewsCommand(UINT command) {
    return (command >= 180 && command <= 185) || (command >= 190 && command <= 193);
}

// Registers the menu that CmImageLibraries loads, the dialog that ShowReferenceImages runs and the
// strings that ShowImageLibraryError shows, so it has to run before any of them is used.
void AddImageLibraryResources(win::ResourceModule& resources) {
    resources.AddMenu(IDM_IMAGE_LIBRARIES, ImageLibrariesMenu());
    TImageDialog::AddDialogResource(resources);
    resources.AddStrings({
        {IDS_IMAGE_DIRECTORY_NOT_FOUND, "Image directory not found."},
        {IDS_IMAGES_NOT_FOUND, "Images not found."},
        {IDS_IMAGE_LIBRARY_ERROR, "Image Library Error"},
        // Hints of the picture commands.
        {kCmImageLibrary, "Load images from the Image Library\nDisplay image"},
        {kCmImageLibraryFromPicture, "Load images from the Image Library\nDisplay image"},
        {kCmPasteImage, "Paste an image from the Clipboard"},
    });
}

} // namespace calyra

using namespace calyra;

// The first record with the id wins. The pointer leads into ImageLibraries and is good only as
// long as that list is unchanged; null means no library has this id.
const TLibraryRecord* CALYRAApp::FindImageLibrary(UINT command) const {
    for (const TLibraryRecord& library : ImageLibraries) {
        if (library.GetId() == static_cast<int>(command)) {
            return &library;
        }
    }
    return nullptr;
}

void CALYRAApp::CmImageLibraries() {
    const OWL::TMenu menu(*this, IDM_IMAGE_LIBRARIES);
    OWL::TFrameWindow* frame = GetMainWindow();
    if (!menu.IsValid() || !frame) {
        return;
    }
    POINT cursor{};
    ::GetCursorPos(&cursor);
    // The resource is a bar with a single entry, so submenu 0 is the "IMAGE LIBRARIES" pop-up
    // itself. The chosen item reaches the frame as a command.
    OWL::TPopupMenu popup(menu.GetSubMenu(0));
    popup.TrackPopupMenu(0, cursor.x, cursor.y, 0, frame->GetHandle());
}

void CALYRAApp::ShowImageLibraryError(UINT stringId) {
    ::MessageBeep(MB_ICONSTOP);
    // substr cuts a longer text and leaves a shorter one whole, so a message over 80 characters
    // loses its tail.
    const std::string text = LoadString(stringId).substr(0, kErrorTextLength);
    const std::string caption = LoadString(IDS_IMAGE_LIBRARY_ERROR).substr(0, kErrorCaptionLength);
    ::MessageBox(::GetFocus(), text.c_str(), caption.c_str(), MB_ICONSTOP);
}

// Reports the error itself, for an unknown id as well as for a missing folder, so callers just
// return when they get null.
const TLibraryRecord* CALYRAApp::FindImageLibraryFolder(UINT command) {
    const TLibraryRecord* library = FindImageLibrary(command);
    if (!library || !IsFolder(library->GetPath())) {
        ShowImageLibraryError(IDS_IMAGE_DIRECTORY_NOT_FOUND);
        return nullptr;
    }
    return library;
}

// Finds the library, reads its catalogue, lets the user pick descriptions in a dialog and opens
// each picked picture in its own child window. Nothing is opened before the dialog is confirmed.
void CALYRAApp::ShowReferenceImages(UINT command) {
    OWL::TMDIClient* client = MdiClient(*this);
    if (!client) {
        return;
    }
    const TLibraryRecord* library = FindImageLibraryFolder(command);
    if (!library) {
        return;
    }
    const std::string folder = library->GetPath();
    const std::string title = library->GetTitle();
    const auto catalogue = ReadFileBytes(JoinPath(folder, kCatalogueName), kMaxCatalogueBytes);
    if (!catalogue) {
        ShowImageLibraryError(IDS_IMAGES_NOT_FOUND);
        return;
    }
    const std::vector<TImageRecord> records = ReadImageCatalogue(*catalogue, TCatalogueKind::Reference);
    OWL::TListBoxData list;
    for (const TImageRecord& record : records) {
        list.AddString(record.Description.c_str());
    }

    TImageTransferRecord transfer;
    // The transfer record only points at the list, so the list must outlive the dialog; the
    // selection is read back from it after Execute.
    transfer.ListData = &list;
    // Command 174 passes 174 as its help context; 170, outside the stage libraries, passes 0.
    const int helpContext =
        command >= kFirstStageLibrary && command <= kLastStageLibrary ? static_cast<int>(command) : 0;
    TImageDialog dialog(GetMainWindow(), title.c_str(), &transfer, helpContext, TImageDialog::kDialogId, this);
    if (dialog.Execute() == IDCANCEL) {
        return;
    }
    for (int index : list.GetSelIndices()) {
        if (index < 0 || static_cast<std::size_t>(index) >= list.GetStrings().size()) {
            continue;
        }
        // The selection is turned back into a description and looked up among the records, so the
        // result does not depend on the list keeping the catalogue's order.
        const std::string& description = list.GetStrings()[static_cast<std::size_t>(index)];
        if (description.empty()) {
            continue;
        }
        // The same description twice opens the first of them.
        const TImageRecord* record = nullptr;
        for (const TImageRecord& candidate : records) {
            if (candidate.Description == description) {
                record = &candidate;
                break;
            }
        }
        // A picked description that matches no record is skipped, and the remaining picks still
        // open.
        if (!record) {
            continue;
        }
        OpenReferenceImage(*client, JoinPath(folder, record->FileName), description, title,
                           transfer.IncludeDescription != 0);
    }
}

void CALYRAApp::OpenReferenceImage(OWL::TMDIClient& client, const std::string& path,
                                   const std::string& description, const std::string& libraryTitle,
                                   bool includeText) {
    if (!CanReadFile(path)) {
        return; // a picture that is not there is passed over
    }
    // A picture without a readable description file gets an empty text, which also suppresses the
    // text window below.
    std::string text = ReadFileBytes(DescriptionTextPath(path), kMaxDescriptionBytes).value_or("");
    auto* window = new TImageWindow(&client, description.c_str(), path.c_str(), text.c_str());
    // The image window tries to load the picture when it is made. On failure no child frame has
    // been given the window yet, so it is deleted here.
    if (!window->GetImage().isValid()) {
        delete window;
        ::MessageBox(::GetFocus(), "Unsupported image format.", "Error loading image", MB_OK);
        return;
    }
    auto* child = new CALYRAMDIChild(client, description.c_str(), window, true, this);
    child->Create();
    // The description gets a second child window, titled like the picture, if the user asked for
    // it and there is text to show.
    if (includeText && !text.empty()) {
        auto* textWindow = new TTextWindow(&client, libraryTitle.c_str());
        auto* textChild = new CALYRAMDIChild(client, description.c_str(), textWindow, false, this);
        textChild->SetIcon(this, IDI_CHILD);
        textChild->Create();
        textWindow->SetFont("Arial", -14, 700);
        textWindow->SetText(text);
    }
}

// Shares the folder check with ShowReferenceImages but has no dialog: the whole catalogue goes to
// a loader, which opens the pictures bit by bit while the program stays responsive.
void CALYRAApp::ShowComparableViews(UINT command) {
    OWL::TMDIClient* client = MdiClient(*this);
    if (!client) {
        return;
    }
    const TLibraryRecord* library = FindImageLibraryFolder(command);
    if (!library) {
        return;
    }
    // The windows already open are put out of the way before the library's pictures appear.
    for (OWL::TMDIChild* child : client->GetMDIChildren()) {
        child->ShowWindow(SW_MINIMIZE);
    }
    const auto catalogue = ReadFileBytes(JoinPath(library->GetPath(), kCatalogueName), kMaxCatalogueBytes);
    if (!catalogue) {
        ShowImageLibraryError(IDS_IMAGES_NOT_FOUND);
        return;
    }
    // A library opened while another still opens replaces it.
    ComparableViewsLoader.reset();
    // The constructor already opens the first pictures, so the old loader is destroyed beforehand;
    // assignment alone would keep it alive until the new one was built. The catalogue comes from
    // the library's folder, but its file names are resolved against ImageFolder.
    ComparableViewsLoader = std::make_unique<calyra::TComparableViewsLoader>(
        *this, ImageFolder, ReadImageCatalogue(*catalogue, TCatalogueKind::ComparableViews));
}

namespace calyra {

namespace {
// How long one slice of opening pictures may hold the event loop.
constexpr qint64 kOpeningSliceMilliseconds = 30;
} // namespace

TComparableViewsLoader::TComparableViewsLoader(CALYRAApp& app, std::string imageFolder,
                                               std::vector<TImageRecord> records)
    : App(app), ImageFolder(std::move(imageFolder)), Records(std::move(records)),
      Timer(std::make_unique<QTimer>()) {
    // With an interval of 0 the timer fires each time the event loop comes round, so input and
    // painting are handled between slices.
    Timer->setInterval(0);
    // The lambda holds this, which is sound because the loader owns the timer: the connection ends
    // with it.
    QObject::connect(Timer.get(), &QTimer::timeout, [this] { OpenSome(); });
    // The first slice runs at once, so a small library may be finished here and never need the
    // timer.
    OpenSome();
    if (!Finished()) {
        Timer->start();
    }
}

// Defined where QTimer is a complete type, as deleting it requires. Destroying the loader destroys
// the timer, so the pictures not yet opened are dropped.
TComparableViewsLoader::~TComparableViewsLoader() = default;

void TComparableViewsLoader::OpenSome() {
    OWL::TMDIClient* client = MdiClient(App);
    if (!client) {
        // Moving Next to the end also keeps the constructor from starting the timer after this
        // call returns.
        Next = Records.size(); // the frame has gone: nothing more to open
        Timer->stop();
        return;
    }
    QElapsedTimer slice;
    slice.start();
    // The time is tested after each picture, so even a slow one makes progress. With pictures of
    // 12 ms each, a slice opens three: 12 and 24 ms are under 30, 36 is not.
    do {
        OpenOne(Records[Next++]);
    } while (!Finished() && slice.elapsed() < kOpeningSliceMilliseconds);
    if (Finished()) {
        Timer->stop();
        // Tiling waits for the last picture, so the windows are arranged once. The command is
        // posted, not sent, and is handled after this slice has returned to the event loop.
        client->PostMessage(WM_COMMAND, kCmTileChildren, 0);
    }
}

// Opens one picture without any message: a missing or unsupported file is passed over, so it does
// not hold up the rest of the library. The description text goes to the image window, and no
// separate text window is made.
void TComparableViewsLoader::OpenOne(const TImageRecord& record) {
    OWL::TMDIClient* client = MdiClient(App);
    const std::string path = JoinPath(ImageFolder, record.FileName);
    if (!client || !CanReadFile(path)) {
        return;
    }
    const std::string text = ReadFileBytes(DescriptionTextPath(path), kMaxDescriptionBytes).value_or("");
    auto* window = new TImageWindow(client, record.Description.c_str(), path.c_str(), text.c_str());
    // As in OpenReferenceImage, the window has no child frame yet and must be deleted here.
    if (!window->GetImage().isValid()) {
        delete window;
        return;
    }
    // The children of the comparable views carry no icon of their own.
    auto* child = new CALYRAMDIChild(*client, record.Description.c_str(), window, true, &App);
    child->Create();
}

} // namespace calyra
