// The label bar: one edit over each section of a paused recording, kept in
// step with its transfer record, ended by Enter or Escape.

#include "tests/docview/core/TestRecordings.h"

#include "docview/DocViewModule.h"
#include "docview/LabelBar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace docviewtest;

namespace {

// The sweep view's part: receives the bar's message.
class Host : public OWL::TWindow {
public:
    // Large enough for the sections used below, whose right edges reach 580 at most.
    Host() : OWL::TWindow(nullptr, "Host") {
        Attr.W = 600;
        Attr.H = 300;
    }
    static const OWL::TResponseTable<Host> ResponseTable;
    // Message lookup starts at the table returned here; without this override Host's own entry
    // would not be found.
    const OWL::TResponseTableBase& GetResponseTable() const override { return ResponseTable; }
    LRESULT EvDone(WPARAM, LPARAM) {
        ++Done;
        return 0;
    }
    // Counts the messages, so that a test can tell one from none and from a repeat.
    int Done = 0;
};

const OWL::TResponseTable<Host> Host::ResponseTable{
    {&OWL::TWindow::ResponseTable}, {OWL::OnMessage(WM_LABELBARDONE, &Host::EvDone)}};

class LabelBarTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureQtApp();
        // A fatal failure in SetUp makes gtest skip the test body, so no bar is opened on a host
        // that was not created.
        ASSERT_TRUE(host_.Create());
        std::strcpy(record_.Text[0], "Rest");
        std::strcpy(record_.Text[1], "Clench");
    }

    // A bar over two sections: 70 to 300 and 300 to 580.
    std::unique_ptr<TLabelBar> OpenBar() {
        int rights[2] = {300, 580};
        // The bar works on record_ through this pointer. Each test holds the bar as a local, so it
        // is gone before the fixture's host_ and record_ are.
        auto bar = std::make_unique<TLabelBar>(&host_, 2, &record_, 70, rights, clydocvw::kLabelBarDialog,
                                               &clydocvw::Module());
        // ASSERT_TRUE would not compile here, as it needs a function that returns void.
        EXPECT_TRUE(bar->Create());
        return bar;
    }

    // Delivers the press straight to the target's widget, whichever widget has the focus, and
    // returns once it has been handled.
    static void Key(OWL::TWindow& target, Qt::Key key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(target.GetWidget(), &press);
    }

    Host host_;
    TLabelTransferRec record_;
};

TEST_F(LabelBarTest, OneEditLiesOverEachSection) {
    auto bar = OpenBar();
    EXPECT_EQ(bar->Sections(), 2);
    ASSERT_NE(bar->GetEdit(0), nullptr);
    ASSERT_NE(bar->GetEdit(1), nullptr);
    EXPECT_EQ(bar->GetEdit(2), nullptr);
    // The ids count up from 981 with the section index.
    EXPECT_EQ(bar->GetEdit(0)->GetId(), 981);
    EXPECT_EQ(bar->GetEdit(1)->GetId(), 982);
    EXPECT_EQ(bar->GetEdit(0)->GetText(), "Rest");
    EXPECT_EQ(bar->GetEdit(1)->GetText(), "Clench");
    // The bar sits in the sweep view's top edge, as wide as the sections.
    QWidget* widget = bar->GetWidget();
    EXPECT_FALSE(widget->isWindow());
    EXPECT_EQ(widget->geometry(), QRect(-2, -1, 580, 20));
    // Starts one unit left of 70 and is 231 wide, so it ends at 300, where the second edit begins;
    // 280 more reach the bar's full width of 580.
    EXPECT_EQ(bar->GetEdit(0)->GetWidget()->geometry(), QRect(69, 0, 300 - 69, 20));
    EXPECT_EQ(bar->GetEdit(1)->GetWidget()->geometry(), QRect(300, 0, 280, 20));
    EXPECT_FALSE(bar->Cancelled());
}

TEST_F(LabelBarTest, TheRecordFollowsEveryChangeCutToItsField) {
    auto bar = OpenBar();
    bar->GetEdit(1)->SetText("Hard clench");
    EXPECT_STREQ(record_.Text[1], "Hard clench");
    EXPECT_STREQ(record_.Text[0], "Rest");
    auto* edit = qobject_cast<QLineEdit*>(bar->GetEdit(0)->GetWidget());
    ASSERT_NE(edit, nullptr);
    // Changes the Qt widget directly, past SetText. Of the 150 characters 99 fit, and the
    // terminator takes index 99.
    edit->setText(QString(150, QChar('x')));
    EXPECT_EQ(std::strlen(record_.Text[0]), 99u);
    EXPECT_EQ(record_.Text[0][99], '\0');
}

TEST_F(LabelBarTest, EnterTellsTheSweepViewAndCloses) {
    auto bar = OpenBar();
    bar->GetEdit(0)->SetText("Before");
    Key(*bar->GetEdit(0), Qt::Key_Return);
    ProcessEvents();
    EXPECT_EQ(host_.Done, 1);
    EXPECT_FALSE(bar->IsWindow());
    EXPECT_FALSE(bar->Cancelled());
    EXPECT_STREQ(record_.Text[0], "Before");
}

TEST_F(LabelBarTest, EscapeCancelsWithoutTellingTheSweepView) {
    auto bar = OpenBar();
    bar->GetEdit(1)->SetText("Typed");
    Key(*bar->GetEdit(1), Qt::Key_Escape);
    ProcessEvents();
    // Pending events have run by now, so a message that was merely queued would have been counted.
    EXPECT_EQ(host_.Done, 0);
    EXPECT_FALSE(bar->IsWindow());
    EXPECT_TRUE(bar->Cancelled());
}

TEST_F(LabelBarTest, ElevenSectionsAtMost) {
    int rights[12];
    for (int i = 0; i < 12; ++i) {
        rights[i] = 100 + 40 * i;
    }
    TLabelTransferRec record;
    // Twelve sections are offered and eleven kept; the last has index 10 and so the id 981 + 10 =
    // 991.
    TLabelBar bar(&host_, 12, &record, 70, rights, clydocvw::kLabelBarDialog, &clydocvw::Module());
    EXPECT_EQ(bar.Sections(), 11);
    ASSERT_TRUE(bar.Create());
    EXPECT_EQ(bar.GetEdit(10)->GetId(), 991);
    bar.GetEdit(10)->SetText("Last");
    EXPECT_STREQ(record.Text[10], "Last");
}

} // namespace
