/*
 * Checks the sequencer's output against three yardsticks: the input delayed by the latency, a
 * filter written out in double precision, and a second sequencer expected to sound the same. A
 * typical test builds a Rig, sets the sequencer, starts the transport, renders a buffer in place
 * in chosen block sizes and compares. Settings made before preparing again must hold from the
 * first sample, while settings changed between two renders show their fades. Step timing is
 * predicted separately from the sample count, and since output arrives six samples late, the
 * checks look back by that much to find the step or input concerned.
 */
#include "QLSequencerTestRig.h"

#include "QLBareProcessor.h"
#include "QLTestSupport.h"

#include <cmath>
#include <functional>
#include <limits>

using qlseqtest::Rig;

namespace
{
    using SequencerAudio = qltest::MessageThreadTest;

    // Delay in samples from input to output. The bypass test holds it against the value the
    // processor reports at three sample rates, so the other tests can use it as a constant.
    constexpr int latency = 6;
    // Serves as hostile input and, in the crossfade test, as the mark for "no gain can be measured
    // at this sample".
    constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();

    /** Alternating +1 / -1: a 20 Hz low pass removes it entirely, so the output shows where the filter acts. */
    juce::AudioBuffer<float> nyquistTone (int numSamples)
    {
        juce::AudioBuffer<float> b (2, numSamples);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
                b.setSample (ch, i, (i & 1) != 0 ? -1.0f : 1.0f);
        return b;
    }

    /** Marker set-up: only bypassed steps let the tone through, and every change is instant. */
    void useMarkers (QLSequencer& s)
    {
        // Minimum and maximum are equal, so a step's value no longer matters: its cutoff is 20 Hz
        // whatever it holds. What stays audible is the bypass flag.
        s.setFilterFrequencyRange (20.0f, 20.0f);
        s.setFilterResonance (1.0f);
        // The marker tests compare right from the first sample of a step, so a bypass flag may not
        // fade in or out here.
        s.setSmooth (0.0);
    }

    /** Double-precision state-variable low pass, driven by a per-sample cutoff. */
    std::vector<double> referenceLowPass (const juce::AudioBuffer<float>& in, int ch, const std::vector<double>& cutoff,
                                          double resonance, double rate)
    {
        std::vector<double> out ((size_t) in.getNumSamples());
        // Both integrator states start at zero, so a comparison has to begin with a freshly
        // prepared rig and sample 0 of its input.
        double s1 = 0.0, s2 = 0.0;
        for (int i = 0; i < in.getNumSamples(); ++i)
        {
            // The tangent makes up for the frequency warping of the digital integrators, so the
            // cutoff lands where asked: 100 Hz at 48 kHz gives g = 0.00654. The cutoff must stay
            // below rate / 2, where the tangent runs off to infinity.
            const auto g = std::tan (juce::MathConstants<double>::pi * cutoff[(size_t) i] / rate);
            const auto r2 = 1.0 / resonance;
            // High-pass output solved in closed form. It feeds both integrators within the same
            // sample, and solving for it avoids a one-sample delay in the feedback loop, which
            // would shift the response. r2 is the damping, 1/7 for a resonance of 7.
            const auto hp = (in.getSample (ch, i) - (r2 + g) * s1 - s2) / (1.0 + r2 * g + g * g);
            const auto bp = g * hp + s1;
            // The state may be overwritten only after bp has been taken from its old value; the
            // same holds for s2 and lp below.
            s1 = g * hp + bp;
            const auto lp = g * bp + s2;
            s2 = g * bp + lp;
            out[(size_t) i] = lp;
        }
        return out;
    }

    /** Cutoff of a multiplicative glide from a to b that started `into` samples ago over n samples. */
    double glide (double a, double b, int into, int n)
    {
        // The first sample has already moved by one n-th of the way, and sample n - 1 lands on b.
        // From 100 to 5000 over 479 samples, into = 0 gives 100 x 50^(1/479) = 100.82 and into =
        // 478 gives 5000. An `into` of -1 gives exactly a.
        return into >= n - 1 ? b : a * std::pow (b / a, double (into + 1) / double (n));
    }

    // `from` and `to` count output samples. Output i is held against reference[i - 6], because the
    // reference has no delay, and the first six outputs are expected to be silent.
    double maxError (const juce::AudioBuffer<float>& out, int ch, const std::vector<double>& reference, int from,
                     int to)
    {
        double worst = 0.0;
        for (int i = from; i < to; ++i)
            worst = std::max (worst, std::abs ((double) out.getSample (ch, i)
                                               - (i >= latency ? reference[(size_t) (i - latency)] : 0.0)));
        return worst;
    }

    bool allFinite (const juce::AudioBuffer<float>& b)
    {
        for (int ch = 0; ch < b.getNumChannels(); ++ch)
            for (int i = 0; i < b.getNumSamples(); ++i)
                if (! std::isfinite (b.getSample (ch, i)))
                    return false;
        return true;
    }

    // The test is a negated <= and not a plain >, because a NaN makes the comparison false and so
    // counts as a difference. The sizes come from a, so b must have at least as many channels and
    // samples.
    bool identical (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, float tolerance = 0.0f)
    {
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                if (! (std::abs (a.getSample (ch, i) - b.getSample (ch, i)) <= tolerance))
                    return false;
        return true;
    }
} // namespace

//==============================================================================
// Step timing. At 48 kHz, 120 bpm and 1/16 a step lasts 6000 samples.

