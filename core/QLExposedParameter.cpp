/*
 * Lets the host read and write a model value through the descriptor's functions; the parameter
 * stores no value of its own. Model changes travel the other way through notifyHost(), which wraps
 * them in a change gesture, and endOpenGesture() closes one that was left open.
 */
#include "core/QLExposedParameter.h"

#include <cmath>

QLExposedParameter::QLExposedParameter (const Descriptor& d)
    : juce::AudioProcessorParameter (2)
    , descriptor (d)
{
}

float QLExposedParameter::getValue() const
{
    return descriptor.getValue();
}

void QLExposedParameter::setValue (float newValue)
{
    // Cleared before the model is written, so a mark set while the descriptor's setter runs
    // survives.
    notifyPending.store (false);

    // NaN has to be dropped here, since it fails both range comparisons and would pass through
    // jlimit unchanged.
    if (! std::isfinite (newValue) || notAutomatable)
        return;

    descriptor.setValue (juce::jlimit (0.0f, 1.0f, newValue));
}

float QLExposedParameter::getDefaultValue() const
{
    return descriptor.defaultValue;
}

juce::String QLExposedParameter::getName (int) const
{
    return descriptor.name;
}

juce::String QLExposedParameter::getLabel() const
{
    return {};
}

int QLExposedParameter::getNumSteps() const
{
    return descriptor.numSteps;
}

bool QLExposedParameter::isDiscrete() const
{
    return descriptor.isDiscrete;
}

juce::String QLExposedParameter::getText (float value, int maximumStringLength) const
{
    return descriptor.valueToText (value, maximumStringLength);
}

float QLExposedParameter::getValueForText (const juce::String& text) const
{
    return descriptor.textToValue (text);
}

bool QLExposedParameter::isAutomatable() const
{
    return ! notAutomatable;
}

bool QLExposedParameter::isMetaParameter() const
{
    return notAutomatable ? false : descriptor.isMeta;
}

void QLExposedParameter::notifyHost (bool keepGestureOpen, float value)
{
    notifyPending.store (false);

    if (gestureOpen)
    {
        sendValueChangedMessageToListeners (value);
        return;
    }

    // Set before any listener runs, so a nested notifyHost() sends only its value and begins no
    // second gesture.
    gestureOpen = true;
    beginChangeGesture();
    sendValueChangedMessageToListeners (value);

    if (! keepGestureOpen)
        endOpenGesture();
}

void QLExposedParameter::endOpenGesture()
{
    if (! gestureOpen)
        return;

    gestureOpen = false;
    endChangeGesture();
}
