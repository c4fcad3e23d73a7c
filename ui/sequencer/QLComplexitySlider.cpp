/*
 * Couples a horizontal slider to a percentage label and passes each value change that the slider
 * reports to the sequencer. A drag opens an undo transaction before its first value and commits it
 * after its last, so all values written in between belong to one transaction. The slider's
 * listener is attached once both children exist and removed before either goes, because the
 * callback uses both.
 */
#include "ui/sequencer/QLComplexitySlider.h"

#include "core/QLManager.h"
#include "sequencer/QLSequencer.h"
#include "ui/foundation/QLFonts.h"
#include "ui/foundation/QLTooltipTexts.h"

QLComplexitySlider::QLComplexitySlider (QLManager& m)
    : manager (m)
{
    setComponentID ("Complexity");

    slider = std::make_unique<juce::Slider> (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    slider->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    slider->setLookAndFeel (&look);
    slider->setRange (0.0, 1.0, 0.001);
    slider->setName ("Complexity");
    slider->setComponentID ("Complexity");
    slider->setTooltip (getTooltipText ("Complexity"));
    slider->setDoubleClickReturnValue (true, defaultValue, juce::ModifierKeys::altModifier);
    auto& undo = manager.getUndoHistory();
    slider->onDragStart = [&undo] { undo.beginTransaction(); };
    slider->onDragEnd = [&undo] { undo.commitTransaction(); };
    addAndMakeVisible (*slider);

    valueLabel = std::make_unique<juce::Label> ("valuelabel", percentText (slider->getValue()));
    valueLabel->setJustificationType (juce::Justification::centred);
    valueLabel->setColour (juce::Label::textColourId, juce::Colour (0xfffdf9bcu));
    valueLabel->setEditable (false);
    addAndMakeVisible (*valueLabel);

    slider->addListener (this);
}

QLComplexitySlider::~QLComplexitySlider()
{
    // The look must outlive the slider that draws with it, so the slider is destroyed here, before
    // any member goes.
    slider->removeListener (this);
    valueLabel.reset();
    slider.reset();
}

juce::String QLComplexitySlider::percentText (double value)
{
    return juce::String (juce::roundToInt (value * 100.0)) + "%";
}

void QLComplexitySlider::paint (juce::Graphics&)
{
}

void QLComplexitySlider::paintOverChildren (juce::Graphics&)
{
}

void QLComplexitySlider::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // At 200 x 20 the slider is 182 wide, p is 2 and the label gets 200 - 182 - 4 = 14; jmax keeps
    // tiny sizes from turning negative.
    const auto sw = juce::jmin (w, juce::roundToInt (0.90999997f * (float) w));
    slider->setBounds (0, 0, sw, h);

    const auto p = juce::roundToInt (0.099999994f * (float) h);
    valueLabel->setBounds (sw + p, p, juce::jmax (0, w - sw - 2 * p), juce::jmax (0, h - 2 * p));
    valueLabel->setFont (getExtraBoldFont ((float) juce::roundToInt (0.38f * (float) h), 0.1f));
}

void QLComplexitySlider::enablementChanged()
{
    // A component's alpha covers its children too, so slider and label fade together.
    const auto alpha = isEnabled() ? 1.0f : 0.5f;

    if (getAlpha() != alpha)
        setAlpha (alpha);
}

void QLComplexitySlider::sliderValueChanged (juce::Slider* changed)
{
    if (changed != slider.get())
        return;

    const auto value = slider->getValue();
    valueLabel->setText (percentText (value), juce::dontSendNotification);
    manager.getSequencer().setComplexity (value, false, true);
}