namespace
{
    // A set of timing settings with the prediction for it. The prediction depends on nothing but
    // the samples since the transport started, so it holds for whatever block sizes a test uses.
    struct ClockCase
    {
        const char* name;
        double shuffle;
        int motion, rangeStart, rangeEnd;
        /** Step playing at sample s, worked out in whole samples. */
        std::function<int (int)> expected;
    };

    // Running step count with swing: odd counts start swingSamples late and the even step before
    // them is held longer, while even counts stay on the grid. With 1800, sample 7000 still gives
    // 0, sample 7800 gives 1 and sample 12000 gives 2. The count keeps growing, so callers wrap it
    // into their range.
    int swungCounter (int s, int swingSamples)
    {
        const auto k = s / 6000;
        return (k & 1) != 0 && s % 6000 < swingSamples ? k - 1 : k;
    }

    std::vector<ClockCase> clockCases()
    {
        // Full shuffle delays odd counts by 0.3 of a step, 1800 of 6000 samples, and half shuffle
        // by half of that, 900.
        return {
            { "forward 0..15", 0.0, 0, 0, 15, [] (int s) { return (s / 6000) % 16; } },
            { "full shuffle", 1.0, 0, 0, 15, [] (int s) { return swungCounter (s, 1800) % 16; } },
            { "backward 4..7", 0.0, 1, 4, 7, [] (int s) { return 7 - (s / 6000) % 4; } },
            { "ping-pong 4..7, half shuffle", 0.5, 2, 4, 7,
              [] (int s)
              {
                  // Both end steps play twice in a row, so a round over four steps takes eight
                  // counts. Counts 3 and 4 both give 7, and count 8 wraps to another 4 right after
                  // the 4 of count 7.
                  static const int order[] = { 4, 5, 6, 7, 7, 6, 5, 4 };
                  return order[swungCounter (s, 900) % 8];
              } },
        };
    }
} // namespace

// Blocks of a single sample let the published step be read after each sample. The length runs past
// nine steps, so the eight-count ping-pong round is seen to start again.
TEST_F (SequencerAudio, PlayingStepFollowsTheSampleClock)
{
    constexpr int numSamples = 6000 * 9 + 100;

    for (const auto& c : clockCases())
    {
        Rig rig (48000.0, 512);
        auto& s = rig.sequencer();
        s.setShuffle (c.shuffle);
        s.setMotion ((juce::uint8) c.motion);
        s.setSequenceRange ({ (unsigned char) c.rangeStart, (unsigned char) c.rangeEnd });
        rig.start();

        // One sample of silence, processed over and over, is enough: the audio itself is not
        // checked here.
        auto audio = qlseqtest::constant (2, 1, 0.0f);
        int mismatches = 0;

        for (int i = 0; i < numSamples; ++i)
        {
            rig.render (audio, { 1 });
            // The count goes up only on a wrong sample, because && stops at a match. Four failures
            // are printed per case; later ones still count towards the total below.
            if (s.getPlayingStep() != c.expected (i) && ++mismatches < 5)
                ADD_FAILURE() << c.name << ": sample " << i << " plays " << s.getPlayingStep() << ", expected "
                              << c.expected (i);
        }

        EXPECT_EQ (mismatches, 0) << c.name;
    }
}

// Looks for the step changes in the audio, where the previous test read them from the getter. A
// change that comes one sample early or late lets the tone through, or cuts it, at a sample where
// the prediction says otherwise. Seventeen steps take the 16-step range past its wrap.
TEST_F (SequencerAudio, StepBoundariesCutTheBlockAtTheExactSample)
{
    constexpr int numSamples = 6000 * 17;

    for (const auto& c : clockCases())
    {
        Rig rig (48000.0, 2048);
        auto& s = rig.sequencer();
        useMarkers (s);
        s.setShuffle (c.shuffle);
        s.setMotion ((juce::uint8) c.motion);
        s.setSequenceRange ({ (unsigned char) c.rangeStart, (unsigned char) c.rangeEnd });

        // Mark steps 4 and 6 and every even step below 4.
        std::vector<bool> bypassed (16, false);
        for (int i : { 0, 2, 4, 6 })
            bypassed[(size_t) i] = true;
        qlseqtest::setSteps (s, std::vector<double> (16, 0.0), bypassed);
        rig.start();

        const auto input = nyquistTone (numSamples);
        auto audio = input;
        // The uneven sizes put step changes at different places within a block, and the result
        // must not depend on that.
        rig.render (audio, { 2048, 512, 37, 1, 1500 });

        int mismatches = 0;
        for (int i = latency; i < numSamples; ++i)
        {
            // A sample's bypass belongs to the step in which it entered. Played straight, output
            // 6005 still comes from step 0, and output 6006 is the first from step 1.
            const bool marked = bypassed[(size_t) c.expected (i - latency)];
            const auto out = audio.getSample (0, i);
            // Bypassed samples must equal the input exactly. Filtered ones only have to be close
            // to zero, since the low pass leaves a small remainder.
            const bool ok = marked ? out == input.getSample (0, i - latency) : std::abs (out) < 0.01f;
            if (! ok && ++mismatches < 5)
                ADD_FAILURE() << c.name << ": sample " << i << " gives " << out << (marked ? " (marked)" : "");
        }
        EXPECT_EQ (mismatches, 0) << c.name;
    }
}

