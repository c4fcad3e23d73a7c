#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>

/** Drive/effect algorithms of a slot; none stands for an unloaded slot. */
enum class QLDriveAlgorithm : int
{
    density = 0,
    drive = 1,
    crush = 2,
    comb = 3,
    loFi = 4,
    none = 5
};

class QLDriveEngine;

/** One channel of the drive/effect slot (channel index 0 left, 1 right).

    Owns an engine, rebuilt at every prepare, that holds all five algorithms (density, drive, crush, comb,
    lo-fi). Switching the algorithm crossfades over 20 ms; every algorithm and the dry path reach the output
    after one common latency, so crossfades and the dry/wet mix line up and a slot with a silent wet signal
    still delays its input by that latency. The wet mix and the sequencer's step gain are ramped per sample.

    The sequencer writes the settings with atomic stores from any thread; they are read once per process
    call. prepare runs where the host prepares the processor and never during process. */
class QLDriveProcessor
{
public:
    static constexpr int numControls = 7;

    /** Effect control indices. */
    enum EffectControl
    {
        CombCenter = 0,
        CombFeedback,
        RingFrequency, ///< lo-fi rate
        RingShape,     ///< lo-fi tone
        DensityHighPass,
        DriveTone,
        CrushDepth
    };

    /** Held step gain of the engine, as the widening gate reads it. */
    struct HeldStepGain
    {
        bool initialised = false;
        float held = 1.0f;
        bool holding = false;
        bool releasing = false;
    };

    /** Starts with algorithm density, amount 0, mix 1, active, controls 0.5, 0.65, 0.65, 0.65, 0, 0.5, 0.7 and
        no engine until the first prepare. */
    explicit QLDriveProcessor (int channelIndexToUse);
    ~QLDriveProcessor();

    /** Builds a fresh engine for blocks of up to maxBlockSize samples at sampleRate (Hz) from the current
        settings and clears a pending reset; numChannels is 1 (one channel per processor). Every algorithm
        state, delay and ramp starts afresh. Allocates. [message thread, never beside process] */
    void prepare (int maxBlockSize, int numChannels, double sampleRate);

    /** Processes channel 0 of the block in place; blocks longer than the prepared size are run in pieces.
        Advances stepGain (may be null, then 1) one value per sample; hold is freeze with drive link and holds
        the step gain where it was. Non-finite input samples count as silence. Does nothing without an
        engine. [audio thread] */
    void process (const juce::dsp::AudioBlock<float>& block, juce::SmoothedValue<float>* stepGain, bool hold) noexcept;

    /** Clears every algorithm state and delay now. [audio thread] */
    void reset() noexcept;

    /** Asks the next process to clear every algorithm state first. [any thread] */
    void requestReset() noexcept { resetRequest.store (true); }

    /** Common latency in samples: the larger of the drive engine's latency and the crush oversampler's
        rounded latency; 0 without an engine. [any thread, outside prepare] */
    int getLatencySamples() const noexcept;

    /** True once prepare has built an engine. [any thread, outside prepare] */
    bool hasEngine() const noexcept { return engine != nullptr; }

    /** The engine's held step gain; not initialised before the first processed sample. [audio thread] */
    HeldStepGain getHeldStepGain() const noexcept;

    /** 0..5, see QLDriveAlgorithm; another value counts as density. [any thread] */
    void setAlgorithm (int newAlgorithm) noexcept { algorithm.store (newAlgorithm); }
    /** Drive amount 0..1. [any thread] */
    void setAmount (float newAmount) noexcept { amount.store (newAmount); }
    /** Wet mix 0..1. [any thread] */
    void setMix (float newMix) noexcept { mix.store (newMix); }
    /** An inactive slot uses mix 0. [any thread] */
    void setActive (bool shouldBeActive) noexcept { active.store (shouldBeActive); }
    /** Effect control 0..6 (see EffectControl), 0..1; other indices are ignored. [any thread] */
    void setControl (int index, float value) noexcept;

    int getAlgorithm() const noexcept { return algorithm.load(); }
    float getAmount() const noexcept { return amount.load(); }
    float getMix() const noexcept { return mix.load(); }
    bool isActive() const noexcept { return active.load(); }
    float getControl (int index) const noexcept;
    int getChannelIndex() const noexcept { return channelIndex; }

private:
    const int channelIndex;

    std::atomic<int> algorithm { 0 };
    std::atomic<float> amount { 0.0f };
    std::atomic<float> mix { 1.0f };
    std::atomic<bool> active { true };
    std::atomic<bool> resetRequest { false };
    std::array<std::atomic<float>, numControls> controls;

    std::unique_ptr<QLDriveEngine> engine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLDriveProcessor)
};
