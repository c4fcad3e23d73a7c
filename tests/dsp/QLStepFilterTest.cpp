/*
 * Checks the step filter against models computed separately in double precision, and against
 * itself under different block cuts, freezes and inputs. Step tests describe a run as a list of
 * events and send it through renderSteps; the outcome is compared with ExpectedRamps, which drives
 * a ReferenceFilter for each channel, or with a second render that must match bit for bit. Draw
 * mode goes through renderDraw, which moves a clock context along instead. Other tests call the
 * filter directly in the same order: setters, prepare, step targets, then process on consecutive
 * blocks. Noise comes from fixed seeds, so buffers built alike start identical.
 */
#include "dsp/QLStepFilter.h"

#include "QLTestSupport.h"

#include <cmath>
#include <complex>
#include <functional>
#include <limits>
#include <random>
#include <vector>

namespace
{
    using Complex = std::complex<double>;
    constexpr double pi = juce::MathConstants<double>::pi;
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr float infinity = std::numeric_limits<float>::infinity();

    // Uniform noise between -level and level. The same seed gives the same samples within one
    // standard library, but the distribution's exact mapping is left to the library, so no test
    // should rest on particular sample values.
    std::vector<float> noise (int numSamples, unsigned seed, float level = 0.5f)
    {
        std::mt19937 rng (seed);
        std::uniform_real_distribution<float> dist (-level, level);
        std::vector<float> out ((size_t) numSamples);
        for (auto& x : out)
            x = dist (rng);
        return out;
    }

    // Two channels of equal length, filled with noise. The right one takes seed + 100, so the
    // channels differ and a left/right mix-up shows in the comparisons.
    struct Stereo
    {
        std::vector<float> left, right;

        explicit Stereo (int numSamples, unsigned seed = 1)
            : left (noise (numSamples, seed))
            , right (noise (numSamples, seed + 100))
        {
        }

        int size() const { return (int) left.size(); }

        // The block refers to this object's samples and to its channelPointers array, so it must
        // not outlive the object, and the next call redirects blocks handed out before. Use each
        // block before asking for another. A length of 0 gives an empty block; start and length
        // must lie within the buffers.
        juce::dsp::AudioBlock<float> block (int start, int length, int numChannels = 2)
        {
            channelPointers[0] = left.data() + start;
            channelPointers[1] = right.data() + start;
            return { channelPointers, (size_t) numChannels, (size_t) length };
        }

        // A member rather than a local because AudioBlock keeps the address of this array. A
        // copied Stereo at first holds pointers into its source, which does no harm as block()
        // sets both entries before handing them out.
        float* channelPointers[2] {};
    };

    // Compares over the length of a, so b must be at least as long.
    double maxDifference (const std::vector<float>& a, const std::vector<double>& b, int from = 0)
    {
        double worst = 0.0;
        for (size_t i = (size_t) from; i < a.size(); ++i)
            worst = std::max (worst, std::abs ((double) a[i] - b[i]));
        return worst;
    }

    /** The analog state-variable prototype taken through the bilinear transform pre-warped at the cutoff. */
    Complex analyticResponse (int type, double frequency, double cutoff, double resonance, double sampleRate)
    {
        // On the analog prototype's axis s is j times the ratio of the two tangents, so at the
        // cutoff s = j. The denominator is then j / resonance and each of the types has magnitude
        // equal to the resonance: 15 at resonance 15. The frequency must stay below half the rate,
        // where the tangent has its pole.
        const Complex s (0.0, std::tan (pi * frequency / sampleRate) / std::tan (pi * cutoff / sampleRate));
        const auto denominator = s * s + s / resonance + 1.0;
        return type == QLStepFilter::lowPass    ? 1.0 / denominator
               : type == QLStepFilter::bandPass ? s / denominator
                                                : s * s / denominator;
    }

    /** Textbook zero-delay-feedback state-variable filter in double precision, driven by given per-sample
        cutoff and resonance. */
    struct ReferenceFilter
    {
        // Integrator states. They carry over from sample to sample, so each channel needs its own
        // instance and samples must be fed in order.
        double s1 = 0.0, s2 = 0.0;

        double process (double x, double cutoff, double resonance, double sampleRate, int type)
        {
            // Worked out anew for each sample, so cutoff and resonance may move during a run.
            const auto g = std::tan (pi * cutoff / sampleRate);
            const auto k = 1.0 / resonance;
            // Closed form of the loop hp = x - k * bp - lp after putting in the two lines below,
            // which is why no sample of delay is needed. With g = 1, k = 1, empty states and x =
            // 1, hp, bp and lp are all 1/3, and both states become 2/3.
            const auto hp = (x - (k + g) * s1 - s2) / (1.0 + k * g + g * g);
            const auto bp = g * hp + s1;
            const auto lp = g * bp + s2;
            // Trapezoidal state updates. They replace the states that bp and lp were computed
            // from, so they have to come last.
            s1 = bp + g * hp;
            s2 = lp + g * bp;
            return type == QLStepFilter::lowPass ? lp : type == QLStepFilter::bandPass ? bp : hp;
        }
    };

    /** A change of the sequencer's inputs, applied before the sample at `at`. */
    struct Event
    {
        // Lists must be sorted by this position, since renderSteps and ExpectedRamps only walk
        // forwards through them.
        int at;
        // Positions within the frequency range: 0 is the minimum and 1 the maximum.
        float leftValue, rightValue;
        bool leftBypassed = false, rightBypassed = false;
        // The defaults let short lists such as { 1000, 0.7f, 0.3f, true, true } leave out what
        // does not change. Events are filled by position, so reordering these fields changes what
        // the tests mean.
        float resonance = 4.0f, wet = 1.0f;
    };

