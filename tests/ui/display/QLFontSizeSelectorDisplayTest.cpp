/*
 * Checks that pressing a font size button changes the global font height and repaints the whole
 * window. Two nested probes record the height that the font function returns while they paint, so
 * the test observes both the new setting and the repaint through one value.
 */
#include "QLTestSupport.h"

#include "ui/foundation/QLFontSizeSelector.h"
#include "ui/foundation/QLFonts.h"
#include "ui/foundation/QLGlobalSettings.h"

#include "core/QLAppFolders.h"

namespace widgettest
{
    /** Remembers the font height it would draw with at its last paint. */
    struct FontProbe : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            // Asks for a base height of 10; the extra height from the global settings is added to
            // it, so 2 extra gives 12.
            paintedHeight = getExtraBoldFont (10.0f).getHeight();
            g.fillAll (juce::Colours::darkgrey);
        }

        // Zero means not painted yet, which the test uses to wait for the first paint.
        float paintedHeight = 0.0f;
    };

    class FontSizeSelectorDisplayTest : public qltest::MessageThreadTest
    {
    protected:
        void TearDown() override
        {
            // The setting is global and is kept in a file, so both are reset for the tests that
            // follow.
            QLGlobalSettings::getInstance().setExtraFontHeight (0);
            QLAppFolders::get().supportFolder.getChildFile ("settings.qlx").deleteFile();
            qltest::MessageThreadTest::TearDown();
        }
    };
} // namespace widgettest

using namespace widgettest;

TEST_F (FontSizeSelectorDisplayTest, AClickRepaintsTheWindowWithTheNewFonts)
{
    juce::Component window;
    FontProbe panel, nested;
    QLFontSizeSelector selector;
    window.addAndMakeVisible (panel);
    panel.addAndMakeVisible (nested);
    panel.addAndMakeVisible (selector);
    window.setBounds (100, 100, 400, 200);
    panel.setBounds (0, 0, 400, 200);
    nested.setBounds (10, 10, 100, 50);
    selector.setBounds (10, 100, 300, 36);
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);

    ASSERT_TRUE (qltest::pumpUntil ([&] { return nested.paintedHeight > 0.0f; }, 3000));
    EXPECT_FLOAT_EQ (nested.paintedHeight, 10.0f);

    auto& button = *selector.buttons[2];
    const auto centre = button.getLocalBounds().getCentre().toFloat();
    const auto now = juce::Time::getCurrentTime();
    // The handler is called directly instead of going through the window, and the press alone is
    // enough to choose the size.
    button.mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), centre,
                                        juce::ModifierKeys::leftButtonModifier, juce::MouseInputSource::defaultPressure,
                                        0.0f, 0.0f, 0.0f, 0.0f, &button, &button, now, centre, now, 1, false));

    EXPECT_TRUE (
        qltest::pumpUntil ([&] { return nested.paintedHeight == 12.0f && panel.paintedHeight == 12.0f; }, 3000));
    EXPECT_TRUE (button.getToggleState());
    window.removeFromDesktop();
}
