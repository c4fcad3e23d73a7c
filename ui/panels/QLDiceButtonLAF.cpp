/*
 * Paints the button as centred circles sized from its height alone: an outer disc, a shadow and an
 * inner disc that brightens when toggled on. The shadow object is kept between paints and shared
 * by whatever buttons use this look.
 */
#include "ui/panels/QLDiceButtonLAF.h"

namespace
{
    const juce::Colour shadowColour (0x61000000);
    constexpr int shadowRadius = 15;
} // namespace

QLDiceButtonLAF::QLDiceButtonLAF()
    : shadow (std::make_unique<QLCachedDropShadow> (shadowColour, shadowRadius, juce::Point<int>()))
{
}

void QLDiceButtonLAF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool)
{
    const auto W = button.getWidth();
    const auto H = button.getHeight();
    const auto fh = (float) H;

    // Sizes are truncated to whole pixels: a height of 160 gives an outer disc of 110, an inner
    // one of 88 and a shadow circle of 90.
    const auto d = (int) (0.693f * fh);
    const auto dx = (float) ((W - d) / 2);
    const auto dy = (float) ((H - d) / 2);
    g.setGradientFill (
        juce::ColourGradient::vertical (juce::Colour (0xff474756), dy, juce::Colour (0xff2d2d37), dy + (float) d));
    g.fillEllipse (dx, dy, (float) d, (float) d);

    const auto l = (int) (0.556f * fh);
    const auto w = (int) (0.01f * fh);
    const juce::Point<int> offset (0, (int) (0.04f * fh));
    // The offset follows the height, so the cached shadow is replaced only when the truncated
    // value changes.
    if (shadow->getOffset() != offset)
        shadow = std::make_unique<QLCachedDropShadow> (shadowColour, shadowRadius, offset);
    juce::Path shadowCircle;
    const auto side = (float) juce::jmax (0, l + 2 * w);
    shadowCircle.addEllipse ((float) ((W - l) / 2 - w), (float) ((H - l) / 2 - w), side, side);
    shadow->drawForPath (g, shadowCircle);

    const auto mx = (float) ((W - l) / 2);
    const auto my = (float) ((H - l) / 2);
    const auto fl = (float) l;
    juce::Path inner;
    inner.addEllipse (mx, my, fl, fl);

    const auto on = button.getToggleState();
    const auto shade = [on] (juce::uint32 argb)
    { return on ? juce::Colour (argb).brighter (0.1f) : juce::Colour (argb); };

    // The second fill sits 1.1 pixels lower; the clip trims its overhang, leaving a thin
    // flat-coloured rim on top.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (inner);
    g.setColour (shade (0xff4e4e5c));
    g.fillEllipse (mx, my, fl, fl);
    g.setGradientFill (juce::ColourGradient::vertical (shade (0xff5c5c70), my, shade (0xff424251), my + fl));
    g.fillEllipse (mx, my + 1.1f, fl, fl);
}