    // Settings that hold for a whole run, in contrast to Event. The smooth value sets the ramp
    // length as a share of 20 ms. The tests fill this by position too.
    struct FilterSetup
    {
        double sampleRate = 44100.0;
        int type = QLStepFilter::lowPass;
        float smooth = 0.5f;
        float minimumHz = 50.0f, maximumHz = 1001.0f;
    };

    /** Prepares a filter the way the sequencer does: inputs first, then prepare. */
    void prepareFilter (QLStepFilter& filter, const FilterSetup& setup, const Event& first)
    {
        filter.setType (setup.type);
        filter.setSmooth (setup.smooth);
        filter.setFrequencyRange (setup.minimumHz, setup.maximumHz);
        // Set before prepare so that resonance and wet start at their first values instead of
        // ramping towards them. ExpectedRamps relies on this; only the cutoffs start elsewhere, at
        // the minimum of the range.
        filter.setResonance (first.resonance);
        filter.setWet (first.wet);
        filter.prepare (512, setup.sampleRate);
    }

    /** Renders the events through the filter, cutting blocks at every event and at the given block sizes
        (cycled), and handing over the step at every block as the sequencer does. */
    void renderSteps (QLStepFilter& filter, const FilterSetup& setup, const std::vector<Event>& events, Stereo& audio,
                      const std::vector<int>& blockSizes, std::function<bool (int)> freezeAt = {})
    {
        prepareFilter (filter, setup, events.front());
        size_t nextEvent = 0, nextSize = 0;
        // The first event is in force from sample 0, whatever its position says.
        const Event* step = &events.front();

        for (int start = 0; start < audio.size();)
        {
            // Takes in all events up to this position, so the last of several at the same sample
            // wins.
            while (nextEvent < events.size() && events[nextEvent].at <= start)
                step = &events[nextEvent++];

            // A size of 0 gives an empty block: start stays put and the cycle moves on to the next
            // size. The list therefore needs at least one size above 0 for the loop to end.
            auto length = juce::jmin (blockSizes[nextSize++ % blockSizes.size()], audio.size() - start);
            // Stops the block short of the next event so that the change lands on its exact
            // sample. With blocks of 64 and an event at 300, the block starting at 256 gets 44
            // samples and the next starts at 300.
            if (nextEvent < events.size())
                length = juce::jmin (length, events[nextEvent].at - start);

            filter.setResonance (step->resonance);
            filter.setWet (step->wet);
            // Unchanged targets are handed over again with each block. A ramp under way must not
            // restart because of that, since the model starts ramps at events only.
            filter.setStepTargets (step->leftBypassed, step->rightBypassed, step->leftValue, step->rightValue);
            // Freeze is asked once, for the block's start, and holds for the whole block. To begin
            // or end it on an exact sample, a test needs an event there to force a cut.
            filter.process (audio.block (start, length), nullptr, nullptr, freezeAt ? freezeAt (start) : false, 0);
            start += length;
        }
    }

    /** Independent model of the ramps: every change starts from the previous target (events lie further
        apart than a ramp) and reaches the new one after rampLength samples, cutoffs in equal ratios, the
        rest linearly. */
    struct ExpectedRamps
    {
        // Both references must outlive this object; rampError uses it as a temporary within one
        // expression.
        const FilterSetup& setup;
        const std::vector<Event>& events;
        int rampLength;

        // The value of one parameter at sample n, with get picking it out of an event and initial
        // standing for what it was before the first event. Geometric ramps need both ends above 0.
        double value (int n, const std::function<double (const Event&)>& get, double initial, bool geometric) const
        {
            size_t e = 0;
            while (e + 1 < events.size() && events[e + 1].at <= n)
                ++e;

            // Starting from the previous event's target, not from where a ramp happened to be,
            // holds only while earlier ramps have finished.
            const auto from = e == 0 ? initial : get (events[e - 1]);
            const auto to = get (events[e]);
            // Counts from 1, so the ramp has already moved on the event's own sample and arrives
            // at sample at + rampLength - 1. A ramp of 440 starting at 1000 is complete at sample
            // 1439.
            const auto k = n - events[e].at + 1;

            // Also keeps a length of 0 out of the division below. With k at least 1, lengths of 0
            // and 1 both act as an immediate jump.
            if (k >= rampLength)
                return to;

            const auto t = (double) k / rampLength;
            // Halfway from 100 to 400, the geometric ramp reads 200 and the linear one 250.
            return geometric ? from * std::pow (to / from, t) : from + (to - from) * t;
        }

        // The mapping is linear in Hz, though the glide between two mapped values is geometric. In
        // 50..1001 Hz, 0.25 gives 287.75 Hz.
        double hz (float normalised) const
        {
            return setup.minimumHz + (double) normalised * (setup.maximumHz - setup.minimumHz);
        }

