/*
 * Joins a report file on disk to the viewer form inside an OWL window. The document holds just the
 * path and removes the file at its end; the view reads that path while its window is set up, so
 * Open has to come before the view is created. From then on the view passes size changes to the
 * form and sends print requests to it with the application's printer. The frame's rectangle
 * travels between report windows through the registry, written on closing and read during setup.
 */
#include "app/reports/PDFView.h"

#include "app/reports/PDFForm.h"
#include "app/shell/CALYRAApp.h"
#include "platform/owl/Frame.h"
#include "platform/win/Focus.h"
#include "platform/win/MessageBox.h"
#include "shared/RegistryPaths.h"

#include <QToolButton>

#include <cstdio>
#include <unistd.h>

const char* const kUnableToOpenReport = "Unable to open the report file.";

namespace {

std::string ReportsKey() {
    return RegistryRootKey + "\\Reports";
}

// Leaves `value` untouched unless the entry exists and is a REG_DWORD. Negative coordinates
// survive the round trip: WriteInt stores -8 as 0xFFFFFFF8, and the cast here turns it back into
// -8.
bool ReadInt(HKEY key, const char* name, int& value) {
    DWORD type = 0;
    DWORD data = 0;
    DWORD size = sizeof data;
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&data), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD) {
        return false;
    }
    value = static_cast<int>(data);
    return true;
}

void WriteInt(HKEY key, const char* name, int value) {
    const DWORD data = static_cast<DWORD>(value);
    RegSetValueEx(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data);
}

// The frame's rectangle in its parent's client coordinates.
OWL::TRect PlacementOf(const OWL::TWindow& frame) {
    OWL::TRect rect = frame.GetWindowRect();
    if (OWL::TWindow* parent = frame.GetParentO()) {
        OWL::TPoint topLeft = rect.TopLeft();
        OWL::TPoint bottomRight = rect.BottomRight();
        parent->ScreenToClient(topLeft);
        parent->ScreenToClient(bottomRight);
        rect = OWL::TRect(topLeft, bottomRight);
    }
    return rect;
}

} // namespace

// ---- TPDFDocument ------------------------------------------------------------------------

TPDFDocument::TPDFDocument(OWL::TDocument* parent) : OWL::TFileDocument(parent) {}

TPDFDocument::~TPDFDocument() {
    if (!Path.empty()) {
        ::unlink(Path.c_str());
    }
}

// The file is not touched here, so true does not mean it can be read; that shows when
// TPDFView::SetupWindow loads it. A null path becomes an empty one, for which the destructor
// deletes nothing.
bool TPDFDocument::Open(int, const char* path) {
    Path = path ? path : "";
    return true;
}

// ---- TPDFView ----------------------------------------------------------------------------

const OWL::TResponseTable<TPDFView> TPDFView::ResponseTable{{&OWL::TWindowView::ResponseTable}, {}};

TPDFView::TPDFView(OWL::TDocument& doc, OWL::TWindow* parent)
    : OWL::TWindowView(doc, parent), PdfDoc(dynamic_cast<TPDFDocument*>(&doc)) {}

// Defined here because the header only declares TPDFForm, and the unique_ptr needs the complete
// type to delete it.
TPDFView::~TPDFView() = default;

void TPDFView::SetupWindow() {
    OWL::TWindowView::SetupWindow();
    // The frame is moved before the form exists, so the client rectangle read below already has
    // the restored size. An EvSize that arrives meanwhile finds no form and skips it.
    RestorePlacement();
    Form = std::make_unique<TPDFForm>(GetWidget());
    QObject::connect(Form->SpeedButtonPrintPage, &QToolButton::clicked, [this] { PrintPage(); });
    const OWL::TRect client = GetClientRect();
    if (client.Width() > 0 && client.Height() > 0) {
        Form->setGeometry(0, 0, client.Width(), client.Height());
    }
    Form->show();
    try {
        Form->LoadReport(PdfDoc ? PdfDoc->GetPath() : std::string());
    } catch (const PDF::EPdfError& e) {
        // The view stays open, empty, and says why.
        const std::string text = std::string(kUnableToOpenReport) + "\n\n" + e.what();
        MessageBeep(MB_ICONEXCLAMATION);
        ::MessageBox(::GetFocus(), text.c_str(), "Error", MB_OK | MB_ICONSTOP);
    }
}

