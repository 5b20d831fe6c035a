// The text window: '^' breaks lines, the content scrolls, copy puts the
// text on the clipboard with line feeds.

#include "tests/docview/text/TextTestSupport.h"

#include "docview/DocViewModule.h"
#include "docview/TextWindow.h"
#include "platform/owl/Clipboard.h"
#include "platform/owl/DC.h"
#include "platform/owl/Scroller.h"
#include "platform/win/GlobalMemory.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Works on a single text window without a parent, document or frame. It is shown and its events
// are handled before a test begins, and it is destroyed before the events left over are processed.
class TextWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        docviewtest::EnsureQtApp();
        window_ = std::make_unique<TTextWindow>(nullptr, "Reference");
        window_->Attr.W = 400;
        window_->Attr.H = 300;
        ASSERT_TRUE(window_->Create());
        window_->ShowWindow(SW_SHOW);
        docviewtest::ProcessEvents();
    }
    void TearDown() override {
        window_.reset();
        docviewtest::ProcessEvents();
    }
    // Gives a null image while the window has no back buffer.
    QImage Shown() const { return window_->GetBackBuffer() ? *window_->GetBackBuffer() : QImage(); }
    std::string ClipboardText() const {
        OWL::TClipboard clipboard(window_->GetHandle());
        HANDLE data = clipboard.GetClipboardData(CF_TEXT);
        if (!data) {
            return {};
        }
        const char* text = static_cast<const char*>(::GlobalLock(static_cast<HGLOBAL>(data)));
        // The text is copied while the memory is locked; the pointer must not be used after the
        // unlock.
        std::string copy = text ? text : "";
        ::GlobalUnlock(static_cast<HGLOBAL>(data));
        return copy;
    }

    std::unique_ptr<TTextWindow> window_;
};

TEST_F(TextWindowTest, TwoWordsJoinedByACaretShowAsTwoLinesAndCopyWithALineFeed) {
    window_->SetFont("Arial", -14, 700);
    std::string text = "Hello^World";
    window_->SetText(text);
    const QImage image = Shown();
    ASSERT_FALSE(image.isNull());
    docviewtest::SavePng(image, "text_window.png");
    // Limits the count to the client area.
    const QRect client(0, 0, window_->GetClientRect().Width(), window_->GetClientRect().Height());
    EXPECT_EQ(texttest::InkLines(image, client), 2);
    // The light grey background around the text.
    EXPECT_EQ(image.pixelColor(2, 2), QColor(192, 192, 192));

    // Sends the command as a window message, so the window's own dispatch is tested together with
    // the copying. The '^' arrives on the clipboard as one line feed without a carriage return.
    window_->HandleMessage(WM_COMMAND, clydocvw::CM_EDITCOPY, 0);
    EXPECT_EQ(ClipboardText(), "Hello\nWorld");
}

TEST_F(TextWindowTest, TheContentSizeFollowsTheTextAndLongTextScrolls) {
    std::string shortText = "One line";
    window_->SetText(shortText);
    const OWL::TSize small = window_->GetContentSize();
    // The width follows the client area, so only the height depends on the text.
    EXPECT_EQ(small.cx, window_->GetClientRect().Width());
    // More than the 10 units that stand above the first line.
    EXPECT_GT(small.cy, 10);
    EXPECT_LE(window_->Scroller->YRange, 0); // nothing to scroll

    std::string longText;
    // Sixty lines overflow the window easily: even at 5 units a line they would need 10 + 300,
    // more than its whole height of 300.
    for (int i = 0; i < 60; ++i) {
        longText += "Line " + std::to_string(i) + "^";
    }
    window_->SetText(longText);
    EXPECT_GT(window_->GetContentSize().cy, window_->GetClientRect().Height());
    EXPECT_GT(window_->Scroller->YRange, 0);
}

TEST_F(TextWindowTest, CopyIsOfferedOnlyWhileThereIsText) {
    OWL::TCommandEnabler empty(clydocvw::CM_EDITCOPY);
    window_->EvCommandEnable(empty);
    std::string text = "Something";
    window_->SetText(text);
    OWL::TCommandEnabler filled(clydocvw::CM_EDITCOPY);
    window_->EvCommandEnable(filled);
    // The window answers the query itself even without text, and its answer is to disable the
    // command.
    EXPECT_TRUE(empty.GetHandled());
    EXPECT_FALSE(empty.GetEnabled());
    EXPECT_TRUE(filled.GetEnabled());
}

} // namespace
