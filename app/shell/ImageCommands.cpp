// The application's picture commands: a picture pasted from the clipboard
// as a new image document, the palette messages passed on to the MDI
// children, and a picture kept among the program's resources shown in its
// own MDI child.

#include "app/shell/CALYRAApp.h"

#include "app/shell/MDIFrame.h"
#include "image/ImageDocument.h"
#include "image/ImageWindow.h"
#include "platform/freeimage/PictureFile.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/Frame.h"

#include <memory>

namespace {

// The clipboard format of a device-independent bitmap.
constexpr UINT kDibFormat = CF_DIB;

OWL::TMDIClient* MdiClient(const CALYRAApp& app) {
    auto* frame = dynamic_cast<OWL::TMDIFrame*>(app.GetMainWindow());
    return frame ? frame->GetClientWindow() : nullptr;
}

HWND MainHandle(const CALYRAApp& app) {
    return app.GetMainWindow() ? app.GetMainWindow()->GetHandle() : nullptr;
}

} // namespace

void CALYRAApp::CmPasteImage() {
    OWL::TClipboard clipboard(MainHandle(*this));
    if (!clipboard || !clipboard.IsClipboardFormatAvailable(kDibFormat)) {
        return;
    }
    auto image = std::make_unique<fipWinImage>(FIT_BITMAP);
    HANDLE dib = clipboard.GetClipboardData(kDibFormat);
    if (!dib || !image->copyFromHandle(dib)) {
        return;
    }
    TClyDocManager* manager = GetClyDocManager();
    OWL::TDocTemplate* tpl = manager ? manager->FindTemplateByKey("IMAGE") : nullptr;
    if (!tpl) {
        return;
    }
    auto* doc = new TImageDocument(nullptr);
    doc->SetDocImage(image.release(), std::string(), std::string(), 0);
    doc->SetTemplate(tpl);
    manager->CreateView(*doc, tpl);
    // A new picture, not stored yet.
    doc->SetDirty(true);
}

void CALYRAApp::CePasteImage(OWL::TCommandEnabler& enabler) {
    OWL::TClipboard clipboard(MainHandle(*this));
    enabler.Enable(clipboard.IsClipboardFormatAvailable(kDibFormat));
}

LRESULT CALYRAApp::EvQueryNewPalette(WPARAM, LPARAM) {
    OWL::TMDIClient* client = MdiClient(*this);
    OWL::TMDIChild* child = client ? client->GetActiveMDIChild() : nullptr;
    if (child) {
        OWL::TWindow* view = child->GetClientWindow();
        child->SendMessage(calyra::kMsgRealizePalette,
                           reinterpret_cast<WPARAM>(view ? view->GetHandle() : nullptr), 0);
    }
    return FALSE;
}

LRESULT CALYRAApp::EvPaletteChanged(WPARAM, LPARAM) {
    // The children answer with palette messages of their own, which come
    // back here: one pass at a time.
    static bool passing = false;
    OWL::TMDIClient* client = MdiClient(*this);
    if (passing || !client) {
        return 0;
    }
    passing = true;
    const WPARAM main = reinterpret_cast<WPARAM>(MainHandle(*this));
    for (OWL::TMDIChild* child : client->GetMDIChildren()) {
        child->SendMessage(WM_PALETTECHANGED, main, 0);
    }
    passing = false;
    return 0;
}

bool CALYRAApp::ShowResourceImage(int resourceId, const char* title, const char* text) {
    OWL::TMDIClient* client = MdiClient(*this);
    if (!client) {
        return false;
    }
    HRSRC found = ::FindResource(GetHandle(), MAKEINTRESOURCE(static_cast<UINT>(resourceId)), RT_RCDATA);
    HGLOBAL loaded = found ? ::LoadResource(GetHandle(), found) : nullptr;
    const DWORD size = found ? ::SizeofResource(GetHandle(), found) : 0;
    const auto* bytes = static_cast<const BYTE*>(loaded ? ::LockResource(loaded) : nullptr);
    if (!bytes || size == 0) {
        return false;
    }
    auto image = std::make_unique<fipWinImage>(FIT_BITMAP);
    if (!freeimage::LoadPictureMemory(bytes, size, *image)) {
        return false;
    }
    auto* window = new TImageWindow(client, title, image.release(), text);
    auto* child = new CALYRAMDIChild(*client, title, window, true, nullptr);
    child->Create();
    return true;
}
