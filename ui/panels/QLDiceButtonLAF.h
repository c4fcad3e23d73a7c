#pragma once

#include "ui/foundation/QLCachedDropShadow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The dice button's look: a shaded disc with a raised inner circle over a soft shadow, a little
    brighter while on. [message thread] */
class QLDiceButtonLAF : public juce::LookAndFeel_V4
{
public:
    QLDiceButtonLAF();

    /** The shadow as last drawn. */
    const QLCachedDropShadow& getShadow() const noexcept { return *shadow; }

    /** @internal */
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&, bool, bool) override;

private:
    /** The shadow, black at alpha 0x61, radius 15; built again when its offset follows a new size. */
    std::unique_ptr<QLCachedDropShadow> shadow;
};
