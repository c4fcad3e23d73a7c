#pragma once

#include <juce_core/juce_core.h>

/** One entry of the MIDI mapping table: the control it stands for and the controller and note numbers
    it answers. Both numbers are kept; only the one chosen by ccMode is live. Numbers are stored as given:
    anything outside 0..127 counts as unassigned where messages are matched. */
class QLMidiMapping
{
public:
    /** The number of an unassigned controller or note. */
    static constexpr int unassigned = 255;

    /** Position of the entry in the table, 0..84; fixed. */
    int controlIndex = 0;
    /** Control identifier of the entry; also its name in the stored mappings. */
    juce::String controlId;
    /** True: answers control-change messages; false: answers notes. */
    bool ccMode = true;
    /** Controller number, 255 when unassigned. */
    int cc = unassigned;
    /** Note number, 255 when unassigned. */
    int note = unassigned;

    /** The number selected by ccMode. */
    int getLiveNumber() const noexcept { return ccMode ? cc : note; }
};
