#pragma once

// What demanding hosts do to a processor, shared by the processor linked directly and the plug-in
// loaded from its VST3 bundle: every rate and block size, hostile input, random MIDI, parameter
// moves and hostile state. Uses only the framework, so both suites can include it.

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// In the real-time sanitizer build a value set from the audio thread is checked like the audio path:
// hosts set parameters there between blocks. Not through the framework's VST3 hosting (QLROBUST_HOSTED),
// whose own parameter queue takes a lock there.
#if VELTRACE_REALTIME_SANITIZER && ! QLROBUST_HOSTED
#define QLROBUST_NONBLOCKING [[clang::nonblocking]]
#else
#define QLROBUST_NONBLOCKING
#endif

namespace qlrobust
{
    /** The rates hosts run at, in Hz. */
    inline constexpr std::array<double, 6> sampleRates { 22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0 };

    /** Names a test by its rate parameter, such as "44100Hz". */
    inline const auto rateName = [] (const auto& info) { return std::to_string ((int) info.param) + "Hz"; };

    /** How a host sizes its blocks: always maxBlock samples, or a new size from 0 to maxBlock on every call. */
    struct BlockPlan
    {
        int maxBlock = 512;
        bool varying = false;

        std::string name() const { return (varying ? "varying up to " : "") + std::to_string (maxBlock); }
        int nextSize (juce::Random& rng) const { return varying ? rng.nextInt (maxBlock + 1) : maxBlock; }
    };

    /** Block sizes from 1 to 8192 samples, odd ones among them, and sizes that change on every call. */
    inline const std::vector<BlockPlan>& blockPlans()
    {
        static const std::vector<BlockPlan> plans { { 1, false },    { 7, false },    { 32, false },
                                                    { 64, false },   { 511, false },  { 512, false },
                                                    { 4096, false }, { 8192, false }, { 1000, true } };
        return plans;
    }

    /** The inputs every case plays: white noise, silence, a full-scale square wave, subnormal samples,
        NaN or infinity between noise samples, and bursts of absurd finite values between noise samples
        (a broken plug-in upstream sends such). */
    enum class Signal
    {
        noise,
        silence,
        square,
        denormals,
        nan,
        infinity,
        hugeBursts,
        maxBursts
    };

    inline constexpr std::array<Signal, 8> allSignals { Signal::noise,      Signal::silence,  Signal::square,
                                                        Signal::denormals,  Signal::nan,      Signal::infinity,
                                                        Signal::hugeBursts, Signal::maxBursts };

    /** Length in samples of a burst of absurd values. */
    inline constexpr int burstLength = 24;

    /** Peaks of the absurd bursts: 1e30 and the largest finite float. */
    inline constexpr std::array<float, 2> absurdLevels { 1.0e30f, std::numeric_limits<float>::max() };

    /** Sample i (0..burstLength - 1) of a burst: one period of a square wave at the given peak, the first
        half positive. */
    inline float burstSample (int i, float peak)
    {
        return i < burstLength / 2 ? peak : -peak;
    }

    inline const char* nameOf (Signal s)
    {
        switch (s)
        {
            case Signal::noise: return "noise";
            case Signal::silence: return "silence";
            case Signal::square: return "full-scale square";
            case Signal::denormals: return "denormals";
            case Signal::nan: return "NaN";
            case Signal::infinity: return "infinity";
            case Signal::hugeBursts: return "+-1e30 bursts";
            case Signal::maxBursts: return "+-FLT_MAX bursts";
        }

        return "?";
    }

    /** Writes a signal into every channel of a block, continuing from the previous block. NaN and
        infinity come on every other sample, between noise samples; absurd bursts start every 1500
        samples. */
    class SignalGenerator
    {
    public:
        SignalGenerator (Signal s, int seed)
            : signal (s)
            , rng (seed)
        {
        }

        void fill (juce::AudioBuffer<float>& block)
        {
            for (int i = 0; i < block.getNumSamples(); ++i, ++position)
                for (int ch = 0; ch < block.getNumChannels(); ++ch)
                    block.setSample (ch, i, next());
        }

