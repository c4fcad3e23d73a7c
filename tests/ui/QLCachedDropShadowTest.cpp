/*
 * Tests three layers that build on each other: the integer blur on lines and images, the tolerant
 * path comparison that decides whether a cached mask still fits, and the shadow that ties them
 * together. Blur results are compared byte for byte with a slow reference computed here. The
 * shadow tests draw through drawForPath, then look at the mask and area it kept. Comparing two
 * juce::Image values asks whether they share the same pixel data, so equality means the mask was
 * reused and inequality means it was rendered anew.
 */
#include "ui/foundation/QLCachedDropShadow.h"

#include "QLTestSupport.h"

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
    // The published Stack Blur tables, indexed by radius 0..254.
    // clang-format off
    constexpr int publishedMultipliers[255] = {
        512,512,456,512,328,456,335,512,405,328,271,456,388,335,292,512,454,405,364,328,298,271,496,456,420,388,
        360,335,312,292,273,512,482,454,428,405,383,364,345,328,312,298,284,271,259,496,475,456,437,420,404,388,
        374,360,347,335,323,312,302,292,282,273,265,512,497,482,468,454,441,428,417,405,394,383,373,364,354,345,
        337,328,320,312,305,298,291,284,278,271,265,259,507,496,485,475,465,456,446,437,428,420,412,404,396,388,
        381,374,367,360,354,347,341,335,329,323,318,312,307,302,297,292,287,282,278,273,269,265,261,512,505,497,
        489,482,475,468,461,454,447,441,435,428,422,417,411,405,399,394,389,383,378,373,368,364,359,354,350,345,
        341,337,332,328,324,320,316,312,309,305,301,298,294,291,287,284,281,278,274,271,268,265,262,259,257,507,
        501,496,491,485,480,475,470,465,460,456,451,446,442,437,433,428,424,420,416,412,408,404,400,396,392,388,
        385,381,377,374,370,367,363,360,357,354,350,347,344,341,338,335,332,329,326,323,320,318,315,312,310,307,
        304,302,299,297,294,292,289,287,285,282,280,278,275,273,271,269,267,265,263,261,259
    };
    constexpr int publishedShifts[255] = {
        9,11,12,13,13,14,14,15,15,15,15,16,16,16,16,17,17,17,17,17,17,17,18,18,18,18,18,18,18,18,18,19,19,19,19,
        19,19,19,19,19,19,19,19,19,19,20,20,20,20,20,20,20,20,20,20,20,20,20,20,20,20,20,20,21,21,21,21,21,21,21,
        21,21,21,21,21,21,21,21,21,21,21,21,21,21,21,21,21,21,21,21,22,22,22,22,22,22,22,22,22,22,22,22,22,22,22,
        22,22,22,22,22,22,22,22,22,22,22,22,22,22,22,22,22,22,22,22,22,22,23,23,23,23,23,23,23,23,23,23,23,23,23,
        23,23,23,23,23,23,23,23,23,23,23,23,23,23,23,23,23,23,23,23,23,23,23,23,23,23,23,23,23,23,23,23,23,23,23,
        23,23,23,23,23,23,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,
        24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,24,
        24,24,24,24,24,24,24,24,24,24
    };
    // clang-format on

    /** The blur from its definition: every output is the triangle-weighted sum of the input line, with
        indices clamped to the line, divided as the tables say. Reads a copy, so it shares nothing with
        the in-place ring of the code under test. */
    std::vector<uint8_t> referenceBlurLine (const std::vector<uint8_t>& in, int r)
    {
        const auto len = (int) in.size();
        std::vector<uint8_t> out (in.size());

        for (int x = 0; x < len; ++x)
        {
            // Needs 64 bits: at radius 254 a line of 255s sums to 255 * 65025, and that times 259
            // is about 4.29e9, beyond a signed 32-bit int.
            int64_t sum = 0;

            // The weights rise to r + 1 at the centre: 1, 2, 3, 2, 1 for radius 2, with a sum of
            // (r + 1) squared. Near an end the clamp reads the edge pixel again, so a one-pixel
            // line is blurred with itself alone.
            for (int i = -r; i <= r; ++i)
                sum += (int64_t) in[(size_t) juce::jlimit (0, len - 1, x + i)] * (r + 1 - std::abs (i));

            // For radius 2 the tables give 456 and 12, and 456 / 4096 is close to 1/9. A flat line
            // of 255 sums to 2295, and 2295 * 456 >> 12 is 255, so full coverage stays full. The
            // shift truncates, so a rounded division could give other bytes.
            out[(size_t) x] = (uint8_t) ((sum * publishedMultipliers[r]) >> publishedShifts[r]);
        }

        return out;
    }

    // Noise that is the same on each run and platform: the output of mt19937 is fixed by the
    // standard, and the remainder is used instead of a library distribution, whose results may
    // differ.
    juce::Image makeMask (int w, int h, uint32_t seed)
    {
        juce::Image image (juce::Image::SingleChannel, w, h, true);
        std::mt19937 rng (seed);
        juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                *data.getPixelPointer (x, y) = (uint8_t) (rng() % 256);

        return image;
    }

    std::vector<uint8_t> row (const juce::Image& image, int y)
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        std::vector<uint8_t> out;
        for (int x = 0; x < image.getWidth(); ++x)
            out.push_back (*data.getPixelPointer (x, y));
        return out;
    }

    uint8_t maskAt (const juce::Image& image, int x, int y)
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        return *data.getPixelPointer (x, y);
    }

    juce::Path rectanglePath (float x, float y, float w, float h)
    {
        juce::Path p;
        p.addRectangle (x, y, w, h);
        return p;
    }

    /** A canvas to paint shadows into. */
    struct Canvas
    {
        // Must come before g, which draws into it: members are initialised in the order they are
        // declared. It starts cleared, so a pixel the shadow doesn't touch has alpha 0.
        juce::Image image { juce::Image::ARGB, 200, 200, true };
        juce::Graphics g { image };
    };

    constexpr float inf = std::numeric_limits<float>::infinity();
    const float notANumber = std::numeric_limits<float>::quiet_NaN();
} // namespace

