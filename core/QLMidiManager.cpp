#include "core/QLMidiManager.h"

QLMidiManager::QLMidiManager (QLManager& m)
    : manager (m)
{
    (void) manager;
}
