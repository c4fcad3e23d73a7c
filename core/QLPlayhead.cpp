/*
 * Setters, callable from any thread, swap a value into an atomic and, for everything but the
 * quantization index, raise a change bit when the stored value differed. On the audio side,
 * update() compares those atomics with the values it saw last and, where needed, rescales the
 * position and has updateTiming() derive lengths in samples. advance() then moves the position as
 * audio is rendered, while flushNotifications() separately turns the collected bits into listener
 * calls.
 */
#include "core/QLPlayhead.h"

#include "core/QLProcessor.h"

#include <cmath>
#include <cstring>

QLPlayhead::QLPlayhead()
    : sync (! QLProcessor::isStandalone())
    , sequenceRange (packRange (0.0f, 1.0f))
    , lastFollowingHost (! QLProcessor::isStandalone())
{
}

// Both floats travel as raw bits in one 64-bit word, start in the upper half, so a reader can
// never pair the start of one range with the end of another.
uint64_t QLPlayhead::packRange (float start, float end) noexcept
{
    uint32_t s = 0, e = 0;
    std::memcpy (&s, &start, sizeof (s));
    std::memcpy (&e, &end, sizeof (e));
    return (uint64_t (s) << 32) | uint64_t (e);
}

//==============================================================================
void QLPlayhead::setSync (bool shouldSync) noexcept
{
    if (sync.exchange (shouldSync) != shouldSync)
        raiseFlags (syncFlag);
}

void QLPlayhead::setPlaying (bool shouldPlay) noexcept
{
    if (playing.exchange (shouldPlay) != shouldPlay)
        raiseFlags (playingFlag);
}

void QLPlayhead::setBpm (double newBpm) noexcept
{
    // Infinity and NaN are dropped here rather than clamped, and zero never gets stored, so the
    // divisions by tempo in update() and updateTiming() have a positive divisor.
    if (! (std::isfinite (newBpm) && newBpm > 0.0))
        return;

    newBpm = juce::jlimit (minBpm, maxBpm, newBpm);

    if (bpm.exchange (newBpm) != newBpm)
        raiseFlags (bpmFlag);
}

void QLPlayhead::setQuantizationIndex (uint8_t index) noexcept
{
    quantizationIndex.exchange (std::min<uint8_t> (index, uint8_t (numDivisions - 1)));
}

void QLPlayhead::setSequenceRange (float start, float end) noexcept
{
    const auto packed = packRange (start, end);

    if (sequenceRange.exchange (packed) != packed)
        raiseFlags (rangeFlag);
}

juce::Range<double> QLPlayhead::getSequenceRange() const noexcept
{
    const auto packed = sequenceRange.load();
    const auto s = uint32_t (packed >> 32), e = uint32_t (packed & 0xffffffffu);
    float start = 0.0f, end = 0.0f;
    std::memcpy (&start, &s, sizeof (start));
    std::memcpy (&end, &e, sizeof (end));
    // A stored range of 8 to 3 reads back as 8 to 8; the stored word itself keeps the 3.
    return { double (start), double (std::max (start, end)) };
}

bool QLPlayhead::isFollowingHost() const noexcept
{
    return sync.load() && ! QLProcessor::isStandalone();
}

//==============================================================================
void QLPlayhead::update() noexcept
{
    const auto currentBpm = bpm.load();
    const auto index = std::min<uint8_t> (quantizationIndex.load(), uint8_t (numDivisions - 1));
    const auto range = getSequenceRange();
    const auto rangeStart = float (range.getStart());
    const auto rangeEnd = float (range.getEnd());
    const auto isPlayingNow = playing.load();
    const auto following = isFollowingHost();

    const bool bpmChanged = currentBpm != lastBpm;
    const bool quantizationChanged = index != lastQuantizationIndex;
    const bool playingChanged = isPlayingNow != lastPlaying;

    if (! following)
    {
        hasPpqPosition = false;

        if (isPlayingNow && ! lastPlaying)
            samplePosition = 0;

        if (bpmChanged || quantizationChanged)
        {
            // Keeps the same step under the position when step length changes. Going from 1/16 to
            // 1/8 at a steady tempo gives a scale of 2, so sample 11025 becomes 22050, which is
            // step 2 in both grids at 120 bpm and 44100 Hz. This must run before the last-seen
            // values are overwritten below.
            const auto scale = (divisions[index] / divisions[lastQuantizationIndex]) * (lastBpm / currentBpm);
            setSamplePositionClamped (std::floor (double (samplePosition) * scale));
        }
    }

    const bool recompute = bpmChanged || quantizationChanged || rangeStart != lastRangeStart || rangeEnd != lastRangeEnd
                           || following != lastFollowingHost || playingChanged;

    lastBpm = currentBpm;
    lastQuantizationIndex = index;
    lastRangeStart = rangeStart;
    lastRangeEnd = rangeEnd;
    lastFollowingHost = following;
    lastPlaying = isPlayingNow;

    if (recompute)
        updateTiming (bpmChanged || playingChanged, bpmChanged || quantizationChanged || playingChanged);
}

void QLPlayhead::updateTiming (bool barLengthChanged, bool stepLengthChanged) noexcept
{
    if (barLengthChanged)
    {
        // 240 / bpm is the length of four beats in seconds: 120 bpm at 44100 Hz gives 2 s, or
        // 88200 samples per bar and 22050 per quarter.
        samplesPerBar = 240.0 / lastBpm * sampleRate;
        samplesPerQuarter = samplesPerBar * 0.25;
    }

    if (stepLengthChanged)
    {
        stepLength = divisions[lastQuantizationIndex] * samplesPerBar;
        sequenceLength = stepLength * 64.0;
    }
}

void QLPlayhead::setSamplePositionClamped (double position) noexcept
{
    // The limit comes before the cast because converting a double outside the int64 range is
    // undefined.
    if (std::isfinite (position))
        samplePosition = int64_t (juce::jlimit (-maxSamplePosition, maxSamplePosition, position));
}

void QLPlayhead::advance (int numSamples) noexcept
{
    setSamplePositionClamped (double (samplePosition) + double (numSamples));

    if (hasPpqPosition && samplesPerQuarter > 0.0)
        ppqPosition += double (numSamples) / samplesPerQuarter;
}

void QLPlayhead::flushNotifications()
{
    // Taking and clearing the bits in one exchange means a change raised during the calls below
    // waits for the next flush instead of being lost. Repeated changes merge into one call, which
    // carries the value current at delivery.
    const auto flags = changeFlags.exchange (0);

    if ((flags & syncFlag) != 0)
        listeners.call ([this] (Listener& l) { l.syncChanged (isFollowingHost()); });
    if ((flags & playingFlag) != 0)
        listeners.call ([this] (Listener& l) { l.playingChanged (playing.load()); });
    if ((flags & bpmFlag) != 0)
        listeners.call ([this] (Listener& l) { l.bpmChanged (bpm.load()); });
    if ((flags & rangeFlag) != 0)
        listeners.call ([this] (Listener& l) { l.rangeChanged (getSequenceRange()); });
}
