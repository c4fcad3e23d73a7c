/*
 * Checks a background component through its flags, the pixels it paints and the number of times it
 * paints. Rendering goes through the uitest helpers into an image that the tests then sample at
 * fixed points. The paint count comes from a subclass that adds one and hands on to the real
 * paint, so a render served from the component's own image buffer leaves the count alone.
 */
#include "ui/foundation/QLBackgroundComponent.h"
#include "core/QLColours.h"

#include "QLTestSupport.h"
#include "QLUiTestSupport.h"

namespace
{
    /** A background that counts its paints. */
    struct CountingBackground : public QLBackgroundComponent
    {
        void paint (juce::Graphics& g) override
        {
            ++paints;
            QLBackgroundComponent::paint (g);
        }
        int paints = 0;
    };

    int brightness (juce::Colour c)
    {
        // Red, green and blue summed, 0 to 765, with alpha ignored; enough to order shades along
        // the gradient.
        return c.getRed() + c.getGreen() + c.getBlue();
    }
} // namespace

TEST (BackgroundComponent, IsOpaqueBufferedAndTransparentToTheMouse)
{
    QLBackgroundComponent background;
    // Both flags start true, so the call has to clear them for the test to pass.
    bool self = true, children = true;
    background.getInterceptsMouseClicks (self, children);

    EXPECT_TRUE (background.isOpaque());
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_NE (background.getCachedComponentImage(), nullptr);
    EXPECT_EQ (background.getShadow().getColour(), juce::Colour (0x33000000u));
    EXPECT_EQ (background.getShadow().getRadius(), 5);
    EXPECT_EQ (background.getShadow().getOffset(), juce::Point<int> (0, 5));
}

TEST (BackgroundComponent, PaintsFillEdgeShadowAndGradientPanel)
{
    QLBackgroundComponent background;
    background.setSize (1067, 800);
    const auto image = uitest::render (background);
    uitest::saveIfAsked (image, "background");

    EXPECT_EQ (image.getPixelAt (1, 1), QLColours::darkBackground) << "the fill outside the panel";
    EXPECT_EQ (image.getPixelAt (1065, 798), QLColours::darkBackground);

    // Panel: inset 15.66 pixels, the gradient running from top to bottom.
    const auto top = image.getPixelAt (533, 17);
    // With a height of 800 the panel runs from 15.66 to 784.34, so rows 17 and 782 lie just inside
    // its two ends.
    const auto bottom = image.getPixelAt (533, 782);
    EXPECT_LE (std::abs (brightness (top) - brightness (QLColours::backgroundShadeLight)), 6);
    EXPECT_LE (std::abs (brightness (bottom) - brightness (QLColours::backgroundShadeDark)), 6);
    EXPECT_GT (brightness (top), brightness (image.getPixelAt (533, 400)));
    EXPECT_GT (brightness (image.getPixelAt (533, 400)), brightness (bottom));

    // The shadow shows in the band below the panel, darker than the fill.
    EXPECT_LT (brightness (image.getPixelAt (533, 788)), brightness (QLColours::darkBackground));
}

TEST (BackgroundComponent, ZeroSizePaintsOnlyTheFill)
{
    QLBackgroundComponent background;
    background.setSize (0, 0);
    uitest::Canvas canvas (8, 8);
    // Paint is called directly with an 8 by 8 canvas: the fill covers the whole clip, even though
    // the component has no size.
    background.paint (canvas.g);

    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ (canvas.at (x, y), QLColours::darkBackground) << x << ", " << y;

    EXPECT_TRUE (background.getShadow().getCachedMask().isNull()) << "no shadow rendered";
}

TEST (BackgroundComponent, RepaintsOnlyWhenResized)
{
    juce::Component parent;
    parent.setSize (400, 300);
    CountingBackground background;
    background.setBounds (parent.getLocalBounds());
    parent.addAndMakeVisible (background);
    juce::Component cover;
    cover.setBounds (10, 10, 50, 50);
    parent.addAndMakeVisible (cover);

    uitest::render (parent);
    EXPECT_EQ (background.paints, 1);

    cover.setTopLeftPosition (100, 100);
    uitest::render (parent);
    EXPECT_EQ (background.paints, 1) << "a component moving over it does not re-render it";

    // A new size makes the image buffer stale, so the next render calls paint again.
    background.setSize (420, 315);
    uitest::render (parent);
    EXPECT_EQ (background.paints, 2);
}
