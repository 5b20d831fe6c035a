#pragma once

// What a view test does to a view as a user would, and reads back: open a
// view of a document through its template, ask whether a command is
// enabled or checked, redraw, and the text on the clipboard.

#include "tests/docview/core/TestApplication.h"

#include "docview/DataDocument.h"
#include "platform/owl/Application.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/DocView.h"
#include "platform/owl/EventHandler.h"
#include "platform/owl/Window.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace viewtest {

// A view of the document made through the template, in an MDI child of
// this client size, painted; null (and a failure) when none is made.
template <class View>
View* OpenView(OWL::TApplication& app, OWL::TDocument& doc, OWL::TDocTemplate& tpl, int width,
               int height) {
    auto* view = dynamic_cast<View*>(app.GetDocManager()->CreateView(doc, &tpl));
    EXPECT_NE(view, nullptr);
    if (view) {
        EXPECT_TRUE(docviewtest::SizeClient(*view, width, height)) << "the view has no MDI child";
        docviewtest::ProcessEvents();
        view->UpdateWindow();
    }
    return view;
}

// A trace document of the template holding the recording, with nothing to
// save.
inline TDataDocument* TraceDocument(std::unique_ptr<RawDataFile> recording,
                                    OWL::TDocTemplate& tpl) {
    TDataDocument* document = docviewtest::NewTraceDocument(std::move(recording));
    document->SetTemplate(&tpl);
    return document;
}

// Whether the window enables the command (and, when asked, checks it).
inline bool Enabled(OWL::TWindow& window, UINT id, bool* checked = nullptr) {
    OWL::TCommandEnabler ce(id);
    window.EvCommandEnable(ce);
    if (checked) {
        *checked = ce.GetCheck() == OWL::TCommandEnabler::Checked;
    }
    return ce.GetEnabled();
}

inline bool Checked(OWL::TWindow& window, UINT id) {
    bool checked = false;
    Enabled(window, id, &checked);
    return checked;
}

// Paints the whole window again; a copy of what it then shows.
inline QImage Redraw(OWL::TWindow& window) {
    window.Invalidate(false);
    docviewtest::ProcessEvents();
    window.UpdateWindow();
    return window.GetBackBuffer()->copy();
}

// The text on the clipboard; `none` when it holds no text.
inline std::string ClipboardText(const std::string& none = "(none)") {
    OWL::TClipboard clipboard(nullptr);
    auto data = static_cast<HGLOBAL>(clipboard.GetClipboardData(CF_TEXT));
    if (!data) {
        return none;
    }
    const char* text = static_cast<const char*>(::GlobalLock(data));
    std::string copy = text ? text : "";
    ::GlobalUnlock(data);
    return copy;
}

// Puts text on the clipboard as a program's copy would.
inline void PutClipboardText(const std::string& text) {
    OWL::TClipboard clipboard(nullptr);
    ASSERT_TRUE(clipboard.IsOpen());
    EXPECT_TRUE(clipboard.EmptyClipboard());
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, text.size() + 1);
    std::memcpy(::GlobalLock(block), text.c_str(), text.size() + 1);
    ::GlobalUnlock(block);
    EXPECT_NE(clipboard.SetClipboardData(CF_TEXT, block), nullptr);
    clipboard.CloseClipboard();
}

} // namespace viewtest
