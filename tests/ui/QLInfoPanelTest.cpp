/*
 * Checks the info panel and its link buttons without a window: the text, order and addresses of
 * the links, their layout at one panel size, and what they paint. The panel derives its links'
 * bounds from its own size, so the layout and painting tests call setSize first and then read
 * bounds or pixels back. Painting goes into off-screen images, either for the panel with its
 * children or through paintButton with chosen mouse states. One test replaces a link's launcher
 * with a counter, so that a click can be followed without opening a page.
 */
#include "ui/foundation/QLInfoPanel.h"
#include "core/QLColours.h"
#include "ui/foundation/QLImageCache.h"

#include "QLTestSupport.h"
#include "QLUiTestSupport.h"

namespace
{
    // Stops at the first differing pixel. The size of a alone sets the range, so both images must
    // have the same size.
    bool sameImages (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    /** Pixels of an area that are not transparent. */
    int paintedPixels (const juce::Image& image, juce::Rectangle<int> area)
    {
        int n = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                n += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return n;
    }

    /** The info panel at the editor's default size below its header, on the window background. */
    juce::Image renderOnBackground (QLInfoPanel& panel)
    {
        // Takes its size from the panel, so the caller must have called setSize before.
        juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
        juce::Graphics g (image);
        g.fillAll (QLColours::backgroundShadeLight);
        // Paints the panel and then its child links, which paintButton on the panel alone would
        // leave out.
        panel.paintEntireComponent (g, false);
        return image;
    }
} // namespace

TEST (InfoPanel, LinksInOrderWithTheirPages)
{
    QLInfoPanel panel;
    // Indexed by link number below, so it needs an entry for each of the numLinks links, in the
    // panel's order.
    const char* texts[] = { "Manual", "Videos", "Support", "Website", "Forum", "Join Us" };

    for (int i = 0; i < QLInfoPanel::numLinks; ++i)
    {
        auto& link = panel.getLink (i);
        SCOPED_TRACE (texts[i]);
        EXPECT_EQ (link.getText(), texts[i]);
        EXPECT_EQ (link.getParentComponent(), &panel);
        EXPECT_TRUE (link.isVisible());
        EXPECT_EQ (link.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));
        // Query parameters are left out here, while the comparison after the loop includes them.
        EXPECT_TRUE (link.getUrl().toString (false).startsWith ("https://veltrace.example/"));
    }

    // Compared as text: the framework compares the URLs' empty post data through a null pointer.
    EXPECT_EQ (panel.getLink (0).getUrl().toString (true), panel.getLink (2).getUrl().toString (true))
        << "Manual and Support share a page";
}

TEST (InfoPanel, LinkRowLayout)
{
    QLInfoPanel panel;
    panel.setSize (1067, 732);

    // Row 0.939347 of the width, centred, in six cells with a margin of 0.002 of the width.
    const auto row = 0.939347f * 1067.0f;
    // At 1067 the row is about 1002.28 wide, a cell 167.05, and x starts at 32.36. Link 0 then
    // begins at 34.49, rounded to 34, and is 162.78 wide, rounded to 163.
    const auto cell = row / 6.0f;
    auto x = (1067.0f - row) * 0.5f;

    for (int i = 0; i < QLInfoPanel::numLinks; ++i)
    {
        const auto bounds = panel.getLink (i).getBounds();
        EXPECT_EQ (bounds.getX(), (int) std::lrintf (x + 2.134f)) << i;
        EXPECT_EQ (bounds.getWidth(), (int) std::lrintf (cell - 4.268f)) << i;
        EXPECT_EQ (bounds.getY(), (int) std::lrintf (0.35f * 732.0f));
        EXPECT_EQ (bounds.getHeight(), (int) std::lrintf (0.237368f * 732.0f));
        // Advances by the unrounded cell width, so rounding errors do not add up along the row.
        x += cell;
    }

    // Link 0 ends at 197 and link 1 starts at 202, so a gap remains after rounding.
    for (int i = 1; i < QLInfoPanel::numLinks; ++i)
        EXPECT_GT (panel.getLink (i).getX(), panel.getLink (i - 1).getRight());
}

