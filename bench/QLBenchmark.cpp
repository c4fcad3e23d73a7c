// Renders stereo audio through the sequencer's audio path with a simulated transport and prints, per case,
// the cost per stereo frame, the real-time factor and the allocations and locks seen inside process.
// Cases are rows of a table: a configuration of the sequencer times sample rates times block sizes.
// Arguments: seconds of audio per case (default 5), then optionally a text that the names of the cases to
// run must contain.

#include "QLRealtimeCounter.h"

#include "core/QLPlayhead.h"
#include "core/QLProcessor.h"
#include "dsp/QLDriveProcessor.h"
#include "sequencer/QLSequencer.h"

#include <juce_dsp/juce_dsp.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <unistd.h>
#include <vector>

// Last: Xlib's macros must not reach the framework's headers.
#include "QLTestEnvironment.h"

namespace
{
    /** One configuration of the sequencer to measure. */
    struct Configuration
    {
        // Printed as the row label and matched, case included, against the second argument:
        // "drive" selects "drive light" and "drive, widener on", while "Drive" selects nothing.
        const char* name;
        // Runs on a new processor after the common tempo and quantization are set and before
        // prepareToPlay, so a case can override those defaults.
        std::function<void (QLSequencer&)> setUp;
        /** Called between blocks, outside the timing, with the rendered time in seconds. */
        std::function<void (QLSequencer&, double)> betweenBlocks = {};
        /** Largest ratio to the stock reference chain that the case may take; 0 when it has none. */
        double targetRatio = 0.0;
        // Sizes must be among 32, 512 and 2048: main looks the reference up by rate and block, and
        // for another size the map would insert 0 and the ratio would divide by zero.
        std::vector<int> blockSizes = { 32, 512, 2048 };
    };

    void setPattern (QLSequencer& s)
    {
        // Works on a copy of the current state, so fields not written below keep their values when
        // the whole is restored.
        auto state = s.getStepPatternState();
        for (int i = 0; i < QLSequencer::maxSteps; ++i)
        {
            // Since 7 and 16 share no factor, 16 steps in a row take each value from 0 to 15 once,
            // and the division maps them to 0..1. Steps 0 to 3 give 0, 7, 14, 5, that is 0, 0.47,
            // 0.93, 0.33, so neighbouring steps are far apart and the cutoff target keeps jumping.
            state.left[(size_t) i].normalizedCutoff = (i * 7 % 16) / 15.0;
            // The factor 5 gives the right channel another order, 0, 5, 10, 15, 4, equal to the
            // left only where i is a multiple of 8.
            state.right[(size_t) i].normalizedCutoff = (i * 5 % 16) / 15.0;
            // Bypasses left steps 3, 8, 13 and so on; the right channel keeps the flags it had.
            state.left[(size_t) i].bypassed = i % 5 == 3;
        }
        s.restoreStepPatternState (state);
    }

    void useAlgorithm (QLSequencer& s, QLDriveAlgorithm algorithm, float amount)
    {
        setPattern (s);
        s.setDriveActive (true);
        s.setDriveAlgorithm (0, algorithm);
        s.setDriveValue (amount);
        s.setDriveMix (1.0f);
        for (int control = 0; control < QLSequencer::numEffectControls; ++control)
            s.setEffectControl (0, control, amount);
    }

    Configuration algorithmCase (const char* name, QLDriveAlgorithm algorithm, float amount, double target)
    {
        // The lambda captures by value because it runs after this function has returned. The
        // braces follow the member order of Configuration: no work between blocks, and 512 as the
        // single block size.
        return { name, [=] (QLSequencer& s) { useAlgorithm (s, algorithm, amount); }, {}, target, { 512 } };
    }

