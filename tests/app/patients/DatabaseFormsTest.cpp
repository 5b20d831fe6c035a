// The character-set, client-connect and conversion-done forms, driven
// through the form driver as a user would.

#include "app/patients/DatabaseForms.h"
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>

using namespace calyra;

namespace {

TEST(CharSetForm, SelectsTheFirstItemBeginningWithTheName) {
    const struct {
        const char* charSet;
        int item;
    } cases[] = {
        {"WIN1251", 13}, {"NONE", 1}, {"ISO8859_1", 2}, {"ISO8859_13", 11},
        {"UTF8", 0},     {"", 1},     {"win1251", 0},   {"TIS620", 25},
    };
    for (const auto& c : cases) {
        TCharSetForm form(c.charSet);
        EXPECT_EQ(form.CharSetListBox.ItemIndex, c.item) << c.charSet;
        EXPECT_EQ(form.CharSet, c.charSet);
    }
    const TCharSetForm form("UTF8");
    EXPECT_EQ(form.Caption, "Choose a Database Connection Charater Set");
    EXPECT_EQ(form.CharSetListBox.Items.size(), 26u);
    EXPECT_EQ(form.CharSetListBox.Items[0], "<Windows Default>");
    EXPECT_EQ(form.CharSetListBox.Items[20], "WIN1258 - Vienamese");
}

TEST(CharSetForm, ClickTakesTheNameUpToTheFirstBlank) {
    TCharSetForm form("WIN1252");
    form.CharSetListBox.ItemIndex = 22;
    form.CharSetListBoxClick();
    EXPECT_EQ(form.CharSet, "GB_2312");
    form.CharSetListBox.ItemIndex = 1;
    form.CharSetListBoxClick();
    EXPECT_EQ(form.CharSet, "NONE");
    form.CharSetListBox.ItemIndex = 0;
    form.CharSetListBoxClick();
    EXPECT_EQ(form.CharSet, "");
    form.CharSet = "KEPT";
    form.CharSetListBox.ItemIndex = -1;
    form.CharSetListBoxClick();
    EXPECT_EQ(form.CharSet, "KEPT") << "no selection changes nothing";
}

TEST(ClientConnectForm, OkTakesTheChosenItem) {
    TClientConnectForm form;
    EXPECT_EQ(form.Caption, "Database Connection");
    EXPECT_EQ(form.RadioGroup.ItemIndex, 0);
    const TDatabaseFormDriver previous = SetDatabaseFormDriver([](TDatabaseForm& f) {
        auto& connect = dynamic_cast<TClientConnectForm&>(f);
        connect.RadioGroup.ItemIndex = 2;
        connect.OKButtonClick();
        return IDOK;
    });
    EXPECT_EQ(form.ShowModal(), IDOK);
    SetDatabaseFormDriver(previous);
    EXPECT_EQ(form.Choice, 2);
}

TEST(ConversionDoneForm, OkNeedsAName) {
    TConversionDoneForm form(nullptr, true);
    EXPECT_EQ(form.Caption, "Conversion Finished");
    EXPECT_TRUE(form.ConnectCheckbox);

    form.NameEditFocused = false;
    EXPECT_FALSE(form.OKButtonClick());
    EXPECT_TRUE(form.NameEditFocused);
    EXPECT_EQ(form.DatabaseName, "");

    form.DBNameEdit = "Clinic";
    form.ConnectCheckbox = false;
    EXPECT_TRUE(form.OKButtonClick());
    EXPECT_EQ(form.DatabaseName, "Clinic");
    EXPECT_FALSE(form.Connect);

    const TConversionDoneForm created("Create Database", false);
    EXPECT_EQ(created.Caption, "Create Database");
    EXPECT_FALSE(created.ConnectCheckbox);
}

} // namespace
