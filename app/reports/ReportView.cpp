#include "app/reports/ReportView.h"

#include "app/reports/ReportDocument.h"
#include "app/shell/CALYRAApp.h"
#include "docview/DisplaySettings.h"
#include "docview/DocViewModule.h"
#include "docview/TextLayout.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

// The lines the edit hands out are at most this long (EM_GETLINE's buffer).
constexpr int kLineBufferSize = 255;
// GDI's default tab stops: every eight average character widths.
constexpr int kTabStopChars = 8;

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) {
        return -1;
    }
    const long long product = static_cast<long long>(number) * numerator;
    // Rounded to the nearest, halves away from zero.
    const long long half = std::llabs(denominator) / 2;
    const long long rounded =
        (product >= 0) == (denominator > 0) ? product + half * (denominator > 0 ? 1 : -1)
                                            : product - half * (denominator > 0 ? 1 : -1);
    return static_cast<int>(rounded / denominator);
}

// Writes a line with its tabs expanded to the default tab stops.
void TabbedTextOut(OWL::TDC& dc, int x, int y, const char* line, int aveCharWidth) {
    const int tabWidth = std::max(1, kTabStopChars * aveCharWidth);
    int left = x;
    const char* piece = line;
    while (true) {
        const char* tab = std::strchr(piece, '\t');
        const int length = tab ? static_cast<int>(tab - piece) : static_cast<int>(std::strlen(piece));
        if (length > 0) {
            dc.TextOut(left, y, piece, length);
            left += dc.GetTextExtent(piece, length).cx;
        }
        if (!tab) {
            return;
        }
        left = x + ((left - x) / tabWidth + 1) * tabWidth;
        piece = tab + 1;
    }
}

bool IsPrintingOnThePrinter(const OWL::TWindow& window) {
    auto* app = dynamic_cast<CALYRAApp*>(window.GetApplication());
    return app && app->PrintingAll && app->Printer;
}

} // namespace

int CountLineFeeds(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

const OWL::TResponseTable<TReportView> TReportView::ResponseTable{
    {&OWL::TEditView::ResponseTable}, {OWL::OnViewNotify(OWL::vnCommit, &TReportView::VnCommit)}};

TReportView::TReportView(OWL::TDocument& doc, OWL::TWindow* parent)
    : OWL::TEditView(doc, parent), ReportDoc(dynamic_cast<TReportDocument*>(&doc)),
      Font(std::make_unique<OWL::TFont>(NarrativeFontName(), -std::abs(NarrativeFontSize()), 0, 0,
                                        0, NarrativeFontStyle())) {
    // Lines wrap at the window's width.
    Attr.Style &= ~(ES_AUTOHSCROLL | WS_HSCROLL);
    if (ReportDoc) {
        Text = ReportDoc->GetText();
    }
}

TReportView::~TReportView() = default;

void TReportView::SetupWindow() {
    OWL::TEditView::SetupWindow();
    HandleMessage(WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(*Font)), 0);
}

bool TReportView::Create() {
    try {
        OWL::TEditView::Create();
    } catch (const std::exception&) {
        clydocvw::PostDocumentError(clydocvw::IDS_NO_MEMORY_FOR_VIEW);
        return true;
    }
    LoadData();
    return true;
}

bool TReportView::LoadData() {
    if (!IsWindow()) {
        return true;
    }
    char* buffer = LockBuffer(static_cast<UINT>(Text.size() + 1));
    if (!buffer) {
        clydocvw::PostDocumentError(clydocvw::IDS_NO_MEMORY_FOR_VIEW);
        return false;
    }
    std::memcpy(buffer, Text.c_str(), Text.size() + 1);
    UnlockBuffer(buffer, true);
    return true;
}

bool TReportView::SaveData() {
    char* buffer = LockBuffer();
    if (!buffer) {
        clydocvw::PostDocumentError(clydocvw::IDS_NO_MEMORY_FOR_VIEW);
        return false;
    }
    Text = buffer;
    UnlockBuffer(buffer);
    return true;
}

