// Sound controls of QLSequencer: the setters of the filter, drive, effect slot, clock and bypass controls,
// the host notification of their parameters and the filter-range arithmetic.

#include "sequencer/QLSequencer.h"

#include "core/QLExposedParameter.h"
#include "core/QLManager.h"
#include "core/QLPlayhead.h"
#include "core/QLProcessor.h"
#include "dsp/QLDriveProcessor.h"

#include <algorithm>
#include <cmath>

namespace
{
    // clampFrequency keeps frequencies within these two bounds. Other numbers depend on them:
    // filterPositionSpan is the logarithm of their ratio, and 19981 in setFilterFrequencyRange is
    // their difference, so changing one bound means changing those as well. The lower bound must
    // stay above zero because positionOf divides by it.
    constexpr float minFilterHz = 20.0f;
    constexpr float maxFilterHz = 20001.0f;
    /** ln (20001 / 20): a filter position p stands for 20 x 1000.05^p Hz. */
    constexpr double filterPositionSpan = 6.907805277732178;

    float clamp01 (float v) noexcept
    {
        return std::clamp (v, 0.0f, 1.0f);
    }

    float clampFrequency (float hz) noexcept
    {
        return std::clamp (hz, minFilterHz, maxFilterHz);
    }

    /** Position 0..1 of a frequency on the log scale of the filter range. */
    double positionOf (double hz) noexcept
    {
        // Equal ratios give equal distances: 200 Hz lies at about 1/3 and 2000 Hz at about 2/3.
        // The argument must be above zero, which callers ensure by clamping to the filter range
        // first.
        return std::log (hz / (double) minFilterHz) / filterPositionSpan;
    }

    // Inverse of positionOf: position 0 gives 20 Hz, 0.5 about 632 Hz and 1 about 20001 Hz.
    double frequencyAt (double position) noexcept
    {
        return (double) minFilterHz * std::exp (position * filterPositionSpan);
    }

    // Stores the value and tells whether it differed from the old one. Because the exchange is a
    // single atomic step, two threads storing the same new value cannot both get true, so the
    // follow-up work of a setter runs once.
    template <typename T>
    bool exchangeIfChanged (std::atomic<T>& field, T value) noexcept
    {
        // Compared as numbers: a NaN is never equal, so it is always stored.
        return field.exchange (value) != value;
    }
} // namespace

//==============================================================================
void QLSequencer::setHostParameter (HostParameter slot, QLExposedParameter* parameter) noexcept
{
    const auto index = (int) slot;

    // A slot outside the table is ignored instead of writing past the array.
    if (index >= 0 && index < (int) HostParameter::numSlots)
        hostParameters[(size_t) index] = parameter;
}

QLExposedParameter* QLSequencer::getHostParameter (HostParameter slot) const noexcept
{
    // An out-of-range slot yields null, which notifyHostParameter treats as nothing to notify.
    const auto index = (int) slot;
    return index >= 0 && index < (int) HostParameter::numSlots ? hostParameters[(size_t) index] : nullptr;
}

// Common exit of the setters towards the host. The value is expected on the host's 0..1 scale, so
// each setter converts its own units before calling.
void QLSequencer::notifyHostParameter (HostParameter slot, float value)
{
    auto* parameter = getHostParameter (slot);

    if (parameter == nullptr || QLProcessor::isStandalone())
        return;

    // Hosts are told on the message thread only; elsewhere the manager's timer sends the current value.
    if (! QLProcessor::isMessageThreadOutsideAudio())
    {
        // The value argument is dropped on this path and just a flag is set, so several changes
        // before the next timer run need no queue.
        parameter->setNotifyPending();
        return;
    }

    // The clamp is the last guard for setters that pass a value through unchecked: a motion of 3
    // arrives as 1.5 and is sent as 1.
    parameter->notifyHost (manager.getUndoHistory().isTransactionOpen(), clamp01 (value));
}

//==============================================================================
void QLSequencer::setFilterDryWet (double value, bool fromHost)
{
    // An unchanged value ends the call before the dirty flag and the notification. The other
    // setters built on exchangeIfChanged follow the same pattern.
    if (! exchangeIfChanged (dryWet, value))
        return;

    markDirty (dirtyDryWet);

    // A change that came from the host is not sent back to it, which would otherwise echo its own
    // automation.
    if (! fromHost)
        notifyHostParameter (HostParameter::dryWet, (float) value);
}

void QLSequencer::setFilterResonance (float value, bool fromHost)
{
    if (! exchangeIfChanged (filterResonance, value))
        return;

    markDirty (dirtyResonance);

    // Maps a resonance of 1..15 to 0..1: 8 gives 7 / 14 = 0.5. The stored value itself is not
    // limited here.
    if (! fromHost)
        notifyHostParameter (HostParameter::resonance, clamp01 ((value - 1.0f) / 14.0f));
}

