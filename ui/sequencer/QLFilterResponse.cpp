/*
 * Computes and draws the response curves of a second-order filter on a warped logarithmic
 * frequency axis. rebuildCurves first fixes the plot area, rate and axis limits, which pointAt and
 * buildCurvePath then read, so those two give meaningful points only after it. The results are
 * stored as paths and a marker, and paint merely strokes them. Changing a public setting therefore
 * shows nothing new until rebuildCurves and a repaint follow, while resizing rebuilds both the
 * edge mask and the curves.
 */
#include "ui/sequencer/QLFilterResponse.h"

#include "ui/sequencer/QLFilterScale.h"

#include <cmath>
#include <complex>

namespace
{
    constexpr double fallbackRate = 44100.0;

    /** A rate whose axis reaches above 20 Hz. */
    bool isUsableRate (double rate) noexcept
    {
        return std::isfinite (rate) && rate > 40.0 && 0.499 * rate > 20.0;
    }

    // Fades a colour out over the outer tenth at the left and right. The end points lie 3 pixels
    // inside the width, matching the plot area.
    juce::ColourGradient edgeFadedGradient (juce::Colour colour, float alpha, float width)
    {
        juce::ColourGradient gradient (colour.withAlpha (0.0f), 3.0f, 0.0f, colour.withAlpha (0.0f),
                                       juce::jmax (0.0f, width - 6.0f) + 3.0f, 0.0f, false);
        gradient.addColour (0.1, colour.withAlpha (alpha));
        gradient.addColour (0.9, colour.withAlpha (alpha));
        return gradient;
    }
} // namespace

QLFilterResponse::QLFilterResponse()
{
    for (auto& path : faintPaths)
        path.preallocateSpace (reservedPathValues);

    brightPath.preallocateSpace (reservedPathValues);
}

QLFilterResponse::~QLFilterResponse() = default;

double QLFilterResponse::getEffectiveSampleRate() const noexcept
{
    return isUsableRate (sampleRate) ? sampleRate : fallbackRate;
}

// Frequencies below 20 Hz land on 0 and those above top on 1. The exponent pulls low frequencies
// to the left: with top at 20000, 200 Hz is a third of the way in log terms but lands at about
// 0.21. Top must exceed 20, or the span would be zero or negative.
float QLFilterResponse::axisPosition (double hz, double top) noexcept
{
    const auto span = std::log (top / 20.0);
    const auto n = hz < 20.0 ? 0.0 : std::log (std::min (top, hz) / 20.0);
    return (float) std::pow (n / span, 1.4);
}

juce::Point<float> QLFilterResponse::pointAt (double hz, double fcHz) const noexcept
{
    const auto sr = warpRate;
    // Tangent warping as in the bilinear transform. Clamping to 0.499 of the rate stays short of
    // the tangent's pole at half the rate.
    const auto warp = [sr] (double f)
    { return std::tan (juce::MathConstants<double>::pi / sr * std::clamp (f, 1.0, 0.499 * sr)); };
    const auto omega = warp (hz) / warp (fcHz);
    const auto q = std::isfinite (resonance) ? std::clamp (resonance, 1.0, 15.0) : 1.0;

    const std::complex<double> jOmega (0.0, omega);
    // The numerator selects band pass, high pass or low pass over a shared denominator. At the
    // cutoff omega is 1 and the magnitude equals q for all three.
    const std::complex<double> numerator = filterType == 1 ? jOmega : filterType == 2 ? -omega * omega : 1.0;
    const auto h = numerator / (1.0 - omega * omega + jOmega / q);
    const auto magnitude = std::abs (h);
    // The floor keeps the logarithm away from zero. On the plot 0 dB lies 35 percent from the top
    // and 72 dB fill the height, so a peak with q of 8, about 18 dB, reaches 10 percent. Values
    // near the limits fall outside the plot area.
    const auto db = 20.0 * std::log10 (std::isfinite (magnitude) ? std::max (magnitude, 1.0e-6) : 1.0e-6);
    const auto y = 0.35f - (float) (std::clamp (db, -96.0, 36.0) / 72.0);

    return { plotArea.getX() + plotArea.getWidth() * axisPosition (hz, topHz),
             plotArea.getY() + plotArea.getHeight() * y };
}

void QLFilterResponse::buildCurvePath (juce::Path& path, double fcHz)
{
    path.clear();
    const auto a = std::min (topHz, fcHz);
    double previous = 0.0;

    for (int i = 0; i < numPoints; ++i)
    {
        // Steps evenly in log frequency, from 20 Hz at the first point to topHz at the last.
        const auto f = 20.0 * std::exp (axisSpan * (double) i / (double) (numPoints - 1));
        const auto p = pointAt (f, fcHz);

        if (i == 0)
        {
            path.startNewSubPath (p);
        }
        else
        {
            // Through the cutoff itself, so the dot lies on the curve.
            if (a > previous && a < f)
                path.lineTo (pointAt (a, fcHz));

            path.lineTo (p);
        }

        previous = f;
    }
}