TEST_F (SequencerAudio, FractionalStepLengthsRoundUpToTheNextSample)
{
    // 44.1 kHz: a step lasts 5512.5 samples, so step k starts at ceil (5512.5 k).
    Rig rig (44100.0, 4096);
    auto& s = rig.sequencer();
    useMarkers (s);
    qlseqtest::setSteps (s, std::vector<double> (16, 0.0), { true, false, true, false, true, false, true, false });
    rig.start();

    // The last output checked stems from input sample 44097, which is still in step 7, so the
    // eight flags above cover the steps that are reached.
    constexpr int numSamples = 5513 * 8;
    const auto input = nyquistTone (numSamples);
    auto audio = input;
    rig.render (audio, { 4096 });

    for (int i = latency; i < numSamples; ++i)
    {
        // Doubling both sides keeps the half sample in whole numbers: 5512 gives 11024 / 11025 = 0
        // and 5513 gives 11026 / 11025 = 1, so step 1 starts at 5513.
        const auto step = (2 * (i - latency)) / 11025;
        const bool marked = step % 2 == 0;
        ASSERT_EQ (std::abs (audio.getSample (0, i)) > 0.5f, marked) << "sample " << i;
    }
}

// Goes through never started, running and stopped. With all steps bypassed the tone is heard when
// a step plays and filtered away when none does, so the audio has to agree with the getters.
TEST_F (SequencerAudio, StoppedTransportPlaysNoStep)
{
    Rig rig (48000.0, 512);
    auto& s = rig.sequencer();
    useMarkers (s);
    qlseqtest::setSteps (s, std::vector<double> (16, 0.0), std::vector<bool> (16, true));

    auto audio = nyquistTone (4096);
    rig.render (audio, { 512 });
    EXPECT_EQ (s.getPlayingStep(), -1) << "never started";
    EXPECT_EQ (s.getPlayPosition(), -1.0);
    EXPECT_LT (std::abs (audio.getSample (0, 4000)), 0.01f) << "no step plays, so no step is bypassed";

    rig.start();
    audio = nyquistTone (8000);
    rig.render (audio, { 512 });
    EXPECT_EQ (s.getPlayingStep(), 1);
    // The position counts steps with a fraction and refers to the last sample rendered, not the
    // next one: sample 7999 lies 1999 samples into step 1.
    EXPECT_NEAR (s.getPlayPosition(), 1.0 + 1999.0 / 6000.0, 1e-7);
    EXPECT_EQ (std::abs (audio.getSample (0, 7999)), 1.0f) << "bypassed step";

    rig.stop();
    audio = nyquistTone (2048);
    rig.render (audio, { 512 });
    EXPECT_EQ (s.getPlayingStep(), -1);
    EXPECT_EQ (s.getPlayPosition(), -1.0);
    EXPECT_LT (std::abs (audio.getSample (0, 2000)), 0.01f) << "the step's bypass is released";
}

TEST_F (SequencerAudio, StepTrackerCountsPassesThroughTheRange)
{
    Rig rig (48000.0, 2048);
    auto& s = rig.sequencer();
    s.setSequenceRange ({ 0, 7 }); // 48000 samples a pass
    rig.start();

    auto audio = qlseqtest::constant (2, 48000 * 3 + 100, 0.0f);
    rig.render (audio, { 2048 });
    // The low 32 bits count completed passes: 144100 samples hold three passes of 48000. The high
    // 32 bits are an epoch, read separately below.
    EXPECT_EQ (s.getStepTrackerProgress() & 0xffffffffu, 3u);
    EXPECT_EQ (s.getStepClockGenerationSeen(), s.getStepClockGeneration());

    const auto epoch = s.getStepTrackerProgress() >> 32;
    s.setMotion (1); // restarts the count
    audio = qlseqtest::constant (2, 2048, 0.0f);
    rig.render (audio, { 2048 });
    // The epoch goes up as the count returns to zero, so a reader can tell a restart from a count
    // that merely looks small. The 2048 samples rendered since then are too few to complete a
    // pass.
    EXPECT_EQ (s.getStepTrackerProgress() >> 32, epoch + 1);
    EXPECT_EQ (s.getStepTrackerProgress() & 0xffffffffu, 0u);
}

//==============================================================================
// Bypass and dry paths.

TEST_F (SequencerAudio, BypassNullsAgainstTheInputDelayedByTheReportedLatency)
{
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto block : { 32, 512, 2048, 37 })
        {
            Rig rig (rate, block);
            rig.sequencer().setBypass (true);
            // Prepared again after bypass is set, because the comparison starts at sample 0 and
            // leaves no room for the 20 ms crossfade.
            rig.processor.prepareToPlay (rate, block);
            ASSERT_EQ (rig.processor.getLatencySamples(), latency);
            qlseqtest::setSteps (rig.sequencer(), { 0.0, 1.0, 0.3, 0.9 }, { false, true });
            rig.start();

            const auto input = qlseqtest::noise (2, 20000, block);
            auto audio = input;
            rig.render (audio, { block });

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < audio.getNumSamples(); ++i)
                    ASSERT_EQ (audio.getSample (ch, i), qlseqtest::delayed (input, ch, i, latency))
                        << rate << " Hz, blocks of " << block << ", sample " << i;
        }
}

// The filter has to drop out exactly, not just nearly, on filtered steps and on the bypassed step
// 2 alike. Orders 0 and 2 cover the filter before and after the effect.
TEST_F (SequencerAudio, WetZeroIsTheDelayedInputBitForBit)
{
    for (const int order : { 0, 2 })
    {
        Rig rig (48000.0, 512);
        auto& s = rig.sequencer();
        s.setFilterDryWet (0.0);
        s.setSignalChainOrder (order);
        rig.processor.prepareToPlay (48000.0, 512);
        qlseqtest::setSteps (s, { 0.0, 1.0, 0.5, 0.2 }, { false, false, true });
        rig.start();

        const auto input = qlseqtest::noise (2, 30000, 3);
        auto audio = input;
        rig.render (audio, { 512, 100 });

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                ASSERT_EQ (audio.getSample (ch, i), qlseqtest::delayed (input, ch, i, latency))
                    << "order " << order << " sample " << i;
    }
}

