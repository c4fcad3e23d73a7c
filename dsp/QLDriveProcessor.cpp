#include "dsp/QLDriveProcessor.h"

namespace
{
    constexpr std::array<float, QLDriveProcessor::numControls> controlDefaults { 0.5f, 0.65f, 0.65f, 0.65f,
                                                                                 0.0f, 0.5f,  0.7f };
} // namespace

QLDriveProcessor::QLDriveProcessor (int channelIndexToUse)
    : channelIndex (channelIndexToUse)
{
    for (size_t i = 0; i < controls.size(); ++i)
        controls[i].store (controlDefaults[i]);
}

void QLDriveProcessor::prepare (int, int, double)
{
    prepared = true;
    engineLatency = commonLatency;
    reset();
    resetRequest.store (false);
}

void QLDriveProcessor::reset() noexcept
{
    delayLine.fill (0.0f);
    delayIndex = 0;
}

void QLDriveProcessor::process (const juce::dsp::AudioBlock<float>& block, juce::SmoothedValue<float>* stepGain,
                                bool) noexcept
{
    if (! prepared || block.getNumChannels() == 0 || block.getNumSamples() == 0)
        return;

    if (resetRequest.exchange (false))
        reset();

    const auto numSamples = (int) block.getNumSamples();
    auto* samples = block.getChannelPointer (0);

    // The stored sample is read before the new one is written: exactly commonLatency samples of delay.
    for (int i = 0; i < numSamples; ++i)
    {
        const auto delayed = delayLine[(size_t) delayIndex];
        delayLine[(size_t) delayIndex] = samples[i];
        samples[i] = delayed;

        if (++delayIndex == commonLatency)
            delayIndex = 0;
    }

    if (stepGain != nullptr)
        stepGain->skip (numSamples);
}

void QLDriveProcessor::setControl (int index, float value) noexcept
{
    if (index >= 0 && index < numControls)
        controls[(size_t) index].store (value);
}

float QLDriveProcessor::getControl (int index) const noexcept
{
    return index >= 0 && index < numControls ? controls[(size_t) index].load() : 0.0f;
}
