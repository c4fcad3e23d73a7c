#pragma once

#include "QLBareProcessor.h"
#include "core/QLExposedParameter.h"
#include "core/QLPlayhead.h"
#include "core/QLProcessor.h"
#include "sequencer/QLSequencer.h"

#include <initializer_list>
#include <vector>

namespace qlseqtest
{
    /** A processor running its own transport at 120 bpm with 1/16 steps, prepared for a rate and block size,
        playing from sample 0 once start() is called. */
    struct Rig
    {
        Rig (double rate, int maxBlock)
            : sampleRate (rate)
        {
            auto& ph = playhead();
            ph.setSync (false);
            ph.setBpm (120.0);
            sequencer().setQuantization (7);
            processor.prepareToPlay (rate, maxBlock);
        }

        QLSequencer& sequencer() { return processor.getManager().getSequencer(); }
        QLPlayhead& playhead() { return processor.getPlayhead(); }

        void start() { playhead().setPlaying (true); }
        void stop() { playhead().setPlaying (false); }

        /** Processes samples [start, start + numSamples) of the buffer in place through processBlock, in blocks
            whose sizes cycle through blockSizes. */
        void render (juce::AudioBuffer<float>& audio, int startSample, int numSamples,
                     std::initializer_list<int> blockSizes)
        {
            const std::vector<int> sizes (blockSizes);
            juce::MidiBuffer midi;
            size_t next = 0;

            for (int done = 0; done < numSamples;)
            {
                const auto n = std::min (sizes[next++ % sizes.size()], numSamples - done);
                juce::AudioBuffer<float> view (audio.getArrayOfWritePointers(), audio.getNumChannels(),
                                               startSample + done, n);
                processor.processBlock (view, midi);
                done += n;
            }
        }

        void render (juce::AudioBuffer<float>& audio, std::initializer_list<int> blockSizes)
        {
            render (audio, 0, audio.getNumSamples(), blockSizes);
        }

        double sampleRate;
        qltest::BareProcessor processor;
    };

    /** Sets the left (and, with right given, right) step values and bypass flags from index 0 on. */
    inline void setSteps (QLSequencer& s, const std::vector<double>& values, const std::vector<bool>& bypassed = {},
                          const std::vector<double>& right = {})
    {
        auto state = s.getStepPatternState();

        for (size_t i = 0; i < values.size(); ++i)
            state.left[i].normalizedCutoff = values[i];
        for (size_t i = 0; i < bypassed.size(); ++i)
            state.left[i].bypassed = bypassed[i];
        for (size_t i = 0; i < right.size(); ++i)
            state.right[i].normalizedCutoff = right[i];

        s.restoreStepPatternState (state);
    }

    /** White noise in both channels, the same for every call with the same seed. */
    inline juce::AudioBuffer<float> noise (int numChannels, int numSamples, int seed = 1, float level = 0.5f)
    {
        juce::Random rng (seed);
        juce::AudioBuffer<float> b (numChannels, numSamples);
        for (int ch = 0; ch < numChannels; ++ch)
            for (int i = 0; i < numSamples; ++i)
                b.setSample (ch, i, (rng.nextFloat() * 2.0f - 1.0f) * level);
        return b;
    }

    inline juce::AudioBuffer<float> constant (int numChannels, int numSamples, float value)
    {
        juce::AudioBuffer<float> b (numChannels, numSamples);
        for (int ch = 0; ch < numChannels; ++ch)
            juce::FloatVectorOperations::fill (b.getWritePointer (ch), value, numSamples);
        return b;
    }

    /** Makes the calling thread look as if it were inside processBlock while alive. */
    struct ScopedProcessBlockDepth
    {
        ScopedProcessBlockDepth() { ++processBlockDepth; }
        ~ScopedProcessBlockDepth() { --processBlockDepth; }
    };

    /** Adds a plain host parameter (reading value, ignoring writes) to the processor with the listener
        attached; the caller puts it in a sequencer slot. */
    inline QLExposedParameter& addPlainParameter (QLProcessor& processor, const juce::String& name, float value,
                                                  juce::AudioProcessorParameter::Listener& listener)
    {
        QLExposedParameter::Descriptor d;
        d.name = name;
        d.setValue = [] (float) {};
        d.getValue = [value] { return value; };
        d.valueToText = [] (float v, int) { return juce::String (v); };
        d.textToValue = [] (const juce::String& t) { return t.getFloatValue(); };
        auto* p = new QLExposedParameter (d);
        processor.addParameter (p);
        p->addListener (&listener);
        return *p;
    }

    /** Sample i of channel ch delayed by d samples (0 before the start). */
    inline float delayed (const juce::AudioBuffer<float>& b, int ch, int i, int d)
    {
        return i - d >= 0 ? b.getSample (ch, i - d) : 0.0f;
    }
} // namespace qlseqtest