TEST (StackBlur, TablesAreThePublishedOnes)
{
    const auto& tables = QLStackBlurTables::get();

    for (int r = 0; r < 255; ++r)
    {
        EXPECT_EQ (tables.multiplier[(size_t) r], publishedMultipliers[r]) << "radius " << r;
        EXPECT_EQ (tables.shift[(size_t) r], publishedShifts[r]) << "radius " << r;
    }
}

TEST (StackBlur, LinesMatchTheReference)
{
    struct Case
    {
        int length, radius;
    };

    // Lines longer and shorter than the radius, down to one pixel.
    const Case cases[] = { { 1, 2 },  { 2, 2 },   { 3, 5 },     { 7, 3 },  { 16, 2 },
                           { 40, 7 }, { 64, 31 }, { 300, 254 }, { 5, 254 } };
    std::mt19937 rng (7);

    for (const auto& c : cases)
    {
        std::vector<uint8_t> line ((size_t) c.length);
        for (auto& v : line)
            v = (uint8_t) (rng() % 256);

        auto blurred = line;
        applyStackBlurToLine (blurred.data(), c.length, 1, c.radius);
        EXPECT_EQ (blurred, referenceBlurLine (line, c.radius)) << c.length << " px, radius " << c.radius;
    }
}

TEST (StackBlur, ShortLineRepeatsItsLastPixel)
{
    // Past the end every position reads the last pixel: a step up at the end stays a step up.
    std::vector<uint8_t> line { 0, 0, 255 };
    auto blurred = line;
    // With radius 10 the weights sum to 121. The first pixel sees 255 from two steps away on,
    // weight 45, and becomes 94; the last sees it from the centre on, weight 66, and becomes 139.
    applyStackBlurToLine (blurred.data(), 3, 1, 10);
    EXPECT_EQ (blurred, referenceBlurLine (line, 10));
    EXPECT_LT (blurred[0], blurred[2]);
}

