#pragma once

#include "dsp/QLParallelDriveEngine.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

/** The "Drive" algorithm of a drive/effect slot: one parallel drive engine behind its flat interface,
    fed with the slot's drive amount and tone once per block and followed by a dry/wet mixer.

    The owner sets the targets (drive, tone, mix), prepares, processes and resets the stage from the
    thread that drives it and never runs two of those calls at once. The engine is owned by the stage:
    created in prepare and destroyed by the next prepare or the destructor.
*/
class QLParallelDriveStage
{
public:
    QLParallelDriveStage();

    /** Destroys the engine. [message thread] */
    ~QLParallelDriveStage();

    /** Creates a new engine for blocks of up to maxFrames frames, numChannels (clamped to 1..2) and
        sampleRate (Hz); without a positive block size and rate the stage stays without an engine and
        process does nothing. The ramps start at their targets and the engine receives them without
        gliding. Allocates. [message thread] */
    void prepare (int maxFrames, int numChannels, double sampleRate);

    /** Runs the engine in place on the first prepared channels of the buffer, then mixes its output
        with the block's input at the mix proportion. Does nothing while disabled, without an engine or
        for an empty buffer. Never allocates. [audio thread] */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** Clears the audio history of the engine and the mixer; the tone ramp jumps to its target and the
        engine's ramps jump to the next values sent. [audio thread] */
    void reset() noexcept;

    /** Drive amount 0..1 (values outside are clamped when sent), reached over 20 ms; a non-finite
        value counts as 0. [audio thread, or the message thread around prepare] */
    void setDrive (float newDrive) noexcept;

    /** Tone 0..1, reached over 20 ms (a ramp without length, before prepare, jumps); a non-finite
        value counts as 0.5. [audio thread, or the message thread around prepare] */
    void setTone (float newTone) noexcept;

    /** Wet proportion 0..1 of the stage's mixer, reached over 20 ms; a non-finite value counts as 1.
        [audio thread, or the message thread around prepare] */
    void setMix (float newMix) noexcept;

    /** process does nothing while disabled. [audio thread, or the message thread around prepare] */
    void setEnabled (bool shouldBeEnabled) noexcept { enabled = shouldBeEnabled; }

    bool isEnabled() const noexcept { return enabled; }

    /** The drive value of the last block (or the last target set before any block). */
    float getDrive() const noexcept { return drive; }

    /** The mix proportion of the last block (or the last target set before any block). */
    float getMix() const noexcept { return mix; }

    /** The tone target. */
    float getTone() const noexcept { return tone; }

    /** The engine, or null before prepare or when it could not be created; its latency
        (brenvoxa_PV1_parallel_get_latency_frames) is the stage's. Owned by the stage. [any thread] */
    brenvoxa_PV1_parallel_engine* getEngine() const noexcept { return engine; }

private:
    void sendParameters (float toneValue) noexcept;

    static constexpr float level = 1.0f;    // output level sent to the engine
    static constexpr bool toneOnMix = true; // sent as mode 1.0

    // The mixer delays its dry input by the engine's latency so that a fade between the two lines up.
    static constexpr int maxWetLatency = 16;

    brenvoxa_PV1_parallel_engine* engine = nullptr;
    float sampleRate = 44100.0f;
    int maxFrames = 1024;
    int channels = 2;
    bool enabled = true;

    float drive = 0.0f;
    float mix = 0.0f;
    float tone = 0.5f;

    juce::dsp::DryWetMixer<float> mixer { maxWetLatency };
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> mixRamp { 0.0f }, driveRamp { 0.0f },
        toneRamp { 0.5f };

    JUCE_DECLARE_NON_COPYABLE (QLParallelDriveStage)
};
