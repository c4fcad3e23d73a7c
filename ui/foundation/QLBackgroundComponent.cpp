#include "ui/foundation/QLBackgroundComponent.h"

#include "core/QLColours.h"

QLBackgroundComponent::QLBackgroundComponent()
{
    setInterceptsMouseClicks (false, false);
}

void QLBackgroundComponent::paint (juce::Graphics& g)
{
    g.fillAll (QLColours::darkBackground);
}