    private:
        float next()
        {
            const auto sign = rng.nextBool() ? 1.0f : -1.0f;
            const auto noise = rng.nextFloat() * 2.0f - 1.0f;

            switch (signal)
            {
                case Signal::noise: return noise;
                case Signal::silence: return 0.0f;
                case Signal::square: return (position / 37) % 2 == 0 ? 1.0f : -1.0f;
                case Signal::denormals:
                    return sign * std::numeric_limits<float>::denorm_min() * float (1 + rng.nextInt (1 << 22));
                case Signal::nan: return position % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : noise;
                case Signal::infinity: return position % 2 == 0 ? sign * std::numeric_limits<float>::infinity() : noise;
                case Signal::hugeBursts:
                case Signal::maxBursts:
                {
                    const auto peak = absurdLevels[signal == Signal::hugeBursts ? 0 : 1];
                    const auto inBurst = (int) (position % 1500);
                    return inBurst < burstLength ? burstSample (inBurst, peak) : noise;
                }
            }

            return 0.0f;
        }

        Signal signal;
        juce::Random rng;
        juce::int64 position = 0;
    };

    /** The first output sample that is not finite or is subnormal, as text; empty when there is none. */
    inline std::string findBadSample (const juce::AudioBuffer<float>& block)
    {
        for (int ch = 0; ch < block.getNumChannels(); ++ch)
        {
            for (int i = 0; i < block.getNumSamples(); ++i)
            {
                const auto x = block.getSample (ch, i);

                if (! std::isfinite (x) || std::fpclassify (x) == FP_SUBNORMAL)
                    return "channel " + std::to_string (ch) + " sample " + std::to_string (i) + " is "
                           + juce::String (x, 50).toStdString();
            }
        }

        return {};
    }

    /** Up to three note-on, note-off and controller messages on random channels and positions. */
    inline void addRandomMidi (juce::MidiBuffer& midi, int numSamples, juce::Random& rng)
    {
        midi.clear();

        for (int k = rng.nextInt (4); --k >= 0;)
        {
            const auto channel = 1 + rng.nextInt (16);
            const auto number = rng.nextInt (128);
            const auto value = (juce::uint8) rng.nextInt (128);
            const auto position = numSamples > 0 ? rng.nextInt (numSamples) : 0;

            const auto kind = rng.nextInt (3);
            const auto message = kind == 0   ? juce::MidiMessage::noteOn (channel, number, (juce::uint8) (value | 1))
                                 : kind == 1 ? juce::MidiMessage::noteOff (channel, number, value)
                                             : juce::MidiMessage::controllerEvent (channel, number, value);
            midi.addEvent (message, position);
        }
    }

    /** Moves a few random parameters to random normalised values, the ends of the range included.
        Runs over whatever parameters the processor has. */
    inline void moveParameters (juce::AudioProcessor& processor, juce::Random& rng,
                                const juce::AudioProcessorParameter* leaveAlone = nullptr)
    {
        const auto& parameters = processor.getParameters();

        if (parameters.isEmpty())
            return;

        for (int k = rng.nextInt (4); --k >= 0;)
        {
            auto* parameter = parameters[rng.nextInt (parameters.size())];

            if (parameter == leaveAlone)
                continue;

            const auto pick = rng.nextInt (4);
            parameter->setValue (pick == 0 ? 0.0f : pick == 1 ? 1.0f : rng.nextFloat());
        }
    }

    /** A text a host or a user may hand a parameter: its own texts at random values, cut short or not,
        numbers in and far out of range, words that are not numbers, and random characters. */
    inline juce::String randomParameterText (const juce::AudioProcessorParameter& parameter, juce::Random& rng)
    {
        static const char* const odd[] = { "",      " ",       "nan",  "-nan", "inf",   "-inf",
                                           "1e999", "-1e-999", "0x7f", "1/4",  "1/16T", "3/0",
                                           "Off",   "On",      "-",    ".",    "e",     "12 Hz",
                                           "3 kHz", "100 %",   "-0",   "+",    "1,5",   "9999999999999999999" };

        switch (rng.nextInt (6))
        {
            case 0: return parameter.getText (rng.nextFloat(), 1024);
            case 1: return parameter.getText (rng.nextFloat(), 1024).dropLastCharacters (1 + rng.nextInt (3));
            case 2: return juce::String (rng.nextDouble() * 2.0e6 - 1.0e6);
            case 3: return juce::String (rng.nextDouble() * 4.0 - 2.0, 1 + rng.nextInt (8));
            case 4: return odd[rng.nextInt ((int) std::size (odd))];
            default: break;
        }

        juce::String text;

        for (int k = rng.nextInt (12); --k >= 0;)
            text += juce::String::charToString ((juce::juce_wchar) (1 + rng.nextInt (0x2fff)));

        return text;
    }

