/*
 * Checks the drawn filter curves against the real step filter. A Display takes its settings and a
 * size, which builds the paths; the tests then turn path points back into Hz and dB by inverting
 * the plot's scales. The reference level comes from an impulse rendered through QLStepFilter and a
 * Fourier sum at the same frequency. Other tests cover the marker, unusual sample rates,
 * allocations, tiny sizes and the painted pixels.
 */
#include "ui/sequencer/QLFilterResponse.h"

#include "dsp/QLStepFilter.h"

#include "../QLUiTestSupport.h"
#include "QLRealtimeCounter.h"
#include "QLTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <tuple>
#include <vector>

namespace
{
    constexpr int plotWidth = 320, plotHeight = 100;

    /** A display whose plot area is plotWidth x plotHeight pixels, at the origin (3, 3). */
    struct Display
    {
        // The fields are set before setSize, because the resize builds the curves from them; a
        // field changed later needs a call to rebuildCurves. The six extra pixels are the 3 pixel
        // margin on both sides.
        explicit Display (int type, double q, double rate, float lo, float hi)
        {
            response.filterType = (juce::uint8) type;
            response.resonance = q;
            response.sampleRate = rate;
            response.minFrequency = lo;
            response.maxFrequency = hi;
            response.setSize (plotWidth + 6, plotHeight + 6);
        }

        QLFilterResponse response;
    };

    /** Every point of a path, in order. */
    std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
    {
        // x1 and y1 are the end point of a move or line element. In a curve element they would be
        // a control point, so this suits paths made of straight lines.
        std::vector<juce::Point<float>> points;
        for (juce::Path::Iterator it (path); it.next();)
            points.push_back ({ it.x1, it.y1 });
        return points;
    }

    /** The impulse response of the step filter settled at one cutoff, rendered at the rate. */
    std::vector<float> impulseResponse (int type, float q, double rate, float cutoff, int length)
    {
        QLStepFilter filter;
        filter.setType (type);
        filter.setResonance (q);
        // Fully wet, without smoothing and with both range ends on the cutoff, the output is the
        // filter alone, held at one frequency.
        filter.setWet (1.0f);
        filter.setSmooth (0.0f);
        filter.setFrequencyRange (cutoff, cutoff);
        filter.setStepTargets (false, false, 0.0f, 0.0f);
        filter.prepare (length, rate);

        juce::AudioBuffer<float> buffer (2, length);
        buffer.clear();
        buffer.setSample (0, 0, 1.0f);
        juce::dsp::AudioBlock<float> block (buffer);
        filter.process (block, nullptr, nullptr, false, 0);

        const auto* data = buffer.getReadPointer (0);
        return { data, data + length };
    }

    /** Level in dB of the rendered response at a frequency (its Fourier sum there). */
    double measuredLevel (const std::vector<float>& ir, double hz, double rate)
    {
        // Each sample's factor comes from the previous one by a multiplication with step, which
        // avoids a sine and cosine per sample. Double precision keeps the error small over 16384
        // steps.
        const auto step = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * hz / rate);
        std::complex<double> phasor (1.0, 0.0), sum;

        for (auto sample : ir)
        {
            sum += (double) sample * phasor;
            phasor *= step;
        }

