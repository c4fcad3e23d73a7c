/*
 * Clicks the centre of each link in the info panel and checks which address reaches openLink. The
 * fixture replaces that callback with a recorder, so the test reads addresses from a list and
 * opens no page itself.
 */
#include "ui/foundation/QLInfoPanel.h"

#include "QLDisplayTestSupport.h"
#include "QLTestSupport.h"

namespace menutest
{
    /** The info panel filling a focused window of its own. */
    class InfoPanelTest : public displaytest::FocusedWindowTest
    {
    protected:
        void SetUp() override
        {
            displaytest::FocusedWindowTest::SetUp();
            panel.setBounds (window.getLocalBounds());
            panel.openLink = [this] (const juce::URL& url) { opened.add (url.toString (false)); };
            window.addAndMakeVisible (panel);
        }

        QLInfoPanel panel;
        juce::StringArray opened;
    };
} // namespace menutest

using menutest::InfoPanelTest;

TEST_F (InfoPanelTest, EachLinkOpensItsPageOnce)
{
    // Matched to the links by index, not as a set: the manual is expected for both link 0 and link
    // 2.
    const juce::StringArray expected { "https://veltrace.example/manual", "https://veltrace.example/videos",
                                       "https://veltrace.example/manual", "https://veltrace.example/",
                                       "https://veltrace.example/forum",  "https://veltrace.example/newsletter" };

    for (int i = 0; i < QLInfoPanel::numLinks; ++i)
    {
        SCOPED_TRACE (panel.getLink (i).getText());
        // Emptied before each click, so a size of 1 means this link fired exactly once and entry 0
        // is its own.
        opened.clear();
        click (panel.getLink (i).getBounds().getCentre());
        ASSERT_EQ (opened.size(), 1);
        EXPECT_EQ (opened[0], expected[i]);
    }

    opened.clear();
    click ({ 5, 5 });
    EXPECT_TRUE (opened.isEmpty()) << "the panel itself opens nothing";
}
