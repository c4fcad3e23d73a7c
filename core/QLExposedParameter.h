#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

/** A host-visible parameter whose behaviour is defined by a descriptor of values and accessors.

    It also carries the state that lets model setters tell the host about changes without doing so
    from the audio thread: a gesture-open flag (message thread) and a notify-pending flag (any thread)
    that the manager's timer completes. */
class QLExposedParameter : public juce::AudioProcessorParameter
{
public:
    /** What the parameter is and how it reaches the model. */
    struct Descriptor
    {
        juce::String name;
        int numSteps = 0x7fffffff;
        bool isDiscrete = false;
        float defaultValue = 0.0f;
        bool isMeta = false;
        /** Applies a normalised value 0..1 to the model. [any thread] */
        std::function<void (float)> setValue;
        /** Reads the model's current value, normalised. [any thread] */
        std::function<float()> getValue;
        std::function<juce::String (float value, int maximumLength)> valueToText;
        std::function<float (const juce::String&)> textToValue;
    };

    explicit QLExposedParameter (const Descriptor& descriptor);

    float getValue() const override;
    /** Ignores non-finite values and values sent to a not-automatable parameter; clamps to 0..1. [any thread] */
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    juce::String getName (int maximumStringLength) const override;
    juce::String getLabel() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    juce::String getText (float value, int maximumStringLength) const override;
    float getValueForText (const juce::String& text) const override;
    bool isAutomatable() const override;
    bool isMetaParameter() const override;

    /** Tells the host of a model change inside a gesture, left open when keepGestureOpen is set. [message thread] */
    void notifyHost (bool keepGestureOpen, float value);

    /** Ends a gesture this program opened, if any. [message thread] */
    void endOpenGesture();

    const Descriptor& getDescriptor() const noexcept { return descriptor; }

    bool isGestureOpen() const noexcept { return gestureOpen; }
    void setGestureOpen (bool open) noexcept { gestureOpen = open; }

    bool isNotAutomatable() const noexcept { return notAutomatable; }
    void setNotAutomatable (bool shouldNotBeAutomatable) noexcept { notAutomatable = shouldNotBeAutomatable; }

    /** Marks the latest model change as not yet reported to the host. [any thread] */
    void setNotifyPending() noexcept { notifyPending.store (true); }
    /** Takes the pending mark. [any thread] */
    bool takeNotifyPending() noexcept { return notifyPending.exchange (false); }
    bool isNotifyPending() const noexcept { return notifyPending.load(); }

private:
    Descriptor descriptor;
    bool gestureOpen = false;
    bool notAutomatable = false;
    std::atomic<bool> notifyPending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLExposedParameter)
};
