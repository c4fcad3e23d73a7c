#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstring>

/** The record of one quick-preset slot. Undo snapshots copy and compare the 16 records byte for
    byte, so the record holds exactly these three bytes. */
struct QLQuickPresetState
{
    juce::uint8 index = 0; ///< slot number 0..15, fixed at construction
    bool occupied = false; ///< the bank holds a stored snapshot for the slot
    bool loaded = false;   ///< the slot was the last one stored or recalled
};

static_assert (sizeof (QLQuickPresetState) == 3, "slot records are compared byte for byte");

/** The 16 slot records of a library, in slot order. */
using QLQuickPresetStates = std::array<QLQuickPresetState, 16>;

/** True when both arrays hold the same bytes. */
inline bool sameQuickPresetStates (const QLQuickPresetStates& a, const QLQuickPresetStates& b) noexcept
{
    return std::memcmp (a.data(), b.data(), sizeof (QLQuickPresetStates)) == 0;
}