    const std::vector<Configuration>& configurations()
    {
        static const std::vector<Configuration> table {
            { "steps", [] (QLSequencer& s) { setPattern (s); } },
            { "steps, shuffle, ping-pong, 1/64",
              [] (QLSequencer& s)
              {
                  setPattern (s);
                  s.setShuffle (0.6);
                  s.setMotion (2);
                  // Index 11 is 1/64 in quantizationNames and replaces the 7, 1/16, that measure
                  // sets first.
                  s.setQuantization (11);
              } },
            { "draw",
              [] (QLSequencer& s)
              {
                  setPattern (s);
                  s.setSequencerMode (QLSequencer::Mode::draw);
              } },
            { "bypassed",
              [] (QLSequencer& s)
              {
                  setPattern (s);
                  s.setBypass (true);
              } },
            algorithmCase ("density light", QLDriveAlgorithm::density, 0.2f, 2.0),
            algorithmCase ("density half amount", QLDriveAlgorithm::density, 0.5f, 2.0),
            algorithmCase ("density full amount", QLDriveAlgorithm::density, 1.0f, 2.0),
            algorithmCase ("drive light", QLDriveAlgorithm::drive, 0.2f, 1.0),
            algorithmCase ("drive heavy", QLDriveAlgorithm::drive, 1.0f, 1.0),
            algorithmCase ("crush light", QLDriveAlgorithm::crush, 0.2f, 1.5),
            algorithmCase ("crush heavy", QLDriveAlgorithm::crush, 1.0f, 1.5),
            algorithmCase ("comb light", QLDriveAlgorithm::comb, 0.2f, 1.5),
            algorithmCase ("comb heavy", QLDriveAlgorithm::comb, 1.0f, 1.5),
            algorithmCase ("lo-fi light", QLDriveAlgorithm::loFi, 0.2f, 1.5),
            algorithmCase ("lo-fi heavy", QLDriveAlgorithm::loFi, 1.0f, 1.5),
            { "algorithm switch every 25 ms",
              [] (QLSequencer& s) { useAlgorithm (s, QLDriveAlgorithm::density, 0.6f); },
              [] (QLSequencer& s, double time)
              {
                  static constexpr QLDriveAlgorithm cycle[] = { QLDriveAlgorithm::density, QLDriveAlgorithm::drive,
                                                                QLDriveAlgorithm::crush,   QLDriveAlgorithm::comb,
                                                                QLDriveAlgorithm::loFi,    QLDriveAlgorithm::none };
                  // The time is cut to whole 25 ms slots and wrapped after six: 0.06 s gives slot
                  // 2, crush, and 0.16 s is back at density. The setter is called before each
                  // timed block, yet at 44.1 kHz a block of 512 lasts 11.6 ms, so two or three
                  // calls in a row name the same algorithm.
                  s.setDriveAlgorithm (0, cycle[(size_t) ((long) (time / 0.025) % 6)]);
              },
              0.0,
              { 512 } },
            { "drive, widener on",
              [] (QLSequencer& s)
              {
                  useAlgorithm (s, QLDriveAlgorithm::drive, 0.6f);
                  s.setDriveStereo (true);
              },
              {},
              1.0,
              { 512 } },
            { "drive, draw mode",
              [] (QLSequencer& s)
              {
                  useAlgorithm (s, QLDriveAlgorithm::drive, 0.6f);
                  s.setSequencerMode (QLSequencer::Mode::draw);
              },
              {},
              1.0,
              { 512 } },
            { "drive, snake mode",
              [] (QLSequencer& s)
              {
                  useAlgorithm (s, QLDriveAlgorithm::drive, 0.6f);
                  s.setSequencerMode (QLSequencer::Mode::snake);
              },
              {},
              1.0,
              { 512 } },
        };
        return table;
    }

    struct Result
    {
        double nanosecondsPerFrame, realTimeFactor;
        // Sums over the timed blocks of a case, not averages per block.
        long allocations, locks;
    };

    Result measure (const Configuration& configuration, double sampleRate, int blockSize, double seconds)
    {
        QLProcessor processor;
        auto& sequencer = processor.getManager().getSequencer();
        auto& playhead = processor.getPlayhead();

        playhead.setSync (false);
        playhead.setBpm (120.0);
        // Index 7 is 1/16, which at 120 BPM lasts 125 ms. It is set before setUp so that the case
        // has the last word.
        sequencer.setQuantization (7);
        configuration.setUp (sequencer);
        processor.prepareToPlay (sampleRate, blockSize);
        playhead.setPlaying (true);

        juce::AudioBuffer<float> buffer (2, blockSize);
        // The fixed seed repeats the same noise for each case, and measureReference fills its
        // buffer the same way, so both chains get equal input.
        juce::Random rng (1);

        const auto runBlock = [&]
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, rng.nextFloat() * 0.5f - 0.25f);

