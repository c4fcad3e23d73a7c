// Host parameters of QLSequencer: the 59 parameter factories and their accessors. Set accessors pass the
// host's value to the setters with fromHost set (the setters decide what a call off the message thread may
// do); get accessors read atomics without locks; text accessors read no sequencer state.

#include "sequencer/QLSequencer.h"

#include "core/QLConstants.h"
#include "core/QLExposedParameter.h"
#include "core/QLMidiMappingsManager.h"
#include "dsp/QLDriveProcessor.h"
#include "sequencer/QLParameterText.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace
{
    using Descriptor = QLExposedParameter::Descriptor;
    using Text = QLParameterText;
    using Range = juce::NormalisableRange<float>;
    using HostParameter = QLSequencer::HostParameter;

    // The largest 32-bit int, passed as the step count of parameters that move without steps.
    constexpr int continuous = 0x7fffffff;
    constexpr float minFilterHz = 20.0f;
    // The odd top makes the span 19981 Hz, the same number the two frequency parameters give as
    // their step count.
    constexpr float maxFilterHz = 20001.0f;
    constexpr float filterSpanHz = maxFilterHz - minFilterHz;
    /** ln (20001 / 20). */
    constexpr double logSpan = 6.907805277732178;

    // The position in this list is the algorithm number; the normalised value is that number
    // divided by 4. Reordering the names would change what the text of a stored value means.
    const std::array<const char*, 5> algorithmNames { "Density", "Drive", "Crush", "Comb", "Lo-Fi" };
    // The position is the stored chain order, normalised as row / 5. The row tests in isDrive2Post
    // and the rows set by the pre/post switch rely on this sequence.
    const std::array<const char*, 6> chainOrderNames {
        "Filter > FX1 > FX2", "Filter > FX2 > FX1", "FX1 > Filter > FX2",
        "FX2 > Filter > FX1", "FX1 > FX2 > Filter", "FX2 > FX1 > Filter"
    };

    float clamp01 (float v) noexcept
    {
        return std::clamp (v, 0.0f, 1.0f);
    }

    // A value that is not a number fails the comparison and counts as off.
    bool isOn (float v) noexcept
    {
        return v >= 0.5f;
    }

    float flag (bool on) noexcept
    {
        return on ? 1.0f : 0.0f;
    }

    int roundToInt (double x) noexcept
    {
        const auto r = Text::roundHalfEven (x);
        // Converting a double that does not fit an int is undefined in C++, so the value is
        // limited first and a non-finite one becomes 0.
        return std::isfinite (r) ? (int) std::clamp (r, -1.0e9, 1.0e9) : 0;
    }

    /** The plain value of a normalised one; the range start when it is not finite. */
    float plainOf (const Range& range, float v) noexcept
    {
        // The range is asked only for finite values, so texts built from the result always have a
        // number to print.
        return std::isfinite (v) ? range.convertFrom0to1 (v) : range.start;
    }

    /** Position 0..1 of a frequency on the filter's log scale; a frequency that is not a number gives 0. */
    double positionOf (double hz) noexcept
    {
        // Tested first because a clamp cannot place a value that does not compare with its bounds.
        if (std::isnan (hz))
            return 0.0;

        // 20 Hz gives 0 and 20001 Hz gives 1. About 632.5 Hz, the geometric middle, gives 0.5.
        return std::log (std::clamp (hz, (double) minFilterHz, (double) maxFilterHz) / (double) minFilterHz) / logSpan;
    }

    /** Frequency of a log-scale position: 20 Hz below 0 (and for a position that is not a number). */
    float frequencyOf (double p) noexcept
    {
        if (std::isnan (p) || p < 0.0)
            return minFilterHz;

        // Undoes positionOf: 1000.05 is 20001 / 20, so position 0.5 gives 20 x 31.62, about 632.5
        // Hz. Positions above 1 stay at the top frequency.
        return (float) ((double) minFilterHz * std::pow (1000.05, std::min (p, 1.0)));
    }

    /** Effect slot 2 runs after the filter in a chain-order row (outside 0..5 counts as row 0). */
    bool isDrive2Post (int order) noexcept
    {
        // In rows 3, 4 and 5 of chainOrderNames FX2 stands before the filter. Row 0 has it behind,
        // which is why unknown orders give true.
        return ! (order == 3 || order == 4 || order == 5);
    }

    /** A descriptor without accessors. */
    Descriptor describe (const juce::String& name, int numSteps, bool isDiscrete, float defaultValue, bool isMeta)
    {
        Descriptor d;
        d.name = name;
        d.numSteps = numSteps;
        d.isDiscrete = isDiscrete;
        d.defaultValue = defaultValue;
        d.isMeta = isMeta;
        return d;
    }

    juce::String nameFrom (const juce::String& identifier)
    {
        // The names the host shows are derived from the control identifiers, so renaming an
        // identifier renames the parameter as well.
        return identifier.replaceCharacter ('_', ' ');
    }

    //==============================================================================
    // Text families.

    void setPercentTexts (Descriptor& d)
    {
        // 0.55 reads as "55%". The second argument, the length the host would like, is ignored
        // here and in the other text families.
        d.valueToText = [] (float v, int) { return Text::wholeNumber ((double) (100.0f * v)) + "%"; };
        d.textToValue = [] (const juce::String& t) { return Text::parsePercent (t); };
    }

    // Same numbers as the percent texts but shown without the sign; the parser is shared.
    void setAmountTexts (Descriptor& d)
    {
        d.valueToText = [] (float v, int) { return Text::wholeNumber ((double) (100.0f * v)); };
        d.textToValue = [] (const juce::String& t) { return Text::parsePercent (t); };
    }

    /** "OFF" / "ON" with the ON rule. */
    void setSwitchTexts (Descriptor& d)
    {
        d.valueToText = [] (float v, int) { return juce::String (isOn (v) ? "ON" : "OFF"); };
        d.textToValue = [] (const juce::String& t) { return Text::parseOnRule (t); };
    }

    /** Two words, compared trimmed: the first gives 0, the second 1, anything else 0. */
    void setPairTexts (Descriptor& d, const char* first, const char* second)
    {
        // The lambdas keep the bare pointers, so both words must live as long as the parameter.
        // String literals, as used throughout, do.
        d.valueToText = [first, second] (float v, int) { return juce::String (isOn (v) ? second : first); };
        d.textToValue = [second] (const juce::String& t) { return Text::equalsTrimmed (t, second) ? 1.0f : 0.0f; };
    }

    /** Two words; only the second, compared untrimmed, gives 1. */
    void setKeywordTexts (Descriptor& d, const char* first, const char* second)
    {
        // Differs from the pair texts only in parsing: surrounding spaces make the word fail and
        // the result is 0.
        d.valueToText = [first, second] (float v, int) { return juce::String (isOn (v) ? second : first); };
        d.textToValue = [second] (const juce::String& t) { return t.equalsIgnoreCase (second) ? 1.0f : 0.0f; };
    }

    /** A whole number of the range; parsed unrounded. */
    void setSteppedTexts (Descriptor& d, Range range)
    {
        // The range is captured by value because the lambdas outlive this call.
        d.valueToText = [range] (float v, int) { return Text::wholeNumber ((double) plainOf (range, v)); };
        d.textToValue = [range] (const juce::String& t) { return Text::parseRange (t, range.start, range.end); };
    }

    /** A name per whole value of the range; parsed trimmed, first match. */
    void setListTexts (Descriptor& d, Range range, juce::StringArray names)
    {
        // Names are indexed by the plain value itself, so the range has to start at 0 and hold one
        // whole value per name. On 0..2, a normalised 0.5 is plain 1 and shows the second name.
        d.valueToText = [range, names] (float v, int)
        {
            const auto index = roundToInt ((double) plainOf (range, v));
            // A value without a name gives an empty text rather than a read past the list.
            return juce::isPositiveAndBelow (index, names.size()) ? names[index] : juce::String();
        };
        // The reverse way: the third of three names on 0..2 returns 1. Unknown text returns 0, the
        // same as the first name.
        d.textToValue = [range, names] (const juce::String& t)
        {
            const auto trimmed = t.trim();

            for (int i = 0; i < names.size(); ++i)
                if (trimmed.equalsIgnoreCase (names[i]))
                    return range.convertTo0to1 ((float) i);

            return 0.0f;
        };
    }

    /** Frequencies in Hz with an optional kilo suffix, in the default form (six significant digits). */
    float parseLinearFrequency (const juce::String& t) noexcept
    {
        auto x = (float) Text::readNumber (t);

        // The factor comes before the rounding and the limits, so "1.5k" is handled as 1500 Hz.
        if (Text::hasKiloSuffix (t))
            x *= 1000.0f;

        // Going through the display form makes typed text land on the value the display would
        // show: 1234.567 is taken as 1234.57.
        auto hz = std::isfinite (x) ? Text::defaultForm ((double) x).getDoubleValue() : (double) minFilterHz;

        if (! std::isfinite (hz))
            hz = minFilterHz;

        // This scale is linear, unlike positionOf: 1000 Hz gives 980 / 19981, about 0.049.
        return (float) ((std::clamp (hz, (double) minFilterHz, (double) maxFilterHz) - minFilterHz) / filterSpanHz);
    }

    //==============================================================================
    // Effect controls.

    float effectControlDefault (int control) noexcept
    {
        // No range check here: control has to be a valid index, which getEffectControlParameter
        // ensures before it builds the lambdas.
        return QLSequencer::effectControlDefaults[(size_t) control];
    }

    juce::String effectControlText (int control, float v)
    {
        // A reading that is not finite is shown as the control's default, and a value outside 0..1
        // as the nearest end.
        const auto u = std::isfinite (v) ? clamp01 (v) : effectControlDefault (control);

        switch (control)
        {
            // Controls 0 and 2 are exponential and control 1 linear. The ends are 45 to 3200 Hz,
            // -72 to 82 % and 300 to 48000 Hz; at 0.5 they show about 379.47 Hz, 5 % and about
            // 3794.73 Hz.
            case 0: return Text::fixed ((double) (45.0f * std::pow (71.111115f, u)), 2) + " Hz";
            case 1: return Text::fixed ((double) (154.0f * u - 72.0f), 2) + "%";
            case 2: return Text::fixed ((double) (300.0f * std::pow (160.0f, u)), 2) + " Hz";
            default: return Text::fixed ((double) (100.0f * u), 2) + "%";
        }
    }

    // Inverse of effectControlText: the divisors 4.2642436 and 5.0751739 are the natural
    // logarithms of its bases 71.111115 and 160. The formulas in both functions have to change
    // together, or typed values will not read back.
    float effectControlValue (int control, const juce::String& t)
    {
        auto x = (float) Text::readNumber (t);

        // The kilo suffix counts only for the two controls measured in Hz.
        if ((control == 0 || control == 2) && Text::hasKiloSuffix (t))
            x *= 1000.0f;

        // Checked after the multiplication, so a number that overflows through the suffix also
        // falls back to the default.
        if (! std::isfinite (x))
            return effectControlDefault (control);

        float r = 0.0f;

        switch (control)
        {
            // Input under the lowest frequency is cut off before the logarithm, which zero or a
            // negative number could not pass. 3200 Hz and more give 1.
            case 0: r = x < 45.0f ? 0.0f : std::log (std::min (x, 3200.0f) / 45.0f) / 4.2642436f; break;
            // 5 % gives 77 / 154 = 0.5, matching the text side.
            case 1: r = (x + 72.0f) / 154.0f; break;
            case 2: r = x < 300.0f ? 0.0f : std::log (std::min (x, 48000.0f) / 300.0f) / 5.0751739f; break;
            default: r = x * 0.01f; break;
        }

        return std::isnan (r) ? 0.0f : clamp01 (r);
    }
} // namespace

