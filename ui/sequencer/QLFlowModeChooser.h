#pragma once

#include "ui/foundation/QLModePopupChooser.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The flow-mode chooser: a right click without Shift opens its own list, as a left click does, instead
    of the MIDI-learn menu. [message thread] */
class QLFlowModeChooser : public juce::ComboBox, public QLModePopupChooser
{
public:
    void showPopup() override { juce::ComboBox::showPopup(); }
};
