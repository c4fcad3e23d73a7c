#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

/** Fitting drawables into boxes without singular transforms. [message thread] */
struct QLImageFit
{
    /** True when an image can be fitted into the box: finite, with positive width and height. */
    static bool canFitInto (juce::Rectangle<float> box) noexcept
    {
        return std::isfinite (box.getX()) && std::isfinite (box.getY()) && std::isfinite (box.getWidth())
               && std::isfinite (box.getHeight()) && box.getWidth() > 0.0f && box.getHeight() > 0.0f;
    }

    /** The box itself, or an empty box (which the framework's fitting skips) when it cannot be used. */
    static juce::Rectangle<float> usable (juce::Rectangle<float> box) noexcept
    {
        return canFitInto (box) ? box : juce::Rectangle<float>();
    }

    /** Draws the drawable fitted into the box, centred, keeping its proportions; nothing for an
        unusable box or a drawable without area. */
    static void drawWithin (juce::Graphics& g, const juce::Drawable& drawable, juce::Rectangle<float> box,
                            float opacity)
    {
        const auto source = drawable.getDrawableBounds();

        if (! canFitInto (box) || ! canFitInto (source))
            return;

        drawable.drawWithin (g, box, juce::RectanglePlacement::centred, opacity);
    }
};
