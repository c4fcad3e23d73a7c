/*
 * Lets a callback decide where the button's image goes: getImageBounds asks imageBox on each call,
 * once set, and passes the answer through QLImageFit::usable.
 */
#include "ui/sequencer/QLImageBoxButton.h"

#include "ui/foundation/QLImageFit.h"

QLImageBoxButton::QLImageBoxButton (const juce::String& name)
    : juce::DrawableButton (name, juce::DrawableButton::ImageFitted)
{
    setEdgeIndent (3);
}

QLImageBoxButton::~QLImageBoxButton() = default;

juce::Rectangle<float> QLImageBoxButton::getImageBounds() const
{
    if (imageBox == nullptr)
        return juce::DrawableButton::getImageBounds();

    return QLImageFit::usable (imageBox());
}