    /** Sets a parameter as a host's audio thread does. */
    inline void setValueOnAudioThread (juce::AudioProcessorParameter& parameter,
                                       float value) noexcept QLROBUST_NONBLOCKING
    {
        parameter.setValue (value);
    }

    /** Sets one parameter to a random value (the ends of the range, a little beyond them, or anywhere
        between) or, off the audio thread, to what a random text reads as (hosts convert texts on the
        message thread: the framework's hosting locks it for them). */
    inline void fuzzParameter (juce::AudioProcessorParameter& parameter, juce::Random& rng, bool onAudioThread)
    {
        const auto pick = rng.nextInt (onAudioThread ? 4 : 6);
        const auto value = pick == 0   ? 0.0f
                           : pick == 1 ? 1.0f
                           : pick == 2 ? rng.nextFloat() * 1.2f - 0.1f
                           : pick == 3 ? rng.nextFloat()
                                       : parameter.getValueForText (randomParameterText (parameter, rng));

        if (onAudioThread)
            setValueOnAudioThread (parameter, value);
        else
            parameter.setValue (value);
    }

    /** A host transport that plays at 120 bpm from sample 0; renderAndCheck moves it on by each block. */
    class RunningPlayHead : public juce::AudioPlayHead
    {
    public:
        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setIsPlaying (true);
            info.setBpm (120.0);
            info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
            info.setTimeInSamples (samplePosition);
            info.setPpqPosition ((double) samplePosition / sampleRate * 2.0);
            return info;
        }