        /** Output of both channels for the input. */
        void render (const Stereo& input, std::vector<double>& outLeft, std::vector<double>& outRight) const
        {
            ReferenceFilter leftFilter, rightFilter;
            const auto& first = events.front();
            outLeft.assign (input.left.size(), 0.0);
            outRight.assign (input.right.size(), 0.0);

            for (int n = 0; n < input.size(); ++n)
            {
                // Cutoffs start from the lower end of the range, so a first step value above 0
                // produces a glide at the very beginning of the run.
                const auto cutoffLeft = value (
                    n, [&] (const Event& e) { return hz (e.leftValue); }, setup.minimumHz, true);
                const auto cutoffRight = value (
                    n, [&] (const Event& e) { return hz (e.rightValue); }, setup.minimumHz, true);
                const auto resonance = value (
                    n, [] (const Event& e) { return (double) e.resonance; }, first.resonance, false);
                const auto wet = value (
                    n, [] (const Event& e) { return (double) e.wet; }, first.wet, false);
                // Bypass is modelled as a gain ramping between 1 and 0. Its initial value comes
                // from the first event itself, so a run that starts bypassed does not fade.
                const auto gainLeft = value (
                    n, [] (const Event& e) { return e.leftBypassed ? 0.0 : 1.0; }, first.leftBypassed ? 0.0 : 1.0,
                    false);
                const auto gainRight = value (
                    n, [] (const Event& e) { return e.rightBypassed ? 0.0 : 1.0; }, first.rightBypassed ? 0.0 : 1.0,
                    false);

                const double xl = input.left[(size_t) n], xr = input.right[(size_t) n];
                // The filters run on through bypassed steps, so their states are up to date when
                // the gain rises again.
                const auto yl = leftFilter.process (xl, cutoffLeft, resonance, setup.sampleRate, setup.type);
                const auto yr = rightFilter.process (xr, cutoffRight, resonance, setup.sampleRate, setup.type);
                // Wet and step gain multiply into one mix factor. Wet 0.6 with a gain of 0.5 moves
                // the output 30 percent of the way from dry to filtered, and a factor of 0 leaves
                // the input exactly.
                outLeft[(size_t) n] = xl + (yl - xl) * wet * gainLeft;
                outRight[(size_t) n] = xr + (yr - xr) * wet * gainRight;
            }
        }
    };

    // Worst deviation of both channels from the model. The ramp length is a separate argument so
    // that a test can also ask how badly a wrong length fits.
    double rampError (const FilterSetup& setup, const std::vector<Event>& events, const Stereo& input,
                      const Stereo& rendered, int rampLength)
    {
        std::vector<double> left, right;
        ExpectedRamps { setup, events, rampLength }.render (input, left, right);
        return std::max (maxDifference (rendered.left, left), maxDifference (rendered.right, right));
    }
} // namespace

//==============================================================================
using ResponseCase = std::tuple<double, int, float, float>; // rate, type, resonance, cutoff

class StepFilterResponse : public ::testing::TestWithParam<ResponseCase>
{
};

// The impulse response's spectrum matches the bilinear (pre-warped) state-variable response.
TEST_P (StepFilterResponse, MatchesTheAnalyticResponse)
{
    const auto [sampleRate, type, resonance, cutoff] = GetParam();
    QLStepFilter filter;
    filter.setType (type);
    filter.setResonance (resonance);
    filter.setSmooth (0.0f);
    // With both ends at the cutoff there is nothing to glide, and the step values 0 and 1 set
    // below map to the same frequency. That is why the two channels must come out equal.
    filter.setFrequencyRange (cutoff, cutoff);
    filter.prepare (512, sampleRate);
    filter.setStepTargets (false, false, 0.0f, 1.0f);

    // One second is ample for the response to die away before the sum is cut off. The slowest
    // case, 150 Hz at resonance 15, decays with a time constant of about 2 x 15 / (2 pi x 150), or
    // 32 ms.
    Stereo audio ((int) sampleRate);
    std::fill (audio.left.begin(), audio.left.end(), 0.0f);
    std::fill (audio.right.begin(), audio.right.end(), 0.0f);
    audio.left[0] = audio.right[0] = 1.0f;

    for (int start = 0; start < audio.size(); start += 512)
        filter.process (audio.block (start, juce::jmin (512, audio.size() - start)), nullptr, nullptr, false, 0);

    EXPECT_EQ (audio.left, audio.right);

    // Frequencies rise by a constant ratio and stop short of half the rate, where the tangent in
    // analyticResponse grows without bound.
    for (double f = 20.0; f < 0.49 * sampleRate; f *= 1.37)
    {
        Complex measured, phasor (1.0, 0.0);
        // Evaluates the Fourier sum directly at f by turning the phasor once per sample, so f need
        // not fall on the bins of a transform.
        const auto rotation = std::polar (1.0, -2.0 * pi * f / sampleRate);
        for (const auto h : audio.left)
        {
            measured += (double) h * phasor;
            phasor *= rotation;
        }

        const auto expected = analyticResponse (type, f, cutoff, resonance, sampleRate);
        // The absolute part covers responses near 0 and the relative part covers peaks: a
        // magnitude of 15 may be off by 1.6e-3.
        EXPECT_LT (std::abs (measured - expected), 1.0e-4 + 1.0e-4 * std::abs (expected))
            << "at " << f << " Hz: measured " << measured << ", expected " << expected;
    }
}

// GoogleTest accepts only letters, digits and underscores in these names and needs them to be
// unique. Truncating to whole numbers meets the first rule, but new values must still differ once
// truncated: resonances of 1 and 1.5 would clash.
std::string responseCaseName (const ::testing::TestParamInfo<ResponseCase>& caseInfo)
{
    const auto [rate, type, q, fc] = caseInfo.param;
    return std::to_string ((int) rate) + "_type" + std::to_string (type) + "_q" + std::to_string ((int) q) + "_"
           + std::to_string ((int) fc);
}

INSTANTIATE_TEST_SUITE_P (TypesRatesResonances, StepFilterResponse,
                          ::testing::Combine (::testing::Values (44100.0, 48000.0, 96000.0),
                                              ::testing::Values ((int) QLStepFilter::lowPass,
                                                                 (int) QLStepFilter::bandPass,
                                                                 (int) QLStepFilter::highPass),
                                              ::testing::Values (1.0f, 3.0f, 15.0f),
                                              ::testing::Values (150.0f, 2500.0f, 12000.0f)),
                          responseCaseName);