//==============================================================================
namespace
{
    /** Builds the parameter; its getter reports 0..1 whatever the model holds, the default for a reading that
        is not finite. */
    std::unique_ptr<QLExposedParameter> build (QLSequencer& sequencer, Descriptor d, int slot = -1)
    {
        // The original getter is moved into the new lambda before the member is replaced, so the
        // wrapper calls the original and not itself. The fallback is copied, which keeps the
        // wrapper independent of this local descriptor.
        d.getValue = [get = std::move (d.getValue), fallback = d.defaultValue]
        {
            const auto v = get();
            return std::isfinite (v) ? clamp01 (v) : fallback;
        };

        auto parameter = std::make_unique<QLExposedParameter> (d);

        // Slot -1 means the sequencer is not given the parameter. Otherwise it receives a plain
        // pointer, while ownership leaves with the returned unique_ptr.
        if (slot >= 0)
            sequencer.setHostParameter ((HostParameter) slot, parameter.get());

        return parameter;
    }

    // Keeps the cast in one place, since build takes an int in order to allow -1.
    int slotOf (HostParameter p) noexcept
    {
        return (int) p;
    }
} // namespace

std::unique_ptr<QLExposedParameter> QLSequencer::getFilterDryWetParameter()
{
    // 101 steps over 0..1 make each step one whole percent.
    auto d = describe (nameFrom (QLControlIDs::dryWet), 101, true, 1.0f, true);
    // The true marks the value as coming from the host. The lambdas capture this, here and in the
    // factories below, so a parameter must not be called once its sequencer is gone.
    d.setValue = [this] (float v) { setFilterDryWet ((double) v, true); };
    d.getValue = [this] { return (float) dryWet.load(); };
    setPercentTexts (d);
    return build (*this, d, slotOf (HostParameter::dryWet));
}

