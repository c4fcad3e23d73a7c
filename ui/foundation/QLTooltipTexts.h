#pragma once

#include <juce_core/juce_core.h>

#include <unordered_map>

/** The tooltip texts of the mappable controls by control identifier (case-sensitive); built on the
    first call and never changed. A key that is missing means no tooltip. [message thread] */
const std::unordered_map<juce::String, juce::String>& getTooltipTexts();

/** The tooltip of a control identifier, or the empty string. [message thread] */
juce::String getTooltipText (const juce::String& controlId);
