/*
 * Checks a breakpoint curve, the repair of bad points and counts, the built-in pluck shape and the
 * sampler that reads a curve at a position. Shapes are built raw and the sampler repairs what it
 * is given, so expected values come from a sanitised copy read by a separately written formula.
 * That formula needs rising x values and a valid point count, which sanitising provides.
 */
#include "ui/draw/QLDrawShape.h"
#include "ui/draw/QLDrawPluckShape.h"
#include "ui/draw/QLDrawShapeSampler.h"

#include "QLTestSupport.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();

    // numPoints takes the full vector size even when that exceeds the array, while the copy stops
    // at the array's end. Slots past the given points keep their defaults, and nothing is
    // sanitised here.
    QLDraw::Shape makeShape (std::vector<QLDraw::Point> points, int length = 16)
    {
        QLDraw::Shape s;
        s.numPoints = (int) points.size();
        s.length = length;
        for (size_t i = 0; i < points.size() && i < s.points.size(); ++i)
            s.points[i] = points[i];
        return s;
    }

    /** The reading rule written out independently: find the segment, bend it, interpolate. */
    double referenceValue (const QLDraw::Shape& s, double t)
    {
        for (int k = 0; k + 1 < s.numPoints; ++k)
        {
            const auto& a = s.points[(size_t) k];
            const auto& b = s.points[(size_t) k + 1];
            // The first segment ending at or after t is used, so a t exactly on a breakpoint reads
            // the segment to its left at u = 1, which gives b.y.
            if ((double) b.x < t)
                continue;
            auto u = std::min (1.0, std::max (0.0, (t - a.x) / ((double) b.x - a.x)));
            // The exponent is 2^(2 * curve): a curve of 0.5 squares u and -1 takes its fourth
            // root.
            if (std::abs (a.curve) >= 0.001f)
                u = std::pow (u, std::pow (2.0, 2.0 * (double) a.curve));
            return a.y + ((double) b.y - a.y) * u;
        }
        return s.points[(size_t) s.numPoints - 1].y;
    }
} // namespace

TEST (DrawShape, DefaultIsFlatHalfHeight)
{
    const QLDraw::Shape s;
    EXPECT_EQ (s.numPoints, 2);
    EXPECT_EQ (s.length, 16);
    EXPECT_EQ (s.points[0], (QLDraw::Point { 0.0f, 0.5f, 0.0f }));
    for (size_t i = 1; i < s.points.size(); ++i)
        EXPECT_EQ (s.points[i], (QLDraw::Point { 1.0f, 0.5f, 0.0f })) << i;
    // Two 4-byte ints and 32 points of three 4-byte floats: 8 + 32 * 12 = 392. An added member
    // would fail here.
    EXPECT_EQ (sizeof (QLDraw::Shape), 392u);
}

TEST (DrawShape, SanitiseCountsAndValues)
{
    struct Case
    {
        int numPoints, length, expectedPoints, expectedLength;
    };

    for (const auto& c :
         { Case { 40, 1, 32, 2 }, Case { 0, 16, 2, 16 }, Case { -5, 100, 2, 64 }, Case { 12, 16, 12, 16 } })
    {
        QLDraw::Shape s;
        s.numPoints = c.numPoints;
        s.length = c.length;
        s.sanitise();
        EXPECT_EQ (s.numPoints, c.expectedPoints);
        EXPECT_EQ (s.length, c.expectedLength);
    }

    auto s = makeShape ({ { 0.3f, notANumber, notANumber },
                          { 0.5f, 2.0f, -3.0f },
                          { 0.4f, -infinity, infinity },
                          { notANumber, 0.25f, 0.5f } },
                        16);
    s.points[4] = { 7.0f, 9.0f, 9.0f }; // past numPoints: left alone
    s.sanitise();

    const auto gap = 0.001f / 16.0f;
    // A NaN or infinite y becomes 0.5 and such a curve becomes 0, while finite values are clamped:
    // y 2.0 to 1, curve -3.0 to -1. The first x moves from 0.3 to 0.
    EXPECT_EQ (s.points[0], (QLDraw::Point { 0.0f, 0.5f, 0.0f }));
    EXPECT_EQ (s.points[1], (QLDraw::Point { 0.5f, 1.0f, -1.0f }));
    EXPECT_EQ (s.points[2], (QLDraw::Point { 0.5f + gap, 0.5f, 0.0f })); // x pushed up; -infinity y and infinity curve
    // A NaN x gives no position, so the point lands one gap, 0.0000625, after its neighbour.
    EXPECT_FLOAT_EQ (s.points[3].x, s.points[2].x + gap);
    EXPECT_EQ (s.points[3].y, 0.25f);
    EXPECT_EQ (s.points[4], (QLDraw::Point { 7.0f, 9.0f, 9.0f }));
}