            // The simulated transport: what the processor does around each piece.
            const auto start = std::chrono::steady_clock::now();
            playhead.update();
            sequencer.process (buffer);
            playhead.advance (blockSize);
            return std::chrono::steady_clock::now() - start;
        };

        // Untimed warm-up, so that cold caches and first-use work stay out of the figures;
        // allocations made here are not counted either. The transport moves on by these 20 blocks,
        // while the time given to betweenBlocks still starts at 0.
        for (int i = 0; i < 20; ++i)
            runBlock();

        // Rounded down to whole blocks: 5 s at 44.1 kHz in blocks of 512 is 430.7, so 430. The
        // minimum of one keeps the frame count, a divisor below, above zero.
        const auto numBlocks = std::max (1, (int) (seconds * sampleRate / blockSize));
        std::chrono::steady_clock::duration total {};
        long allocations = 0, locks = 0;

        for (int i = 0; i < numBlocks; ++i)
        {
            // Calling an empty std::function throws, hence the test. What a case does here stays
            // outside both the clock and the counters.
            if (configuration.betweenBlocks)
                configuration.betweenBlocks (sequencer, double (i) * blockSize / sampleRate);

            // One counter per block, covering the whole of runBlock with its noise fill, so the
            // fill must neither allocate nor lock if the counts are to describe the audio path.
            const qltest::RealtimeCounter counter;
            total += runBlock();
            allocations += counter.allocations();
            locks += counter.locks();
        }

        const auto elapsed = std::chrono::duration<double> (total).count();
        const auto frames = double (numBlocks) * blockSize;
        // For 430 blocks of 512, which is 220160 frames or 4.99 s at 44.1 kHz, an elapsed time of
        // 0.022 s gives about 100 ns per frame and a factor of about 227.
        return { elapsed * 1.0e9 / frames, (frames / sampleRate) / elapsed, allocations, locks };
    }
    /** The stock chain of comparable work: the framework's state-variable TPT filter, its 8x polyphase IIR
        oversampler at maximum quality and a tanh shaper, stereo. Returns ns per stereo frame. */
    double measureReference (double sampleRate, int blockSize, double seconds)
    {
        juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, 2 };
        juce::dsp::StateVariableTPTFilter<float> filter;
        filter.prepare (spec);
        filter.setCutoffFrequency (1200.0f);
        filter.setResonance (2.0f);
        // The 3 counts doublings, so 2 to the power 3 gives 8x; true selects maximum quality and
        // false does not force a whole-sample latency.
        juce::dsp::Oversampling<float> oversampling (2, 3, juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                                     true, false);
        // Sizes the oversampler's buffers for the largest block, so it must precede the first
        // processSamplesUp.
        oversampling.initProcessing ((size_t) blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::Random rng (1);
        const auto runBlock = [&]
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (ch, i, rng.nextFloat() * 0.5f - 0.25f);

            const auto start = std::chrono::steady_clock::now();
            juce::dsp::AudioBlock<float> block (buffer);
            filter.process (juce::dsp::ProcessContextReplacing<float> (block));
            auto up = oversampling.processSamplesUp (block);
            for (size_t ch = 0; ch < up.getNumChannels(); ++ch)
            {
                auto* x = up.getChannelPointer (ch);
                // The shaper runs at the raised rate: a block of 512 means 4096 tanh calls per
                // channel.
                for (size_t i = 0; i < up.getNumSamples(); ++i)
                    x[i] = std::tanh (3.0f * x[i]);
            }
            oversampling.processSamplesDown (block);
            return std::chrono::steady_clock::now() - start;
        };

        for (int i = 0; i < 20; ++i)
            runBlock();

        const auto numBlocks = std::max (1, (int) (seconds * sampleRate / blockSize));
        std::chrono::steady_clock::duration total {};
        for (int i = 0; i < numBlocks; ++i)
            total += runBlock();

        return std::chrono::duration<double> (total).count() * 1.0e9 / (double (numBlocks) * blockSize);
    }
} // namespace

int main (int argc, char** argv)
{
    const auto home = juce::File (juce::String (qltest::setUpTestProcess()));
    const double seconds = argc > 1 ? juce::jmax (0.1, juce::String (argv[1]).getDoubleValue()) : 5.0;
    // An optional second argument keeps only the cases whose name contains it.
    const juce::String only = argc > 2 ? juce::String (argv[2]) : juce::String();

    {
        // The enclosing braces end the framework's lifetime before the home folder is deleted.
        const juce::ScopedJuceInitialiser_GUI juce;

        std::map<std::pair<double, int>, double> reference;
        for (const auto rate : { 44100.0, 48000.0, 96000.0 })
            for (const auto block : { 32, 512, 2048 })
                reference[{ rate, block }] = measureReference (rate, block, seconds);

        std::printf ("reference: stock TPT filter + 8x polyphase IIR oversampler (max quality) + tanh, stereo\n");
        std::printf ("%-34s %8s %6s %12s %12s %7s %6s %8s %7s\n", "case", "rate", "block", "ns/frame", "x realtime",
                     "allocs", "locks", "x ref", "target");

        for (const auto& configuration : configurations())
            if (only.isEmpty() || juce::String (configuration.name).contains (only))
                for (const auto rate : { 44100.0, 48000.0, 96000.0 })
                    for (const auto block : configuration.blockSizes)
                    {
                        const auto r = measure (configuration, rate, block, seconds);
                        const auto ratio = r.nanosecondsPerFrame / reference[{ rate, block }];
                        // A target of 0 prints a dash, and a ratio equal to the target counts as
                        // met. The verdict is only printed: a missed target leaves the exit code
                        // at 0.
                        const auto verdict = configuration.targetRatio <= 0.0     ? "-"
                                             : ratio <= configuration.targetRatio ? "met"
                                                                                  : "MISSED";
                        std::printf ("%-34s %8.0f %6d %12.1f %12.1f %7ld %6ld %8.2f %7s\n", configuration.name, rate,
                                     block, r.nanosecondsPerFrame, r.realTimeFactor, r.allocations, r.locks, ratio,
                                     verdict);
                        std::fflush (stdout);
                    }
    }

    home.deleteRecursively();
    return 0;
}