void QLFilterResponse::rebuildCurves()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // A display this small keeps its previous curves and marker.
    if (w < 4.0f || h < 4.0f)
        return;

    plotArea = { 3.0f, 3.0f, juce::jmax (0.0f, w - 6.0f), juce::jmax (0.0f, h - 6.0f) };
    warpRate = getEffectiveSampleRate();
    // At 44100 the upper limit is 20001 Hz; at 32000 it is 15968 Hz. A usable rate keeps it above
    // 20, so axisSpan is positive.
    topHz = std::min (0.499 * warpRate, 20001.0);
    axisSpan = std::log (topHz / 20.0);

    const auto lo = std::isfinite (minFrequency) ? QLFilterScale::clampHz (minFrequency) : QLFilterScale::minHz;
    const auto hi = std::isfinite (maxFrequency) ? QLFilterScale::clampHz (maxFrequency) : QLFilterScale::maxHz;
    const auto na = QLFilterScale::positionOf (lo);
    const auto nb = QLFilterScale::positionOf (hi);

    // Cutoffs are spaced by quarters of the range on the position scale: k of 0 gives lo, 2 the
    // middle and 4 hi.
    for (size_t k = 0; k < faintPaths.size(); ++k)
        buildCurvePath (faintPaths[k], (double) QLFilterScale::frequencyAt (na + (double) k * (nb - na) * 0.25));

    // The geometric mean is the middle on a log scale: 100 and 1600 Hz give 400.
    const auto fc = std::sqrt (lo * hi);
    buildCurvePath (brightPath, (double) fc);

    const auto dot = pointAt (std::min (topHz, (double) fc), (double) fc);
    marker = { plotArea.getX() + plotArea.getWidth() * axisPosition ((double) fc, topHz), dot.y };
}

void QLFilterResponse::resized()
{
    fadeMask = {};
    const auto w = getWidth();
    const auto h = getHeight();

    // From a height of 7, m is at least 1, so the division below is never by zero.
    if (w >= 4 && h >= 7)
    {
        fadeMask = juce::Image (juce::Image::SingleChannel, 1, h, true);
        const auto m = (float) juce::jmax (0, h - 6);

        for (int i = 0; i < h; ++i)
        {
            const auto centre = (float) i + 0.5f;
            // Opacity ramps up over a tenth of the plot height at the top and bottom. At a height
            // of 106, m is 100 and row 7 gets 4.5 / 10, an alpha of 115.
            const auto r = juce::jmin (m + 3.0f - centre, centre - 3.0f) / (0.1f * m);
            const auto level = r < 0.0f ? 0.0f : juce::jmin (1.0f, r);
            fadeMask.setPixelAt (0, i,
                                 juce::Colour ((juce::uint8) 0, 0, 0, (juce::uint8) juce::roundToInt (255.0f * level)));
        }
    }

    rebuildCurves();
}

void QLFilterResponse::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    g.reduceClipRegion (1, 1, juce::roundToInt (juce::jmax (0.0f, w - 2.0f)),
                        juce::roundToInt (juce::jmax (0.0f, h - 2.0f)));

    // The mask is one pixel wide and is stretched across the full width here.
    if (fadeMask.isValid())
        g.reduceClipRegion (fadeMask, juce::AffineTransform::scale (w, 1.0f));

    const auto s = juce::jlimit (0.8f, 2.0f, 0.028f * h);
    const juce::PathStrokeType::JointStyle mitred = juce::PathStrokeType::mitered;

    // With equal limits the faint curves would coincide with the bright one, so they are skipped.
    if (minFrequency != maxFrequency)
    {
        g.setGradientFill (edgeFadedGradient (juce::Colour (0xffb6c1cf), (float) 0x66 / 255.0f, w));

        for (auto& path : faintPaths)
            g.strokePath (path, juce::PathStrokeType (0.6f * s, mitred, juce::PathStrokeType::butt));
    }

    g.setGradientFill (edgeFadedGradient (juce::Colour (0xfffdf9bc), 1.0f, w));
    g.strokePath (brightPath, juce::PathStrokeType (s, mitred, juce::PathStrokeType::butt));

    if (! brightPath.isEmpty())
        g.fillEllipse (marker.x - 1.4f * s, marker.y - 1.4f * s, 2.8f * s, 2.8f * s);
}
