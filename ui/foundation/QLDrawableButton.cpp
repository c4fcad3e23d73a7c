/*
 * Filters mouse events before handing them to juce::DrawableButton, and runs onPress and onRelease
 * only after the base class has handled the event.
 */
#include "ui/foundation/QLDrawableButton.h"

#include "ui/foundation/QLButtonClicks.h"
#include "ui/foundation/QLImageFit.h"

QLDrawableButton::QLDrawableButton()
    : juce::DrawableButton ({}, juce::DrawableButton::ImageFitted)
{
    setEdgeIndent (3);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

QLDrawableButton::~QLDrawableButton() = default;

juce::Rectangle<float> QLDrawableButton::getImageBounds() const
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto margin = (float) imageMarginPercent * 0.01f * h;
    const auto side = juce::jmax (h - 2.0f * margin, 0.0f);
    const auto scaled = imageScale * side;
    // At 200 x 100 with the default 36 percent, the margin is 36 and the side 28, so the square
    // starts at (86, 36). Adding half of side - scaled on both axes keeps the centre in place when
    // imageScale changes.
    const auto x = (w - h) / 2.0f + margin + (float) imageOffsetXPercent * 0.01f * w + (side - scaled) / 2.0f;
    const auto y = margin + (float) imageOffsetYPercent * 0.01f * h + (side - scaled) / 2.0f;
    return QLImageFit::usable ({ x, y, scaled, scaled });
}

void QLDrawableButton::mouseDown (const juce::MouseEvent& e)
{
    if (QLButtonClicks::recordPress (*this, e, ignoreRightClick))
        return;

    juce::DrawableButton::mouseDown (e);

    if (onPress != nullptr)
        onPress();
}

void QLDrawableButton::mouseDrag (const juce::MouseEvent& e)
{
    if (ignoreRightClick && e.mods.isRightButtonDown())
        return;

    // Popup-menu drags stop here even when ignoreRightClick is false.
    if (! e.mods.isPopupMenu())
        juce::DrawableButton::mouseDrag (e);
}

void QLDrawableButton::mouseUp (const juce::MouseEvent& e)
{
    if (ignoreRightClick && e.mods.isRightButtonDown())
        return;

    juce::DrawableButton::mouseUp (e);

    if (onRelease != nullptr)
        onRelease();
}
