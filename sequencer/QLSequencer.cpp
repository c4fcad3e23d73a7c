#include "sequencer/QLSequencer.h"

QLSequencer::QLSequencer (QLManager& m)
    : manager (m)
{
    (void) manager;
}

QLSequencer::~QLSequencer() = default;

void QLSequencer::prepareToPlay (int, int, double)
{
}

void QLSequencer::process (juce::AudioBuffer<float>&) noexcept
{
}