void QLSequencer::setFilterType (juce::uint8 type, bool fromHost)
{
    if (! exchangeIfChanged (filterType, type))
        return;

    markDirty (dirtyFilterType);

    // Types 0, 1 and 2 are sent as 0, 0.5 and 1. A larger type is stored as given but reported as
    // 1.
    if (! fromHost)
        notifyHostParameter (HostParameter::filterType, clamp01 ((float) type / 2.0f));
}

void QLSequencer::setDriveValue (float value, bool fromHost)
{
    // Clamping comes before the comparison, so asking for 1.5 while 1.0 is stored counts as no
    // change.
    value = std::clamp (value, 0.0f, 1.0f);

    if (! exchangeIfChanged (driveValue, value))
        return;

    markDirty (dirtyDriveValue);

    if (! fromHost)
        notifyHostParameter (HostParameter::drive1Value, value);
}

void QLSequencer::setDriveMix (float value, bool fromHost)
{
    value = std::clamp (value, 0.0f, 1.0f);

    if (! exchangeIfChanged (driveMix, value))
        return;

    markDirty (dirtyDriveMix);

    if (! fromHost)
        notifyHostParameter (HostParameter::drive1Mix, value);
}

void QLSequencer::setDriveActive (bool on, bool fromHost)
{
    if (! exchangeIfChanged (driveActive, on))
        return;

    markDirty (dirtyDriveActive);

    if (! fromHost)
        notifyHostParameter (HostParameter::drive1Active, on ? 1.0f : 0.0f);
}

void QLSequencer::setDriveLink (bool on, bool fromHost)
{
    if (! exchangeIfChanged (driveLink, on))
        return;

    markDirty (dirtyDriveLink);

    if (! fromHost)
        notifyHostParameter (HostParameter::drive1Link, on ? 1.0f : 0.0f);
}

void QLSequencer::setDriveStereo (bool on, bool fromHost)
{
    if (! exchangeIfChanged (driveStereo, on))
        return;

    markDirty (dirtyDriveStereo);

    if (! fromHost)
        notifyHostParameter (HostParameter::drive1Stereo, on ? 1.0f : 0.0f);
}

void QLSequencer::setSmooth (double value, bool fromHost)
{
    // Limited before the comparison in double precision; the conversion to float below concerns
    // the host value alone.
    value = std::clamp (value, 0.0, 1.0);

    if (! exchangeIfChanged (smooth, value))
        return;

    markDirty (dirtySmooth);

    if (! fromHost)
        notifyHostParameter (HostParameter::smooth, (float) value);
}

void QLSequencer::setShuffle (double value, bool fromHost)
{
    if (! exchangeIfChanged (shuffle, value))
        return;

    markDirty (dirtyShuffle);

    if (! fromHost)
        notifyHostParameter (HostParameter::shuffle, (float) value);
}

void QLSequencer::setBypass (bool on, bool fromHost)
{
    if (! exchangeIfChanged (bypass, on))
        return;

    markDirty (dirtyBypass);

    if (! fromHost)
        notifyHostParameter (HostParameter::bypass, on ? 1.0f : 0.0f);
}

void QLSequencer::setStereoSequencerActive (bool on, bool fromHost)
{
    if (! exchangeIfChanged (stereoSequencerActive, on))
        return;

    markDirty (dirtyStereoSequencer);

    if (! fromHost)
        notifyHostParameter (HostParameter::stereoSequencers, on ? 1.0f : 0.0f);
}

void QLSequencer::setMotion (juce::uint8 newMotion, bool fromHost)
{
    // Tested with a plain load first, because the counts must restart before the new motion is
    // stored, and must keep running when nothing changes.
    if (motion.load() == newMotion)
        return;

    // The step and infinity counts restart on the new direction.
    restartInfinity();
    motion.exchange (newMotion);
    markDirty (dirtyMotion);

    if (! fromHost)
        notifyHostParameter (HostParameter::motion, (float) newMotion * 0.5f);
}

void QLSequencer::setQuantization (juce::uint8 index, bool fromHost)
{
    // Setting the same index again must not restart the infinity counts, so this test precedes
    // restartInfinity.
    if (quantization.load() == index)
        return;

    restartInfinity();
    quantization.exchange (index);

    // A larger index stays with the sequencer; the playhead keeps its previous division.
    if (index < QLPlayhead::numDivisions)
        playhead->setQuantizationIndex (index);

    // The even indices from 2 on are the triplet divisions 1/3 .. 1/48.
    triplet.store (index != 0 && index % 2 == 0);
    // Marked after the playhead and the triplet flag have been updated. Index 3, for example, has
    // cleared the triplet flag by now, and index 4 has set it.
    markDirty (dirtyQuantization);

    if (! fromHost)
        notifyHostParameter (HostParameter::quantization, clamp01 ((float) index / 11.0f));
}

