/*
 * Counts the pages a report needs and prints them one at a time by having the report's own window
 * paint on the printer's device context. GetDialogInfo measures that context and keeps its result
 * in PageCount, which stays at INT_MAX until a measurement succeeds. PrintPage changes the
 * window's size, the context's mapping and the printer's page range for a single Paint call, and
 * puts them back before it returns. HasPage reads the minimum and maximum page of the same setup
 * data, which PrintPage leaves alone.
 */
#include "app/reports/TxtPrintout.h"

#include "app/reports/ReportView.h"
#include "platform/owl/DC.h"
#include "platform/owl/Window.h"

namespace {

int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) {
        return -1;
    }
    // The 64-bit product cannot overflow, and adding half the denominator rounds positive values
    // to the nearest: 2480 * 96 / 300 is 793.6 and gives 794.
    const long long product = static_cast<long long>(number) * numerator;
    return static_cast<int>((product + denominator / 2) / denominator);
}

constexpr UINT kQuietResize = SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE;

} // namespace

TTxtPrintout::TTxtPrintout(OWL::TPrinter* printer, const char* title, OWL::TWindow* window,
                           bool scaling)
    : OWL::TPrintout(title), Window(window), Scaling(scaling), Printer(printer),
      MapMode(MM_ANISOTROPIC) {}

TTxtPrintout::~TTxtPrintout() = default;

void TTxtPrintout::GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage) {
    // The printer's context for this job is the one the pages print on.
    auto* view = dynamic_cast<TReportView*>(Window);
    if (DC && view) {
        const int saved = DC->SaveDC();
        DC->SelectStockObject(SYSTEM_FONT);
        TEXTMETRIC metrics{};
        if (DC->GetTextMetrics(metrics)) {
            const int lineHeight = metrics.tmHeight + metrics.tmInternalLeading;
            const int linesPerPage = lineHeight > 0 ? DC->GetDeviceCaps(VERTRES) / lineHeight : 0;
            if (linesPerPage > 0) {
                // Line feeds separate lines, so the text after the last one needs the extra page:
                // with 60 lines a page, 130 line feeds give 130 / 60 + 1 = 3 pages.
                const int pages = CountLineFeeds(view->GetTextCopy()) / linesPerPage + 1;
                PageCount = pages < 1 ? 1 : pages;
            }
        }
        DC->RestoreFont();
        DC->RestoreDC(saved);
    }
    minPage = 1;
    maxPage = PageCount;
    selFromPage = 0;
    selToPage = 0;
}

bool TTxtPrintout::HasPage(int page) {
    const OWL::TPrintDialogData& data = Printer->GetSetup();
    return page >= data.MinPage && page <= data.MaxPage;
}

void TTxtPrintout::PrintPage(int page, OWL::TRect& rect, unsigned) {
    if (!DC || !Window) {
        return;
    }
    OWL::TScreenDC screen;
    const int screenX = screen.GetDeviceCaps(LOGPIXELSX);
    const int screenY = screen.GetDeviceCaps(LOGPIXELSY);
    const int printerX = DC->GetDeviceCaps(LOGPIXELSX);
    const int printerY = DC->GetDeviceCaps(LOGPIXELSY);
    const OWL::TRect client = Window->GetClientRect();
    SavedWindowRect = Window->GetWindowRect();

    OWL::TSize size(client.Width(), client.Height());
    if (Scaling) {
        SavedMapMode = DC->SetMapMode(MapMode);
        DC->SetViewportExt(PageSize, &SavedViewportExt);
        // The page's size in screen pixels: 2480 dots at 300 dpi become 794 on a 96 dpi screen.
        size = OWL::TSize(MulDiv(PageSize.cx, screenX, printerX),
                          MulDiv(PageSize.cy, screenY, printerY));
        DC->SetWindowExt(size, &SavedWindowExt);
    }

    // The window takes the page's shape, so its lines wrap at the page's
    // width; nothing is redrawn on the screen meanwhile.
    const int frameX = SavedWindowRect.Width() - client.Width();
    const int frameY = SavedWindowRect.Height() - client.Height();
    Window->SendMessage(WM_SETREDRAW, FALSE);
    Window->SetWindowPos(nullptr, 0, 0, size.cx + frameX, size.cy + frameY, kQuietResize);

    if (Scaling) {
        DC->DPtoLP(rect);
    }
    // This is a reference to the printer's own data, so the old range is kept and put back after
    // Paint.
    OWL::TPrintDialogData& data = Printer->GetSetup();
    const int savedFrom = data.FromPage;
    const int savedTo = data.ToPage;
    data.FromPage = page;
    data.ToPage = page;
    Window->Paint(*DC, false, rect);
    data.FromPage = savedFrom;
    data.ToPage = savedTo;
    if (Scaling) {
        DC->LPtoDP(rect);
    }

    Window->SetWindowPos(nullptr, 0, 0, SavedWindowRect.Width(), SavedWindowRect.Height(),
                         kQuietResize);
    Window->SendMessage(WM_SETREDRAW, TRUE);
    if (Scaling) {
        // The extents go back before the mapping mode, because Windows ignores them in fixed modes
        // such as MM_TEXT.
        DC->SetWindowExt(SavedWindowExt);
        DC->SetViewportExt(SavedViewportExt);
        DC->SetMapMode(SavedMapMode);
    }
}
