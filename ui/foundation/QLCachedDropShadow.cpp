/*
 * Turns a path into a blurred alpha mask and paints it in the shadow colour. drawForPath works out
 * the shadow's area, then asks pathsApproximatelyEqual whether the kept mask still serves; if not,
 * it fills the shifted path in white and hands the mask to applyStackBlur. That blurs the rows and
 * then the columns in place, line by line, dividing with the constants of QLStackBlurTables. Mask,
 * path and area are replaced together, so they describe the same render.
 */
#include "ui/foundation/QLCachedDropShadow.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    // Rounded containers of bounds beyond this no longer fit the area arithmetic in int.
    constexpr float maxCoordinate = 1.0e7f;

    bool coordinatesMatch (float a, float b) noexcept
    {
        // Infinities need this branch, as their difference would be NaN and fail the test below. A
        // NaN matches nothing, not even itself.
        if (! std::isfinite (a) || ! std::isfinite (b))
            return a == b;

        // Near 1000 the tolerance is about 0.000119 and neighbouring floats lie 0.000061 apart, so
        // one rounding step matches and two do not. The absolute floor serves values around zero.
        const auto difference = std::abs (a - b);
        return difference <= std::numeric_limits<float>::min()
               || difference <= std::numeric_limits<float>::epsilon() * std::max (std::abs (a), std::abs (b));
    }

    bool hasSegment (const juce::Path& p)
    {
        for (juce::Path::Iterator it (p); it.next();)
            if (it.elementType == juce::Path::Iterator::lineTo || it.elementType == juce::Path::Iterator::quadraticTo
                || it.elementType == juce::Path::Iterator::cubicTo)
                return true;

        return false;
    }

    int pointsOf (juce::Path::Iterator::PathElementType type) noexcept
    {
        switch (type)
        {
            case juce::Path::Iterator::startNewSubPath:
            case juce::Path::Iterator::lineTo: return 1;
            case juce::Path::Iterator::quadraticTo: return 2;
            case juce::Path::Iterator::cubicTo: return 3;
            case juce::Path::Iterator::closePath: return 0;
        }
        return 0;
    }
} // namespace

QLCachedDropShadow::QLCachedDropShadow (juce::Colour c, int r, juce::Point<int> o)
    : colour (c)
    , radius (juce::jlimit (0, 1 << 16, r))
    , offset (o)
{
}

QLCachedDropShadow::~QLCachedDropShadow() = default;

void QLCachedDropShadow::drawForPath (juce::Graphics& g, const juce::Path& path)
{
    const auto bounds = path.getBounds();

    if (! std::isfinite (bounds.getX()) || ! std::isfinite (bounds.getY()) || ! std::isfinite (bounds.getRight())
        || ! std::isfinite (bounds.getBottom()))
        return;

    if (std::abs (bounds.getX()) > maxCoordinate || std::abs (bounds.getY()) > maxCoordinate
        || std::abs (bounds.getRight()) > maxCoordinate || std::abs (bounds.getBottom()) > maxCoordinate)
        return;

    // 64-bit arithmetic: an extreme offset or radius must not wrap the area round.
    const auto left = (int64_t) std::floor (bounds.getX());
    const auto top = (int64_t) std::floor (bounds.getY());
    const auto right = (int64_t) std::ceil (bounds.getRight());
    const auto bottom = (int64_t) std::ceil (bounds.getBottom());
    // Example: a path from 10.5 to 20.2 with radius 4 and offset 2 gives left 10, right 21, x = 10
    // + 2 - 4 - 1 = 7 and w = 11 + 8 + 2 = 21.
    const auto x = left + offset.x - radius - 1, y = top + offset.y - radius - 1;
    const auto w = (right - left) + 2 * (int64_t) radius + 2, h = (bottom - top) + 2 * (int64_t) radius + 2;

    if (w < 3 || h < 3)
        return;

    if (w > maxMaskSide || h > maxMaskSide || w * h > maxMaskPixels)
        return;

    constexpr int64_t intLimit = std::numeric_limits<int>::max() / 2;

    if (std::abs (x) > intLimit || std::abs (y) > intLimit)
        return;

    const juce::Rectangle<int> area ((int) x, (int) y, (int) w, (int) h);

    if (! (cachedMask.isValid() && area == lastArea && pathsApproximatelyEqual (path, lastPath)))
    {
        cachedMask = juce::Image (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true);

        {
            // The context has its own scope because its drawing must be finished before the blur
            // reads the pixels.
            juce::Graphics mg (cachedMask);
            mg.setColour (juce::Colours::white);
            mg.fillPath (path, juce::AffineTransform::translation ((float) (offset.x - area.getX()),
                                                                   (float) (offset.y - area.getY())));
        }

        applyStackBlur (cachedMask, radius);
        lastArea = area;

        if (&path != &lastPath)
            lastPath = path;
    }

    if (g.isClipEmpty())
        return;

    g.setColour (colour);
    // The last argument makes the mask the alpha of the current colour, so the mask itself holds
    // no colour.
    g.drawImageAt (cachedMask, area.getX(), area.getY(), true);
}

