#pragma once

#include "ui/foundation/QLBoxSliderLAF.h"
#include "ui/foundation/QLSliderBoxSlider.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QLManager;

/** The editor's numeric value box: a rounded box with a title and a large value, changed by
    dragging up or down, by the mouse wheel or by typing. Every drag, wheel step and typed change
    is one undo step of the manager's history (the slider's drag callbacks, which an owner may
    replace). The box notifies nothing by itself: owners set ranges and initial values without
    notification. [message thread] */
class QLSliderBox : public juce::Component
{
public:
    /** A box on the manager's undo history; the flag has no effect. The manager must not be null
        while the box can be dragged. */
    QLSliderBox (QLManager* manager, bool flag);
    ~QLSliderBox() override;

    /** The slider's look, owned. */
    QLBoxSliderLAF look;

    /** The slider, a visible child filling the box. */
    std::unique_ptr<QLSliderBoxSlider> slider;

    /** Extra candidate value texts for fitting the value font (the panels' font fitting). */
    juce::StringArray sampleTexts;

    /** Uses the font for the value (the look's font override) and applies it to an open text
        editor of the value label. */
    void setValueFont (const juce::Font& font);

    /** @internal */
    void resized() override;

private:
    QLManager* manager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLSliderBox)
};
