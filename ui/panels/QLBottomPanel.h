#pragma once

#include "ui/foundation/QLTextButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class QLManager;

/** The quick-preset bar with the sequencer's expand button. [message thread] */
class QLBottomPanel : public juce::Component
{
public:
    explicit QLBottomPanel (QLManager& manager);
    ~QLBottomPanel() override;

    /** Sets the expand button's toggle state and its tooltip. */
    void setExpandButtonState (bool expanded);

    /** Fired when the expand button is clicked. */
    std::function<void()> onExpandClicked;

    juce::TextButton& getExpandButton() noexcept { return expandButton; }
    QLTextButton& getQuickPresetButton() noexcept { return quickPresetButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    QLTextButton quickPresetButton;
    juce::TextButton expandButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLBottomPanel)
};
