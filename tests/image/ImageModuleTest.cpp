/*
 * Checks the resources built into the image library's module: its texts, menus, accelerator tables
 * and the properties dialog. The tests need no window, as they look entries up by number through
 * LoadImageString or GetResources and compare them with literal values. A changed id or reordered
 * entry in the module therefore has to be matched here.
 */
#include "image/ImageModule.h"
#include "platform/win/Resources.h"
#include "platform/win/WinMessages.h"

#include <gtest/gtest.h>

TEST(ImageModuleTest, StringTableHoldsTheLibrarysTexts) {
    const std::vector<std::pair<UINT, std::string>> strings = {
        {32200, "Attempted to load an unknown image format."},
        {32201, "Insufficient memory to load image."},
        {32202, "Unable to create image palette."},
        {32203, "Unable to create image."},
        {32204, "An error occurred while attempting to display an image."},
        {32206, "Could not find the image file %s."},
        {32207, "An error occurred while reading the image file."},
        {32208, "Image Error"},
        {24323, "Copies image to the clipboard."},
        {503, "Edit image title and description"},
    };
    for (const auto& [id, text] : strings) {
        EXPECT_EQ(clydib::LoadImageString(id), text) << id;
    }
    // 32205 is the gap in the run of ids from 32200 to 32208 listed above.
    EXPECT_EQ(clydib::LoadImageString(32205), "");
    EXPECT_STREQ(clydib::Module().GetName(), "CLYDIB");
}

TEST(ImageModuleTest, MenusAcceleratorsAndDialog) {
    const win::ResourceModule& r = clydib::Module().GetResources();
    const win::MenuTemplate* library = r.FindMenu(1007);
    // A failed lookup gives null, so each found pointer is asserted before it is dereferenced.
    ASSERT_NE(library, nullptr);
    ASSERT_EQ(library->items.size(), 1u);
    EXPECT_EQ(library->items[0].text, "&Options");
    EXPECT_EQ(library->items[0].children.at(0).text, "&Copy");

    const auto* view = r.FindAccelerators(500);
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->size(), 2u);
    EXPECT_EQ((*view)[1].key, 'R');
    EXPECT_EQ((*view)[1].command, 501);
    const auto* window = r.FindAccelerators(510);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->size(), 3u);
    const auto* copy = r.FindAccelerators(1007);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->at(0).key, VK_INSERT);
    // FVIRTKEY makes the key a virtual key code instead of a character, which VK_INSERT needs.
    EXPECT_EQ(copy->at(0).flags, FVIRTKEY | FCONTROL);

    const win::DialogTemplate* dialog = r.FindDialog(520);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->caption, "Image Properties");
    EXPECT_EQ(dialog->cx, 240);
    EXPECT_EQ(dialog->cy, 120);
    // Fatal on a mismatch, because the checks below index the items up to 5.
    ASSERT_EQ(dialog->items.size(), 6u);
    EXPECT_EQ(dialog->items[1].id, 522);
    EXPECT_EQ(dialog->items[1].cx, 206);
    EXPECT_EQ(dialog->items[3].id, 521);
    EXPECT_EQ(dialog->items[3].cy, 34);
    EXPECT_EQ(dialog->items[4].text, "OK");
    EXPECT_EQ(dialog->items[5].x, 146);
}