//==============================================================================
struct RampCase
{
    double sampleRate;
    float smooth;
    // Written out as literals instead of being computed like the filter's own. Nonzero entries sit
    // one below the exact product, such as 881 where 1.0 x 0.02 x 44100 is 882: single-precision
    // 0.02 lies just under 0.02, so multiplying it in double precision and taking the floor loses
    // one sample.
    int rampLength;
};

class StepFilterRamps : public ::testing::TestWithParam<RampCase>
{
};

// Cutoffs glide in equal ratios, resonance, wet and step gains ramp linearly, all over
// floor(smooth x 0.02 x rate) samples; one sample more or less no longer matches.
TEST_P (StepFilterRamps, GlidesAndRampsTakeTheirSampleCount)
{
    const auto param = GetParam();
    const FilterSetup setup { param.sampleRate, QLStepFilter::lowPass, param.smooth, 50.0f, 1001.0f };
    const auto n = param.rampLength;

    // Step value 0.5 in 50..1001 Hz is 525.5 Hz: the mapping is linear in Hz.
    const std::vector<Event> events { { 0, 0.0f, 0.0f, false, false, 4.0f, 1.0f },
                                      { 300, 1.0f, 0.5f, false, true, 9.0f, 0.6f },
                                      { 500 + n, 0.25f, 1.0f, true, false, 2.0f, 1.0f },
                                      { 700 + 2 * n, 0.5f, 0.0f, false, false, 15.0f, 0.2f } };

    // From sample 300 on, each event has n + 200 samples before the next one or the end, so its
    // ramps finish as ExpectedRamps requires. The first event needs no such room: step value 0 is
    // the minimum, where the cutoffs already start, so nothing moves until 300.
    const Stereo input (900 + 3 * n);
    // Rendering works in place, so the model needs the untouched input kept apart.
    auto rendered = input;
    QLStepFilter filter;
    renderSteps (filter, setup, events, rendered, { 64 });

    // A ramp of one sample is a jump too, so smooth 0 is told apart from two samples.
    const auto error = rampError (setup, events, input, rendered, n);
    EXPECT_LT (error, 2.0e-4);
    // The bound above alone could pass with a length that is slightly off. Demanding ten times the
    // error from a neighbouring length shows that the measurement can tell single samples apart.
    EXPECT_GT (rampError (setup, events, input, rendered, n == 0 ? 2 : n + 1), 10.0 * error);
    if (n > 0)
    {
        EXPECT_GT (rampError (setup, events, input, rendered, n - 1), 10.0 * error);
    }
}

INSTANTIATE_TEST_SUITE_P (RatesAndSmooth, StepFilterRamps,
                          ::testing::Values (RampCase { 44100.0, 1.0f, 881 }, RampCase { 44100.0, 0.5f, 440 },
                                             RampCase { 44100.0, 0.0f, 0 }, RampCase { 48000.0, 1.0f, 959 },
                                             RampCase { 96000.0, 0.25f, 479 }, RampCase { 96000.0, 1.0f, 1919 }));

// With wet 1 and smooth 0.5 a bypassed step fades to the dry input in 10 ms and fades back in.
TEST (StepFilter, BypassedStepCrossfadesToTheInputAndBack)
{
    const FilterSetup setup { 44100.0, QLStepFilter::bandPass, 0.5f, 50.0f, 1001.0f };
    const std::vector<Event> events { { 0, 0.7f, 0.3f }, { 1000, 0.7f, 0.3f, true, true }, { 2000, 0.7f, 0.3f } };

    const Stereo input (3000);
    auto rendered = input;
    QLStepFilter filter;
    renderSteps (filter, setup, events, rendered, { 128 });

    // Goes one sample past the bypassed stretch: at 2000 the fade back has already taken its first
    // step, a gain of 1/440, so that sample must differ from the input again.
    for (int i = 1000; i < 2001; ++i)
    {
        const auto dry = i >= 1000 + 439 && i < 2000; // the 440th sample of the fade is fully dry
        // The check works both ways: dry samples must equal the input exactly, and samples within
        // a fade must not.
        ASSERT_EQ (rendered.left[(size_t) i] == input.left[(size_t) i], dry) << i;
        ASSERT_EQ (rendered.right[(size_t) i] == input.right[(size_t) i], dry) << i;
    }
}

TEST (StepFilter, WetZeroPassesTheInputUnchanged)
{
    const FilterSetup setup { 48000.0, QLStepFilter::highPass, 0.3f, 20.0f, 20001.0f };
    // Wet is 0 from the first event on, so no wet ramp ever runs, while cutoffs, resonance and
    // bypass all move. Exact equality then requires the mix to return the input without rounding.
    const std::vector<Event> events { { 0, 0.1f, 0.9f, false, false, 15.0f, 0.0f },
                                      { 777, 1.0f, 0.0f, true, false, 1.0f, 0.0f },
                                      { 2000, 0.4f, 0.6f, false, true, 8.0f, 0.0f } };

    const Stereo input (4000);
    auto rendered = input;
    QLStepFilter filter;
    renderSteps (filter, setup, events, rendered, { 100, 33 });

    EXPECT_EQ (rendered.left, input.left);
    EXPECT_EQ (rendered.right, input.right);
}

//==============================================================================
class StepFilterFreeze : public ::testing::TestWithParam<double>
{
};