// Two equal rigs play the same noise and one is switched to bypass and back, so they differ by the
// fade alone. The filter must keep running while bypassed: after the release the output has to
// meet a reference that was never interrupted.
TEST_F (SequencerAudio, BypassCrossfadesOver20ms)
{
    struct Case
    {
        double rate;
        int fadeSamples;
    };

    // In exact arithmetic 20 ms are 882 and 960 samples. Single-precision 0.02 is slightly
    // smaller, so the products fall just short and rounding down gives 881 and 959.
    for (const auto& c : { Case { 44100.0, 881 }, Case { 48000.0, 959 } })
    {
        Rig fading (c.rate, 256), reference (c.rate, 256);
        for (auto* r : { &fading, &reference })
        {
            // A fixed, low cutoff makes the processed noise differ strongly from the dry noise,
            // which the gain recovery below depends on.
            r->sequencer().setFilterFrequencyRange (60.0f, 60.0f);
            r->start();
        }

        constexpr int switchAt = 4096, releaseAt = 8192, numSamples = 12288;
        const auto input = qlseqtest::noise (2, numSamples, 11, 1.0f);
        auto faded = input, processed = input;
        reference.render (processed, { 256 });
        // Rendering in sections lets bypass change between blocks. 4096 and 8192 are multiples of
        // 256, so `fading` sees the same block boundaries as `reference`.
        fading.render (faded, 0, switchAt, { 256 });
        fading.sequencer().setBypass (true);
        fading.render (faded, switchAt, releaseAt - switchAt, { 256 });
        fading.sequencer().setBypass (false);
        fading.render (faded, releaseAt, numSamples - releaseAt, { 256 });

        // out = dry + (processed - dry) x g: recover g wherever processed and dry differ clearly.
        const auto gainAt = [&] (int i, int ch)
        {
            const auto dry = (double) qlseqtest::delayed (input, ch, i, latency);
            const auto wet = (double) processed.getSample (ch, i);
            // Dividing by a difference above 0.2 magnifies rounding errors at most fivefold.
            // Smaller differences return NaN, which the loop below skips.
            return std::abs (wet - dry) > 0.2 ? ((double) faded.getSample (ch, i) - dry) / (wet - dry) : notANumber;
        };

        for (int i = 0; i < numSamples; ++i)
        {
            double expected = 1.0;
            // The fade is timed on output samples, without a latency offset. At 48 kHz sample 4096
            // has a gain of 958/959 and sample 5054 is the first at zero, which is where the exact
            // check after this loop starts.
            if (i >= switchAt && i < releaseAt)
                expected = std::max (0.0, 1.0 - double (i - switchAt + 1) / c.fadeSamples);
            else if (i >= releaseAt)
                expected = std::min (1.0, double (i - releaseAt + 1) / c.fadeSamples);

            for (int ch = 0; ch < 2; ++ch)
            {
                if (const auto g = gainAt (i, ch); std::isfinite (g))
                {
                    ASSERT_NEAR (g, expected, 2.0e-4) << c.rate << " Hz, sample " << i;
                }
            }
        }

        // Fully bypassed: exactly the delayed input.
        for (int i = switchAt + c.fadeSamples - 1; i < releaseAt; ++i)
            ASSERT_EQ (faded.getSample (0, i), qlseqtest::delayed (input, 0, i, latency)) << i;
    }
}

//==============================================================================
// Glides and freeze, against a double-precision filter driven by the cutoff the timing rules give.

TEST_F (SequencerAudio, GlidesTakeSmoothTimes20ms)
{
    struct Case
    {
        double rate, smooth;
        int glideSamples; // floor (smooth x 0.02 (single precision) x rate)
    };

    for (const auto& c : { Case { 48000.0, 0.5, 479 }, Case { 44100.0, 1.0, 881 }, Case { 96000.0, 0.25, 479 } })
    {
        Rig rig (c.rate, 512);
        auto& s = rig.sequencer();
        s.setFilterFrequencyRange (100.0f, 5000.0f);
        s.setSmooth (c.smooth);
        // Preparing once the range is set starts the cutoff at its minimum, 100 Hz. Step 0 has the
        // value 0 and so needs no glide, as the schedule below assumes.
        rig.processor.prepareToPlay (c.rate, 512);
        qlseqtest::setSteps (s, { 0.0, 1.0, 0.0, 1.0 });
        rig.start();

        const auto stepLength = c.rate / 8.0; // 1/16 at 120 bpm
        const int numSamples = (int) (stepLength * 3.5);
        const auto input = qlseqtest::noise (2, numSamples, 5);
        auto audio = input;
        rig.render (audio, { 512, 77 });

        const auto cutoffSchedule = [&] (int n)
        {
            std::vector<double> cutoff ((size_t) numSamples);
            for (int i = 0; i < numSamples; ++i)
            {
                // For a fractional step length this moves to the new step one sample before
                // `start`. At 44.1 kHz sample 5512 gives step 1 with into = -1, for which glide
                // returns its starting value, 100 Hz. The audible change therefore still begins at
                // 5513.
                const auto step = (int) std::ceil ((i + 1) / stepLength) - 1;
                const auto start = (int) std::ceil (step * stepLength);
                const auto into = i - start;
                cutoff[(size_t) i] =
                    step == 0 ? 100.0
                              : (step % 2 == 1 ? glide (100.0, 5000.0, into, n) : glide (5000.0, 100.0, into, n));
            }
            return cutoff;
        };

        // The resonance of 7 is the one the sequencer uses when none is set, as here. The cutoffs
        // follow input time; maxError adds the latency.
        const auto error = [&] (int n)
        { return maxError (audio, 0, referenceLowPass (input, 0, cutoffSchedule (n), 7.0, c.rate), 0, numSamples); };

        const auto exact = error (c.glideSamples);
        EXPECT_LT (exact, 2.0e-4) << c.rate << " Hz";
        // Guards the test's own sharpness: a glide just two samples longer or shorter must raise
        // the error more than tenfold, or a small error would prove little about the length.
        EXPECT_GT (error (c.glideSamples + 2), 10.0 * exact) << "the comparison tells glide lengths apart";
        EXPECT_GT (error (c.glideSamples - 2), 10.0 * exact);
    }
}

