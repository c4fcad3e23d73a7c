// Renders stereo audio through the sequencer's audio path with a simulated transport and prints, per case,
// the cost per stereo frame, the real-time factor and the allocations and locks seen inside process.
// Cases are rows of a table: a configuration of the sequencer times sample rates times block sizes.

#include "QLRealtimeCounter.h"

#include "core/QLPlayhead.h"
#include "core/QLProcessor.h"
#include "sequencer/QLSequencer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>
#include <vector>

// Last: Xlib's macros must not reach the framework's headers.
#include "QLTestEnvironment.h"

namespace
{
    /** One configuration of the sequencer to measure. */
    struct Configuration
    {
        const char* name;
        std::function<void (QLSequencer&)> setUp;
    };

    void setPattern (QLSequencer& s)
    {
        auto state = s.getStepPatternState();
        for (int i = 0; i < QLSequencer::maxSteps; ++i)
        {
            state.left[(size_t) i].normalizedCutoff = (i * 7 % 16) / 15.0;
            state.right[(size_t) i].normalizedCutoff = (i * 5 % 16) / 15.0;
            state.left[(size_t) i].bypassed = i % 5 == 3;
        }
        s.restoreStepPatternState (state);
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
        };
        return table;
    }

    struct Result
    {
        double nanosecondsPerFrame, realTimeFactor;
        long allocations, locks;
    };

    Result measure (const Configuration& configuration, double sampleRate, int blockSize, double seconds)
    {
        QLProcessor processor;
        auto& sequencer = processor.getManager().getSequencer();
        auto& playhead = processor.getPlayhead();

        playhead.setSync (false);
        playhead.setBpm (120.0);
        sequencer.setQuantization (7);
        configuration.setUp (sequencer);
        processor.prepareToPlay (sampleRate, blockSize);
        playhead.setPlaying (true);

        juce::AudioBuffer<float> buffer (2, blockSize);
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

        for (int i = 0; i < 20; ++i)
            runBlock();

        const auto numBlocks = std::max (1, (int) (seconds * sampleRate / blockSize));
        std::chrono::steady_clock::duration total {};
        long allocations = 0, locks = 0;

        for (int i = 0; i < numBlocks; ++i)
        {
            const qltest::RealtimeCounter counter;
            total += runBlock();
            allocations += counter.allocations();
            locks += counter.locks();
        }

        const auto elapsed = std::chrono::duration<double> (total).count();
        const auto frames = double (numBlocks) * blockSize;
        return { elapsed * 1.0e9 / frames, (frames / sampleRate) / elapsed, allocations, locks };
    }
} // namespace

int main (int argc, char** argv)
{
    const auto home = juce::File (juce::String (qltest::setUpTestProcess()));
    const double seconds = argc > 1 ? juce::jmax (0.1, juce::String (argv[1]).getDoubleValue()) : 5.0;

    {
        const juce::ScopedJuceInitialiser_GUI juce;

        std::printf ("%-34s %8s %6s %12s %12s %7s %6s\n", "case", "rate", "block", "ns/frame", "x realtime", "allocs",
                     "locks");

        for (const auto& configuration : configurations())
            for (const auto rate : { 44100.0, 48000.0, 96000.0 })
                for (const auto block : { 32, 512, 2048 })
                {
                    const auto r = measure (configuration, rate, block, seconds);
                    std::printf ("%-34s %8.0f %6d %12.1f %12.1f %7ld %6ld\n", configuration.name, rate, block,
                                 r.nanosecondsPerFrame, r.realTimeFactor, r.allocations, r.locks);
                    std::fflush (stdout);
                }
    }

    home.deleteRecursively();
    return 0;
}
