/*
 * Paints a linear slider as two images in one rectangle, each clipped at the thumb position, with
 * a filled circle on top. If either image is unavailable, the circle alone is drawn.
 */
#include "ui/sequencer/QLComplexitySliderLAF.h"

#include "ui/foundation/QLImageCache.h"
#include "ui/foundation/QLImageFit.h"

void QLComplexitySliderLAF::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                              float, float, juce::Slider::SliderStyle, juce::Slider& slider)
{
    const auto p = sliderPos;
    // A height of 20 gives a 13 high track starting 3.5 below y, and a thumb 10.4 across.
    const auto t = 0.65f * (float) height;
    const auto trackTop = (float) y + (float) height / 2.0f - t / 2.0f;
    const auto d = 0.8f * t;

    auto& images = QLImageCache::getInstance();
    const auto* off = images.tolvaneComplexitySliderBackgroundOff.get();
    const auto* on = images.tolvaneComplexitySliderBackgroundOn.get();

    if (off != nullptr && on != nullptr)
    {
        // The inset comes from the slider's full height: 20 % of 20 is 4, which leaves 13 - 8 = 5
        // for the images.
        const auto c = trackCornerPercent * 0.01f * (float) slider.getHeight();
        const auto imageHeight = juce::jmax (0.0f, t - 2.0f * c);
        const juce::Rectangle<float> area ((float) x, trackTop + c, (float) juce::jmax (0, width), imageHeight);

        // Both images fill the same rectangle, so they line up; the clip cuts them at the thumb.
        const auto drawClipped = [&] (const juce::Drawable& image, juce::Rectangle<float> clip)
        {
            if (clip.isEmpty() || ! QLImageFit::canFitInto (area)
                || ! QLImageFit::canFitInto (image.getDrawableBounds()))
                return;

            juce::Graphics::ScopedSaveState state (g);
            juce::Path clipPath;
            clipPath.addRectangle (clip);
            g.reduceClipRegion (clipPath);
            image.drawWithin (g, area, juce::RectanglePlacement::centred | juce::RectanglePlacement::fillDestination,
                              1.0f);
        };

        // This clip may reach past the area's right edge, but the image is fitted to the area and
        // ends there.
        drawClipped (*off, { p, trackTop + c, (float) juce::jmax (0, width), imageHeight });
        // With x = 10 and p = 60 the clip spans 10 to 60; with p at or left of x its width is 0
        // and nothing is drawn.
        drawClipped (*on, { juce::jmin (p, (float) x), trackTop + c, juce::jmax (0.0f, p - (float) x), imageHeight });
    }

    g.setColour (juce::Colour (0xfffdf9bcu));
    g.fillEllipse (p - d / 2.0f, trackTop + t / 2.0f - d / 2.0f, d, d);
}
