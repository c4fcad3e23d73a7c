/*
 * Picks the MIDI input source at each call: the installed one if set, otherwise a lazily built
 * system source.
 */
#include "core/QLMidiInputs.h"

#include "core/QLSystemMidiInputs.h"

namespace
{
    QLMidiInputs* installedSource = nullptr;
} // namespace

QLMidiInputs& QLMidiInputs::get()
{
    static QLSystemMidiInputs system;
    return installedSource != nullptr ? *installedSource : system;
}

void QLMidiInputs::install (QLMidiInputs* source) noexcept
{
    installedSource = source;
}