TEST (StackBlur, ImagesBlurRowsThenColumns)
{
    struct Case
    {
        // limited is the radius the result must match once the requested one is held to 2..254: 0
        // and 1 become 2, 999 becomes 254.
        int w, h, radius, limited;
    };

    const Case cases[] = { { 23, 17, 4, 4 }, { 5, 40, 0, 2 }, { 40, 3, 1, 2 }, { 30, 30, 999, 254 }, { 1, 1, 6, 6 } };

    for (const auto& c : cases)
    {
        auto image = makeMask (c.w, c.h, (uint32_t) (c.w * 100 + c.h));
        // A real copy: juce::Image is a handle to shared pixels, so with plain assignment the
        // original would be blurred too.
        const auto original = image.createCopy();
        applyStackBlur (image, c.radius);

        // Reference: rows first, then the columns of the row results.
        std::vector<std::vector<uint8_t>> rows;
        // Each pass truncates to eight bits, so the order of the passes can show in the result.
        for (int y = 0; y < c.h; ++y)
            rows.push_back (referenceBlurLine (row (original, y), c.limited));

        for (int x = 0; x < c.w; ++x)
        {
            std::vector<uint8_t> column;
            for (int y = 0; y < c.h; ++y)
                column.push_back (rows[(size_t) y][(size_t) x]);

            const auto expected = referenceBlurLine (column, c.limited);

            for (int y = 0; y < c.h; ++y)
                ASSERT_EQ (maskAt (image, x, y), expected[(size_t) y])
                    << c.w << "x" << c.h << " radius " << c.radius << " at " << x << "," << y;
        }
    }
}

TEST (StackBlur, EmptyAndOtherFormatsStayUnchanged)
{
    juce::Image null;
    applyStackBlur (null, 5);
    EXPECT_FALSE (null.isValid());

    juce::Image argb (juce::Image::ARGB, 4, 4, true);
    // One white pixel among transparent ones: a blur would dim it and spread into the corner, so
    // the two reads below show that nothing ran.
    argb.setPixelAt (1, 1, juce::Colours::white);
    applyStackBlur (argb, 5);
    EXPECT_EQ (argb.getPixelAt (1, 1), juce::Colours::white);
    EXPECT_EQ (argb.getPixelAt (0, 0).getARGB(), 0u);
}

//==============================================================================
TEST (PathsApproximatelyEqual, CoordinateRule)
{
    struct Case
    {
        float a, b;
        bool equal;
        const char* why;
    };

    const float smallestNormal = std::numeric_limits<float>::min();

    // The tolerance follows the size of the numbers. At 1000 it is about 0.00012, so a
    // neighbouring float 0.00006 away passes and 0.001 fails; at a million it is about 0.12, so
    // 0.0625 passes. Next to zero the relative part vanishes and the smallest normal float takes
    // over, so 1e-30 doesn't match 0.
    const Case cases[] = {
        { 10.0f, 10.0f, true, "same" },
        { 0.1f + 0.2f, 0.3f, true, "float rounding" },
        { 1000.0f, std::nextafter (1000.0f, 2000.0f), true, "one step apart, within 2^-23 of the magnitude" },
        { 1000.0f, 1000.0f + 0.001f, false, "beyond the relative tolerance" },
        { 1.0e6f, 1.0e6f + 0.0625f, true, "large magnitudes scale the tolerance" },
        { 0.0f, smallestNormal, true, "within the smallest normal float" },
        { 0.0f, 1.0e-30f, false, "small but beyond the smallest normal" },
        { -5.5f, -5.5f, true, "negative" },
        { -5.5f, 5.5f, false, "sign" },
        { -1.0e-7f, 1.0e-7f, false, "opposite signs near zero" },
        { inf, inf, true, "same infinity" },
        { -inf, -inf, true, "same negative infinity" },
        { inf, -inf, false, "opposite infinities" },
        { inf, 3.4e38f, false, "infinity against the largest float" },
        { notANumber, notANumber, false, "NaN never matches" },
        { notANumber, 1.0f, false, "NaN against a number" },
    };

    for (const auto& c : cases)
    {
        // The value under test is the x of a single line end, and the rest of both paths is the
        // same, so the outcome depends on that coordinate alone.
        juce::Path a, b;
        a.startNewSubPath (0.0f, 0.0f);
        a.lineTo (c.a, 1.0f);
        b.startNewSubPath (0.0f, 0.0f);
        b.lineTo (c.b, 1.0f);
        EXPECT_EQ (pathsApproximatelyEqual (a, b), c.equal) << c.why;
        EXPECT_EQ (pathsApproximatelyEqual (b, a), c.equal) << c.why << " (swapped)";
    }
}

