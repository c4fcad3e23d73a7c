#pragma once

#include "ui/foundation/QLDrawableButton.h"
#include "ui/sequencer/QLShiftButtonLAF.h"

#include <cstdint>

/** One arrow button of the shift control, which rotates the step pattern by one step; the two buttons
    side by side form a split pill. The sequencer panel gives it its ID, tooltip and click action.
    Right clicks are left to the editor's menu. [message thread] */
class QLShiftComponent : public QLDrawableButton
{
public:
    static constexpr int shiftLeft = 1;
    static constexpr int shiftRight = 0;

    /** shiftLeft (1) builds the left button, shiftRight (0) the right one. */
    explicit QLShiftComponent (int direction);
    ~QLShiftComponent() override;

    uint8_t getDirection() const noexcept { return direction; }

private:
    uint8_t direction;
    QLShiftButtonLAF look;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLShiftComponent)
};
