#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QLManager;

/** The control panel above the sequencer; it shows the sequencer panel's lock-steps buttons. [message thread] */
class QLControlPanel : public juce::Component
{
public:
    explicit QLControlPanel (QLManager& manager);
    ~QLControlPanel() override;

    /** Shows buttons inside this panel (not owned; kept as a weak reference) and lays out again. */
    void setLockButtons (juce::Component* buttons);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::Component::SafePointer<juce::Component> lockButtons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLControlPanel)
};
