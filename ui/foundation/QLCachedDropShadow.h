#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

/** Paints the soft shadow of a path from a blurred single-channel mask that it keeps between paints:
    the mask is rendered again only when the path or its placement changes. The whole shadow is always
    rendered, whatever the clip region, so the mask stays valid for any later clip. [message thread] */
class QLCachedDropShadow
{
public:
    /** Areas wider or higher than this, in pixels, or larger in total, draw nothing. */
    static constexpr int maxMaskSide = 16384;
    static constexpr int64_t maxMaskPixels = int64_t (1) << 25;

    /** colour: its alpha is the shadow's strength; radius: blur radius and growth of the shadow area in
        pixels (at least 0); offset: shift of the shadow against the path. */
    QLCachedDropShadow (juce::Colour colour, int radius, juce::Point<int> offset);
    ~QLCachedDropShadow();

    /** Paints the shadow of the path into g, rendering the mask only if the path or its area changed.
        A path whose bounds are not finite or too large draws nothing. [message thread] */
    void drawForPath (juce::Graphics& g, const juce::Path& path);

    /** The mask of the last render (null before the first); for inspection. [message thread] */
    const juce::Image& getCachedMask() const noexcept { return cachedMask; }

    /** The area of the last render, in the drawing context's coordinates. [message thread] */
    juce::Rectangle<int> getLastArea() const noexcept { return lastArea; }

    juce::Colour getColour() const noexcept { return colour; }
    int getRadius() const noexcept { return radius; }
    juce::Point<int> getOffset() const noexcept { return offset; }

private:
    const juce::Colour colour;
    const int radius;
    const juce::Point<int> offset;
    juce::Path lastPath;
    juce::Rectangle<int> lastArea;
    juce::Image cachedMask;

    JUCE_DECLARE_NON_COPYABLE (QLCachedDropShadow)
};

/** The cache test of the shadow: equal winding rules and element kinds, and coordinates that match
    within a relative tolerance of 2^-23 (or the smallest normal float); non-finite coordinates match
    only when exactly equal. Paths without a line or curve are all equal. [any thread] */
bool pathsApproximatelyEqual (const juce::Path& a, const juce::Path& b);

/** Blurs a single-channel image in place with the Stack Blur algorithm; radius limited to 2..254.
    Pixels beyond the edges repeat the edge pixel. Other formats and empty images stay unchanged.
    [any thread, one image per thread] */
void applyStackBlur (juce::Image& mask, int radius);

/** Stack Blur's division by the kernel weight (r + 1)^2 as (sum * multiplier) >> shift, r = 0..254. */
struct QLStackBlurTables
{
    std::array<uint16_t, 255> multiplier;
    std::array<uint8_t, 255> shift;

    static const QLStackBlurTables& get();
};

/** Blurs one line of len pixels, stride bytes apart, in place with radius r (2..254). [any thread] */
void applyStackBlurToLine (uint8_t* line, int len, int stride, int r);