std::unique_ptr<QLExposedParameter> QLSequencer::getShuffleParameter()
{
    auto d = describe ("Shuffle", 101, true, 0.0f, true);
    d.setValue = [this] (float v) { setShuffle ((double) v, true); };
    d.getValue = [this] { return (float) shuffle.load(); };
    setPercentTexts (d);
    return build (*this, d, slotOf (HostParameter::shuffle));
}

std::unique_ptr<QLExposedParameter> QLSequencer::getSmoothParameter()
{
    auto d = describe ("Smoother", 101, true, 0.5f, true);
    d.setValue = [this] (float v) { setSmooth ((double) v, true); };
    d.getValue = [this] { return (float) smooth.load(); };
    setPercentTexts (d);
    return build (*this, d, slotOf (HostParameter::smooth));
}

std::unique_ptr<QLExposedParameter> QLSequencer::getComplexityParameter()
{
    auto d = describe ("Complexity", 101, true, 0.55f, true);
    // The last argument asks for the pattern to be rebuilt. Off the message thread the value is
    // therefore parked as pending rather than applied.
    d.setValue = [this] (float v) { setComplexity ((double) v, true, true); };
    d.getValue = [this]
    {
        // A parked value is reported at once; otherwise the host would read the old complexity
        // until the timer had applied its change.
        const auto pending = pendingComplexity.load();
        return (float) (pending >= 0.0 ? pending : complexity.load());
    };
    setPercentTexts (d);
    return build (*this, d, slotOf (HostParameter::complexity));
}

std::unique_ptr<QLExposedParameter> QLSequencer::getNumOfStepsInSequencer()
{
    // 2..64 holds 63 whole values, hence 63 steps. The default of 16 is (16 - 2) / 62, about
    // 0.226.
    const Range range (2.0f, 64.0f);
    auto d = describe (nameFrom (QLControlIDs::sequenceLength), 63, true, range.convertTo0to1 (16.0f), true);
    // Rounding comes before the narrowing, so a float just under a whole number does not lose a
    // step. 2..64 fits in a uint8.
    d.setValue = [this, range] (float v)
    { setNumOfSteps ((juce::uint8) roundToInt (range.convertFrom0to1 (v)), true, false); };
    d.getValue = [this, range] { return range.convertTo0to1 ((float) getNumStepsForHost()); };
    setSteppedTexts (d, range);
    return build (*this, d, slotOf (HostParameter::sequenceLength));
}

std::unique_ptr<QLExposedParameter> QLSequencer::getQuantizationParameter()
{
    // Twelve choices, 0..11. The default is entry 5, normalised 5 / 11, and quantizationNames has
    // to list its names in the order of the stored numbers.
    const Range range (0.0f, 11.0f);
    auto d = describe (nameFrom (QLControlIDs::sequenceQuantization), 12, true, range.convertTo0to1 (5.0f), true);
    d.setValue = [this, range] (float v)
    { setQuantization ((juce::uint8) roundToInt (range.convertFrom0to1 (v)), true); };
    d.getValue = [this, range] { return range.convertTo0to1 ((float) quantization.load()); };
    setListTexts (d, range, quantizationNames);
    return build (*this, d, slotOf (HostParameter::quantization));
}

std::unique_ptr<QLExposedParameter> QLSequencer::getMotionParameter()
{
    // Three choices spaced 0.5 apart: 0 is forward, 0.5 backward and 1 ping-pong.
    const Range range (0.0f, 2.0f);
    auto d = describe ("Motion", 3, true, 0.0f, true);
    d.setValue = [this, range] (float v) { setMotion ((juce::uint8) roundToInt (range.convertFrom0to1 (v)), true); };
    d.getValue = [this, range] { return range.convertTo0to1 ((float) motion.load()); };
    setListTexts (d, range, { "FORWARD", "BACKWARD", "PING-PONG" });
    return build (*this, d, slotOf (HostParameter::motion));
}