// Freeze comes 240 samples into the glide of step 1, so a value between the two step targets has
// to be held, and it lasts past the step change at 12000. By the release the unfrozen cutoff has
// long settled at 100 Hz, which gives the release a clear distance to cover.
TEST_F (SequencerAudio, FreezeHoldsTheFilterAndReleasesOver10ms)
{
    constexpr double rate = 48000.0;
    // Both switch points are multiples of the block size (52 and 125 blocks), so each change is
    // made exactly at a block start.
    constexpr int block = 120, freezeAt = 6240, releaseAt = 15000, numSamples = 20000, release = 480;
    Rig rig (rate, block);
    auto& s = rig.sequencer();
    s.setFilterFrequencyRange (100.0f, 5000.0f);
    rig.processor.prepareToPlay (rate, block); // the glides start from the range minimum
    qlseqtest::setSteps (s, { 0.0, 1.0, 0.0, 1.0 });
    rig.start();

    const auto input = qlseqtest::noise (2, numSamples, 9);
    auto audio = input;
    rig.render (audio, 0, freezeAt, { block });
    s.setFreeze (true);
    rig.render (audio, freezeAt, releaseAt - freezeAt, { block });
    s.setFreeze (false);
    rig.render (audio, releaseAt, numSamples - releaseAt, { block });

    std::vector<double> live ((size_t) numSamples), cutoff ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto step = i / 6000;
        // The unfrozen schedule. 479 samples is the glide length for a smooth of 0.5 at 48 kHz; no
        // smooth is set here, so the sequencer's initial value has to match it.
        live[(size_t) i] =
            step == 0 ? 100.0
                      : (step % 2 == 1 ? glide (100.0, 5000.0, i % 6000, 479) : glide (5000.0, 100.0, i % 6000, 479));
    }

    // The last cutoff used before the freeze: 240/479 of the way in ratio, or about 710 Hz.
    const auto held = live[(size_t) freezeAt - 1];
    for (int i = 0; i < numSamples; ++i)
    {
        // The release moves linearly in Hz from the held to the live cutoff. Its first sample
        // still has the full held value, sample 15240 is halfway at about 405 Hz, and from 15480
        // on the live value applies.
        auto c = live[(size_t) i];
        if (i >= freezeAt && i < releaseAt)
            c = held;
        else if (i >= releaseAt && i < releaseAt + release)
            c += (held - c) * double (release - (i - releaseAt)) / release;
        cutoff[(size_t) i] = c;
    }

    EXPECT_LT (maxError (audio, 0, referenceLowPass (input, 0, cutoff, 7.0, rate), 0, numSamples), 2.0e-4);

    // Without the hold the step at 12000 would have glided down: the held output differs clearly.
    EXPECT_GT (maxError (audio, 0, referenceLowPass (input, 0, live, 7.0, rate), freezeAt, releaseAt), 1.0e-2);
}

//==============================================================================
// Chain order.

TEST_F (SequencerAudio, ChainOrderChangeSwitchesWhereTheFadeOutEnds)
{
    constexpr double rate = 48000.0;
    constexpr int block = 2048, changeAt = 4096, numSamples = 16384, fade = 240;

    // `steady` keeps the initial order and is the reference up to the change. `other` runs order 2
    // throughout and is the reference after it. `changing` switches between them, and `sameOrder`
    // makes a switch that must not be heard.
    Rig changing (rate, block), steady (rate, block), other (rate, block), sameOrder (rate, block);
    for (auto* r : { &changing, &steady, &other, &sameOrder })
    {
        r->sequencer().setFilterFrequencyRange (2000.0f, 6000.0f);
        qlseqtest::setSteps (r->sequencer(), { 0.0, 1.0, 0.3 });
        r->start();
    }
    other.sequencer().setSignalChainOrder (2);

    const auto input = qlseqtest::noise (2, numSamples, 21);
    auto a = input, b = input, c = input, d = input;
    steady.render (b, { block });
    other.render (c, { block });
    changing.render (a, 0, changeAt, { block });
    sameOrder.render (d, 0, changeAt, { block });
    changing.sequencer().setSignalChainOrder (2);
    sameOrder.sequencer().setSignalChainOrder (1);
    changing.render (a, changeAt, numSamples - changeAt, { block });
    sameOrder.render (d, changeAt, numSamples - changeAt, { block });

    EXPECT_TRUE (identical (d, b)) << "0 to 1 keeps the filter before the effect: nothing changes";

    // The old order fades out linearly over 5 ms: the gain is one half at i = 119 and exactly zero
    // at i = 239.
    for (int i = 0; i < fade; ++i)
        ASSERT_NEAR (a.getSample (0, changeAt + i), b.getSample (0, changeAt + i) * (1.0 - (i + 1.0) / fade), 1.0e-5)
            << i;

    // Only the fade-out's last sample may be silent in both channels. If the new order waited for
    // the next block, 1809 of the 2048 samples would be silent.
    int silent = 0;
    for (int i = changeAt; i < changeAt + block; ++i)
        if (a.getSample (0, i) == 0.0f && a.getSample (1, i) == 0.0f)
            ++silent;
    EXPECT_EQ (silent, 1) << "the new order fades in right after the fade-out's last sample";

    // Fading back in over 5 ms towards the effect-first chain, which the output then follows.
    EXPECT_LT (std::abs (a.getSample (0, changeAt + fade)), 0.05f);
    EXPECT_NE (a.getSample (0, changeAt + fade), 0.0f);
    double worst = 0.0;
    // Fading out and in takes 480 samples. The other 480 give the filter time to converge with
    // `other`, whose state has a different history.
    for (int i = changeAt + 4 * fade; i < numSamples; ++i)
        worst = std::max (worst, (double) std::abs (a.getSample (0, i) - c.getSample (0, i)));
    EXPECT_LT (worst, 1.0e-4);
}