bool pathsApproximatelyEqual (const juce::Path& a, const juce::Path& b)
{
    if (a.isUsingNonZeroWinding() != b.isUsingNonZeroWinding())
        return false;

    const auto aHasSegment = hasSegment (a), bHasSegment = hasSegment (b);

    if (! aHasSegment || ! bHasSegment)
        return aHasSegment == bHasSegment;

    juce::Path::Iterator ia (a), ib (b);

    for (;;)
    {
        const auto moreA = ia.next(), moreB = ib.next();

        if (moreA != moreB)
            return false;

        if (! moreA)
            return true;

        if (ia.elementType != ib.elementType)
            return false;

        // The iterator sets just the coordinates its element uses and may keep older ones in the
        // rest, hence the limit of 2 * pointsOf below.
        const float pa[] = { ia.x1, ia.y1, ia.x2, ia.y2, ia.x3, ia.y3 };
        const float pb[] = { ib.x1, ib.y1, ib.x2, ib.y2, ib.x3, ib.y3 };

        for (int i = 0; i < 2 * pointsOf (ia.elementType); ++i)
            if (! coordinatesMatch (pa[i], pb[i]))
                return false;
    }
}

const QLStackBlurTables& QLStackBlurTables::get()
{
    static const QLStackBlurTables tables = []
    {
        QLStackBlurTables t {};

        for (int r = 0; r < 255; ++r)
        {
            // For r = 2 the weight is 9: 4096 / 9 rounds up to 456 and 8192 / 9 to 911, so the
            // shift is 12 and the multiplier 456. A white line sums to 2295, and 2295 * 456 >> 12
            // is 255; a multiplier of 455 would give 254.
            const auto weight = (uint64_t) (r + 1) * (uint64_t) (r + 1);
            int s = 0;

            // The largest shift whose rounded-up quotient still fits in 512.
            while ((((uint64_t) 1 << (s + 1)) + weight - 1) / weight <= 512)
                ++s;

            t.shift[(size_t) r] = (uint8_t) s;
            t.multiplier[(size_t) r] = (uint16_t) ((((uint64_t) 1 << s) + weight - 1) / weight);
        }

        return t;
    }();

    return tables;
}

// Slides a triangular window along the line, with weights 1, 2, 3, 2, 1 for r = 2. The ring keeps
// the original values, since the line is overwritten behind the window. sumOut covers the centre
// and the pixels before it, sumIn those after it, so a step costs the same for any radius.
void applyStackBlurToLine (uint8_t* line, int len, int stride, int r)
{
    if (len <= 0)
        return;

    const auto& tables = QLStackBlurTables::get();
    const int64_t mul = tables.multiplier[(size_t) r];
    const int shr = tables.shift[(size_t) r];
    const int div = 2 * r + 1;

    uint8_t stack[2 * 254 + 1];

    const auto pixel = [line, stride] (int i) -> uint8_t& { return line[(ptrdiff_t) i * stride]; };

    const int64_t p0 = pixel (0);

    for (int i = 0; i <= r; ++i)
        stack[i] = (uint8_t) p0;

    // With r = 2 and pixels 10, 20, 30, 40 the ring starts as 10, 10, 10, 20, 30: sum = 60 + 2 *
    // 20 + 30 = 130, sumOut = 30, sumIn = 50. The first output is 130 / 9, cut to 14.
    int64_t sum = p0 * (r + 1) * (r + 2) / 2;
    int64_t sumOut = p0 * (r + 1);
    int64_t sumIn = 0;

    for (int i = 1; i <= r; ++i)
    {
        const int64_t p = pixel (std::min (i, len - 1));
        stack[r + i] = (uint8_t) p;
        sum += p * (r + 1 - i);
        sumIn += p;
    }

    int sp = r;
    int xp = std::min (r, len - 1);

    for (int x = 0; x < len; ++x)
    {
        pixel (x) = (uint8_t) ((sum * mul) >> shr);
        sum -= sumOut;

        auto start = sp + r + 1;
        if (start >= div)
            start -= div;

        sumOut -= stack[start];

        if (xp < len - 1)
            ++xp;

        // Until the last output xp is ahead of x, so this reads a pixel not yet blurred in this
        // pass.
        const uint8_t p = pixel (xp);
        stack[start] = p;
        sumIn += p;
        sum += sumIn;

        if (++sp >= div)
            sp = 0;

        sumOut += stack[sp];
        sumIn -= stack[sp];
    }
}

void applyStackBlur (juce::Image& mask, int radius)
{
    if (! mask.isValid() || mask.getFormat() != juce::Image::SingleChannel || mask.getWidth() <= 0
        || mask.getHeight() <= 0)
        return;

    const auto r = juce::jlimit (2, 254, radius);
    const juce::Image::BitmapData data (mask, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < data.height; ++y)
        applyStackBlurToLine (data.getLinePointer (y), data.width, data.pixelStride, r);

    for (int x = 0; x < data.width; ++x)
        applyStackBlurToLine (data.getPixelPointer (x, 0), data.height, data.lineStride, r);
}
