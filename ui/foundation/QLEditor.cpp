#include "ui/foundation/QLEditor.h"

#include "core/QLColours.h"
#include "core/QLProcessor.h"

QLEditor::QLEditor (QLProcessor& p)
    : juce::AudioProcessorEditor (p)
{
    setSize (defaultWidth, defaultHeight);
}

QLEditor::~QLEditor() = default;

void QLEditor::paint (juce::Graphics& g)
{
    g.fillAll (QLColours::darkBackground);
}
