#pragma once

#include <juce_core/juce_core.h>

#include <unordered_map>

/** The tooltip texts by control identifier (stand-in). [message thread] */
const std::unordered_map<juce::String, juce::String>& getTooltipTexts();

/** The tooltip of a control identifier, or the empty string. [message thread] */
juce::String getTooltipText (const juce::String& controlId);
