// The chewing prompt follows the side chosen for the recording.

#include "app/acquisition/ChewingPrompt.h"

#include <gtest/gtest.h>

// Each prompt goes through PromptForChewingSide and the whole returned text is compared, so the
// wording around the side is checked as well as the side itself.
TEST(ChewingPromptTest, NamesTheChosenSide) {
    struct Case {
        const char* Prompt;
        bool Left;
        const char* Shown;
    };
    // A prompt that already names the chosen side comes back unchanged, each occurrence is
    // replaced with its capital kept, and an empty prompt stays empty.
    const Case cases[] = {
        {"Chew the gum on your right side.", true, "Chew the gum on your left side."},
        {"Chew the gum on your right side.", false, "Chew the gum on your right side."},
        {"Chew the gum on your left side.", false, "Chew the gum on your right side."},
        {"Right side first, then the right side again.", true, "Left side first, then the left side again."},
        {"Chew normally.", true, "Chew normally."},
        {"", false, ""},
        // Other words are left alone.
        {"Bright sides and outright sideways", true, "Bright sides and outright sideways"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(calyra::PromptForChewingSide(c.Prompt, c.Left), c.Shown) << c.Prompt << " left " << c.Left;
    }
}