//==============================================================================
// Robustness.

TEST_F (SequencerAudio, BlocksWiderThanPreparedKeepTheirExtraChannels)
{
    qltest::BareProcessor p;
    auto& s = p.getManager().getSequencer();
    // Prepared for one channel but given three: the two extra channels must come back untouched,
    // without even the latency delay.
    s.prepareToPlay (512, 1, 48000.0);

    const auto input = qlseqtest::noise (3, 512, 4);
    auto audio = input;
    s.process (audio);

    for (int i = 0; i < 512; ++i)
    {
        ASSERT_EQ (audio.getSample (1, i), input.getSample (1, i));
        ASSERT_EQ (audio.getSample (2, i), input.getSample (2, i));
    }
    // Channels 1 and 2 were just found equal to the input, so any difference must lie in channel
    // 0.
    EXPECT_FALSE (identical (audio, input)) << "channel 0 is processed";
}

TEST_F (SequencerAudio, EmptyBlocksChangeNothing)
{
    Rig rig (48000.0, 512);
    rig.start();
    auto& s = rig.sequencer();

    juce::AudioBuffer<float> noSamples (2, 0), noChannels (0, 512);
    // Passed straight to process and not through rig.render, so the empty buffers arrive as they
    // are.
    s.process (noSamples);
    s.process (noChannels);
    EXPECT_EQ (s.getPlayingStep(), 0) << "the construction value: nothing was published";
    EXPECT_EQ (s.getStepTrackerProgress(), 0u);
}

TEST_F (SequencerAudio, LowRatesKeepTheCutoffBelowNyquist)
{
    // At 8 kHz the top of the range lies far above Nyquist; glides and cutoffs must stay below it.
    Rig rig (8000.0, 256);
    auto& s = rig.sequencer();
    // Nyquist is 4000 Hz here, a fifth of the upper limit. Steps with the value 1 ask for that
    // limit, so an unlimited cutoff would show as NaN or runaway output.
    s.setFilterFrequencyRange (20.0f, 20001.0f);
    s.setFilterType (1);
    s.setFilterResonance (15.0f);
    s.setSmooth (1.0);
    qlseqtest::setSteps (s, { 0.0, 1.0, 0.2, 1.0 }, {}, { 1.0, 0.0, 1.0, 0.5 });
    rig.start();

    auto audio = qlseqtest::noise (2, 8000 * 2, 31);
    rig.render (audio, { 256 });
    EXPECT_TRUE (allFinite (audio));
    // Leaves the high resonance room to boost the noise but still catches a filter that has become
    // unstable.
    EXPECT_LT (audio.getMagnitude (0, audio.getNumSamples()), 50.0f);
}

TEST_F (SequencerAudio, NonFiniteInputIsHeardAsSilence)
{
    for (const bool bypassed : { false, true })
    {
        Rig hostile (48000.0, 256), clean (48000.0, 256);
        for (auto* r : { &hostile, &clean })
        {
            r->sequencer().setBypass (bypassed);
            r->processor.prepareToPlay (48000.0, 256);
            qlseqtest::setSteps (r->sequencer(), { 0.2, 0.9 });
            r->start();
        }

        auto a = qlseqtest::noise (2, 8192, 8), b = a;
        // 300 and 301 test two bad samples in a row, and 8191 is the last sample of the last
        // block. On channel 1 even positions get plus infinity and odd ones minus infinity.
        for (const int i : { 10, 300, 301, 4000, 8191 })
        {
            a.setSample (0, i, std::numeric_limits<float>::quiet_NaN());
            a.setSample (1, i,
                         i % 2 == 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity());
            b.setSample (0, i, 0.0f);
            b.setSample (1, i, 0.0f);
        }

        hostile.render (a, { 256 });
        clean.render (b, { 256 });
        EXPECT_TRUE (allFinite (a));
        // Without any tolerance this also shows that a bad sample leaves no trace in the filter
        // state that later samples could pick up.
        EXPECT_TRUE (identical (a, b)) << (bypassed ? "bypassed" : "processed");
    }
}