std::unique_ptr<QLExposedParameter> QLSequencer::getInfinityStepsParameter()
{
    // The range starts at 1, so the normalised default of 0 means one and not none; 1 / 15 means
    // two.
    const Range range (1.0f, 16.0f);
    auto d = describe (nameFrom (QLControlIDs::infinitySteps), 16, true, 0.0f, true);
    d.setValue = [this, range] (float v)
    { setInfinitySteps ((juce::uint8) roundToInt (range.convertFrom0to1 (v)), true); };
    d.getValue = [this, range] { return range.convertTo0to1 ((float) getInfinityStepsForHost()); };
    setSteppedTexts (d, range);
    return build (*this, d, slotOf (HostParameter::infinitySteps));
}

std::unique_ptr<QLExposedParameter> QLSequencer::getInfinityActiveParameter()
{
    auto d = describe (nameFrom (QLControlIDs::infinityActive), 2, true, 0.0f, true);
    // A switch takes any float, and isOn splits it at 0.5. The getter answers with exactly 0 or 1,
    // so a value such as 0.7 reads back as 1 once the setter has taken it.
    d.setValue = [this] (float v) { setInfinityActive (isOn (v), true); };
    d.getValue = [this] { return flag (isInfinityActiveForHost()); };
    setSwitchTexts (d);
    return build (*this, d, slotOf (HostParameter::infinityActive));
}

std::unique_ptr<QLExposedParameter> QLSequencer::getDisActiveParameter()
{
    auto d = describe (nameFrom (QLControlIDs::disEnabled), 2, true, 0.0f, true);
    d.setValue = [this] (float v) { setDisintegrationActive (isOn (v), true); };
    d.getValue = [this] { return flag (isDisintegrationActiveForHost()); };
    setSwitchTexts (d);
    return build (*this, d, slotOf (HostParameter::disEnabled));
}

std::unique_ptr<QLExposedParameter> QLSequencer::getDisGrowActiveParameter()
{
    auto d = describe (nameFrom (QLControlIDs::disGrowEnabled), 2, true, 0.0f, true);
    d.setValue = [this] (float v) { setDisGrowActive (isOn (v), true); };
    d.getValue = [this] { return flag (isDisGrowActiveForHost()); };
    setSwitchTexts (d);
    return build (*this, d, slotOf (HostParameter::disGrowEnabled));
}

std::unique_ptr<QLExposedParameter> QLSequencer::getDisGrowStepsParameter()
{
    // 64 whole values starting at 1: normalised 0 is 1, and each further one adds 1 / 63.
    const Range range (1.0f, 64.0f);
    auto d = describe (nameFrom (QLControlIDs::disGrowSteps), 64, true, 0.0f, true);
    d.setValue = [this, range] (float v)
    { setDisGrowStepsSize ((juce::uint8) roundToInt (range.convertFrom0to1 (v)), true); };
    d.getValue = [this, range] { return range.convertTo0to1 ((float) getDisGrowStepsForHost()); };
    setSteppedTexts (d, range);
    return build (*this, d, slotOf (HostParameter::disGrowSteps));
}

std::unique_ptr<QLExposedParameter> QLSequencer::getStereoSequencerActiveParameter()
{
    // Among the first switches this one starts on: the default of 1 is stereo.
    auto d = describe (nameFrom (QLControlIDs::stereoSequencers), 2, true, 1.0f, true);
    d.setValue = [this] (float v) { setStereoSequencerActive (isOn (v), true); };
    d.getValue = [this] { return flag (stereoSequencerActive.load()); };
    setPairTexts (d, "MONO", "STEREO");
    return build (*this, d, slotOf (HostParameter::stereoSequencers));
}

std::unique_ptr<QLExposedParameter> QLSequencer::getLockStepsActiveParameter()
{
    auto d = describe (nameFrom (QLControlIDs::lockStepsActive), 2, true, 0.0f, true);
    d.setValue = [this] (float v) { setLockStepsActive (isOn (v), true); };
    d.getValue = [this] { return flag (isLockStepsActiveForHost()); };
    setSwitchTexts (d);
    return build (*this, d, slotOf (HostParameter::lockStepsActive));
}

std::unique_ptr<QLExposedParameter> QLSequencer::getBypassParameter()
{
    auto d = describe (QLControlIDs::bypass, 2, true, 0.0f, true);
    d.setValue = [this] (float v) { setBypass (isOn (v), true); };
    d.getValue = [this] { return flag (bypass.load()); };
    setSwitchTexts (d);
    return build (*this, d, slotOf (HostParameter::bypass));
}

//==============================================================================
std::unique_ptr<QLExposedParameter> QLSequencer::getFilterMinFrequencyParameter()
{
    // The plain value is in Hz on a linear scale. The default of 50 Hz is 30 / 19981, about
    // 0.0015.
    const Range range (minFilterHz, maxFilterHz);
    auto d = describe (nameFrom (QLControlIDs::minFrequencyFilter), 19981, false, range.convertTo0to1 (50.0f), true);
    d.setValue = [this, range] (float v)
    {
        // Both ends sit in one atomic, so a single load gives a matching pair. The setter takes
        // both ends as well, which is why the untouched one is passed along.
        const auto [currentMin, currentMax] = unpackRange (filterFrequencyRange.load());
        const auto x = range.convertFrom0to1 (v);
        // The low end may reach the high end but not pass it. Raising the upper bound to at least
        // 20 Hz keeps the clamp's bounds in order even if the stored high end lies lower.
        setFilterFrequencyRange (std::clamp (x, minFilterHz, std::max (minFilterHz, currentMax)), currentMax, true);
    };
    // The same linear scale as the range, worked out directly; build limits the result to 0..1.
    d.getValue = [this] { return (unpackRange (filterFrequencyRange.load()).first - minFilterHz) / filterSpanHz; };
    d.valueToText = [range] (float v, int) { return Text::defaultForm ((double) plainOf (range, v)) + " HZ"; };
    d.textToValue = [] (const juce::String& t) { return parseLinearFrequency (t); };
    return build (*this, d, slotOf (HostParameter::minFrequency));
}

