#pragma once

#include "ui/foundation/QLControlButtonLAF.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A toggling image button that shows its icon on the left and its name to the right inside a
    pill, drawn by its own look. The icon box comes from getImageBounds, so the framework fits the
    icon whenever it lays the button out or changes the image; resized publishes the text start and
    width as the properties "controlButtonTextStartX" and "controlButtonTextWidth" for the look.
    After changing the geometry members call resized (the owner's layout does). [message thread] */
class QLControlButton : public juce::DrawableButton
{
public:
    /** A button showing this name. */
    explicit QLControlButton (const juce::String& name);
    ~QLControlButton() override;

    /** Called at the end of every handled press and release. */
    std::function<void()> onPress, onRelease;

    /** Icon box: width and height as fractions of the button's, left edge in percent of its width. */
    float imageWidthFactor = 0.35f;
    float imageHeightFactor = 0.45f;
    float imageLeftPercent = 4.5f;

    /** Gap between icon box and text, and width of the text, in percent of the button width. */
    float textGapPercent = 0.0f;
    float textWidthPercent = 45.0f;

    /** The button's look, set on it by the constructor. */
    QLControlButtonLAF look;

    /** A press, drag or release with the right mouse button is ignored. */
    bool ignoreRightClick = true;

    /** Sets the text width in percent of the button width; repaints when it changes. */
    void setTextWidth (float percent);

    /** The icon box: imageWidthFactor * W by imageHeightFactor * H, at imageLeftPercent of the
        width, vertically centred. */
    juce::Rectangle<float> getImageBounds() const override;

    /** @internal */
    void resized() override;
    /** @internal */
    void mouseDown (const juce::MouseEvent& e) override;
    /** @internal */
    void mouseUp (const juce::MouseEvent& e) override;

private:
    void publishTextArea();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLControlButton)
};