//==============================================================================
void QLSequencer::setFilterFrequencyRange (float minHz, float maxHz, bool fromHost)
{
    // Non-finite input is replaced before any arithmetic: a NaN would make the ordering test below
    // false and pass on into the logarithms.
    if (! std::isfinite (minHz))
        minHz = minFilterHz;
    if (! std::isfinite (maxHz))
        maxHz = maxFilterHz;

    minHz = clampFrequency (minHz);
    maxHz = clampFrequency (maxHz);

    // Callers may give the bounds in either order: 5000 and 200 become 200 and 5000.
    if (minHz > maxHz)
        std::swap (minHz, maxHz);

    // Both bounds travel in one packed value, so a reader cannot pair a new minimum with an old
    // maximum.
    const auto packed = packRange (minHz, maxHz);

    if (filterFrequencyRange.exchange (packed) == packed)
        return;

    // Placed before the fromHost return, so host changes are announced here too. On other threads
    // the flag postpones the announcement.
    if (QLProcessor::isMessageThreadOutsideAudio())
        notifyFilterRange();
    else
        filterRangeNotifyPending.store (true);

    if (fromHost)
        return;

    // The geometric mean is the middle on the log scale: 200 and 2000 Hz give about 632 Hz,
    // position 0.5. The clamp keeps rounding from leaving the range.
    const auto centre =
        std::clamp (std::sqrt ((double) minHz * (double) maxHz), (double) minFilterHz, (double) maxFilterHz);

    // One range feeds four parameters. The two bounds are sent on a linear scale, position and
    // depth on the log scale: for 200..2000 Hz the minimum is about 0.009 and the maximum about
    // 0.099, while the position is 0.5 and the depth about 0.333.
    notifyHostParameter (HostParameter::minFrequency, clamp01 ((minHz - minFilterHz) / 19981.0f));
    notifyHostParameter (HostParameter::maxFrequency, clamp01 ((maxHz - minFilterHz) / 19981.0f));
    notifyHostParameter (HostParameter::filterPosition, (float) positionOf (centre));
    notifyHostParameter (HostParameter::filterDepth, (float) (positionOf (maxHz) - positionOf (minHz)));
}

// Moves a range to a new centre and keeps its width on the log scale as far as the filter limits
// allow. It works from its arguments alone, so a width lost near a limit does not return on a
// later call with the narrowed pair.
std::pair<float, float> QLSequencer::filterRangeForPosition (float currentMin, float currentMax,
                                                             float centreHz) noexcept
{
    // Returning the pair untouched when the centre has not moved avoids rounding drift through the
    // logarithm and back.
    if (! std::isfinite (centreHz) || centreHz == std::sqrt (currentMin * currentMax))
        return { currentMin, currentMax };

    const auto c = positionOf (clampFrequency (centreHz));
    const auto width = (float) (positionOf (clampFrequency (currentMax)) - positionOf (clampFrequency (currentMin)));
    const auto half = (double) width / 2.0;
    // The half width is cut to the distance to the nearer end, which keeps the centre exact.
    // Moving 200..2000 Hz to 40 Hz gives c of about 0.1, less than the half width of 0.167, so the
    // result is about 20..80 Hz.
    const auto d = std::min ({ half, c, 1.0 - c });

    auto lo = (float) frequencyAt (c - d);
    auto hi = (float) frequencyAt (c + d);

    lo = std::isfinite (lo) ? clampFrequency (lo) : minFilterHz;
    hi = std::isfinite (hi) ? clampFrequency (hi) : maxFilterHz;

    // If rounding puts c just outside 0..1, d becomes negative and the two ends change places; the
    // swap restores their order.
    if (lo > hi)
        std::swap (lo, hi);

    return { lo, hi };
}

//==============================================================================
void QLSequencer::setFreeze (bool on, bool fromHost)
{
    if (! exchangeIfChanged (freeze, on))
        return;

    // Announced by the sequencer timer, never directly.
    freezeNotifyPending.store (true);

    // The host parameter is independent of the pending flag above, which is also raised for
    // changes made by the host.
    if (! fromHost)
        notifyHostParameter (HostParameter::freeze, on ? 1.0f : 0.0f);
}

bool QLSequencer::isDrive1Post (int order) noexcept
{
    // Rows 2, 4 and 5 run effect slot 1 before the filter; an order outside 0..5 counts as row 0.
    return ! (order == 2 || order == 4 || order == 5);
}