TEST_F (SequencerAudio, AbsurdInputIsHeardAtTheBoundAndLoudInputPassesUnchanged)
{
    constexpr auto bound = QLSequencer::maxInputLevel;
    constexpr auto largest = std::numeric_limits<float>::max();
    const auto plus36dB = juce::Decibels::decibelsToGain (36.0f);

    struct Case
    {
        // `heardAs` is what the clean rig receives in place of `input`; both rigs must then give
        // the same output.
        float input, heardAs;
    };

    // +36 dB is a factor of about 63 and has to pass unchanged, so the bound may not lie below it.
    // The nextafter row is the smallest float above the bound, which pins the limit to the exact
    // value.
    const Case cases[] {
        { plus36dB, plus36dB },
        { -plus36dB, -plus36dB },
        { bound, bound },
        { -bound, -bound },
        { std::nextafter (bound, largest), bound },
        { 1.0e30f, bound },
        { -1.0e30f, -bound },
        { largest, bound },
        { -largest, -bound },
    };

    for (const auto rate : { 44100.0, 96000.0 })
    {
        for (const auto block : { 1, 37, 256 })
        {
            for (const bool bypassed : { false, true })
            {
                Rig hostile (rate, block), clean (rate, block);

                for (auto* r : { &hostile, &clean })
                {
                    r->sequencer().setBypass (bypassed);
                    r->processor.prepareToPlay (rate, block);
                    qlseqtest::setSteps (r->sequencer(), { 0.2, 0.9 });
                    r->start();
                }

                auto a = qlseqtest::noise (2, 4096, 9), b = a;

                for (size_t k = 0; k < std::size (cases); ++k)
                {
                    for (int ch = 0; ch < 2; ++ch)
                    {
                        // A short run of each value, one after another, the channels in opposite order.
                        const auto& c = cases[ch == 0 ? k : std::size (cases) - 1 - k];

                        for (int i = 0; i < 8; ++i)
                        {
                            // Runs start 400 samples apart, and the ninth takes 3300 to 3307, well
                            // inside the 4096 samples.
                            const auto at = 100 + 400 * (int) k + i;
                            a.setSample (ch, at, c.input);
                            b.setSample (ch, at, c.heardAs);
                        }
                    }
                }

                // Copied now because rendering overwrites b. When bypassed, the output must be
                // this limited input, merely delayed.
                const auto expectedBypassOutput = b;
                hostile.render (a, { block });
                clean.render (b, { block });

                const auto where = std::to_string ((int) rate) + " Hz, blocks of " + std::to_string (block)
                                   + (bypassed ? ", bypassed" : ", processed");
                EXPECT_TRUE (allFinite (a)) << where;
                EXPECT_TRUE (identical (a, b)) << where;

                if (! bypassed)
                    continue;

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < a.getNumSamples(); ++i)
                        ASSERT_EQ (a.getSample (ch, i), qlseqtest::delayed (expectedBypassOutput, ch, i, latency))
                            << where << ", channel " << ch << ", sample " << i;
            }
        }
    }
}

TEST_F (SequencerAudio, HostileStepValuesAndShuffleReachTheFilterSanitised)
{
    Rig hostile (48000.0, 512), clean (48000.0, 512);
    qlseqtest::setSteps (hostile.sequencer(), { notANumber, infinity, -1.0, 2.0, -infinity, 0.4 }, {},
                         { infinity, notANumber });
    // The values the hostile ones must turn into: NaN and either infinity become 0.5, while finite
    // values are clamped to 0..1, so -1 gives 0 and 2 gives 1. A NaN shuffle acts as 0.
    qlseqtest::setSteps (clean.sequencer(), { 0.5, 0.5, 0.0, 1.0, 0.5, 0.4 }, {}, { 0.5, 0.5 });
    hostile.sequencer().setShuffle (notANumber);
    clean.sequencer().setShuffle (0.0);

    for (auto* r : { &hostile, &clean })
        r->start();

    // Long enough to play all six hostile steps to the end.
    auto a = qlseqtest::noise (2, 6000 * 6 + 500, 2), b = a;
    hostile.render (a, { 512 });
    clean.render (b, { 512 });
    EXPECT_TRUE (allFinite (a));
    EXPECT_TRUE (identical (a, b));

    // The transport keeps running and `clean` stays at shuffle 0, so the infinite value takes
    // effect in mid-sequence.
    hostile.sequencer().setShuffle (infinity);
    a = qlseqtest::noise (2, 20000, 3);
    b = a;
    hostile.render (a, { 512 });
    clean.render (b, { 512 });
    EXPECT_TRUE (identical (a, b)) << "infinite shuffle plays straight";
    EXPECT_GE (hostile.sequencer().getPlayingStep(), 0);
    EXPECT_LE (hostile.sequencer().getPlayingStep(), 15);
}

// Combines shuffle, ping-pong, a partial range, glides and bypassed steps, where an error at a
// block edge would show. The 30000 samples reach steps 3 to 8, including the bypassed steps 4 and
// 7.
TEST_F (SequencerAudio, SameOutputWholeSampleBySampleAndInUnevenBlocks)
{
    const auto renderWith = [] (std::initializer_list<int> blocks)
    {
        Rig rig (44100.0, 4096);
        auto& s = rig.sequencer();
        s.setShuffle (0.37);
        s.setMotion (2);
        s.setSmooth (0.3);
        s.setFilterType (2);
        s.setFilterFrequencyRange (200.0f, 8000.0f);
        s.setSequenceRange ({ 3, 9 });
        qlseqtest::setSteps (s, { 0.1, 0.9, 0.4, 0.7, 0.2, 1.0, 0.0, 0.6, 0.3, 0.8 },
                             { false, false, false, false, true, false, false, true });
        rig.start();

        // Generated afresh on each call, so the comparison relies on the same arguments giving the
        // same noise.
        auto audio = qlseqtest::noise (2, 30000, 17);
        rig.render (audio, blocks);
        return audio;
    };

    const auto whole = renderWith ({ 4096 });
    EXPECT_TRUE (identical (whole, renderWith ({ 1 }), 1.0e-6f));
    EXPECT_TRUE (identical (whole, renderWith ({ 1, 7, 513, 2048, 3, 64 }), 1.0e-6f));
}

