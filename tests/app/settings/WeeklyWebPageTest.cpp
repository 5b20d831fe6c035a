// The weekly web page at start-up: shown in the user's browser at most once
// a week, only when wanted, only from the MDI frame, and only for web
// addresses.

#include "app/shell/CALYRAApp.h"
#include "app/settings/AppSettings.h"
#include "platform/owl/Frame.h"
#include "shared/RegistryPaths.h"
#include "tests/app/settings/SettingsTestSupport.h"
#include "tests/support/UrlCatcher.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using settingstest::SettingsWorld;

namespace {

// Starts every test with a page that is wanted and has never been shown, but without an MDI frame,
// so that a test has to ask for the frame with GiveMDIFrame.
class WeeklyWebPageTest : public SettingsWorld {
protected:
    void SetUp() override {
        // The base class goes first because MakeApp needs the program folder and the redirected
        // registry.
        SettingsWorld::SetUp();
        app_ = MakeApp();
        app_->WebPage = "https://example.org/events";
        app_->ShowWebPage = true;
    }
    void TearDown() override {
        // The application goes while its folders and registry still exist; the base class then
        // removes them.
        app_.reset();
        SettingsWorld::TearDown();
    }
    // SetMainWindow hands back the window it replaces, which is deleted here; with no earlier
    // window that is a harmless delete of null.
    void GiveMDIFrame() { delete app_->SetMainWindow(new OWL::TMDIFrame("Calyra", OWL::TResId())); }

    const std::string infoKey_ = RegistryRootKey + InfoSubKey;
    // Catches file and ftp as well, so an address wrongly opened is recorded and fails the test.
    calytest::UrlCatcher catcher_{"http", "https", "file", "ftp"};
    std::unique_ptr<CALYRAApp> app_;
};

TEST_F(WeeklyWebPageTest, DuePageOpensOnceAWeek) {
    GiveMDIFrame();
    app_->ShowWeeklyWebPage();
    EXPECT_EQ(catcher_.Opened, std::vector<std::string>{"https://example.org/events"});
    EXPECT_EQ(GetValue(HKEY_CURRENT_USER, infoKey_, "Date"), std::to_string(calyra::TodayDayNumber()));
    // The stored date is now today's, 0 days ago, so the page is not due.
    app_->ShowWeeklyWebPage(); // shown today already
    EXPECT_EQ(catcher_.Opened.size(), 1u);
}

TEST_F(WeeklyWebPageTest, UnwantedPageNeitherReadsNorWritesTheDate) {
    GiveMDIFrame();
    app_->ShowWebPage = false;
    app_->ShowWeeklyWebPage();
    EXPECT_TRUE(catcher_.Opened.empty());
    // The missing key shows that the call returned before it stored a date.
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, infoKey_));
}

TEST_F(WeeklyWebPageTest, WithoutMDIFrameNothingHappens) {
    app_->ShowWeeklyWebPage();
    EXPECT_TRUE(catcher_.Opened.empty());
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, infoKey_));
}

TEST_F(WeeklyWebPageTest, OnlyWebAddressesAreOpened) {
    GiveMDIFrame();
    for (const char* address : {"file:///bin/sh", "ftp://example.org/x", "/usr/bin/xterm",
                                "https://", "javascript:alert(1)"}) {
        SCOPED_TRACE(address);
        // Forgets any stored date so that the page is due again for each address. Otherwise a date
        // written in one round could keep the next address closed and hide a broken address rule.
        RegDeleteTree(HKEY_CURRENT_USER, infoKey_.c_str());
        app_->WebPage = address;
        app_->ShowWeeklyWebPage();
        EXPECT_TRUE(catcher_.Opened.empty());
    }
}

} // namespace

