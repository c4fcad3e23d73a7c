#pragma once

#include "ui/foundation/QLControlButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

class QLManager;

/** The header bar: the bypass and freeze switches on a rounded panel. [message thread] */
class QLHeaderPanel : public juce::Component
{
public:
    explicit QLHeaderPanel (QLManager& manager);
    ~QLHeaderPanel() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    QLControlButton& getBypassButton() noexcept { return bypassButton; }
    QLControlButton& getFreezeButton() noexcept { return freezeButton; }

private:
    QLControlButton bypassButton { "BYPASS" };
    QLControlButton freezeButton { "FREEZE" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLHeaderPanel)
};