void QLSequencer::setSignalChainOrder (int order, bool fromHost)
{
    if (order > 5)
        return;

    // The exchange hands back the old order, needed both to detect a change and to compare the
    // drive position before and after.
    const auto previous = signalChainOrder.exchange (order);

    if (previous == order || fromHost)
        return;

    notifyHostParameter (HostParameter::signalChainOrder, (float) order / 5.0f);

    // The pre/post parameter is derived from the order, so it is sent only when its side flips:
    // going from 0 to 1 stays post and sends nothing, going from 1 to 2 sends 0.
    if (isDrive1Post (previous) != isDrive1Post (order))
        notifyHostParameter (HostParameter::drive1PrePost, isDrive1Post (order) ? 1.0f : 0.0f);
}

void QLSequencer::setDriveAlgorithm (int driveIndex, QLDriveAlgorithm algorithm, bool fromHost)
{
    if (driveIndex != 0)
        return;

    auto a = (int) algorithm;

    // The value none passes this test because it is handled below; anything outside the enum falls
    // back to density.
    if (a < 0 || a > (int) QLDriveAlgorithm::none)
        a = (int) QLDriveAlgorithm::density;

    // "None" unloads the slot and keeps the algorithm for the next load.
    if (a == (int) QLDriveAlgorithm::none)
    {
        // The exchange reports true only if the slot was loaded, so unloading twice notifies once.
        // For a host change the slot is still unloaded, just without the notification.
        if (effectLoaded[0].exchange (false) && ! fromHost)
            notifyHostParameter (HostParameter::effect1Loaded, 0.0f);

        return;
    }

    // Algorithm 1 is sent as 0.25 and 4 as 1. The order of the operands matters: the store must
    // happen for host changes too, so it comes before the fromHost test.
    if (exchangeIfChanged (driveAlgorithm, a) && ! fromHost)
        notifyHostParameter (HostParameter::drive1Algorithm, (float) a * 0.25f);

    // The host selects the algorithm without loading the slot.
    if (! fromHost && ! effectLoaded[0].exchange (true))
        notifyHostParameter (HostParameter::effect1Loaded, 1.0f);
}

void QLSequencer::setEffectLoaded (int effectIndex, bool loaded, bool fromHost)
{
    if (effectIndex != 0)
        return;

    if (exchangeIfChanged (effectLoaded[0], loaded) && ! fromHost)
        notifyHostParameter (HostParameter::effect1Loaded, loaded ? 1.0f : 0.0f);
}

void QLSequencer::setEffectControl (int effectIndex, int control, float value, bool fromHost)
{
    // This check guards the array accesses as well as the slot arithmetic at the end.
    if (effectIndex != 0 || control < 0 || control >= numEffectControls)
        return;

    // A non-finite value selects the control's default, since clamping could not turn a NaN into a
    // usable number.
    const auto v = std::isfinite (value) ? clamp01 (value) : effectControlDefaults[(size_t) control];

    if (! exchangeIfChanged (effectControls[0][(size_t) control], v))
        return;

    // Both channels receive the same value, so left and right stay matched.
    driveProcessorLeft->setControl (control, v);
    driveProcessorRight->setControl (control, v);

    // Relies on the effect control slots being consecutive in HostParameter and in the same order
    // as the control indices: control 2 uses effect1Control + 2.
    if (! fromHost)
        notifyHostParameter ((HostParameter) ((int) HostParameter::effect1Control + control), v);
}

//==============================================================================
void QLSequencer::setRandomMode (QLRandomMode newMode, bool fromHost)
{
    // The edit lock is not taken on a host's audio thread: the timer applies the value there.
    if (fromHost && ! QLProcessor::isMessageThreadOutsideAudio())
    {
        // A single pending value is kept, so a newer request replaces an older one that the timer
        // has not applied yet.
        pendingRandomMode.store ((int) newMode);
        return;
    }

    // Cancels a waiting host value, which the timer would otherwise apply over this newer one. It
    // precedes the equality test because the cancellation is needed even when the mode already
    // matches.
    pendingRandomMode.store (-1);

    if (randomMode.load() == newMode)
        return;

    const EditScope scope (*this);
    randomMode.store (newMode);
    listeners.call ([this] (Listener& l) { l.randomModeChanged (randomMode.load()); });

    if (! fromHost)
        notifyHostParameter (HostParameter::randomMode, (float) (int) newMode);
}

QLRandomMode QLSequencer::getRandomModeForHost() const noexcept
{
    // Reports a waiting value first, so a host reads back what it has just set even before the
    // timer has applied it. Negative means nothing is waiting.
    const auto pending = pendingRandomMode.load();
    return pending >= 0 ? (QLRandomMode) pending : randomMode.load();
}
