#pragma once

#include "ui/foundation/QLCachedDropShadow.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The editor's window background, lowest in the z-order: a dark fill, a soft shadow along the
    window's edge and a rounded panel with a vertical gradient. Opaque, transparent to the mouse and
    buffered to an image, so it is painted again only when its size changes. [message thread] */
class QLBackgroundComponent : public juce::Component
{
public:
    QLBackgroundComponent();
    ~QLBackgroundComponent() override;

    /** The edge shadow, kept between paints. */
    const QLCachedDropShadow& getShadow() const noexcept { return shadow; }

    /** @internal */
    void paint (juce::Graphics& g) override;

private:
    QLCachedDropShadow shadow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLBackgroundComponent)
};