        double sampleRate = 44100.0;
        juce::int64 samplePosition = 0;
    };

    /** A hosted plug-in reports what changes (its latency among them) through notifications that the
        message loop delivers: delivers those waiting, when called on the message thread. */
    inline void deliverHostNotifications (juce::AudioProcessor& processor)
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();

        if (dynamic_cast<juce::AudioPluginInstance*> (&processor) != nullptr && mm != nullptr
            && mm->isThisTheMessageThread())
            mm->runDispatchLoopUntil (10);
    }

    /** What a host does before it plays at a new rate or block size. A hosted plug-in records the rate
        and size itself (and skips the set-up when they are already recorded), and reports a latency it
        sets while it activates through a notification that the message loop delivers. */
    inline void prepare (juce::AudioProcessor& processor, double rate, int maxBlock)
    {
        const bool hosted = dynamic_cast<juce::AudioPluginInstance*> (&processor) != nullptr;

        if (! hosted)
            processor.setRateAndBufferSizeDetails (rate, maxBlock);

        processor.prepareToPlay (rate, maxBlock);
        deliverHostNotifications (processor);
    }

    /** Renders at least numSamples of a signal through an already prepared processor in the plan's
        blocks, with random MIDI and parameter moves (except leaveAlone) before every block, and checks every
        output block. The first fault as text; empty when there is none. */
    inline std::string renderAndCheck (juce::AudioProcessor& processor, const BlockPlan& plan, Signal signal,
                                       int numSamples, juce::Random& rng, RunningPlayHead* playHead = nullptr,
                                       const juce::AudioProcessorParameter* leaveAlone = nullptr)
    {
        juce::AudioBuffer<float> buffer (2, juce::jmax (1, plan.maxBlock));
        juce::MidiBuffer midi;
        SignalGenerator generator (signal, rng.nextInt());

        for (int done = 0; done < numSamples;)
        {
            const auto n = plan.nextSize (rng);
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, n);

            moveParameters (processor, rng, leaveAlone);
            generator.fill (block);
            addRandomMidi (midi, n, rng);
            processor.processBlock (block, midi);

            if (playHead != nullptr)
                playHead->samplePosition += n;

            if (const auto bad = findBadSample (block); ! bad.empty())
                return "after " + std::to_string (done) + " samples, " + bad;

            done += juce::jmax (n, 1);
        }

        return {};
    }

    /** Prepares again and again at new rates and block sizes without releasing in between, rendering
        a little each time. The first fault as text; empty when there is none. */
    inline std::string prepareAgainWithoutRelease (juce::AudioProcessor& processor, RunningPlayHead* playHead = nullptr)
    {
        const std::pair<double, int> steps[] = { { 44100.0, 512 }, { 192000.0, 64 }, { 22050.0, 4096 },
                                                 { 96000.0, 1 },   { 48000.0, 511 }, { 44100.0, 8192 } };
        juce::Random rng (5);

        for (const auto& [rate, block] : steps)
        {
            if (playHead != nullptr)
                playHead->sampleRate = rate;

            prepare (processor, rate, block);

            if (const auto failure = renderAndCheck (processor, { block, false }, Signal::noise, 2048, rng, playHead);
                ! failure.empty())
                return "at " + std::to_string ((int) rate) + " Hz, " + std::to_string (block) + " samples: " + failure;
        }

        return {};
    }

    /** Parameter fuzz with the audio running: an audio thread renders noise with random MIDI in blocks
        of changing size up to maxBlock, each split into up to four sub-blocks with random values and texts
        for random parameters set between them, while the calling (message) thread sets values and texts
        for every parameter in turn and delivers its messages. Every output block is checked. The first
        fault as text; empty when there is none. The processor must be prepared for maxBlock. */
    inline std::string parameterFuzzFailure (juce::AudioProcessor& processor, int maxBlock, int numSamples,
                                             RunningPlayHead* playHead = nullptr,
                                             const juce::AudioProcessorParameter* leaveAlone = nullptr)
    {
        const auto& parameters = processor.getParameters();
        std::atomic<bool> audioDone { false };
        std::string failure;

        std::thread audio (
            [&]
            {
                juce::Random rng (21);
                juce::AudioBuffer<float> buffer (2, maxBlock);
                juce::MidiBuffer midi;
                SignalGenerator generator (Signal::noise, 22);

                for (int done = 0; done < numSamples && failure.empty();)
                {
                    const auto n = 1 + rng.nextInt (maxBlock);
                    juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, n);
                    generator.fill (block);

                    for (int start = 0, pieces = 1 + rng.nextInt (4); start < n; --pieces)
                    {
                        const auto length = pieces <= 1 ? n - start : 1 + rng.nextInt (n - start);
                        juce::AudioBuffer<float> piece (buffer.getArrayOfWritePointers(), 2, start, length);

                        for (int k = parameters.isEmpty() ? 0 : rng.nextInt (4); --k >= 0;)
                            if (auto* parameter = parameters[rng.nextInt (parameters.size())]; parameter != leaveAlone)
                                fuzzParameter (*parameter, rng, true);

                        addRandomMidi (midi, length, rng);
                        processor.processBlock (piece, midi);

                        if (playHead != nullptr)
                            playHead->samplePosition += length;

                        if (const auto bad = findBadSample (piece); ! bad.empty())
                        {
                            failure = "after " + std::to_string (done + start) + " samples, " + bad;
                            break;
                        }

                        start += length;
                    }

                    done += n;
                }

                audioDone = true;
            });

        juce::Random rng (23);
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();

        for (int i = 0; ! audioDone.load(); ++i)
        {
            if (! parameters.isEmpty())
                if (auto* parameter = parameters[i % parameters.size()]; parameter != leaveAlone)
                    fuzzParameter (*parameter, rng, false);

            if (mm != nullptr && mm->isThisTheMessageThread() && i % 16 == 0)
                mm->runDispatchLoopUntil (1);
        }

        audio.join();
        return failure;
    }

    /** Renders noise in the plan's blocks and returns the first sample index, from `from` on, where the
        output differs from the input delayed by the reported latency; -1 when it nulls. */
    inline int firstDifferenceFromDelayedInput (juce::AudioProcessor& processor, const BlockPlan& plan, int numSamples,
                                                int from, std::string& detail)
    {
        // On a loaded machine the loop run in prepare may have ended before the latency notice came.
        deliverHostNotifications (processor);
        const auto latency = processor.getLatencySamples();
        juce::AudioBuffer<float> input (2, numSamples), output (2, numSamples);
        juce::Random rng (99);

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < numSamples; ++i)
                input.setSample (ch, i, (rng.nextFloat() * 2.0f - 1.0f) * 0.5f);

        output.makeCopyOf (input);
        juce::MidiBuffer midi;

        for (int start = 0; start < numSamples;)
        {
            const auto n = juce::jmin (plan.nextSize (rng), numSamples - start);
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, n);
            processor.processBlock (block, midi);
            start += n;
        }

        for (int i = juce::jmax (from, latency); i < numSamples; ++i)
        {
            for (int ch = 0; ch < 2; ++ch)
            {
                const auto expected = input.getSample (ch, i - latency);

                if (output.getSample (ch, i) != expected)
                {
                    detail = "reported latency " + std::to_string (latency) + ", channel " + std::to_string (ch) + ": "
                             + std::to_string (output.getSample (ch, i)) + " instead of " + std::to_string (expected);

                    // Tell a wrong latency from a bypass that does not pass the input.
                    for (int d = 0; d <= from; ++d)
                    {
                        int k = juce::jmax (from, d);

                        while (k < numSamples && output.getSample (0, k) == input.getSample (0, k - d))
                            ++k;

                        if (k == numSamples)
                        {
                            detail += "; the output is the input delayed by " + std::to_string (d);
                            break;
                        }
                    }

                    return i;
                }
            }
        }

        return -1;
    }

    /** Switches the bypass parameter on in a prepared processor, whatever its other parameters and its
        past input, and checks that after a short settling time (a bypass may fade) the output is the
        input delayed by the reported latency, bit for bit; then switches it off. The first difference as
        text; empty when it nulls. */
    inline std::string bypassNullFailure (juce::AudioProcessor& processor, juce::AudioProcessorParameter& bypass,
                                          double rate, const BlockPlan& plan)
    {
        bypass.setValue (1.0f);

        const auto settle = (int) (rate * 0.05);
        std::string detail;
        const auto at = firstDifferenceFromDelayedInput (processor, plan, settle + (int) (rate * 0.1), settle, detail);
        bypass.setValue (0.0f);

        if (at >= 0)
            return "at " + std::to_string ((int) rate) + " Hz in blocks of " + plan.name() + ", sample "
                   + std::to_string (at) + ": " + detail;

        return {};
    }

    /** The bypass null check freshly prepared at two rates and two block sizes. */
    inline std::string bypassNullFailure (juce::AudioProcessor& processor, juce::AudioProcessorParameter& bypass)
    {
        for (const auto rate : { 44100.0, 96000.0 })
        {
            for (const auto block : { 64, 511 })
            {
                bypass.setValue (1.0f);
                prepare (processor, rate, block);

                if (const auto failure = bypassNullFailure (processor, bypass, rate, { block, false });
                    ! failure.empty())
                    return failure;
            }
        }

        return {};
    }

    /** A whole processor state of our own, built from scratch so that a comparison does not depend on
        the preset a new instance loads: the sequencer in steps mode, not in snake mode, every step at
        0.5 and not bypassed. The sound controls are left to setDeclaredDefaults. */
    inline juce::MemoryBlock freshProcessorState()
    {
        juce::XmlElement state ("quenlark.veltrace2_State");
        state.setAttribute ("pv", "2.0.0");
        auto* sequencer = state.createNewChildElement ("sequencer");
        sequencer->setAttribute ("drawMode", 0);
        sequencer->setAttribute ("binaryMode", 0);

        for (int i = 0; i < 128; ++i)
        {
            const auto number = juce::String (i);
            const auto side = juce::String (i < 64 ? "stepsLeft" : "stepsRight");
            sequencer->setAttribute (side + "Lock" + number, 0);
            sequencer->setAttribute (side + "NormalizedCutoffFrequency" + number, 0.5);
            sequencer->setAttribute (side + "Bypassed" + number, 0);
        }

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (state, block);
        return block;
    }

    /** Sets every host parameter to its declared default, in the order of the list. */
    inline void setDeclaredDefaults (juce::AudioProcessor& processor)
    {
        for (auto* parameter : processor.getParameters())
            parameter->setValue (parameter->getDefaultValue());
    }

    /** The parameter of that name, or null. */
    inline juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor& processor, const juce::String& name)
    {
        for (auto* parameter : processor.getParameters())
            if (parameter->getName (128) == name)
                return parameter;

        return nullptr;
    }

    /** Fixed settings for the burst comparison: the declared defaults with a few parameters moved. */
    struct BurstSetting
    {
        const char* name;
        std::vector<std::pair<const char*, float>> moved;
    };

    inline const std::vector<BurstSetting>& burstSettings()
    {
        static const std::vector<BurstSetting> settings {
            { "default settings", {} },
            { "resonance at its maximum", { { "Resonance", 1.0f } } },
            { "resonance at its maximum with drive and stereo widening on",
              { { "Resonance", 1.0f }, { "Drive1 State", 1.0f }, { "Drive1 Stereo", 1.0f } } },
        };
        return settings;
    }

    /** Seconds from the end of a burst to the start of the tail window, and the window's length. */
    inline constexpr double tailDelaySeconds = 0.5;
    inline constexpr double tailWindowSeconds = 0.1;

    /** Peaks below this count as silence: far below anything audible, above what flush-to-zero makes of
        the smallest normal numbers in a resonant state. */
    inline constexpr float silentTail = 1.0e-30f;

    /** Freshly prepares the processor, renders 0.1 s of silence, one burst at the peak and silence after
        it in the plan's blocks (a running transport from sample 0), and returns the output's peak over
        the tail window (infinite when a sample there is not finite). A hosted plug-in is released first so
        that it prepares again. */
    inline float tailAfterBurst (juce::AudioProcessor& processor, RunningPlayHead& playHead, double rate,
                                 const BlockPlan& plan, float peak)
    {
        processor.releaseResources();
        playHead.sampleRate = rate;
        playHead.samplePosition = 0;
        prepare (processor, rate, plan.maxBlock);

        const auto lead = (int) (rate * 0.1);
        const auto tailStart = lead + burstLength + (int) (rate * tailDelaySeconds);
        const auto numSamples = tailStart + (int) (rate * tailWindowSeconds);

        juce::AudioBuffer<float> audio (2, numSamples);
        audio.clear();

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < burstLength; ++i)
                audio.setSample (ch, lead + i, burstSample (i, peak));

        juce::MidiBuffer midi;
        juce::Random rng (31);

        for (int done = 0; done < numSamples;)
        {
            const auto n = juce::jlimit (1, numSamples - done, plan.nextSize (rng));
            juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), 2, done, n);
            processor.processBlock (block, midi);
            playHead.samplePosition += n;
            done += n;
        }

        float tail = 0.0f;

        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = tailStart; i < numSamples; ++i)
            {
                // A sample that is not finite makes the whole tail infinite (a plain max would skip NaN).
                const auto x = std::abs (audio.getSample (ch, i));
                tail = std::isfinite (x) ? std::max (tail, x) : std::numeric_limits<float>::infinity();
            }
        }

        return tail;
    }

    /** A peak as text in dBFS; silence reads -1000. */
    inline std::string decibels (float peak)
    {
        return juce::String (juce::Decibels::gainToDecibels (peak, -1000.0f), 1).toStdString() + " dBFS";
    }

    /** Loads the given state (the host's form of freshProcessorState), sets the declared defaults and then
        each setting, and compares the tail that each absurd burst leaves with the tail of a full-scale
        burst of the same shape: it may be at most 40 dB louder (a resonant filter at a low cutoff rings
        a while after any loud input), or silent. Every fault as text; empty when there is none. */
    inline std::string burstTailFailure (juce::AudioProcessor& processor, const juce::MemoryBlock& state, double rate,
                                         const std::vector<BlockPlan>& plans)
    {
        RunningPlayHead playHead;
        processor.setPlayHead (&playHead);
        std::string failure;

        for (const auto& setting : burstSettings())
        {
            processor.setStateInformation (state.getData(), (int) state.getSize());
            setDeclaredDefaults (processor);

            for (const auto& [name, value] : setting.moved)
            {
                if (auto* parameter = parameterNamed (processor, name))
                    parameter->setValue (value);
                else
                    failure += std::string ("no parameter \"") + name + "\"; ";
            }

            for (const auto& plan : plans)
            {
                const auto reference = tailAfterBurst (processor, playHead, rate, plan, 1.0f);

                for (const auto peak : absurdLevels)
                {
                    const auto tail = tailAfterBurst (processor, playHead, rate, plan, peak);

                    if (! (tail <= std::max (reference * 100.0f, silentTail)))
                        failure += std::string (setting.name) + ", blocks of " + plan.name() + ", burst of "
                                   + juce::String (peak).toStdString() + ": tail at " + decibels (tail)
                                   + ", a full-scale burst's at " + decibels (reference) + "; ";
                }
            }
        }

        processor.setPlayHead (nullptr);
        return failure;
    }

    /** Block plans for the burst comparison: single samples, an odd size, a common size and changing sizes. */
    inline const std::vector<BlockPlan>& burstPlans()
    {
        static const std::vector<BlockPlan> plans { { 1, false }, { 7, false }, { 512, false }, { 1000, true } };
        return plans;
    }

    inline juce::MemoryBlock saveState (juce::AudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    /** A state's bytes as a string, so a failed comparison prints them. */
    inline std::string bytesOf (const juce::MemoryBlock& block)
    {
        return std::string (static_cast<const char*> (block.getData()), block.getSize());
    }

    /** The first line in which two saved states differ, as "before | after", or empty when they are equal;
        a failed round trip names what changed. */
    inline std::string firstStateDifference (const juce::MemoryBlock& before, const juce::MemoryBlock& after)
    {
        const auto lines = [] (const juce::MemoryBlock& block)
        {
            const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
            return juce::StringArray::fromLines (xml != nullptr ? xml->toString() : juce::String ("(no XML)"));
        };
        const auto a = lines (before), b = lines (after);

        for (int i = 0; i < juce::jmax (a.size(), b.size()); ++i)
            if (a[i] != b[i])
                return (a[i].trim() + " | " + b[i].trim()).toStdString();

        return before == after ? std::string() : std::string ("the same XML in other bytes");
    }

    /** The framework's binary XML envelope (magic number, text length, text) around any bytes. */
    inline juce::MemoryBlock binaryEnvelope (const void* text, size_t numBytes, juce::uint32 claimedLength)
    {
        juce::MemoryOutputStream out;
        out.writeInt (0x21324356);
        out.writeInt ((int) claimedLength);
        out.write (text, numBytes);
        return out.getMemoryBlock();
    }

    inline juce::MemoryBlock randomBytes (juce::Random& rng, size_t numBytes)
    {
        juce::MemoryBlock block (numBytes);

        for (size_t i = 0; i < numBytes; ++i)
            block[i] = (char) rng.nextInt (256);

        return block;
    }

    /** States a host may hand over that are not a whole state of ours: random bytes of several sizes,
        random and malformed text inside the framework's envelope, truncations of a valid state, and
        another program's state. None may change the state or crash. */
    inline std::vector<std::pair<std::string, juce::MemoryBlock>> hostileStates (const juce::MemoryBlock& valid,
                                                                                 juce::Random& rng)
    {
        std::vector<std::pair<std::string, juce::MemoryBlock>> states;

        const auto inEnvelope = [] (const std::string& text)
        { return binaryEnvelope (text.data(), text.size(), (juce::uint32) text.size()); };

        for (const size_t size : { 1, 7, 8, 9, 64, 4096 })
            states.emplace_back ("random " + std::to_string (size) + " bytes", randomBytes (rng, size));

        for (const size_t size : { 1, 16, 300, 5000 })
            states.emplace_back ("random " + std::to_string (size) + " bytes in the envelope",
                                 inEnvelope (bytesOf (randomBytes (rng, size))));

        // Lead bytes that promise more bytes than the text holds.
        states.emplace_back ("malformed UTF-8", inEnvelope ("<quenlark.veltrace2_State pv=\"\xf0\x9f\x8e"));
        states.emplace_back ("UTF-8 lead bytes only", inEnvelope (std::string (64, '\xf4')));

        states.emplace_back ("entities declared in a document type",
                             inEnvelope ("<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaaaaaaaa\">"
                                         "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;\">]>"
                                         "<quenlark.veltrace2_State pv=\"&c;\"/>"));

        // The framework's parser never returns from this one.
        states.emplace_back ("a processing instruction inside an element",
                             inEnvelope ("<quenlark.veltrace2_State><?x?>text</quenlark.veltrace2_State>"));

        std::string deep;

        for (int i = 0; i < 20000; ++i)
            deep += "<a>";

        states.emplace_back ("deep nesting", inEnvelope (deep));
        states.emplace_back ("a length beyond the data", binaryEnvelope ("<a/>", 4, 0x7fffffff));

        for (const size_t keep :
             { valid.getSize() - 1, valid.getSize() / 2, size_t (12), size_t (9), size_t (8), size_t (4), size_t (1) })
            if (keep < valid.getSize())
                states.emplace_back ("truncated to " + std::to_string (keep) + " bytes",
                                     juce::MemoryBlock (valid.getData(), keep));

        juce::XmlElement other ("OTHER_PLUGIN_STATE");
        other.setAttribute ("gain", 0.5);
        other.createNewChildElement ("sequencer")->setAttribute ("numSteps", 3);
        juce::MemoryBlock foreign;
        juce::AudioProcessor::copyXmlToBinary (other, foreign);
        states.emplace_back ("another program's state", foreign);

        const auto text = other.toString();
        states.emplace_back ("plain XML text", juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()));

        return states;
    }
} // namespace qlrobust
