#pragma once

#include "ui/foundation/QLCachedDropShadow.h"

/** Paints the soft shadow of a rounded panel that fills area (corner size cornerPercent percent of the
    area's height) with the shadow's cached mask. The middle of the area, inset by a quarter of its width,
    is left out of the clip region, so only the shadow's rim is composited. Restores g's state.
    [message thread] */
void drawRoundedAreaShadow (juce::Graphics& g, QLCachedDropShadow& shadow, const juce::Rectangle<float>& area,
                            float cornerPercent);