TEST_F (SequencerAudio, ModesShapeTheStepTargets)
{
    // The set-up runs before the transport starts, and the noise is the same in each call, so two
    // results differ only through their settings. Four steps of 6000 samples cover the step values
    // given below.
    const auto render = [] (std::function<void (QLSequencer&)> setUp)
    {
        Rig rig (48000.0, 512);
        rig.sequencer().setFilterFrequencyRange (100.0f, 5000.0f);
        setUp (rig.sequencer());
        rig.start();
        auto audio = qlseqtest::noise (2, 6000 * 4, 6);
        rig.render (audio, { 512 });
        return audio;
    };

    // Binary mode snaps 0.49 to the range minimum and 0.5 to the maximum.
    EXPECT_TRUE (identical (render (
                                [] (QLSequencer& s)
                                {
                                    s.setSequencerMode (QLSequencer::Mode::binary);
                                    qlseqtest::setSteps (s, { 0.49, 0.5, 0.2, 0.8 });
                                }),
                            render (
                                [] (QLSequencer& s) {
                                    qlseqtest::setSteps (s, { 0.0, 1.0, 0.0, 1.0 });
                                })));

    // Without the stereo sequencer both channels play the left sequence.
    EXPECT_TRUE (identical (render (
                                [] (QLSequencer& s)
                                {
                                    s.setStereoSequencerActive (false);
                                    // The last list is the right channel's sequence. It differs
                                    // from the left one, so playing it by mistake would break the
                                    // match.
                                    qlseqtest::setSteps (s, { 0.1, 0.9 }, {}, { 0.7, 0.3 });
                                }),
                            render (
                                [] (QLSequencer& s) {
                                    qlseqtest::setSteps (s, { 0.1, 0.9 }, {}, { 0.1, 0.9 });
                                })));
}

TEST_F (SequencerAudio, DrawModeFollowsThePublishedCurves)
{
    Rig drawn (48000.0, 512), stepped (48000.0, 512);
    for (auto* r : { &drawn, &stepped })
        r->sequencer().setFilterFrequencyRange (300.0f, 3000.0f);

    QLSequencer::DrawCurves curves;
    // Equal heights at both points make a flat curve at the top of the range, the counterpart of
    // sixteen steps with the value 1.
    curves.left.points[0].y = 1.0f;
    curves.left.points[1].y = 1.0f;
    curves.right = curves.left;
    drawn.sequencer().setDrawCurves (curves);
    drawn.sequencer().setSequencerMode (QLSequencer::Mode::draw);
    qlseqtest::setSteps (stepped.sequencer(), std::vector<double> (16, 1.0));

    auto a = qlseqtest::noise (2, 2048, 12), b = a;
    // Only `drawn` renders while the transport stands, so its filter enters the comparison with a
    // different history. The late start of the loop at the end makes up for that.
    drawn.render (a, { 512 });
    EXPECT_EQ (drawn.sequencer().getDrawPlayPosition(), -1.0) << "transport stands";

    for (auto* r : { &drawn, &stepped })
        r->start();

    a = qlseqtest::noise (2, 24000, 13);
    b = a;
    drawn.render (a, { 512 });
    stepped.render (b, { 512 });
    // The position is that of the last rendered sample as a fraction of the curve, which spans
    // sixteen steps of 6000 samples.
    EXPECT_NEAR (drawn.sequencer().getDrawPlayPosition(), 23999.0 / 96000.0, 1e-9) << "the transport starts at 0";
    EXPECT_EQ (drawn.sequencer().getPlayingStep(), -1) << "the step clock runs in steps and binary modes only";

    // Both settle on the range maximum; once the smoothing has gone the outputs agree.
    double worst = 0.0;
    for (int i = 12000; i < 24000; ++i)
        worst = std::max (worst, (double) std::abs (a.getSample (0, i) - b.getSample (0, i)));
    EXPECT_LT (worst, 1.0e-3);
}

TEST_F (SequencerAudio, ProcessTakesNoLockAndAllocatesNothing)
{
    for (const auto mode : { QLSequencer::Mode::steps, QLSequencer::Mode::draw, QLSequencer::Mode::binary })
    {
        Rig rig (48000.0, 512);
        auto& s = rig.sequencer();
        s.setSequencerMode (mode);
        s.setShuffle (0.4);
        s.setSignalChainOrder (2);
        s.setBypass (true);
        qlseqtest::setSteps (s, { 0.1, 0.9, 0.4 }, { false, true });
        rig.start();

        auto audio = qlseqtest::noise (2, 512, 1);
        rig.render (audio, { 512 }); // warm-up

        // The order change is a message-thread edit (it tells the host): only the audio side is counted.
        int allocations = 0, locks = 0;
        // 200 blocks make 102400 samples, about 17 steps, so in steps and binary mode the counted
        // part includes step changes and the wrap to step 0.
        for (int i = 0; i < 200; ++i)
        {
            if (i == 100)
                s.setSignalChainOrder (0);

            const qltest::RealtimeCounter counter;
            // The playhead is driven by hand here: it has to be updated before process reads it
            // and advanced afterwards by the samples just played.
            rig.playhead().update();
            s.process (audio);
            rig.playhead().advance (audio.getNumSamples());
            allocations += counter.allocations();
            locks += counter.locks();
        }
        EXPECT_EQ (allocations, 0) << (int) mode;
        EXPECT_EQ (locks, 0) << (int) mode;
    }
}
