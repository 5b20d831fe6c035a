// Screen layouts: window positions saved per user under "\Layouts\" and
// read back.

#include "tests/docview/text/TextTestSupport.h"

#include "docview/ScreenLayout.h"
#include "platform/win/Registry.h"
#include "shared/RegistryPaths.h"

#include <gtest/gtest.h>

namespace {

// Saves rectangles through TScreenLayout and checks them both by reading back and by looking at
// the raw registry values. The base fixture's registry scope keeps the keys apart from the user's
// own.
class ScreenLayoutTest : public texttest::TextViewTest {
protected:
    // Gives 0xDEADBEEF when the key cannot be opened. The buffer starts with the same marker, so a
    // missing value also shows up as that and not as a believable 0.
    static DWORD Value(const std::string& path, const char* name, DWORD* type = nullptr) {
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
            return 0xDEADBEEF;
        }
        DWORD value = 0xDEADBEEF;
        DWORD size = sizeof value;
        RegQueryValueEx(key, name, nullptr, type, reinterpret_cast<BYTE*>(&value), &size);
        RegCloseKey(key);
        return value;
    }
    // Counts direct children only. A missing key gives 0 just as an empty one does, so an expected
    // 0 accepts both.
    static DWORD SubKeyCount(const std::string& path) {
        HKEY key = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
            return 0;
        }
        DWORD count = 0;
        RegQueryInfoKey(key, nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr);
        RegCloseKey(key);
        return count;
    }

    TScreenLayout layout_{"JVA", JVALayoutsSubKey};
};

TEST_F(ScreenLayoutTest, AWindowsPlaceInTheClientRoundTripsThroughTheRegistry) {
    EXPECT_FALSE(layout_.LayoutExists());
    // An MDI child moved to (30, 40) in the client.
    auto* child = new OWL::TMDIChild(*frame_->GetClientWindow(), "Sweep");
    child->Attr.X = 30;
    child->Attr.Y = 40;
    child->Attr.W = 320;
    child->Attr.H = 240;
    ASSERT_TRUE(child->Create());
    docviewtest::ProcessEvents();
    OWL::TRect r = child->GetWindowRect();
    // Turns the screen rectangle into client coordinates in place; the same r is then compared and
    // saved.
    layout_.ScreenToClient(frame_->GetClientWindow(), r);
    // The child reaches to x = 350 and y = 280, yet the last two numbers are its width and height,
    // 320 and 240. The values Right and Bottom hold these too.
    EXPECT_EQ(r, OWL::TRect(30, 40, 320, 240));
    layout_.SaveViewPosition("Sweep", r);

    const std::string key = RegistryRootKey + "\\Layouts\\JVA\\Sweep";
    DWORD type = 0;
    EXPECT_EQ(Value(key, "Left", &type), 30u);
    EXPECT_EQ(type, REG_DWORD);
    EXPECT_EQ(Value(key, "Top"), 40u);
    EXPECT_EQ(Value(key, "Right"), 320u);
    EXPECT_EQ(Value(key, "Bottom"), 240u);
    EXPECT_TRUE(layout_.LayoutExists());

    // Starts with other numbers, so a read that fills in nothing cannot pass.
    OWL::TRect back(1, 2, 3, 4);
    // A second layout object reads the position, which shows that it comes from the registry and
    // not from state kept in layout_.
    ASSERT_TRUE(TScreenLayout("JVA", JVALayoutsSubKey).GetViewPosition("Sweep", back));
    EXPECT_EQ(back, OWL::TRect(30, 40, 320, 240));
    // Another layout of the same program key does not exist yet.
    EXPECT_FALSE(TScreenLayout("EMG", EMGLayoutsSubKey).LayoutExists());
}

TEST_F(ScreenLayoutTest, AWindowPartlyOffTheTopLeftIsSavedAtZero) {
    OWL::TRect r(-25, -8, 300, 200);
    layout_.SaveViewPosition("Zoom", r);
    // The save writes the corrected corner back into the caller's rectangle. Only the negative
    // left and top become 0; 300 and 200 stay.
    EXPECT_EQ(r, OWL::TRect(0, 0, 300, 200));
    OWL::TRect back;
    ASSERT_TRUE(layout_.GetViewPosition("Zoom", back));
    EXPECT_EQ(back, OWL::TRect(0, 0, 300, 200));
}

TEST_F(ScreenLayoutTest, OnlyTheLow16BitsOfAValueAreRead) {
    OWL::TRect r(10, 20, 70000, 300);
    layout_.SaveViewPosition("XY", r);
    OWL::TRect back;
    ASSERT_TRUE(layout_.GetViewPosition("XY", back));
    // 70000 is 0x11170; its low 16 bits are 0x1170, which is 4464.
    EXPECT_EQ(back, OWL::TRect(10, 20, 70000 - 65536, 300));
}

TEST_F(ScreenLayoutTest, AWindowNeverSavedLeavesTheRectangleAlone) {
    OWL::TRect r(5, 6, 7, 8);
    EXPECT_FALSE(layout_.GetViewPosition("Summary", r));
    EXPECT_EQ(r, OWL::TRect(5, 6, 7, 8));
}

TEST_F(ScreenLayoutTest, AMissingValueRepeatsTheOneReadBeforeIt) {
    OWL::TRect r(11, 22, 330, 440);
    layout_.SaveViewPosition("FFT", r);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, (RegistryRootKey + "\\Layouts\\JVA\\FFT").c_str(), 0,
                           KEY_WRITE, &key),
              ERROR_SUCCESS);
    // Two of the four values go while the key itself stays, so the read still reports success.
    RegDeleteValue(key, "Top");
    RegDeleteValue(key, "Bottom");
    RegCloseKey(key);
    OWL::TRect back;
    ASSERT_TRUE(layout_.GetViewPosition("FFT", back));
    // The order of reading is Left, Top, Right, Bottom. Top repeats Left's 11 and Bottom repeats
    // Right's 330.
    EXPECT_EQ(back, OWL::TRect(11, 11, 330, 330));
}

TEST_F(ScreenLayoutTest, NamesAreKeysNeverPaths) {
    OWL::TRect r(1, 2, 3, 4);
    // A path upwards, a nested path, an empty name and a bare separator are refused alike, both
    // when saving and when reading.
    for (const char* name : {"..\\..\\Views\\Sweep", "Sweep\\Zoom", "", "\\"}) {
        layout_.SaveViewPosition(name, r);
        OWL::TRect back(9, 9, 9, 9);
        EXPECT_FALSE(layout_.GetViewPosition(name, back)) << name;
        EXPECT_EQ(back, OWL::TRect(9, 9, 9, 9)) << name;
    }
    // The refused saves must not leave a key behind, neither under the layout nor under "Views",
    // where two steps up from "Layouts\JVA" would have led.
    EXPECT_EQ(SubKeyCount(RegistryRootKey + "\\Layouts\\JVA"), 0u);
    EXPECT_EQ(SubKeyCount(RegistryRootKey + "\\Views"), 0u);
    EXPECT_FALSE(TScreenLayout("JVA\\..", JVALayoutsSubKey).LayoutExists());
}

} // namespace