TEST (PathsApproximatelyEqual, StructureRule)
{
    const auto square = rectanglePath (0, 0, 10, 10);

    auto longer = square;
    longer.lineTo (3.0f, 3.0f);
    EXPECT_FALSE (pathsApproximatelyEqual (square, longer)) << "one more element";

    auto evenOdd = square;
    evenOdd.setUsingNonZeroWinding (false);
    EXPECT_FALSE (pathsApproximatelyEqual (square, evenOdd)) << "winding rule";

    juce::Path lines, quads;
    lines.startNewSubPath (0, 0);
    lines.lineTo (5, 5);
    quads.startNewSubPath (0, 0);
    // Same start and same end point; the curve's control point lies on its end, so the two differ
    // by element kind and not by where they lead.
    quads.quadraticTo (5, 5, 5, 5);
    EXPECT_FALSE (pathsApproximatelyEqual (lines, quads)) << "element kinds";

    juce::Path startsOnly, otherStarts, empty;
    startsOnly.startNewSubPath (1, 1);
    startsOnly.closeSubPath();
    otherStarts.startNewSubPath (50, 50);
    EXPECT_TRUE (pathsApproximatelyEqual (startsOnly, otherStarts)) << "paths without segments are all empty";
    EXPECT_TRUE (pathsApproximatelyEqual (startsOnly, empty));
    EXPECT_FALSE (pathsApproximatelyEqual (startsOnly, square));

    juce::Path rebuilt;
    rebuilt.addRectangle (juce::Rectangle<float> (0.1f, 0.2f, 10.0f, 10.0f).translated (-0.1f, -0.2f));
    EXPECT_TRUE (pathsApproximatelyEqual (square, rebuilt)) << "rebuilt by float arithmetic";
}

//==============================================================================
TEST (CachedDropShadow, AreaGrowsByRadiusPlusOne)
{
    struct Case
    {
        int radius;
        juce::Point<int> offset;
        juce::Rectangle<float> bounds;
        juce::Rectangle<int> area;
    };

    // The path's bounds go out to whole pixels first, then grow by radius + 1 on each side, then
    // move by the offset. In the fourth case 10.5 to 15.5 becomes 10 to 16, grows by 4 to 6..20,
    // and moves by -2 to start at 4, 14 wide. A negative left edge rounds down too: -10.5 becomes
    // -11.
    const Case cases[] = {
        { 5, { 0, 1 }, { 20.0f, 30.0f, 40.0f, 10.0f }, { 14, 25, 52, 22 } },
        { 1, { 0, 0 }, { 20.0f, 30.0f, 40.0f, 10.0f }, { 18, 28, 44, 14 } },
        { 0, { 0, 0 }, { 20.0f, 30.0f, 40.0f, 10.0f }, { 19, 29, 42, 12 } },
        { 3, { -2, 4 }, { 10.5f, 10.25f, 5.0f, 5.0f }, { 4, 10, 14, 14 } },
        { 2, { 0, 0 }, { -10.5f, -3.5f, 4.0f, 2.0f }, { -14, -7, 11, 9 } },
    };

    for (const auto& c : cases)
    {
        Canvas canvas;
        QLCachedDropShadow shadow (juce::Colours::black, c.radius, c.offset);
        shadow.drawForPath (
            canvas.g, rectanglePath (c.bounds.getX(), c.bounds.getY(), c.bounds.getWidth(), c.bounds.getHeight()));
        EXPECT_EQ (shadow.getLastArea(), c.area) << "radius " << c.radius;
        ASSERT_TRUE (shadow.getCachedMask().isValid());
        EXPECT_EQ (shadow.getCachedMask().getBounds(), c.area.withZeroOrigin());
    }
}

