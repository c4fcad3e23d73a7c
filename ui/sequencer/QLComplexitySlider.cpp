#include "ui/sequencer/QLComplexitySlider.h"

#include "core/QLManager.h"
#include "sequencer/QLSequencer.h"

QLComplexitySlider::QLComplexitySlider (QLManager& m)
    : manager (m)
{
    setComponentID ("Complexity");
    slider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider->setRange (0.0, 1.0, 0.001);
    slider->setComponentID ("Complexity");
    slider->onDragStart = [this] { manager.getUndoHistory().beginTransaction(); };
    slider->onDragEnd = [this] { manager.getUndoHistory().commitTransaction(); };
    slider->addListener (this);
    addAndMakeVisible (*slider);

    valueLabel = std::make_unique<juce::Label> ("valuelabel");
    valueLabel->setJustificationType (juce::Justification::centred);
    addAndMakeVisible (*valueLabel);
}

QLComplexitySlider::~QLComplexitySlider()
{
    slider->removeListener (this);
}

void QLComplexitySlider::resized()
{
    const auto sw = juce::jmin (getWidth(), juce::roundToInt (0.91f * (float) getWidth()));
    slider->setBounds (0, 0, sw, getHeight());
    valueLabel->setBounds (sw, 0, juce::jmax (0, getWidth() - sw), getHeight());
}

void QLComplexitySlider::sliderValueChanged (juce::Slider*)
{
    const auto value = slider->getValue();
    valueLabel->setText (juce::String (juce::roundToInt (value * 100.0)) + "%", juce::dontSendNotification);
    manager.getSequencer().setComplexity (value, false, true);
}
