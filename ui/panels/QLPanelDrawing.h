#pragma once

#include "core/QLColours.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace QLPanelDrawing
{
    /** Fills a rounded panel of the palette inside area, corner 1.6 % of its shorter side (at least 3),
        with a one-pixel outline. [message thread] */
    inline void drawPanel (juce::Graphics& g, juce::Rectangle<float> area,
                           juce::Colour fill = QLColours::panelBackground)
    {
        if (area.isEmpty())
            return;

        const auto corner = juce::jmax (3.0f, 0.016f * juce::jmin (area.getWidth(), area.getHeight()) * 4.0f);
        g.setColour (fill);
        g.fillRoundedRectangle (area.reduced (0.5f), corner);
        g.setColour (QLColours::sectionOutline);
        g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);
    }
} // namespace QLPanelDrawing
