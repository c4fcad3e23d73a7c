#include "core/QLMidiInputs.h"

#include "core/QLSystemMidiInputs.h"

#include <atomic>

namespace
{
    std::atomic<QLMidiInputs*> installedSource { nullptr };
} // namespace

QLMidiInputs& QLMidiInputs::get()
{
    if (auto* source = installedSource.load())
        return *source;

    static QLSystemMidiInputs system;
    return system;
}

void QLMidiInputs::install (QLMidiInputs* source) noexcept
{
    installedSource.store (source);
}
