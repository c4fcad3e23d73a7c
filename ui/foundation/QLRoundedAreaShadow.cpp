/*
 * Draws the rim of a panel's shadow, with the shape's inset, offset and corner size scaled from
 * the area's height so that they keep their proportions.
 */
#include "ui/foundation/QLRoundedAreaShadow.h"

void drawRoundedAreaShadow (juce::Graphics& g, QLCachedDropShadow& shadow, const juce::Rectangle<float>& area,
                            float cornerPercent)
{
    const juce::Graphics::ScopedSaveState state (g);

    // At a height of 100 the shape shrinks by 1.4 pixels a side, and a vertical offset of 1 moves
    // it down by 0.5.
    const auto s = area.getHeight() * 0.014f;
    juce::Path shape;
    shape.addRoundedRectangle (area.getX() + s,
                               area.getY() + s + (float) shadow.getOffset().y * area.getHeight() * 0.005f,
                               std::max (area.getWidth() - 2.0f * s, 0.0f),
                               std::max (area.getHeight() - 2.0f * s, 0.0f), cornerPercent * 0.01f * area.getHeight());

    // The quarter of the width is the inset on both axes.
    const auto q = area.getWidth() * 0.25f;
    const juce::Rectangle<int> hole (juce::roundToInt (area.getX() + q), juce::roundToInt (area.getY() + q),
                                     juce::roundToInt (std::max (area.getWidth() - 2.0f * q, 0.0f)),
                                     juce::roundToInt (std::max (area.getHeight() - 2.0f * q, 0.0f)));

    // An area at least twice as wide as high has no hole: 200 by 100 gives an inset of 50 and a
    // height of 0.
    if (! hole.isEmpty())
        g.excludeClipRegion (hole);

    shadow.drawForPath (g, shape);
}
