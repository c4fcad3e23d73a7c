#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class QLProcessor;

/** The editor window of one instance, at its fixed 4:3 aspect. */
class QLEditor : public juce::AudioProcessorEditor
{
public:
    static constexpr int defaultWidth = 1067;
    static constexpr int defaultHeight = 800;

    explicit QLEditor (QLProcessor& processor);
    ~QLEditor() override;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLEditor)
};