        // The floor of 1e-12 keeps the logarithm finite for a silent result, at -240 dB.
        return 20.0 * std::log10 (std::max (std::abs (sum), 1.0e-12));
    }

    class FilterResponseLevels : public ::testing::TestWithParam<std::tuple<int, double, double>>
    {
    };

    // The curve is read back from the path: x gives the frequency on the stretched axis, y the level.
    TEST_P (FilterResponseLevels, BrightCurveEqualsTheRenderedStepFilter)
    {
        const auto [type, q, rate] = GetParam();

        for (const auto cutoff : { 1000.0f, 5000.0f })
        {
            Display display (type, q, rate, cutoff, cutoff);
            // The axis ends at 20001 Hz or just below half the rate, whichever is lower: 15968 Hz
            // at a rate of 32000, but 20001 Hz at 44100, since 0.499 x 44100 is about 22006.
            const auto top = std::min (0.499 * rate, 20001.0);
            const auto span = std::log (top / 20.0);
            const auto ir = impulseResponse (type, (float) q, rate, cutoff, 16384);
            const auto points = pointsOf (display.response.brightPath);
            ASSERT_GE (points.size(), (size_t) QLFilterResponse::numPoints);

            for (const auto& p : points)
            {
                const auto u = ((double) p.x - 3.0) / plotWidth;
                // Undoes the stretch, which raises the logarithmic position to the power 1.4. For
                // x = 163, u is 0.5, 0.5 ^ (1 / 1.4) is about 0.61, and with a top of 20001 Hz
                // that is about 1348 Hz. A u just below zero from rounding would make pow give
                // NaN, hence the maximum.
                const auto hz = 20.0 * std::exp (span * std::pow (std::max (0.0, u), 1.0 / 1.4));
                // The plot is 72 dB high with 0 dB at 35 percent from the top: y = 38 reads 0 dB,
                // the top edge 25.2 and the bottom edge -46.8.
                const auto shown = (0.35 - ((double) p.y - 3.0) / plotHeight) * 72.0;
                // The curve's levels stop at -96 and 36 dB, beyond both edges of the plot, so the
                // measured level gets the same limits before the comparison.
                const auto measured = std::clamp (measuredLevel (ir, hz, rate), -96.0, 36.0);
                EXPECT_NEAR (shown, measured, 0.1) << "cutoff " << cutoff << " at " << hz << " Hz";
            }
        }
    }

    INSTANTIATE_TEST_SUITE_P (TypesResonancesRates, FilterResponseLevels,
                              ::testing::Combine (::testing::Values (0, 1, 2), ::testing::Values (1.0, 7.0, 15.0),
                                                  ::testing::Values (32000.0, 44100.0, 96000.0)),
                              [] (const auto& p)
                              {
                                  // The casts to int matter: std::to_string of a double adds a
                                  // decimal point, which a test name may not contain. The first
                                  // case is Type0Q1At32000.
                                  return "Type" + std::to_string (std::get<0> (p.param)) + "Q"
                                         + std::to_string ((int) std::get<1> (p.param)) + "At"
                                         + std::to_string ((int) std::get<2> (p.param));
                              });

    TEST (FilterResponse, DotSitsOnTheCutoffAtTheResonanceGain)
    {
        for (int type = 0; type < 3; ++type)
        {
            for (const auto q : { 1.0, 7.0, 15.0 })
            {
                Display display (type, q, 44100.0, 20.0, 20001.0);
                const auto& marker = display.response.marker;
                // The same scale as for the curve: a resonance of 7 is 20 log10 (7), about 16.9
                // dB, which puts the dot at a y of about 14.5.
                const auto db = (0.35 - ((double) marker.y - 3.0) / plotHeight) * 72.0;
                EXPECT_NEAR (db, 20.0 * std::log10 (q), 1.0e-3) << type << " " << q;

                // On the axis at sqrt (20 x 20001) Hz, the centre of the default range.
                const auto u = ((double) marker.x - 3.0) / plotWidth;
                const auto hz = 20.0 * std::exp (std::log (20001.0 / 20.0) * std::pow (u, 1.0 / 1.4));
                EXPECT_NEAR (hz, std::sqrt (20.0 * 20001.0), 0.01);
            }
        }
    }

    TEST (FilterResponse, FaintCurvesSpanTheRange)
    {
        Display display (0, 7.0, 44100.0, 20.0, 20001.0);
        // Five cutoffs at equal ratios, 20 x 1000.05 ^ (k / 4): each is about 5.62 times the one
        // before.
        const double expected[] = { 20.0, 112.47, 632.47, 3556.6, 20001.0 };

        for (size_t k = 0; k < 5; ++k)
        {
            // Each faint curve peaks at its cutoff: the frequency of its highest point.
            const auto points = pointsOf (display.response.faintPaths[k]);
            // y grows downwards, so the smallest y is the highest level. The tolerance of one
            // percent leaves room for a peak that falls between two points.
            const auto peak =
                std::min_element (points.begin(), points.end(), [] (auto a, auto b) { return a.y < b.y; });
            const auto u = ((double) peak->x - 3.0) / plotWidth;
            const auto hz = 20.0 * std::exp (std::log (20001.0 / 20.0) * std::pow (u, 1.0 / 1.4));
            EXPECT_NEAR (hz / expected[k], 1.0, 0.01) << k;
        }
    }

    TEST (FilterResponse, EveryRateGivesFiniteCurves)
    {
        for (const auto rate :
             { 40.01, 40.05, 41.0, 44.0, 60.0, 1000.0, 8000.0, 44100.0, 384000.0, 1.0e6, 1.0e7, 0.0, -1.0, 40.0,
               std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() })
        {
            // At a rate of 44 both cutoffs, 25 and 19000 Hz, lie above half the rate; the curves
            // and the marker must still be finite.
            for (int type = 0; type < 3; ++type)
            {
                Display display (type, 15.0, rate, 25.0, 19000.0);
                auto& r = display.response;

                for (auto* path : { &r.brightPath, &r.faintPaths[0], &r.faintPaths[2], &r.faintPaths[4] })
                {
                    const auto points = pointsOf (*path);
                    ASSERT_GE (points.size(), (size_t) QLFilterResponse::numPoints) << rate;

                    for (const auto& p : points)
                        ASSERT_TRUE (std::isfinite (p.x) && std::isfinite (p.y)) << rate << " type " << type;
                }

                EXPECT_TRUE (std::isfinite (r.marker.x) && std::isfinite (r.marker.y)) << rate;
            }
        }

        // Rates whose axis would not reach above 20 Hz draw as 44100.
        Display low (0, 1.0, 40.05, 20.0, 20001.0);
        Display standard (0, 1.0, 44100.0, 20.0, 20001.0);
        EXPECT_EQ (pointsOf (low.response.brightPath), pointsOf (standard.response.brightPath));
    }

    TEST (FilterResponse, TopOfTheAxisFollowsTheRate)
    {
        // At 32 kHz the axis ends at 15968 Hz; a cutoff above it is drawn at the right edge.
        Display display (0, 7.0, 32000.0, 19000.0, 19000.0);
        const auto points = pointsOf (display.response.brightPath);
        EXPECT_FLOAT_EQ (points.back().x, 3.0f + plotWidth);
        EXPECT_FLOAT_EQ (display.response.marker.x, 3.0f + plotWidth);
        EXPECT_NEAR (QLFilterResponse::axisPosition (15968.0, 15968.0), 1.0f, 1.0e-6f);
    }

    TEST (FilterResponse, RebuildAllocatesNothing)
    {
        Display display (1, 7.0, 48000.0, 100.0, 8000.0);

        for (int type = 0; type < 3; ++type)
        {
            display.response.filterType = (juce::uint8) type;
            display.response.minFrequency = 30.0f + 100.0f * (float) type;
            display.response.sampleRate = 32000.0 * (type + 1);
            // Counting starts here, after the fields are set. The constructor has already built
            // the curves once, so each measured call is a rebuild of existing paths, as when a
            // setting changes.
            const qltest::RealtimeCounter counter;
            display.response.rebuildCurves();
            EXPECT_EQ (counter.allocations(), 0) << type;
        }
    }

    TEST (FilterResponse, SmallSizesKeepTheCurvesAndDropTheMask)
    {
        Display display (0, 7.0, 44100.0, 100.0, 1000.0);
        const auto before = pointsOf (display.response.brightPath);
        ASSERT_TRUE (display.response.getFadeMask().isValid());
        EXPECT_EQ (display.response.getFadeMask().getHeight(), plotHeight + 6);
        // Invisible in the margins, opaque in the middle.
        EXPECT_EQ (display.response.getFadeMask().getPixelAt (0, 1).getAlpha(), 0);
        EXPECT_EQ (display.response.getFadeMask().getPixelAt (0, 53).getAlpha(), 255);

        // A width of 3 is less than the two margins together, which leaves no plot area. The old
        // paths stay as they were, point for point, while the mask is dropped.
        display.response.setSize (3, 50);
        EXPECT_EQ (pointsOf (display.response.brightPath), before);
        EXPECT_FALSE (display.response.getFadeMask().isValid());
    }

    TEST (FilterResponse, EqualEndsDrawOnlyTheBrightCurveAndItsDot)
    {
        Display narrow (0, 7.0, 44100.0, 1000.0, 1000.0);
        Display wide (0, 7.0, 44100.0, 100.0, 10000.0);
        const auto narrowImage = uitest::render (narrow.response);
        const auto wideImage = uitest::render (wide.response);

        // The faint curves are grey; the bright one pale yellow.
        auto greyPixels = [] (const juce::Image& image)
        {
            // Blue above red separates the grey curves from the yellow one, whose blue is lower.
            // Nearly transparent edge pixels are left out.
            int count = 0;
            for (int y = 0; y < image.getHeight(); ++y)
                for (int x = 0; x < image.getWidth(); ++x)
                    if (const auto c = image.getPixelAt (x, y); c.getAlpha() > 20 && c.getBlue() > c.getRed())
                        ++count;
            return count;
        };

        // With equal ends the faint curves would all lie on the bright one, so none may be drawn.
        EXPECT_EQ (greyPixels (narrowImage), 0);
        EXPECT_GT (greyPixels (wideImage), 50);
        const auto dot = narrow.response.marker.toInt();
        EXPECT_GT (narrowImage.getPixelAt (dot.x, dot.y).getAlpha(), 200);
        uitest::saveIfAsked (wideImage, "filter_response");
    }
} // namespace
