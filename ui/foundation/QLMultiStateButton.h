#pragma once

#include "ui/foundation/QLveltraceButtonLAF2.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** One button that cycles through up to three states, each shown by its own image drawn by the
    component; an invisible inner button covering it takes the clicks. The owner fills the image
    slots and changes currentState (kept within 0..numStates - 1). [message thread] */
class QLMultiStateButton : public juce::Component, public juce::ChangeBroadcaster
{
public:
    /** Number of image slots per set. */
    static constexpr int maxStates = 3;

    /** A button of numStates states (1 to 3) around the inner button, which it owns. */
    QLMultiStateButton (int numStates, std::unique_ptr<juce::Button>&& button);
    ~QLMultiStateButton() override;

    /** Number of states the owner cycles through. */
    int numStates;

    /** Index of the state shown. */
    int currentState = 0;

    /** Images per state: the alternate set when useAlternateImages is set, else the plain set. */
    std::vector<std::unique_ptr<juce::Drawable>> alternateImages;
    std::vector<std::unique_ptr<juce::Drawable>> images;

    /** Image box as fractions of the component width and height, and its horizontal offset as a
        fraction of the width. */
    float imageWidthFactor = 1.0f, imageHeightFactor = 1.0f;
    float imageOffsetFactor = 0.0f;

    /** Which image set is drawn. */
    bool useAlternateImages = false;

    /** The inner button that takes the clicks. */
    std::unique_ptr<juce::Button> button;

    /** The inner button's look. */
    QLveltraceButtonLAF2 look;

    /** Fill the component with backgroundColour before the image. */
    bool drawBackground = true;
    juce::Colour backgroundColour { 0xff5c5c6e };

    /** The image box in local coordinates. */
    juce::Rectangle<float> getImageBox() const noexcept;

    /** @internal */
    void paint (juce::Graphics& g) override;
    /** @internal */
    void resized() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLMultiStateButton)
};
