#pragma once

#include "core/QLColours.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace QLPanelDrawing
{
    /** Fills a rounded panel of the palette inside area, corner a tenth of its shorter side (3 to 10 pixels),
        with a one-pixel outline. [message thread] */
    inline void drawPanel (juce::Graphics& g, juce::Rectangle<float> area,
                           juce::Colour fill = QLColours::panelBackground)
    {
        if (area.isEmpty())
            return;

        const auto corner = juce::jlimit (3.0f, 10.0f, 0.1f * juce::jmin (area.getWidth(), area.getHeight()));
        g.setColour (fill);
        g.fillRoundedRectangle (area.reduced (0.5f), corner);
        g.setColour (QLColours::sectionOutline);
        g.drawRoundedRectangle (area.reduced (0.5f), corner, 1.0f);
    }
} // namespace QLPanelDrawing
