/*
 * Sets up an arrow button whose image, image offset and background shape all follow from one
 * direction value.
 */
#include "ui/sequencer/QLShiftComponent.h"

#include "ui/foundation/QLImageCache.h"

// Every argument other than shiftLeft builds the right button.
QLShiftComponent::QLShiftComponent (int d)
    : direction (d == shiftLeft ? uint8_t (shiftLeft) : uint8_t (shiftRight))
{
    look.direction = direction;

    auto& images = QLImageCache::getInstance();
    const bool left = direction == shiftLeft;
    const auto* arrow = (left ? images.nounback1548677FFFFFF : images.nounback1548677FFFFFF1).get();
    setImages (arrow, nullptr, nullptr, arrow);

    // A square of 20 % of the height, pushed towards the rounded outer end.
    imageMarginPercent = 40;
    imageOffsetXPercent = left ? -10 : 10;

    setLookAndFeel (&look);
}

QLShiftComponent::~QLShiftComponent()
{
    // The look is a member and is destroyed before the base class, so it is detached first.
    setLookAndFeel (nullptr);
}
