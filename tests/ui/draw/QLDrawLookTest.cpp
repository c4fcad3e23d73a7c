/*
 * Renders buttons that use QLDrawLook into images and checks single pixels and the font height.
 * Toggle bundles the look, a parent and a button at a given scale, so a test can change the toggle
 * state or disable the parent and render again.
 */
#include "ui/draw/QLDrawLook.h"

#include "../widgets/QLWidgetTestSupport.h"
#include "QLTestSupport.h"

namespace
{
    using DrawLook = qltest::MessageThreadTest;

    constexpr juce::uint32 tickArgb = 0xFFFDF9BC;

    /** A toggle of the editor's toolbar drawn with the look at a scale. */
    struct Toggle
    {
        explicit Toggle (float scale)
        {
            look.scale = scale;
            look.setColour (juce::ToggleButton::tickColourId, juce::Colour (tickArgb));
            parent.setSize (200, 40);
            parent.addAndMakeVisible (button);
            button.setLookAndFeel (&look);
            button.setBounds (0, 0, 120, 24);
        }
        ~Toggle() { button.setLookAndFeel (nullptr); }

        // Declared first, so it is destroyed last and outlives the button that points to it.
        QLDrawLook look;
        juce::Component parent;
        juce::ToggleButton button { "X SNAP" };
    };
} // namespace

TEST_F (DrawLook, TheToggleFillsItsInnerCircleOnlyWhenOn)
{
    for (const auto scale : { 1.0f, 0.5f })
    {
        SCOPED_TRACE (scale);
        Toggle t (scale);
        // The circle's centre scales only horizontally: x is 7 at scale 1 and 3 (3.5 truncated) at
        // 0.5, while y stays at half the button's height of 24.
        const auto centre = juce::Point<int> ((int) (7.0f * scale), 12);

        auto image = widgettest::render (t.button);
        EXPECT_EQ (image.getPixelAt (centre.x, centre.y), juce::Colour (QLDrawLook::toggleBoxArgb));
        EXPECT_EQ (image.getPixelAt ((int) (16.0f * scale), 12).getAlpha(), 0) << "d = 14 x scale";

        t.button.setToggleState (true, juce::dontSendNotification);
        image = widgettest::render (t.button);
        EXPECT_EQ (image.getPixelAt (centre.x, centre.y), juce::Colour (tickArgb));
    }
}

TEST_F (DrawLook, ADisabledParentHalvesTheAlpha)
{
    Toggle t (1.0f);
    t.parent.setEnabled (false);
    const auto image = widgettest::render (t.button);
    // The button itself was not disabled; its state follows from the parent. Half of 255 is 127.5,
    // hence 128 with a tolerance of 1.
    EXPECT_NEAR (image.getPixelAt (7, 12).getAlpha(), 128, 1);
}

TEST_F (DrawLook, ButtonTextsUseTheScaledExtraBoldFontWithoutBackground)
{
    QLDrawLook look;
    look.scale = 0.5f;
    juce::TextButton button ("SHAPE PRESETS");
    button.setSize (156, 24);
    button.setLookAndFeel (&look);

    EXPECT_NEAR (look.getTextButtonFont (button, 24).getHeight(), 0.5f * 14.3f, 0.5f);
    const auto image = widgettest::render (button);
    EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0) << "no background";
    button.setLookAndFeel (nullptr);
}
