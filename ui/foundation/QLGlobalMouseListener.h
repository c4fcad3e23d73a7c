#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QLManager;

/** The desktop-wide mouse listener of one editor. [message thread] */
class QLGlobalMouseListener : public juce::MouseListener
{
public:
    QLGlobalMouseListener (QLManager& manager, juce::Component& editor);
};