std::unique_ptr<QLExposedParameter> QLSequencer::getFilterMaxFrequencyParameter()
{
    // The default of 1001 Hz is 981 / 19981, about 0.049.
    const Range range (minFilterHz, maxFilterHz);
    auto d = describe (nameFrom (QLControlIDs::maxFrequencyFilter), 19981, false, range.convertTo0to1 (1001.0f), true);
    d.setValue = [this, range] (float v)
    {
        const auto [currentMin, currentMax] = unpackRange (filterFrequencyRange.load());
        const auto x = range.convertFrom0to1 (v);
        // Mirrors the low end: the high end stops at the current low end. The lower bound is held
        // to 20001 Hz, so the clamp's bounds cannot cross.
        setFilterFrequencyRange (currentMin, std::clamp (x, std::min (currentMin, maxFilterHz), maxFilterHz), true);
    };
    d.getValue = [this] { return (unpackRange (filterFrequencyRange.load()).second - minFilterHz) / filterSpanHz; };
    d.valueToText = [range] (float v, int) { return Text::defaultForm ((double) plainOf (range, v)) + " HZ"; };
    d.textToValue = [] (const juce::String& t) { return parseLinearFrequency (t); };
    return build (*this, d, slotOf (HostParameter::maxFrequency));
}

std::unique_ptr<QLExposedParameter> QLSequencer::getFilterResonanceParameter()
{
    // The default of 7 is 6 / 14 of the way, about 0.43. The value is passed on unrounded,
    // although 140 steps are announced.
    const Range range (1.0f, 15.0f);
    auto d = describe ("Resonance", 140, false, range.convertTo0to1 (7.0f), true);
    d.setValue = [this, range] (float v) { setFilterResonance (range.convertFrom0to1 (v), true); };
    d.getValue = [this, range] { return range.convertTo0to1 (filterResonance.load()); };
    d.valueToText = [range] (float v, int) { return Text::defaultForm ((double) plainOf (range, v)); };
    d.textToValue = [range] (const juce::String& t) { return Text::parseRange (t, range.start, range.end); };
    return build (*this, d, slotOf (HostParameter::resonance));
}

//==============================================================================
std::unique_ptr<QLExposedParameter> QLSequencer::getDrive1ValueParameter()
{
    auto d = describe (nameFrom (QLControlIDs::drive1Value), 101, false, 0.7f, true);
    // Limited here because the host's float goes straight to the setter, without a range
    // conversion that would bound it.
    d.setValue = [this] (float v) { setDriveValue (clamp01 (v), true); };
    d.getValue = [this] { return driveValue.load(); };
    setAmountTexts (d);
    return build (*this, d, slotOf (HostParameter::drive1Value));
}

std::unique_ptr<QLExposedParameter> QLSequencer::getDrive1MixParameter()
{
    auto d = describe (nameFrom (QLControlIDs::drive1Wet), 101, false, 0.45f, true);
    d.setValue = [this] (float v) { setDriveMix (clamp01 (v), true); };
    d.getValue = [this] { return driveMix.load(); };
    setAmountTexts (d);
    return build (*this, d, slotOf (HostParameter::drive1Mix));
}

std::unique_ptr<QLExposedParameter> QLSequencer::getDrive1ActiveParameter()
{
    auto d = describe (nameFrom (QLControlIDs::drive1State), 2, true, 0.0f, true);
    d.setValue = [this] (float v) { setDriveActive (isOn (v), true); };
    d.getValue = [this] { return flag (driveActive.load()); };
    setSwitchTexts (d);
    return build (*this, d, slotOf (HostParameter::drive1Active));
}

std::unique_ptr<QLExposedParameter> QLSequencer::getDrive1PrePostParameter()
{
    auto d = describe (nameFrom (QLControlIDs::drive1PrePost), 2, true, 1.0f, true);
    // A host repeating the present state must not disturb the order: in row 3, "FX2 > Filter >
    // FX1", slot 1 already follows the filter and "on" changes nothing. A real change picks row 0
    // for post or row 2 for pre.
    d.setValue = [this] (float v)
    {
        // Only whether slot 1 follows the filter is kept; where slot 2 sits is not.
        if (isOn (v) != isDrive1Post (signalChainOrder.load()))
            setSignalChainOrder (isOn (v) ? 0 : 2, true);
    };
    d.getValue = [this] { return flag (isDrive1Post (signalChainOrder.load())); };
    setPairTexts (d, "PRE", "POST");
    return build (*this, d, slotOf (HostParameter::drive1PrePost));
}

std::unique_ptr<QLExposedParameter> QLSequencer::getDrive1StereoParameter()
{
    auto d = describe (nameFrom (QLControlIDs::drive1Stereo), 2, true, 0.0f, true);
    d.setValue = [this] (float v) { setDriveStereo (isOn (v), true); };
    d.getValue = [this] { return flag (driveStereo.load()); };
    setSwitchTexts (d);
    return build (*this, d, slotOf (HostParameter::drive1Stereo));
}

std::unique_ptr<QLExposedParameter> QLSequencer::getDrive1LinkParameter()
{
    auto d = describe (nameFrom (QLControlIDs::drive1Link), 2, true, 0.0f, true);
    d.setValue = [this] (float v) { setDriveLink (isOn (v), true); };
    d.getValue = [this] { return flag (driveLink.load()); };
    setSwitchTexts (d);
    return build (*this, d, slotOf (HostParameter::drive1Link));
}

