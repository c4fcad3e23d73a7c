#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The small graph of the filter section: the magnitude response of the step filter's second-order
    prototype, bilinear-warped at the sample rate, for the current type and resonance. One bright curve at
    the geometric centre of the range with a dot on its cutoff, and five faint curves from MIN to MAX. It
    previews the settings (before the dry/wet mix), it does not analyse the audio.

    The owner writes the five settings and calls rebuildCurves; the paths keep their reserved storage, so a
    rebuild allocates nothing. Takes no mouse clicks. [message thread] */
class QLFilterResponse : public juce::Component
{
public:
    /** Points per curve. */
    static constexpr int numPoints = 160;
    /** Path values reserved per curve: 161 points of a marker and two coordinates. */
    static constexpr int reservedPathValues = 483;

    QLFilterResponse();
    ~QLFilterResponse() override;

    /** Low and high end of the filter range, Hz (20..20001). */
    float minFrequency = 20.0f;
    float maxFrequency = 20001.0f;
    /** 0 low pass, 1 band pass, 2 high pass (others draw as low pass). */
    juce::uint8 filterType = 0;
    /** Resonance Q, 1..15. */
    double resonance = 1.0;
    /** Rate of the frequency warping, Hz; one not above 40 Hz, or whose 0.499 x rate is not above 20 Hz,
        or that is not finite, draws as 44100. */
    double sampleRate = 44100.0;

    /** The curves at five frequencies from MIN to MAX and the one at the centre of the range. */
    std::array<juce::Path, 5> faintPaths;
    juce::Path brightPath;
    /** Centre of the dot on the bright curve's cutoff. */
    juce::Point<float> marker;

    /** Rebuilds the six paths and the marker from the settings and the size; nothing below 4 x 4 pixels.
        Allocates nothing. */
    void rebuildCurves();

    /** Horizontal position 0..1 of a frequency on the axis from 20 Hz to topHz (the axis stretches the
        low end). */
    static float axisPosition (double hz, double topHz) noexcept;

    /** The rate the curves are warped at: sampleRate, or 44100 when that is unusable. */
    double getEffectiveSampleRate() const noexcept;

    /** The vertical fade of the curves (null below 4 x 7 pixels). */
    const juce::Image& getFadeMask() const noexcept { return fadeMask; }

    /** @internal */
    void paint (juce::Graphics& g) override;
    /** @internal */
    void resized() override;

private:
    /** One curve for the cutoff fcHz. */
    void buildCurvePath (juce::Path& path, double fcHz);
    /** The point of frequency hz on the curve of cutoff fcHz. */
    juce::Point<float> pointAt (double hz, double fcHz) const noexcept;

    juce::Image fadeMask;
    juce::Rectangle<float> plotArea;
    double topHz = 20001.0, axisSpan = 1.0, warpRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLFilterResponse)
};
