/*
 * Clicks the font size selector and follows the effect through the global setting, the font
 * functions, the settings file and the layout of the whole window. A chain of nested recorders
 * writes each resized() call into one list, which shows both which components were laid out and in
 * what order. The setting sits in a singleton and on disk, so the fixture puts both back after
 * each test. Further tests cover how a stored value picks a button and how the three buttons share
 * the width.
 */
#include "QLTestSupport.h"
#include "QLWidgetTestSupport.h"

#include "ui/foundation/QLFontSizeSelector.h"
#include "ui/foundation/QLFonts.h"
#include "ui/foundation/QLGlobalSettings.h"

#include "core/QLAppFolders.h"

#include <vector>

namespace widgettest
{
    /** Records, in one shared list, when each component is laid out. */
    struct LayoutRecorder : juce::Component
    {
        LayoutRecorder (const juce::String& name, std::vector<juce::String>& logToUse)
            : juce::Component (name)
            , log (logToUse)
        {
        }

        // Noted on each call, so a component laid out twice would appear twice in the list.
        void resized() override { log.push_back (getName()); }

        // Owned by the test, which must declare it before the recorders so that it outlives them.
        std::vector<juce::String>& log;
    };

    class FontSizeSelectorTest : public qltest::MessageThreadTest
    {
    protected:
        // The singleton survives the test, so a height left at 20 would make fonts in later tests
        // 20 % taller. The base class is torn down last.
        void TearDown() override
        {
            QLGlobalSettings::getInstance().setExtraFontHeight (0);
            settingsFile().deleteFile();
            qltest::MessageThreadTest::TearDown();
        }

        static juce::File settingsFile() { return QLAppFolders::get().supportFolder.getChildFile ("settings.qlx"); }
    };
} // namespace widgettest

using namespace widgettest;

TEST_F (FontSizeSelectorTest, PlusTwentyPercentSavesAndRelaysTheWholeWindow)
{
    // Ends the test body before the click can write a file if the settings path lies outside the
    // test home.
    ASSERT_TRUE (settingsFile().getFullPathName().startsWith (qltest::getTestHome().getFullPathName()));
    EXPECT_FLOAT_EQ (getExtraBoldFont (10.0f).getHeight(), 10.0f);

    // window > panel > (inner > leaf, selector)
    std::vector<juce::String> log;
    LayoutRecorder window ("window", log), panel ("panel", log), inner ("inner", log), leaf ("leaf", log);
    QLFontSizeSelector selector;
    window.addAndMakeVisible (panel);
    panel.addAndMakeVisible (inner);
    inner.addAndMakeVisible (leaf);
    panel.addAndMakeVisible (selector);
    window.setBounds (0, 0, 400, 300);
    selector.setBounds (0, 0, 300, 30);
    EXPECT_TRUE (selector.buttons[0]->getToggleState());
    // Building the tree already caused layouts; what counts is what the click adds.
    log.clear();

    click (*selector.buttons[2], leftButton);

    // Children come before their parents, and each component appears exactly once although the
    // selector sits two levels below the window.
    EXPECT_EQ (log, (std::vector<juce::String> { "leaf", "inner", "panel", "window" }));
    EXPECT_TRUE (selector.buttons[2]->getToggleState());
    EXPECT_FALSE (selector.buttons[0]->getToggleState());
    EXPECT_EQ (QLGlobalSettings::getInstance().getExtraFontHeight(), 20);
    // 10 * (1 + 20 / 100) = 12, the same for each of the three font families.
    EXPECT_FLOAT_EQ (getExtraBoldFont (10.0f).getHeight(), 12.0f);
    EXPECT_FLOAT_EQ (getRegularFont (10.0f).getHeight(), 12.0f);
    EXPECT_FLOAT_EQ (getAvantGardeBoldFont (10.0f).getHeight(), 12.0f);

    auto root = juce::parseXML (settingsFile());
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (root->getTagName(), "veltraceSettings");
    EXPECT_EQ (root->getStringAttribute ("extraFontHeight"), "20");

    // Clicking the button that is on writes the file again.
    settingsFile().deleteFile();
    click (*selector.buttons[2], leftButton);
    EXPECT_TRUE (settingsFile().existsAsFile());
    EXPECT_TRUE (selector.buttons[2]->getToggleState());
}

// Building a selector must show the stored value without writing it back. The value 15 has no
// button of its own and selects the +10% one.
TEST_F (FontSizeSelectorTest, StoredSettingSelectsItsButtonWithoutSaving)
{
    struct Case
    {
        int stored, selected;
    };
    for (const auto& c : { Case { 0, 0 }, Case { 10, 1 }, Case { 15, 1 }, Case { 20, 2 } })
    {
        QLGlobalSettings::getInstance().setExtraFontHeight (c.stored);
        // Removed after the setter has run, so a file found later can only come from the selector.
        settingsFile().deleteFile();
        QLFontSizeSelector selector;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ (selector.buttons[(size_t) i]->getToggleState(), i == c.selected) << c.stored;
        EXPECT_FALSE (settingsFile().exists());
    }
}

TEST_F (FontSizeSelectorTest, ThirdsAndLook)
{
    QLFontSizeSelector selector;
    selector.setBounds (0, 0, 100, 30);
    // 100 does not divide by three: the widths are 33, 34 and 33, with the spare pixel in the
    // middle and no gap between neighbours.
    EXPECT_EQ (selector.buttons[0]->getBounds(), juce::Rectangle<int> (0, 0, 33, 30));
    EXPECT_EQ (selector.buttons[1]->getBounds(), juce::Rectangle<int> (33, 0, 34, 30));
    EXPECT_EQ (selector.buttons[2]->getBounds(), juce::Rectangle<int> (67, 0, 33, 30));
    EXPECT_EQ (selector.buttons[1]->getButtonText(), "+10%");
    EXPECT_EQ (selector.buttons[0]->getRadioGroupId(), QLFontSizeSelector::radioGroup);
    // The text height follows the button height: 0.385 * 30 = 11.55.
    EXPECT_FLOAT_EQ (selector.look.getTextButtonFont (*selector.buttons[0], 0).getHeight(), 0.385f * 30.0f);

    const auto image = render (selector);
    // Both sides get full alpha, so the colour is compared and the opacity is left out.
    EXPECT_EQ (image.getPixelAt (50, 1).withAlpha ((juce::uint8) 0xff),
               juce::Colour (0xff373743).withAlpha ((juce::uint8) 0xff));

    selector.buttons[1]->setToggleState (true, juce::dontSendNotification);
    selector.setBounds (0, 0, 300, 36);
    saveForInspection (render (selector), "font-size-selector");
}