//==============================================================================
std::unique_ptr<QLExposedParameter> QLSequencer::getDrive2ValueParameter()
{
    auto d = describe (nameFrom (QLControlIDs::drive2Value), 101, false, 0.7f, true);
    // Host writes to the second slot have no effect; the parameter only reports the stored value.
    // The other slot 2 factories follow the same pattern.
    d.setValue = [] (float) {};
    d.getValue = [this] { return drive2Value.load(); };
    setAmountTexts (d);
    // Built without a slot number, so the sequencer gets no pointer to this parameter.
    return build (*this, d);
}

std::unique_ptr<QLExposedParameter> QLSequencer::getDrive2MixParameter()
{
    auto d = describe (nameFrom (QLControlIDs::drive2Wet), 101, false, 0.3f, true);
    d.setValue = [] (float) {};
    d.getValue = [this] { return drive2Mix.load(); };
    setAmountTexts (d);
    return build (*this, d);
}

std::unique_ptr<QLExposedParameter> QLSequencer::getDrive2ActiveParameter()
{
    auto d = describe (nameFrom (QLControlIDs::drive2State), 2, true, 0.0f, true);
    d.setValue = [] (float) {};
    d.getValue = [this] { return flag (drive2Active.load()); };
    setSwitchTexts (d);
    return build (*this, d);
}

std::unique_ptr<QLExposedParameter> QLSequencer::getDrive2PrePostParameter()
{
    auto d = describe (nameFrom (QLControlIDs::drive2PrePost), 2, true, 1.0f, true);
    d.setValue = [] (float) {};
    // Derived from the common chain order, so it can change when the order is set through the slot
    // 1 switch or the order parameter.
    d.getValue = [this] { return flag (isDrive2Post (signalChainOrder.load())); };
    setPairTexts (d, "PRE", "POST");
    return build (*this, d);
}

std::unique_ptr<QLExposedParameter> QLSequencer::getDrive2StereoParameter()
{
    auto d = describe (nameFrom (QLControlIDs::drive2Stereo), 2, true, 0.0f, true);
    d.setValue = [] (float) {};
    d.getValue = [this] { return flag (drive2Stereo.load()); };
    setSwitchTexts (d);
    return build (*this, d);
}

std::unique_ptr<QLExposedParameter> QLSequencer::getDrive2LinkParameter()
{
    auto d = describe (nameFrom (QLControlIDs::drive2Link), 2, true, 0.0f, true);
    d.setValue = [] (float) {};
    d.getValue = [this] { return flag (drive2Link.load()); };
    setSwitchTexts (d);
    return build (*this, d);
}

//==============================================================================
std::unique_ptr<QLExposedParameter> QLSequencer::getFilterTypeParameter()
{
    // Three stored numbers in the order of the names: 0 is LP, 0.5 BP and 1 HP.
    const Range range (0.0f, 2.0f);
    auto d = describe (nameFrom (QLControlIDs::filterType), 3, true, 0.0f, true);
    d.setValue = [this, range] (float v)
    { setFilterType ((juce::uint8) roundToInt (range.convertFrom0to1 (v)), true); };
    d.getValue = [this, range] { return range.convertTo0to1 ((float) filterType.load()); };
    setListTexts (d, range, { "LP", "BP", "HP" });
    return build (*this, d, slotOf (HostParameter::filterType));
}

std::unique_ptr<QLExposedParameter> QLSequencer::getFlowModeParameter()
{
    auto d = describe (nameFrom (QLControlIDs::flowMode), 2, true, 0.0f, true);
    d.setValue = [this] (float v) { setFlowMode (isOn (v), true); };
    // The choice decides how complexity thins a step pattern: gated bypasses steps, flow pulls the
    // values towards their mean.
    d.getValue = [this] { return flag (flowMode.load()); };
    setPairTexts (d, "Gated", "Flow");
    return build (*this, d, slotOf (HostParameter::flowMode));
}

std::unique_ptr<QLExposedParameter> QLSequencer::getRandomTypeParameter()
{
    auto d = describe (nameFrom (QLControlIDs::randomMode), 2, true, 0.0f, true);
    d.setValue = [this] (float v) { setRandomMode (isOn (v) ? QLRandomMode::remix : QLRandomMode::random, true); };
    // The cast to a number needs random to be 0 and remix to be 1, to agree with the setter and
    // the two words.
    d.getValue = [this] { return (float) (int) getRandomModeForHost(); };
    setPairTexts (d, "Random", "Remix");
    return build (*this, d, slotOf (HostParameter::randomMode));
}

namespace
{
    /** One of the three mode switches: on selects its mode, off returns to steps. */
    Descriptor describeModeSwitch (QLSequencer& sequencer, const char* name, QLSequencer::Mode switchMode,
                                   const char* onWord)
    {
        auto d = describe (name, 2, true, 0.0f, true);
        // The lambdas copy this pointer; capturing the reference parameter itself would tie them
        // to a name that ends with this call.
        auto* s = &sequencer;
        d.setValue = [s, switchMode] (float v)
        {
            // Acts only on a real change. Without the test, a host sending "off" for a mode that
            // is not selected would throw the sequencer out of another one: snake off while draw
            // is on would end draw.
            if (isOn (v) != (s->getMode() == switchMode))
                s->setSequencerMode (isOn (v) ? switchMode : QLSequencer::Mode::steps, true);
        };
        d.getValue = [s, switchMode] { return flag (s->getMode() == switchMode); };
        // The off word of the draw switch names the mode it falls back to; the other two just say
        // "Off".
        setKeywordTexts (d, switchMode == QLSequencer::Mode::draw ? "Steps" : "Off", onWord);
        return d;
    }
} // namespace