void TPDFView::EvSize(UINT sizeType, const OWL::TSize& size) {
    if (size.cx == 0 && size.cy == 0) {
        return;
    }
    OWL::TWindowView::EvSize(sizeType, size);
    if (Form && sizeType != SIZE_MINIMIZED) {
        Form->setGeometry(0, 0, size.cx, size.cy);
    }
}

// Any missing or wrongly typed entry, or an empty rectangle, leaves the frame where it was
// created.
void TPDFView::RestorePlacement() {
    auto* frame = GetParentO();
    if (!frame) {
        return;
    }
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, ReportsKey().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
        return;
    }
    int x = 0;
    int y = 0;
    int right = 0;
    int bottom = 0;
    int maximized = 0;
    // "W" and "H" hold the right and bottom edges: X 100, Y 50, W 900, H 650 gives a frame of 800
    // by 600. "Maximized" has to be present, but its value does not matter here.
    const bool all = ReadInt(key, "X", x) && ReadInt(key, "Y", y) && ReadInt(key, "W", right) &&
                     ReadInt(key, "H", bottom) && ReadInt(key, "Maximized", maximized);
    RegCloseKey(key);
    // The frame always opens in its normal state.
    if (all && right > x && bottom > y) {
        frame->MoveWindow(x, y, right - x, bottom - y);
    }
}

// A minimised frame saves nothing, so the last stored place remains for the next window.
void TPDFView::SavePlacement() {
    auto* frame = GetParentO();
    if (!frame || frame->IsIconic()) {
        return;
    }
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, ReportsKey().c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                       &key, nullptr) != ERROR_SUCCESS) {
        return;
    }
    if (frame->IsZoomed()) {
        // The normal rectangle of an earlier close stays.
        WriteInt(key, "Maximized", 1);
    } else {
        // Parent coordinates are stored because MoveWindow in RestorePlacement takes them for a
        // child frame; screen coordinates would shift the window by the parent's offset.
        const OWL::TRect rect = PlacementOf(*frame);
        WriteInt(key, "X", rect.left);
        WriteInt(key, "Y", rect.top);
        WriteInt(key, "W", rect.right);
        WriteInt(key, "H", rect.bottom);
        WriteInt(key, "Maximized", 0);
    }
    RegCloseKey(key);
}

bool TPDFView::CanClose() {
    SavePlacement();
    return true;
}

void TPDFView::ReportPrintError(const OWL::TPrinter& printer) {
    // A cancelled print dialog is no error.
    if (printer.GetError() == OWL::TPrinter::NoError) {
        return;
    }
    ::MessageBox(GetHandle(), printer.GetErrorText().c_str(), "Print Error",
                 MB_OK | MB_ICONEXCLAMATION);
}

void TPDFView::PrintDocument() {
    auto* app = dynamic_cast<CALYRAApp*>(GetApplication());
    if (!Form || !app || !app->Printer || !Form->GetPdf().GetActive()) {
        return;
    }
    Form->PrintDocument(*app->Printer, this);
    // The form's result is not used, since false means either a cancelled dialog or a failure; the
    // printer's error code tells the two apart.
    ReportPrintError(*app->Printer);
}

void TPDFView::PrintPage() {
    auto* app = dynamic_cast<CALYRAApp*>(GetApplication());
    if (!Form || !app || !app->Printer || !Form->GetPdf().GetActive()) {
        return;
    }
    Form->PrintCurrentPage(*app->Printer, this);
    ReportPrintError(*app->Printer);
}
