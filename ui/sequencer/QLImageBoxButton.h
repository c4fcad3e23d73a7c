#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** An image toggle button (style ImageFitted, edge indent 3) whose image area its owner computes, so
    the framework's own fitting places the image each time the button is laid out or switches image,
    and painting changes nothing. [message thread] */
class QLImageBoxButton : public juce::DrawableButton
{
public:
    explicit QLImageBoxButton (const juce::String& name);
    ~QLImageBoxButton() override;

    /** The image area in the button's coordinates; unset, or without area, the framework's default. */
    std::function<juce::Rectangle<float>()> imageBox;

    /** The owner's box fitted into; an empty box (no fitting) when it has no usable area. */
    juce::Rectangle<float> getImageBounds() const override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLImageBoxButton)
};
