/*
 * Drives a toggling button whose icon is placed by the base class and whose text is drawn by its
 * look. publishTextArea links the two by storing the text's start and width as properties, so
 * whatever changes them has to call it. Presses and releases pass the right-click filter before
 * the base class and the callbacks get them.
 */
#include "ui/foundation/QLControlButton.h"

#include "ui/foundation/QLButtonClicks.h"
#include "ui/foundation/QLImageFit.h"

QLControlButton::QLControlButton (const juce::String& name)
    : juce::DrawableButton (name, juce::DrawableButton::ImageFitted)
{
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setColour (juce::DrawableButton::backgroundColourId, juce::Colour (0x00000000));
    setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (0xff474757));
    setColour (juce::DrawableButton::textColourId, juce::Colour (0xffb7c0ce));
    setColour (juce::DrawableButton::textColourOnId, juce::Colour (0xfffdf9bc));
    setLookAndFeel (&look);
    publishTextArea();
}

QLControlButton::~QLControlButton()
{
    // The look is a member and is destroyed before the base class, which must not keep pointing at
    // it.
    setLookAndFeel (nullptr);
}

void QLControlButton::setTextWidth (float percent)
{
    if (percent == textWidthPercent)
        return;

    textWidthPercent = percent;
    publishTextArea();
    repaint();
}

juce::Rectangle<float> QLControlButton::getImageBounds() const
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto boxWidth = imageWidthFactor * w;
    const auto boxHeight = imageHeightFactor * h;
    return QLImageFit::usable ({ imageLeftPercent * 0.01f * w, (h - boxHeight) / 2.0f, boxWidth, boxHeight });
}

void QLControlButton::publishTextArea()
{
    // At a width of 200 the default members give a start of 9 + 70 + 0 = 79. The text width stays
    // a percentage, which the look resolves.
    const auto w = (float) getWidth();
    const auto start = imageLeftPercent * 0.01f * w + imageWidthFactor * w + textGapPercent * 0.01f * w;
    getProperties().set ("controlButtonTextStartX", (double) start);
    getProperties().set ("controlButtonTextWidth", (double) textWidthPercent);
}

void QLControlButton::resized()
{
    publishTextArea();
    juce::DrawableButton::resized();
}

void QLControlButton::mouseDown (const juce::MouseEvent& e)
{
    if (QLButtonClicks::recordPress (*this, e, ignoreRightClick))
        return;

    juce::DrawableButton::mouseDown (e);

    if (onPress != nullptr)
        onPress();
}

void QLControlButton::mouseUp (const juce::MouseEvent& e)
{
    if (ignoreRightClick && e.mods.isRightButtonDown())
        return;

    juce::DrawableButton::mouseUp (e);

    // The base class has handled the release by now, so after a click the callback finds the new
    // toggle state.
    if (onRelease != nullptr)
        onRelease();
}