TEST (InfoPanel, RendersTextsLinksAndLogo)
{
    QLInfoPanel panel;
    panel.setSize (1067, 732);
    const auto image = renderOnBackground (panel);
    uitest::saveIfAsked (image, "info_panel");

    uitest::Canvas plain (1067, 732);
    plain.g.fillAll (QLColours::backgroundShadeLight);
    // True as soon as one pixel departs from the bare background: this shows that something was
    // drawn in the area, not what it was.
    auto differs = [&] (juce::Rectangle<int> area)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y) != plain.at (x, y))
                    return true;
        return false;
    };

    EXPECT_TRUE (differs ({ 300, 70, 467, 30 })) << "version";
    EXPECT_TRUE (differs ({ 200, 150, 667, 25 })) << "heading";
    EXPECT_TRUE (differs ({ 100, 175, 867, 40 })) << "help text";
    EXPECT_TRUE (differs (panel.getLink (0).getBounds())) << "first link";
    EXPECT_TRUE (differs ({ 0, 615, 1067, 30 })) << "logo";
    EXPECT_TRUE (differs ({ 0, 641, 1067, 36 })) << "notice";
    // The first separator at x = 201.5 covers two columns in part.
    EXPECT_NE (image.getPixelAt (202, 300), QLColours::backgroundShadeLight) << "separator";
    // Column 200 lies between the right edge of link 0, at 197, and the separator, so it keeps the
    // exact fill colour.
    EXPECT_EQ (image.getPixelAt (200, 300), QLColours::backgroundShadeLight) << "beside the separator";
}

TEST (InfoPanel, LinkShowsItsHoverIconOnlyWhileTheMouseIsOver)
{
    QLInfoPanel panel;
    panel.setSize (1067, 732);

    for (int i = 0; i < QLInfoPanel::numLinks; ++i)
    {
        auto& link = panel.getLink (i);
        SCOPED_TRACE (link.getText());

        uitest::Canvas normal (link.getWidth(), link.getHeight());
        link.paintButton (normal.g, false, false);
        uitest::Canvas over (link.getWidth(), link.getHeight());
        link.paintButton (over.g, true, false);
        uitest::Canvas overDown (link.getWidth(), link.getHeight());
        link.paintButton (overDown.g, true, true);

        if (i == 0)
        {
            uitest::saveIfAsked (normal.image, "info_link_normal");
            uitest::saveIfAsked (over.image, "info_link_over");
        }

        // The band of the link that holds the icon. A link 174 high gives a top of 37 and a height
        // of 68, both cut down to whole pixels.
        const juce::Rectangle<int> icon (0, (int) (0.214864f * (float) link.getHeight()), link.getWidth(),
                                         (int) (0.391215f * (float) link.getHeight()));
        EXPECT_GT (paintedPixels (normal.image, icon), 0);
        EXPECT_GT (paintedPixels (over.image, icon), 0);
        EXPECT_FALSE (sameImages (normal.image, over.image));
        // Pressing the button while the mouse is over it changes nothing in the hover look.
        EXPECT_TRUE (sameImages (over.image, overDown.image));
    }
}

TEST (InfoPanel, ZeroSizesDrawNothingAndDoNotFail)
{
    QLInfoPanel panel;
    panel.setSize (0, 0);
    // The canvas has a real size although the components have none, so stray drawing would leave
    // alpha behind for the last check.
    uitest::Canvas canvas (4, 4);
    panel.paintButton (canvas.g, false, false);

    for (int i = 0; i < QLInfoPanel::numLinks; ++i)
    {
        auto& link = panel.getLink (i);
        EXPECT_TRUE (link.getBounds().isEmpty());
        link.paintButton (canvas.g, true, false);
    }

    EXPECT_EQ (canvas.maxAlpha ({ 0, 0, 4, 4 }), 0);
}

TEST (InfoPanel, EmptyAddressOpensNothing)
{
    int opened = 0;
    QLInfoPanel::QLHyperlinkButton link ("Empty", juce::URL(), nullptr, nullptr);
    link.launcher = [&] (const juce::URL&) { ++opened; };
    link.setSize (100, 100);

    uitest::Canvas canvas (100, 100);
    link.paintButton (canvas.g, true, false); // no icon: only the caption

    // The click is delivered through the message queue, so messages must be pumped before
    // counting; otherwise the count would be 0 whatever the link does.
    link.triggerClick();
    qltest::pumpMessages (20);
    EXPECT_EQ (opened, 0);
}
