#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** An image button (style ImageFitted, edge indent 3) that can ignore right clicks, calls back on
    press and on release, and places its image by percentages of its height. [message thread] */
class QLDrawableButton : public juce::DrawableButton
{
public:
    QLDrawableButton();
    ~QLDrawableButton() override;

    /** Margin around the image, in percent of the button height. */
    int imageMarginPercent = 36;

    /** Offset of the image, in percent of the button width and of its height. */
    int imageOffsetXPercent = 0, imageOffsetYPercent = 0;

    /** Size of the image relative to the square left by the margin. */
    float imageScale = 1.0f;

    /** Called at the end of every handled press and release. */
    std::function<void()> onPress, onRelease;

    /** A press, drag or release with the right mouse button is ignored. */
    bool ignoreRightClick = true;

    /** The image square: side imageScale * max(H - 2 margin, 0), centred in a square of side H
        that is centred horizontally, then moved by the offsets. */
    juce::Rectangle<float> getImageBounds() const override;

    /** @internal */
    void mouseDown (const juce::MouseEvent& e) override;
    /** @internal */
    void mouseDrag (const juce::MouseEvent& e) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent& e) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLDrawableButton)
};