TEST (CachedDropShadow, RadiusZeroAndOneBlurWithTwo)
{
    for (const int radius : { 0, 1 })
    {
        Canvas canvas;
        QLCachedDropShadow shadow (juce::Colours::black, radius, {});
        shadow.drawForPath (canvas.g, rectanglePath (10, 10, 10, 10));
        // The area still follows the given radius: for 0 it grows by 1, so the square sits at 1, 1
        // in a mask 12 by 12, though the blur reaches two pixels.
        const auto area = shadow.getLastArea();

        juce::Image expected (juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true);
        {
            // The graphics context ends with this block, so the drawing is complete before the
            // blur reads the pixels.
            juce::Graphics mg (expected);
            mg.setColour (juce::Colours::white);
            mg.fillPath (rectanglePath (10, 10, 10, 10),
                         juce::AffineTransform::translation ((float) -area.getX(), (float) -area.getY()));
        }
        applyStackBlur (expected, 2);

        for (int y = 0; y < area.getHeight(); ++y)
            EXPECT_EQ (row (shadow.getCachedMask(), y), row (expected, y)) << "radius " << radius << " row " << y;
    }
}

TEST (CachedDropShadow, ReusesTheMaskUntilThePathOrPlaceChanges)
{
    Canvas canvas;
    QLCachedDropShadow shadow (juce::Colour (0x80000000), 4, { 0, 2 });
    const auto square = rectanglePath (40, 40, 50, 30);

    shadow.drawForPath (canvas.g, square);
    // Holding this handle keeps the old pixel data alive, so a new mask can't take the same
    // address and pass for the old one.
    const auto first = shadow.getCachedMask();
    ASSERT_TRUE (first.isValid());

    {
        const juce::Graphics::ScopedSaveState state (canvas.g);
        // The clip cuts through the shadow; a mask rendered for the visible part alone would have
        // to be made again here.
        canvas.g.reduceClipRegion (0, 0, 45, 45);
        shadow.drawForPath (canvas.g, square);
    }
    EXPECT_EQ (shadow.getCachedMask(), first) << "another clip reuses the mask";

    juce::Path rebuilt;
    rebuilt.addRectangle (juce::Rectangle<float> (40.3f, 40.7f, 50.0f, 30.0f).translated (-0.3f, -0.7f));
    shadow.drawForPath (canvas.g, rebuilt);
    EXPECT_EQ (shadow.getCachedMask(), first) << "a path equal within the tolerance reuses the mask";

    shadow.drawForPath (canvas.g, rectanglePath (41, 40, 50, 30));
    const auto moved = shadow.getCachedMask();
    EXPECT_NE (moved, first) << "moved by one pixel";

    auto longer = rectanglePath (41, 40, 50, 30);
    // The extra line lies inside the rectangle, so bounds and area stay as they were and the path
    // comparison alone can notice it.
    longer.startNewSubPath (45, 45);
    longer.lineTo (46, 46);
    shadow.drawForPath (canvas.g, longer);
    EXPECT_NE (shadow.getCachedMask(), moved) << "one more element";

    auto evenOdd = longer;
    evenOdd.setUsingNonZeroWinding (false);
    const auto beforeWinding = shadow.getCachedMask();
    shadow.drawForPath (canvas.g, evenOdd);
    EXPECT_NE (shadow.getCachedMask(), beforeWinding) << "winding rule";
}

TEST (CachedDropShadow, EmptyClipPaintsNothingButRenders)
{
    Canvas canvas;
    QLCachedDropShadow shadow (juce::Colours::black, 3, {});
    canvas.g.reduceClipRegion (juce::Rectangle<int>());
    shadow.drawForPath (canvas.g, rectanglePath (20, 20, 20, 20));
    EXPECT_TRUE (shadow.getCachedMask().isValid()) << "the whole shadow is rendered whatever the clip";

    const juce::Image::BitmapData data (canvas.image, juce::Image::BitmapData::readOnly);
    for (int y = 0; y < 200; y += 3)
        for (int x = 0; x < 200; x += 3)
            ASSERT_EQ (data.getPixelColour (x, y).getARGB(), 0u);
}