// Freeze holds the step gain while the steps move on; releasing crosses back to the live value over
// round(0.01 x rate) samples. A high pass with DC input settles at 0, so the output reads 1 - gain.
TEST_P (StepFilterFreeze, HoldsAndReleasesOverTenMilliseconds)
{
    const auto rate = GetParam();
    // A separate length from the step ramps, and rounded instead of floored: 441 samples at 44100
    // Hz.
    const auto release = (int) std::lround (0.01 * rate);
    const FilterSetup setup { rate, QLStepFilter::highPass, 0.5f, 10000.0f, 10000.0f };
    // The last event repeats the one before it only to make renderSteps cut a block at 4000. With
    // blocks of 97, the end of the freeze would otherwise be noticed late. The cutoffs cannot
    // move, since both ends of the range are 10000 Hz.
    const std::vector<Event> events { { 0, 0.0f, 0.0f, false, false, 1.0f, 1.0f },
                                      { 2000, 0.0f, 0.0f, true, true, 1.0f, 1.0f },
                                      { 4000, 0.0f, 0.0f, true, true, 1.0f, 1.0f } };

    Stereo audio (4000 + release + 200);
    std::fill (audio.left.begin(), audio.left.end(), 1.0f);
    std::fill (audio.right.begin(), audio.right.end(), 1.0f);

    QLStepFilter filter;
    renderSteps (filter, setup, events, audio, { 97 }, [] (int start) { return start >= 2000 && start < 4000; });

    // Starts shortly before the freeze, when the high pass has long settled. Had the bypass at
    // 2000 got through, the output would climb towards the dry value 1.
    for (int i = 1900; i < 4000; ++i)
        ASSERT_NEAR (audio.left[(size_t) i], 0.0f, 1.0e-5f) << i;

    for (int j = 0; j < release + 200; ++j)
    {
        // Sample 0 of the release still has the held gain, unlike a step ramp, which moves on its
        // first sample. For the rise to be a straight line, the live gain must already have
        // reached 0 behind the freeze.
        const auto expected = (float) juce::jmin (j, release) / (float) release;
        ASSERT_NEAR (audio.left[(size_t) (4000 + j)], expected, 1.0e-5f) << j;
        ASSERT_NEAR (audio.right[(size_t) (4000 + j)], expected, 1.0e-5f) << j;
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, StepFilterFreeze, ::testing::Values (44100.0, 48000.0, 96000.0));

// While frozen, new cutoffs, resonance and bypass flags change nothing: the output equals that of a
// twin whose steps stayed put.
TEST (StepFilter, FreezeHoldsCutoffAndResonance)
{
    const FilterSetup setup { 44100.0, QLStepFilter::bandPass, 0.5f, 100.0f, 8000.0f };
    const std::vector<Event> still { { 0, 0.2f, 0.6f, false, false, 6.0f, 1.0f } };
    const std::vector<Event> moving { { 0, 0.2f, 0.6f, false, false, 6.0f, 1.0f },
                                      { 3000, 0.9f, 0.1f, true, false, 12.0f, 1.0f },
                                      { 3500, 0.0f, 1.0f, false, true, 2.0f, 1.0f } };

    const Stereo input (5000);
    auto a = input, b = input;
    QLStepFilter frozenFilter, steadyFilter;
    // The freeze begins with the same block that brings the first new step, so that step must not
    // get in even for one sample. Here the block starting at 2997 is cut to 3 samples and the
    // twin's is not, so equality also depends on the output ignoring block cuts.
    renderSteps (frozenFilter, setup, moving, a, { 111 }, [] (int start) { return start >= 3000; });
    renderSteps (steadyFilter, setup, still, b, { 111 });

    EXPECT_EQ (a.left, b.left);
    EXPECT_EQ (a.right, b.right);
}

//==============================================================================
namespace
{
    // A straight line from 0 to 1 over 16 steps. The expected curve in the draw mode test repeats
    // these numbers, so the two have to change together.
    QLDraw::Shape rampShape()
    {
        QLDraw::Shape shape;
        shape.numPoints = 2;
        shape.length = 16;
        shape.points[0] = { 0.0f, 0.0f, 0.0f };
        shape.points[1] = { 1.0f, 1.0f, 0.0f };
        return shape;
    }

    /** Renders in draw mode: one clock context per host block, sub-blocks at their offsets. */
    void renderDraw (QLStepFilter& filter, QLSequencer::ClockContext context, Stereo& audio, int hostBlock,
                     const std::vector<int>& subBlocks)
    {
        const auto stepsPerSample = context.stepsPerSample;
        size_t nextSize = 0;

        for (int host = 0; host < audio.size(); host += hostBlock)
        {
            const auto hostLength = juce::jmin (hostBlock, audio.size() - host);
            // Computed from the host position each time instead of being summed up, so rounding
            // does not build up over the run. The context was passed by value, so the caller's
            // copy stays as it was.
            context.startStep = host * stepsPerSample;

            for (int offset = 0; offset < hostLength;)
            {
                const auto length = juce::jmin (subBlocks[nextSize++ % subBlocks.size()], hostLength - offset);
                filter.setStepTargets (true, true, 0.0f, 0.0f); // bypassed steps do not count in draw mode
                // The context describes the start of the host block, and the last argument says
                // how many samples into it this sub-block begins. A sub-block at offset 512 of the
                // host block at 4096 must therefore read the curve at sample 4608.
                filter.process (audio.block (host + offset, length), &context, nullptr, false, offset);
                offset += length;
            }
        }
    }
} // namespace

// A curve rising from 0 to 1 over 16 steps across 20..20001 Hz: the cutoff follows it sample by sample
// through the one-pole smoother, both channels on the left curve, and bypassed steps are not silenced.
TEST (StepFilter, DrawModeFollowsTheCurveThroughTheSmoother)
{
    constexpr double rate = 44100.0;
    constexpr float smooth = 0.4f;
    // The curve repeats after 22050 samples and the input has 30000, so the test also covers the
    // drop from the top of the range back to the bottom.
    const auto stepsPerSample = 16.0 / (0.5 * rate); // the curve spans half a second

    QLSequencer::ClockContext context;
    context.left.setShape (rampShape());
    context.stepsPerSample = stepsPerSample;
    context.running = true;

    QLStepFilter filter;
    filter.setType (QLStepFilter::lowPass);
    filter.setResonance (5.0f);
    filter.setSmooth (smooth);
    filter.setFrequencyRange (20.0f, 20001.0f);
    filter.prepare (512, rate);

    const Stereo input (30000);
    auto rendered = input;
    renderDraw (filter, context, rendered, 4096, { 512, 3, 1000 });

    // The smoother runs in single precision, as the cutoff glides do: near 20 kHz its rounding alone
    // moves the response more than a one-sample slip of the curve would.
    const auto a = (float) (1.0 - std::exp (-1.0 / (smooth * 0.02 * rate)));
    // The smoother starts at the minimum of the range, just as the step glides do.
    float cutoff = 20.0f;
    ReferenceFilter left, right;
    std::vector<double> expectedLeft, expectedRight;

    for (int n = 0; n < input.size(); ++n)
    {
        const auto along = std::fmod (n * stepsPerSample, 16.0) / 16.0;
        cutoff += ((float) (20.0 + along * 19981.0) - cutoff) * a;
        // The limit applies to the value used and not to the smoother's state. At this rate it is
        // about 22006 Hz, above the top of the range.
        const auto used = std::min ((double) cutoff, 0.499 * rate);
        expectedLeft.push_back (left.process (input.left[(size_t) n], used, 5.0, rate, QLStepFilter::lowPass));
        expectedRight.push_back (right.process (input.right[(size_t) n], used, 5.0, rate, QLStepFilter::lowPass));
    }

    EXPECT_LT (maxDifference (rendered.left, expectedLeft), 5.0e-5);
    EXPECT_LT (maxDifference (rendered.right, expectedRight), 5.0e-5);
}

//==============================================================================
// Whole blocks, single samples and uneven blocks (with empty ones) give the same output bit for bit,
// through glides, bypass fades, freeze and its release.
TEST (StepFilter, BlockPartitionDoesNotChangeTheOutput)
{
    const FilterSetup setup { 48000.0, QLStepFilter::bandPass, 0.7f, 80.0f, 12000.0f };
    // The event at 6000 repeats the one at 4000 so that all three renders cut a block where the
    // freeze ends. Without it, the render in whole blocks would ask about freezing only at 4000
    // and stay frozen to the end, while single samples would release at 6000.
    const std::vector<Event> events { { 0, 0.3f, 0.5f, false, false, 3.0f, 1.0f },
                                      { 1500, 0.9f, 0.2f, true, false, 11.0f, 0.7f },
                                      { 2300, 0.1f, 1.0f, false, true, 2.0f, 1.0f },
                                      { 4000, 0.6f, 0.6f, false, false, 7.0f, 0.9f },
                                      { 6000, 0.6f, 0.6f, false, false, 7.0f, 0.9f } };
    const auto freeze = [] (int start) { return start >= 4000 && start < 6000; };

    const Stereo input (9000);
    auto whole = input, single = input, uneven = input;
    QLStepFilter a, b, c;
    // Cut only at events, the blocks grow to 3000 samples, well past the 512 announced to prepare,
    // and the output must not depend on that figure.
    renderSteps (a, setup, events, whole, { 9000 }, freeze);
    renderSteps (b, setup, events, single, { 1 }, freeze);
    renderSteps (c, setup, events, uneven, { 7, 0, 512, 1, 129, 3, 0, 1000 }, freeze);

    EXPECT_EQ (whole.left, single.left);
    EXPECT_EQ (whole.right, single.right);
    EXPECT_EQ (whole.left, uneven.left);
    EXPECT_EQ (whole.right, uneven.right);

    QLSequencer::ClockContext context;
    context.left.setShape (rampShape());
    context.stereo = true;
    context.stepsPerSample = 16.0 / 20000.0;
    context.running = true;

    auto drawWhole = input, drawSingle = input, drawUneven = input;
    for (auto* target : { &drawWhole, &drawSingle, &drawUneven })
    {
        // A new filter for each pass, so no state carries over. The host blocks are 2048 samples
        // in all passes, and only the division into sub-blocks differs.
        QLStepFilter filter;
        filter.setFrequencyRange (20.0f, 20001.0f);
        filter.prepare (512, 48000.0);
        renderDraw (filter, context, *target, 2048,
                    target == &drawWhole    ? std::vector<int> { 2048 }
                    : target == &drawSingle ? std::vector<int> { 1 }
                                            : std::vector<int> { 5, 300, 1, 77 });
    }

    EXPECT_EQ (drawWhole.left, drawSingle.left);
    EXPECT_EQ (drawWhole.right, drawSingle.right);
    EXPECT_EQ (drawWhole.left, drawUneven.left);
    EXPECT_EQ (drawWhole.right, drawUneven.right);
}

// One channel is filtered as the left of a pair; channels beyond the second are left alone.
TEST (StepFilter, FiltersOnlyTheFirstTwoChannels)
{
    const FilterSetup setup { 44100.0, QLStepFilter::lowPass, 0.5f, 50.0f, 5000.0f };
    // The two step values differ, so the single channel can match only if it is given the left
    // one.
    const Event step { 0, 0.4f, 0.8f };

    const auto source = noise (2048, 21);
    auto mono = source, left = source, right = noise (2048, 22), third = noise (2048, 23);
    const auto thirdBefore = third;

    QLStepFilter monoFilter, wideFilter;
    prepareFilter (monoFilter, setup, step);
    prepareFilter (wideFilter, setup, step);

    for (int start = 0; start < 2048; start += 256)
    {
        monoFilter.setStepTargets (false, false, step.leftValue, step.rightValue);
        wideFilter.setStepTargets (false, false, step.leftValue, step.rightValue);

        // These pointer arrays have to live until process returns, since the blocks refer to them.
        float* monoChannels[] = { mono.data() + start };
        float* wideChannels[] = { left.data() + start, right.data() + start, third.data() + start };
        monoFilter.process (juce::dsp::AudioBlock<float> (monoChannels, 1, 256), nullptr, nullptr, false, 0);
        wideFilter.process (juce::dsp::AudioBlock<float> (wideChannels, 3, 256), nullptr, nullptr, false, 0);
    }

    EXPECT_EQ (mono, left);
    // Without this, a filter that did nothing would pass the equality above.
    EXPECT_NE (mono, source);
    EXPECT_EQ (third, thirdBefore);
}

//==============================================================================
// Values from outside that are not finite or out of range act exactly as their sanitised stand-ins.
TEST (StepFilter, OutOfRangeAndNonFiniteInputsActAsTheirSanitisedValues)
{
    using Apply = std::function<void (QLStepFilter&)>;
    // The two calls are applied to filters set up identically, so any difference in output comes
    // from the value under test.
    struct Case
    {
        const char* name;
        Apply bad, good;
    };

    // Finite values out of range go to the nearest limit, while non-finite ones fall back to a
    // default. Infinity counts as non-finite, not as very large: infinite resonance acts as 7 but
    // 1e30 as 15. One NaN end discards the whole range, including the valid 500, and reversed ends
    // are swapped.
    const std::vector<Case> cases {
        { "NaN and infinite step values",
          [] (QLStepFilter& f) { f.setStepTargets (false, false, notANumber, infinity); },
          [] (QLStepFilter& f) { f.setStepTargets (false, false, 0.5f, 0.5f); } },
        { "step values out of range", [] (QLStepFilter& f) { f.setStepTargets (false, false, -3.0f, 7.0f); },
          [] (QLStepFilter& f) { f.setStepTargets (false, false, 0.0f, 1.0f); } },
        { "NaN resonance", [] (QLStepFilter& f) { f.setResonance (notANumber); },
          [] (QLStepFilter& f) { f.setResonance (7.0f); } },
        { "infinity resonance", [] (QLStepFilter& f) { f.setResonance (infinity); },
          [] (QLStepFilter& f) { f.setResonance (7.0f); } },
        { "zero resonance", [] (QLStepFilter& f) { f.setResonance (0.0f); },
          [] (QLStepFilter& f) { f.setResonance (1.0f); } },
        { "huge resonance", [] (QLStepFilter& f) { f.setResonance (1.0e30f); },
          [] (QLStepFilter& f) { f.setResonance (15.0f); } },
        { "NaN wet", [] (QLStepFilter& f) { f.setWet (notANumber); }, [] (QLStepFilter& f) { f.setWet (1.0f); } },
        { "negative wet", [] (QLStepFilter& f) { f.setWet (-2.0f); }, [] (QLStepFilter& f) { f.setWet (0.0f); } },
        { "NaN smooth", [] (QLStepFilter& f) { f.setSmooth (notANumber); },
          [] (QLStepFilter& f) { f.setSmooth (0.5f); } },
        { "large smooth", [] (QLStepFilter& f) { f.setSmooth (3.0f); }, [] (QLStepFilter& f) { f.setSmooth (1.0f); } },
        { "NaN range end", [] (QLStepFilter& f) { f.setFrequencyRange (notANumber, 500.0f); },
          [] (QLStepFilter& f) { f.setFrequencyRange (20.0f, 20001.0f); } },
        { "infinite range", [] (QLStepFilter& f) { f.setFrequencyRange (-infinity, infinity); },
          [] (QLStepFilter& f) { f.setFrequencyRange (20.0f, 20001.0f); } },
        { "range out of bounds", [] (QLStepFilter& f) { f.setFrequencyRange (5.0f, 1.0e9f); },
          [] (QLStepFilter& f) { f.setFrequencyRange (20.0f, 20001.0f); } },
        { "range reversed", [] (QLStepFilter& f) { f.setFrequencyRange (3000.0f, 100.0f); },
          [] (QLStepFilter& f) { f.setFrequencyRange (100.0f, 3000.0f); } },
        { "unknown type", [] (QLStepFilter& f) { f.setType (9); }, [] (QLStepFilter& f) { f.setType (0); } },
    };

    const Stereo input (3000);

    for (const auto& c : cases)
    {
        auto a = input, b = input;
        QLStepFilter badFilter, goodFilter;

        // The tuples hold pointers, so the loop works on the filters and buffers declared above
        // and not on copies.
        for (auto [filter, apply, audio] :
             { std::tuple { &badFilter, &c.bad, &a }, std::tuple { &goodFilter, &c.good, &b } })
        {
            filter->setType (QLStepFilter::bandPass);
            filter->setResonance (4.0f);
            filter->setFrequencyRange (200.0f, 4000.0f);
            filter->prepare (256, 44100.0);
            // Valid steps come first and the call under test follows, so it reaches a prepared
            // filter as a live change, and a case that sets steps overrides these. The targets are
            // set just once and have to last through all the blocks.
            filter->setStepTargets (false, false, 0.3f, 0.8f);
            (*apply) (*filter);

            for (int start = 0; start < audio->size(); start += 256)
                filter->process (audio->block (start, juce::jmin (256, audio->size() - start)), nullptr, nullptr, false,
                                 0);
        }

        EXPECT_EQ (a.left, b.left) << c.name;
        EXPECT_EQ (a.right, b.right) << c.name;
    }
}

// A NaN or infinite sample is heard as silence and leaves no trace in the filter.
TEST (StepFilter, NonFiniteSamplesDoNotPoisonTheState)
{
    // A high resonance makes the filter ring for long, so anything a bad sample left in the state
    // would show in later output.
    const FilterSetup setup { 44100.0, QLStepFilter::lowPass, 0.5f, 50.0f, 3000.0f };
    const std::vector<Event> events { { 0, 0.5f, 0.5f, false, false, 15.0f, 1.0f } };

    // Both use the default seed, so they match everywhere except at the positions changed below.
    Stereo poisoned (4000), clean (4000);
    for (auto index : { 100, 1000, 1001, 2500 })
    {
        // Opposite infinities on neighbouring samples would combine to NaN in the filter's sums if
        // they got through.
        poisoned.left[(size_t) index] = index == 1000 ? infinity : index == 1001 ? -infinity : notANumber;
        poisoned.right[(size_t) index] = notANumber;
        clean.left[(size_t) index] = clean.right[(size_t) index] = 0.0f;
    }

    QLStepFilter a, b;
    renderSteps (a, setup, events, poisoned, { 256 });
    renderSteps (b, setup, events, clean, { 256 });

    EXPECT_EQ (poisoned.left, clean.left);
    EXPECT_EQ (poisoned.right, clean.right);
}

// Band pass at resonance 15 with the cutoff asked above 0.499 x rate: limited there, output finite.
TEST (StepFilter, CutoffAboveTheLimitIsHeldAtTheLimit)
{
    for (const auto rate : { 22050.0, 44100.0, 96000.0 })
    {
        const auto top = 0.499f * (float) rate;
        // The same seed gives both buffers identical noise, and the full-scale sample at 10 adds a
        // sharp kick.
        Stereo limited (6000, 30), exact (6000, 30);
        limited.left[10] = exact.left[10] = 1.0f;

        for (auto [audio, maximum] : { std::pair { &limited, 20001.0f }, std::pair { &exact, top } })
        {
            QLStepFilter filter;
            filter.setType (QLStepFilter::bandPass);
            filter.setResonance (15.0f);
            filter.setSmooth (0.0f);
            filter.setFrequencyRange (maximum, maximum);
            filter.prepare (512, rate);
            filter.setStepTargets (false, false, 1.0f, 1.0f);

            for (int start = 0; start < audio->size(); start += 512)
                filter.process (audio->block (start, juce::jmin (512, audio->size() - start)), nullptr, nullptr, false,
                                0);
        }

        // Only at 22050 Hz does the limit, about 11003 Hz, lie below 20001. At 44100 and 96000 it
        // is about 22006 and 47904 Hz, so those rates get just the check that follows.
        if (top < 20001.0f)
        {
            EXPECT_EQ (limited.left, exact.left) << rate;
        }

        // The band pass peaks at a gain of 15 and the input stays within 1, so 100 leaves ample
        // room and still catches a filter that runs away.
        for (size_t i = 0; i < limited.left.size(); ++i)
            ASSERT_TRUE (std::isfinite (limited.left[i]) && std::abs (limited.left[i]) < 100.0f) << rate << " " << i;
    }
}

//==============================================================================
TEST (StepFilter, ProcessesWithoutAllocatingOrLocking)
{
    const FilterSetup setup { 48000.0, QLStepFilter::highPass, 0.5f, 50.0f, 10000.0f };
    const std::vector<Event> events { { 0, 0.3f, 0.5f }, { 700, 0.9f, 0.1f, true, false, 12.0f, 0.5f } };
    const std::function<bool (int)> freeze = [] (int start) { return start >= 1200; };

    QLSequencer::ClockContext context;
    context.left.setShape (rampShape());
    context.stepsPerSample = 0.001;
    context.running = true;

    Stereo audio (2000);
    QLStepFilter filter;
    // Done before counting starts, because renderSteps prepares the filter again under the
    // counter. That second prepare, with the same block size and rate, must not allocate.
    prepareFilter (filter, setup, events.front());

    const std::vector<int> blockSizes { 64, 1, 333 };
    // Vectors, functions, shapes and buffers are built above this line, since creating them here
    // would add their own allocations to the count.
    qltest::RealtimeCounter counter;
    renderSteps (filter, setup, events, audio, blockSizes, freeze);
    filter.setSmooth (0.2f);
    filter.setFrequencyRange (notANumber, 100.0f);
    filter.updateCutoffTargets();
    // Switches from steps to draw mode in mid-run without a new prepare, and with a block longer
    // than the 512 samples announced.
    filter.process (audio.block (0, 2000), &context, nullptr, false, 0);
    // An empty block with freeze on covers the path where there is nothing to process.
    filter.process (audio.block (0, 0), nullptr, nullptr, true, 0);
    filter.reset();
    EXPECT_EQ (counter.allocations(), 0);
    EXPECT_EQ (counter.locks(), 0);
}
