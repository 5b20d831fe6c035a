#pragma once

// TTxtPrintout: prints the text of a report view page by page. It draws
// nothing itself: for each page it gives the view's window the shape of
// the page (at the size the page would have on the screen), maps that
// window onto the page, narrows the print dialog data to the one page and
// lets the view's Paint write that page's lines. The window is back at its
// size after every page, without having been redrawn.

#include "platform/owl/Printer.h"

#include <climits>

class TTxtPrintout : public OWL::TPrintout {
public:
    // `scaling` maps the view's screen-sized layout onto the page (the
    // print command passes true).
    TTxtPrintout(OWL::TPrinter* printer, const char* title, OWL::TWindow* window, bool scaling);
    ~TTxtPrintout() override;

    // Pages 1 to the count the report's lines take with the printer's
    // default font (no selection); all pages while that cannot be told.
    void GetDialogInfo(int& minPage, int& maxPage, int& selFromPage, int& selToPage) override;
    // Within the print dialog data's minimum and maximum page.
    bool HasPage(int page) override;
    void PrintPage(int page, OWL::TRect& rect, unsigned flags) override;

    int GetPageCount() const { return PageCount; }

private:
    OWL::TWindow* Window;
    bool Scaling;
    OWL::TPrinter* Printer;
    int MapMode;
    int SavedMapMode = 0;
    OWL::TSize SavedViewportExt;
    OWL::TSize SavedWindowExt;
    OWL::TRect SavedWindowRect;
    int PageCount = INT_MAX;
};
