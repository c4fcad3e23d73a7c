#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

class QLManager;

/** The step sequencer and sound model. This first form passes audio through unchanged and reports
    no drive/effect latency. */
class QLSequencer
{
public:
    explicit QLSequencer (QLManager& manager);
    ~QLSequencer();

    /** Sizes the audio path. Not called while a block is processed. [message thread] */
    void prepareToPlay (int blockSize, int numChannels, double sampleRate);

    /** Processes one piece of a block in place. [audio thread] */
    void process (juce::AudioBuffer<float>& block) noexcept;

    /** Common latency of the left drive/effect processor's engine, in samples; 0 without one. */
    int getDriveLatencySamples() const noexcept { return 0; }

private:
    QLManager& manager;
};