TEST (CachedDropShadow, PaintsTheColourScaledByTheMask)
{
    Canvas canvas;
    QLCachedDropShadow shadow (juce::Colour (0x80000000), 5, { 0, 1 });
    shadow.drawForPath (canvas.g, rectanglePath (50, 50, 60, 40));

    // This pixel is at least 19 pixels from each edge of the moved shape, far beyond radius 5, so
    // the mask is 255 there and the colour's own alpha comes through.
    EXPECT_EQ (canvas.image.getPixelAt (80, 70).getAlpha(), 0x80) << "inside: full mask";
    EXPECT_EQ (canvas.image.getPixelAt (5, 5).getAlpha(), 0) << "outside the area";
    // The offset puts the shape's top edge at 51, so row 50 is the first one outside. At radius 5
    // it collects weights 5 + 4 + 3 + 2 + 1 of 36, a mask near 106 and an alpha near 53.
    const auto edge = canvas.image.getPixelAt (80, 50 + 1 - 1).getAlpha();
    EXPECT_GT (edge, 0);
    EXPECT_LT (edge, 0x80) << "the blurred rim";
}

TEST (CachedDropShadow, SmallAreasAndOnlyStartsDrawNothing)
{
    Canvas canvas;
    QLCachedDropShadow shadow (juce::Colours::black, 0, {});

    // A zero-height path with radius 0 has an area 2 high: below 3, so the old mask stays.
    shadow.drawForPath (canvas.g, rectanglePath (10, 10, 10, 10));
    const auto kept = shadow.getCachedMask();
    juce::Path flat;
    flat.startNewSubPath (10.0f, 10.0f);
    flat.lineTo (20.0f, 10.0f);
    // Bounds of 10 to 20 by 10 to 10 grow by 1 to an area 12 wide and 2 high. The draw stops
    // there, before area or mask are replaced, so both still describe the square.
    shadow.drawForPath (canvas.g, flat);
    EXPECT_EQ (shadow.getCachedMask(), kept);
    EXPECT_EQ (shadow.getLastArea(), juce::Rectangle<int> (9, 9, 12, 12));

    QLCachedDropShadow starts (juce::Colours::black, 3, {});
    juce::Path onlyStarts;
    onlyStarts.startNewSubPath (30, 30);
    onlyStarts.startNewSubPath (60, 70);
    starts.drawForPath (canvas.g, onlyStarts);
    // Starting points give the path bounds but nothing to fill: the mask is made, and each of its
    // bytes is zero.
    ASSERT_TRUE (starts.getCachedMask().isValid());

    const auto& mask = starts.getCachedMask();
    for (int y = 0; y < mask.getHeight(); ++y)
        for (const auto v : row (mask, y))
            ASSERT_EQ (v, 0);
}

TEST (CachedDropShadow, NonFiniteAndHugeBoundsDrawNothing)
{
    struct Case
    {
        juce::Rectangle<float> bounds;
        const char* why;
    };

    const Case cases[] = {
        { { 0.0f, 0.0f, inf, 10.0f }, "infinite width" },
        { { -inf, 0.0f, 10.0f, 10.0f }, "infinite left" },
        { { 0.0f, 0.0f, 3.0e9f, 10.0f }, "beyond int" },
        { { -2.0e9f, -2.0e9f, 10.0f, 10.0f }, "far away, beyond int" },
        { { 0.0f, 0.0f, 100000.0f, 100000.0f }, "a giant mask" },
    };

    for (const auto& c : cases)
    {
        Canvas canvas;
        QLCachedDropShadow shadow (juce::Colours::black, 5, {});
        juce::Path p;
        p.startNewSubPath (c.bounds.getX(), c.bounds.getY());
        p.lineTo (c.bounds.getX() + c.bounds.getWidth(), c.bounds.getY() + c.bounds.getHeight());
        p.lineTo (c.bounds.getX(), c.bounds.getY() + c.bounds.getHeight());
        p.closeSubPath();
        shadow.drawForPath (canvas.g, p);
        EXPECT_FALSE (shadow.getCachedMask().isValid()) << c.why;
    }

    Canvas canvas;
    // The square's area starts at 4; adding an offset two below the largest int would pass that
    // limit by 2, so the sum can't be held in an int.
    QLCachedDropShadow farOffset (juce::Colours::black, 5, { std::numeric_limits<int>::max() - 2, 0 });
    farOffset.drawForPath (canvas.g, rectanglePath (10, 10, 10, 10));
    EXPECT_FALSE (farOffset.getCachedMask().isValid()) << "an offset that would wrap the area";
}
