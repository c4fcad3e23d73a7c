#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>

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

/** One channel of the drive/effect slot (channel index 0 left, 1 right).

    This form holds the slot settings and delays its channel by the slot's common latency, so the dry
    paths and the latency reported to the host are those of the full slot; its wet path is silent and its
    held step gain is never initialised. The sequencer writes the settings from any thread; prepare and
    process run as the audio path drives them. */
class QLDriveProcessor
{
public:
    static constexpr int numControls = 7;
    /** Common latency of the slot's algorithms, in samples, at every rate. */
    static constexpr int commonLatency = 6;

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

    /** Builds a fresh engine for a block size (samples), channel count (1) and rate (Hz) and clears a
        pending reset. [message thread, never beside process] */
    void prepare (int maxBlockSize, int numChannels, double sampleRate);

    /** Processes channel 0 of the block in place; advances stepGain (may be null) one value per sample; hold
        is freeze with drive link. Does nothing without an engine. [audio thread] */
    void process (const juce::dsp::AudioBlock<float>& block, juce::SmoothedValue<float>* stepGain,
                  bool hold) noexcept;

    /** Clears every algorithm state and delay now. [audio thread] */
    void reset() noexcept;

    /** Asks the next process to clear every algorithm state first. [any thread] */
    void requestReset() noexcept { resetRequest.store (true); }

    /** Common latency in samples; 0 without an engine. [any thread, outside process] */
    int getLatencySamples() const noexcept { return engineLatency; }

    /** True once prepare has built an engine. [any thread, outside process] */
    bool hasEngine() const noexcept { return prepared; }

    /** The engine's held step gain; not initialised in this form. [audio thread] */
    HeldStepGain getHeldStepGain() const noexcept { return {}; }

    /** 0..5, see QLDriveAlgorithm. [any thread] */
    void setAlgorithm (int newAlgorithm) noexcept { algorithm.store (newAlgorithm); }
    /** Drive amount 0..1. [any thread] */
    void setAmount (float newAmount) noexcept { amount.store (newAmount); }
    /** Wet mix 0..1. [any thread] */
    void setMix (float newMix) noexcept { mix.store (newMix); }
    /** An inactive slot uses mix 0. [any thread] */
    void setActive (bool shouldBeActive) noexcept { active.store (shouldBeActive); }
    /** Effect control 0..6 (comb centre, comb feedback, lo-fi rate, lo-fi tone, density high pass, drive tone,
        crush depth), 0..1; other indices are ignored. [any thread] */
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

    bool prepared = false;
    int engineLatency = 0;
    std::array<float, commonLatency> delayLine {};
    int delayIndex = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLDriveProcessor)
};