std::unique_ptr<QLExposedParameter> QLSequencer::getDrawModeParameter()
{
    // The three switches are views of one mode. Selecting another mode through any of them makes
    // this one read 0 without having been written itself.
    return build (*this, describeModeSwitch (*this, "Sequencer Draw Mode", Mode::draw, "Draw"),
                  slotOf (HostParameter::drawMode));
}

std::unique_ptr<QLExposedParameter> QLSequencer::getBinaryModeParameter()
{
    return build (*this, describeModeSwitch (*this, "Sequencer Binary Mode", Mode::binary, "Binary"),
                  slotOf (HostParameter::binaryMode));
}

std::unique_ptr<QLExposedParameter> QLSequencer::getSnakeModeParameter()
{
    return build (*this, describeModeSwitch (*this, "Sequencer Snake Mode", Mode::snake, "Snake"),
                  slotOf (HostParameter::snakeMode));
}

//==============================================================================
std::unique_ptr<QLExposedParameter> QLSequencer::makeDriveAlgorithmParameter (int driveIndex)
{
    const auto first = driveIndex == 0;
    // The second slot starts at 0.25, which is algorithm 1, "Drive"; the first starts at 0,
    // "Density".
    auto d = describe (first ? "Drive1 Algorithm" : "Drive2 Algorithm", 5, true, first ? 0.0f : 0.25f, true);

    if (first)
        d.setValue = [this] (float v)
        { setDriveAlgorithm (0, (QLDriveAlgorithm) roundToInt (4.0f * clamp01 (v)), true); };
    else
        d.setValue = [] (float) {};

    // Five algorithms are spaced 0.25 apart, so number 3 reads as 0.75.
    d.getValue = [this, first] { return (float) (first ? driveAlgorithm.load() : drive2Algorithm.load()) * 0.25f; };
    d.valueToText = [] (float v, int)
    {
        // The clamp keeps the index in 0..4, which the unchecked array access below needs. 0.5
        // becomes 2 and shows "Crush".
        const auto index = std::isfinite (v) ? roundToInt (4.0f * clamp01 (v)) : 0;
        return juce::String (algorithmNames[(size_t) index]);
    };
    d.textToValue = [] (const juce::String& t)
    {
        // Compared without trimming; unknown text falls through to 0, the first algorithm.
        for (size_t i = 0; i < algorithmNames.size(); ++i)
            if (t.equalsIgnoreCase (algorithmNames[i]))
                return (float) i * 0.25f;

        return 0.0f;
    };

    return build (*this, d, first ? slotOf (HostParameter::drive1Algorithm) : -1);
}

std::unique_ptr<QLExposedParameter> QLSequencer::getDrive1AlgorithmParameter()
{
    return makeDriveAlgorithmParameter (0);
}

std::unique_ptr<QLExposedParameter> QLSequencer::getDrive2AlgorithmParameter()
{
    return makeDriveAlgorithmParameter (1);
}

std::unique_ptr<QLExposedParameter> QLSequencer::getEffectControlParameter (int effectIndex, int control)
{
    // Both indices are limited before they are used on the identifier and default tables, and the
    // lambdas below capture the limited values.
    effectIndex = std::clamp (effectIndex, 0, numEffectSlots - 1);
    control = std::clamp (control, 0, numEffectControls - 1);

    const auto& identifier = QLControlIDs::effectControlIds[(size_t) effectIndex][(size_t) control];
    // The only factory that passes false for isMeta.
    auto d = describe (QLMidiMappingsManager::getControlDisplayName (identifier), continuous, false,
                       effectControlDefault (control), false);

    if (effectIndex == 0)
        d.setValue = [this, control] (float v) { setEffectControl (0, control, v, true); };
    else
        d.setValue = [] (float) {};

    d.getValue = [this, effectIndex, control] { return getEffectControl (effectIndex, control); };
    d.valueToText = [control] (float v, int) { return effectControlText (control, v); };
    d.textToValue = [control] (const juce::String& t) { return effectControlValue (control, t); };

    // The controls of the first effect take consecutive slots from effect1Control upwards, so the
    // enum has to keep a run of them in control order.
    return build (*this, d, effectIndex == 0 ? slotOf (HostParameter::effect1Control) + control : -1);
}

std::unique_ptr<QLExposedParameter> QLSequencer::getSignalChainOrderParameter()
{
    auto d = describe ("Signal Chain Order", 6, true, 0.0f, true);
    // Six rows are spaced 0.2 apart: 0.4 becomes row 2.
    d.setValue = [this] (float v) { setSignalChainOrder (roundToInt (5.0f * clamp01 (v)), true); };
    d.getValue = [this] { return (float) signalChainOrder.load() / 5.0f; };
    d.valueToText = [] (float v, int)
    {
        const auto index = std::isfinite (v) ? roundToInt (5.0f * clamp01 (v)) : 0;
        // The display reduces the six rows to the side of the filter slot 1 is on, so several rows
        // share one text.
        return juce::String (isDrive1Post (index) ? "Filter > Effect" : "Effect > Filter");
    };
    d.textToValue = [] (const juce::String& t)
    {
        if (t.equalsIgnoreCase ("Filter > Effect"))
            return 0.0f;

        // 0.4 is row 2, the same row the pre/post switch chooses for "before the filter".
        if (t.equalsIgnoreCase ("Effect > Filter"))
            return 0.4f;

        // The full row names are accepted too, although the display does not print them: "FX1 >
        // FX2 > Filter" is row 4 and gives 0.8. They are the only texts that reach every row.
        for (size_t i = 0; i < chainOrderNames.size(); ++i)
            if (t.equalsIgnoreCase (chainOrderNames[i]))
                return (float) i / 5.0f;

        return 0.0f;
    };
    return build (*this, d, slotOf (HostParameter::signalChainOrder));
}