void TReportView::SetText(const std::string& text) {
    Text = text;
    LoadData();
}

void TReportView::GetText(std::string& text) {
    SaveData();
    text = Text;
}

bool TReportView::VnCommit(LPARAM force) {
    if (!force && !IsModified()) {
        return true;
    }
    std::string text;
    GetText(text);
    if (ReportDoc) {
        ReportDoc->SetText(text);
    }
    ClearModify();
    return true;
}

bool TReportView::CanClose() {
    VnCommit(false);
    return true;
}

bool TReportView::FormatText(OWL::TDC& dc, const char* text, OWL::TRect rect, bool draw) {
    return FormatNarrativeText(dc, text, rect, draw);
}

int TReportView::CountPrintedLines() const {
    // The edit answers for its lines one at a time: find the first line
    // it does not have by doubling and halving.
    char line[kLineBufferSize];
    auto has = [&](int index) { return GetLine(line, sizeof line, index); };
    if (!has(0)) {
        return 0;
    }
    int present = 0; // a line that exists
    int missing = 1; // a line that may not
    while (has(missing)) {
        present = missing;
        if (missing > INT_MAX / 2) {
            return missing;
        }
        missing *= 2;
    }
    while (missing - present > 1) {
        const int middle = present + (missing - present) / 2;
        (has(middle) ? present : missing) = middle;
    }
    int count = missing;
    while (count > 0 && has(count - 1) && line[strspn(line, " \t\r\n")] == '\0') {
        --count;
    }
    return count;
}

void TReportView::Paint(OWL::TDC& dc, bool, OWL::TRect& rect) {
    if (GetParentO() && GetParentO()->IsIconic()) {
        DefWindowProc(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetHDC()), 0);
        return;
    }
    if (!IsPrintingOnThePrinter(*this) || rect.IsEmpty()) {
        return;
    }
    OWL::TPrintDialogData& data = dynamic_cast<CALYRAApp*>(GetApplication())->Printer->GetSetup();

    // The edit's font, or a plain Arial when it has none.
    auto* font = reinterpret_cast<HFONT>(HandleMessage(WM_GETFONT));
    std::unique_ptr<OWL::TFont> fallback;
    if (!font) {
        fallback = std::make_unique<OWL::TFont>("Arial", -12, 0, 0, 0, 400);
        font = *fallback;
    }
    const OWL::TFont printFont(font);
    dc.SelectObject(printFont);
    TEXTMETRIC metrics{};
    const bool measured = dc.GetTextMetrics(metrics);
    const int lineHeight = measured ? metrics.tmHeight + metrics.tmExternalLeading : 10;

    // Ten lines fewer than fit. The view's count of pages governs the job.
    const int linesPerPage = MulDiv(rect.Height(), 1, lineHeight) - 10;
    if (linesPerPage != 0) {
        // The pages the edit's lines fill: wrapped lines count, and a page
        // would hold nothing but the empty line after the last line feed
        // is not printed.
        data.MinPage = 1;
        const int lines = CountPrintedLines();
        data.MaxPage =
            linesPerPage > 0 && lines > 0 ? (lines + linesPerPage - 1) / linesPerPage : 1;
        const int first = data.FromPage == -1 ? 1 : data.FromPage;
        const int last = data.ToPage == -1 ? 1 : data.ToPage;
        char line[kLineBufferSize];
        for (int page = first; page <= last; ++page) {
            for (int i = 0; i < linesPerPage; ++i) {
                if (!GetLine(line, sizeof line, linesPerPage * (page - 1) + i)) {
                    break;
                }
                TabbedTextOut(dc, 0, i * lineHeight, line, measured ? metrics.tmAveCharWidth : 6);
            }
        }
    }
    dc.RestoreFont();
}
