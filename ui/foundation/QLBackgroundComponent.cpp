#include "ui/foundation/QLBackgroundComponent.h"

#include "core/QLColours.h"

#include <cmath>

namespace
{
    /** Rounds halves to even, as the layout's proportions do. */
    int nearest (float x) noexcept
    {
        return (int) std::lrintf (x);
    }

    /** A rounded box inset on every side of a w x h area; empty when nothing of it is left. */
    juce::Path makeRoundedBox (float inset, float w, float h, float corner)
    {
        const auto width = juce::jmax (0.0f, w - 2.0f * inset);
        const auto height = juce::jmax (0.0f, h - 2.0f * inset);
        juce::Path path;

        if (width > 0.0f && height > 0.0f)
            path.addRoundedRectangle (inset, inset, width, height, corner, corner, true, true, true, true);

        return path;
    }
} // namespace

QLBackgroundComponent::QLBackgroundComponent()
    : shadow (juce::Colour (0x33000000u), 5, { 0, 5 })
{
    setOpaque (true);
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
}

QLBackgroundComponent::~QLBackgroundComponent() = default;

void QLBackgroundComponent::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.fillAll (QLColours::darkBackground);

    {
        juce::Graphics::ScopedSaveState state (g);

        const auto d = 0.013f * w;
        const auto edge = makeRoundedBox (d, w, h, d);

        // Only the band along the edges shows the shadow.
        const auto s = nearest (0.03f * (float) getWidth());
        g.excludeClipRegion ({ s, s, juce::jmax (0, nearest (w) - 2 * s), juce::jmax (0, nearest (h) - 2 * s) });
        if (! edge.isEmpty())
            shadow.drawForPath (g, edge);
    }

    const auto e = 0.014672900550067425f * w;
    const auto corner = 0.009f * w;
    const auto panel = makeRoundedBox (e, w, h, corner);
    g.setGradientFill (juce::ColourGradient (QLColours::backgroundShadeLight, 0.0f, 0.0f,
                                             QLColours::backgroundShadeDark, 0.0f, h, false));
    if (! panel.isEmpty())
        g.fillPath (panel);
}
