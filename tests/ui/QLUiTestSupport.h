#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace uitest
{
    /** A transparent ARGB image with a context to paint into. */
    struct Canvas
    {
        Canvas (int w, int h)
            : image (juce::Image::ARGB, w, h, true)
            , g (image)
        {
        }

        juce::Colour at (int x, int y) const { return image.getPixelAt (x, y); }

        /** The largest alpha inside an area. */
        int maxAlpha (juce::Rectangle<int> area) const
        {
            int result = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    result = std::max (result, (int) image.getPixelAt (x, y).getAlpha());
            return result;
        }

        /** Whether any pixel inside an area has exactly this colour. */
        bool contains (juce::Rectangle<int> area, juce::Colour colour) const
        {
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                    if (image.getPixelAt (x, y) == colour)
                        return true;
            return false;
        }

        juce::Image image;
        juce::Graphics g;
    };

    /** A component painted whole into an image of its size. */
    inline juce::Image render (juce::Component& c)
    {
        juce::Image image (juce::Image::ARGB, std::max (1, c.getWidth()), std::max (1, c.getHeight()), true);
        juce::Graphics g (image);
        c.paintEntireComponent (g, false);
        return image;
    }

    /** Saves an image as PNG into the folder VELTRACE_RENDER_DIR names, if set, for a look at it. */
    inline void saveIfAsked (const juce::Image& image, const juce::String& name)
    {
        const auto dir = juce::SystemStats::getEnvironmentVariable ("VELTRACE_RENDER_DIR", {});
        if (dir.isEmpty())
            return;

        auto file = juce::File (dir).getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
} // namespace uitest