TEST (DrawShape, SanitiseLeavesRoomForLaterPoints)
{
    QLDraw::Shape s;
    s.numPoints = 32;
    s.length = 16;
    for (auto& p : s.points)
        p = { 1.0f, 0.5f, 0.0f };
    s.sanitise();

    const auto gap = 0.001f / 16.0f;
    // With every x at 1, thirty points still have to fit after point 1, one gap apart, so this is
    // as far right as it may go.
    EXPECT_FLOAT_EQ (s.points[1].x, 1.0f - 30.0f * gap); // 0.998125
    for (int i = 1; i < 32; ++i)
        EXPECT_GE (s.points[(size_t) i].x, s.points[(size_t) i - 1].x + gap * 0.999f) << i;
    EXPECT_LE (s.points[31].x, 1.0f);

    // Sanitising twice changes nothing.
    auto again = s;
    again.sanitise();
    EXPECT_EQ (again, s);
}

TEST (DrawShape, Pluck4)
{
    const auto s = QLDraw::makePluck4Shape();
    EXPECT_EQ (s.numPoints, 12);
    EXPECT_EQ (s.length, 16);
    EXPECT_EQ (s.points[0], (QLDraw::Point { 0.0f, 1.0f, -0.55f }));
    EXPECT_EQ (s.points[11], (QLDraw::Point { 1.0f, 0.0f, 0.0f }));

    auto sanitised = s;
    sanitised.sanitise();
    EXPECT_EQ (sanitised, s) << "the built-in shape already satisfies the invariants";

    QLDraw::ShapeSampler sampler;
    sampler.setShape (s);
    EXPECT_FLOAT_EQ (sampler.valueAt (0.0), 1.0f);
    // Widening the float gives the position exactly as a float x holds it; the double 0.18 is a
    // slightly different number.
    EXPECT_FLOAT_EQ (sampler.valueAt ((double) 0.18f), 0.0f);
    EXPECT_FLOAT_EQ (sampler.valueAt ((double) 0.25f), 1.0f);
    EXPECT_FLOAT_EQ (sampler.valueAt (0.7), 0.0f) << "in the gap after the third decay";
    EXPECT_GT (sampler.valueAt (0.6), 0.1f) << "decaying";
}

TEST (DrawShapeSampler, ReadsShapes)
{
    QLDraw::ShapeSampler sampler;
    for (double x = 0.0; x <= 1.0; x += 0.05)
        EXPECT_EQ (sampler.valueAt (x), 0.5f) << "default flat shape at " << x;
    EXPECT_DOUBLE_EQ (sampler.getInverseLength(), 1.0 / 16.0);

    sampler.setShape (makeShape ({ { 0.0f, 0.0f, 0.5f }, { 1.0f, 1.0f, 0.0f } }, 8));
    EXPECT_DOUBLE_EQ (sampler.getInverseLength(), 1.0 / 8.0);
    // Curve 0.5 means exponent 2, so x = 0.25 reads 0.0625. Steps of 0.125 are exact in binary, so
    // the loop does reach 1.
    for (double x = 0.0; x <= 1.0; x += 0.125)
        EXPECT_NEAR (sampler.valueAt (x), x * x, 1.0e-6) << x;

    // Curvature below 0.001 reads straight, 0.001 already bends.
    sampler.setShape (makeShape ({ { 0.0f, 0.0f, 0.0009f }, { 1.0f, 1.0f, 0.0f } }));
    EXPECT_FLOAT_EQ (sampler.valueAt (0.5), 0.5f);
    sampler.setShape (makeShape ({ { 0.0f, 0.0f, 0.001f }, { 1.0f, 1.0f, 0.0f } }));
    // The exponent is 2^0.002, about 1.0014, so the midpoint reads about 0.4995.
    EXPECT_LT (sampler.valueAt (0.5), 0.5f);

    // Past the last point: its y. Outside 0..1 and NaN positions stay finite.
    sampler.setShape (makeShape ({ { 0.0f, 0.2f, 0.0f }, { 0.5f, 0.9f, 0.0f } }));
    // The last x stays at 0.5 when sanitised; stretched to 1, the line would read 0.725 here.
    EXPECT_FLOAT_EQ (sampler.valueAt (0.75), 0.9f);
    EXPECT_TRUE (std::isfinite (sampler.valueAt (std::numeric_limits<double>::quiet_NaN())));
}

TEST (DrawShapeSampler, MatchesReferenceOnUnsanitisedInput)
{
    juce::Random rng (7);

    for (int trial = 0; trial < 50; ++trial)
    {
        QLDraw::Shape raw;
        // The range's end is excluded, so counts run from -2 to 39 and lengths from 0 to 69,
        // beyond the limits on both sides.
        raw.numPoints = rng.nextInt ({ -2, 40 });
        raw.length = rng.nextInt ({ 0, 70 });
        for (auto& p : raw.points)
            p = { rng.nextFloat() * 1.2f - 0.1f, rng.nextFloat() * 1.4f - 0.2f, rng.nextFloat() * 2.4f - 1.2f };
        if (trial % 5 == 0)
            raw.points[1].y = notANumber;

        QLDraw::ShapeSampler sampler;
        sampler.setShape (raw);

        auto sanitised = raw;
        sanitised.sanitise();
        EXPECT_EQ (sampler.getShape(), sanitised);

        // ASSERT leaves the test at the first mismatch; the fixed seed makes the printed trial and
        // position repeatable.
        for (double t = 0.0; t <= 1.0; t += 1.0 / 97.0)
            ASSERT_NEAR (sampler.valueAt (t), referenceValue (sanitised, t), 1.0e-5) << trial << " " << t;
    }
}