std::unique_ptr<QLExposedParameter> QLSequencer::getSnakePauseParameter()
{
    auto d = describe ("Snake Pause", 2, true, 0.0f, true);
    d.setValue = [this] (float v) { setSnakePaused (isOn (v), true); };
    d.getValue = [this] { return flag (snakePaused.load()); };
    setKeywordTexts (d, "Running", "Paused");
    return build (*this, d, slotOf (HostParameter::snakePause));
}

std::unique_ptr<QLExposedParameter> QLSequencer::getEffectLoadedParameter (int effectIndex)
{
    const auto first = effectIndex == 0;
    auto d = describe (first ? "Effect1 Loaded" : "Effect2 Loaded", 2, true, 1.0f, true);

    if (first)
        d.setValue = [this] (float v) { setEffectLoaded (0, isOn (v), true); };
    else
        d.setValue = [] (float) {};

    // The second slot reports 0, "None", whatever its default says.
    d.getValue = [this, first] { return first ? flag (isEffectLoaded (0)) : 0.0f; };
    setKeywordTexts (d, "None", "Loaded");
    return build (*this, d, first ? slotOf (HostParameter::effect1Loaded) : -1);
}

std::unique_ptr<QLExposedParameter> QLSequencer::getFreezeParameter()
{
    auto d = describe (QLControlIDs::freeze, 2, true, 0.0f, true);
    d.setValue = [this] (float v) { setFreeze (isOn (v), true); };
    d.getValue = [this] { return flag (freeze.load()); };
    setSwitchTexts (d);
    return build (*this, d, slotOf (HostParameter::freeze));
}

//==============================================================================
namespace
{
    /** Log-scale centre of a range, product and root in single precision. */
    float positionOfRange (float minHz, float maxHz) noexcept
    {
        // The square root of the product is the geometric mean, which lies midway between the ends
        // on a log scale. 50 and 1001 Hz give about 223.7 Hz, position 0.35.
        return (float) positionOf ((double) std::sqrt (minHz * maxHz));
    }

    float depthOfRange (float minHz, float maxHz) noexcept
    {
        // Width as a share of the whole log scale: 50 to 1001 Hz is 0.566 - 0.133, about 0.434.
        return (float) (positionOf (maxHz) - positionOf (minHz));
    }
} // namespace

std::unique_ptr<QLExposedParameter> QLSequencer::getFilterPositionParameter()
{
    auto d = describe (QLControlIDs::filterPosition, continuous, false, positionOfRange (50.0f, 1001.0f), true);
    d.setValue = [this] (float v)
    {
        const auto [currentMin, currentMax] = unpackRange (filterFrequencyRange.load());

        // A host echoing the position it read back must not move the range by the rounding of the round trip.
        if (v == positionOfRange (currentMin, currentMax))
            return;

        // The normalised value is turned into a centre frequency first, and filterRangeForPosition
        // works out both new ends from it and the current ones.
        const auto [newMin, newMax] = filterRangeForPosition (currentMin, currentMax, frequencyOf ((double) v));
        setFilterFrequencyRange (newMin, newMax, true);
    };
    d.getValue = [this]
    {
        const auto [minHz, maxHz] = unpackRange (filterFrequencyRange.load());
        // Has to stay the same calculation as in the setter's comparison: the echo test is an
        // exact float match and would fail on any difference in rounding.
        return positionOfRange (minHz, maxHz);
    };
    d.valueToText = [] (float v, int) { return Text::fixed ((double) frequencyOf ((double) v), 3) + " Hz"; };
    d.textToValue = [] (const juce::String& t)
    {
        auto x = (float) Text::readNumber (t);

        if (Text::hasKiloSuffix (t))
            x *= 1000.0f;

        // Text is read in Hz but returned on the log scale. Frequencies beyond the limits land on
        // 0 or 1.
        return (float) positionOf ((double) x);
    };
    return build (*this, d, slotOf (HostParameter::filterPosition));
}

std::unique_ptr<QLExposedParameter> QLSequencer::getFilterDepthParameter()
{
    auto d = describe (QLControlIDs::filterDepth, continuous, false, depthOfRange (50.0f, 1001.0f), true);
    d.setValue = [this] (float v)
    {
        const auto [currentMin, currentMax] = unpackRange (filterFrequencyRange.load());
        const auto high = positionOf (currentMax), low = positionOf (currentMin);

        // The same echo test as for the position, with the sum depthOfRange makes: subtract in
        // double, then narrow to float.
        if (v == (float) (high - low))
            return;

        // The width becomes v exactly; the centre moves inward only as far as it must.
        const auto half = 0.5 * (double) clamp01 (v);
        auto centre = (high + low) / 2.0;
        // Keeps both ends inside 0..1. From 50..1001 Hz, with its centre near 0.35, a width of 0.8
        // needs at least 0.4, so the centre moves to 0.4 and the ends to 0 and 0.8: 20 Hz and
        // about 5024 Hz.
        centre = centre < half ? half : std::min (centre, 1.0 - half);

        // The setter replaces non-finite ends, clamps and orders them.
        setFilterFrequencyRange (frequencyOf (centre - half), frequencyOf (centre + half), true);
    };
    d.getValue = [this]
    {
        const auto [minHz, maxHz] = unpackRange (filterFrequencyRange.load());
        return depthOfRange (minHz, maxHz);
    };
    // The value is shown as a share of the log scale and not in Hz; one that is not finite prints
    // as 0.
    d.valueToText = [] (float v, int) { return Text::fixed (std::isfinite (v) ? 100.0 * (double) v : 0.0, 2) + "%"; };
    d.textToValue = [] (const juce::String& t) { return Text::parsePercent (t); };
    return build (*this, d, slotOf (HostParameter::filterDepth));
}
