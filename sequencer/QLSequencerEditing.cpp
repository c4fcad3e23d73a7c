// Sequence editing of QLSequencer: mode, flow, length, infinity, disintegration and grow, rotation, locks and
// the value and bypass of single steps.

#include "sequencer/QLSequencer.h"

#include "core/QLProcessor.h"

#include <algorithm>

namespace
{
    /** True when a host parameter's change must wait for the sequencer timer: the setter would take the edit
        lock, which a host's audio thread (or any thread inside processBlock) must not. */
    bool deferHostChange (bool fromHost) noexcept
    {
        // A host change on the message thread outside audio is applied at once. Changes from
        // elsewhere are never deferred, so those callers must be on a thread that may take the
        // edit lock.
        return fromHost && ! QLProcessor::isMessageThreadOutsideAudio();
    }

    // The pending fields hold three states: -1 for nothing waiting, 0 for off and 1 for on. A
    // plain bool could not tell a waiting "off" from no request.
    int pendingFlag (bool on) noexcept
    {
        return on ? 1 : 0;
    }

    float hostFlag (bool on) noexcept
    {
        return on ? 1.0f : 0.0f;
    }
} // namespace

//==============================================================================
void QLSequencer::setSequencerMode (Mode newMode, bool fromHost)
{
    const auto m = (int) newMode;

    // An unknown value falls back to steps. The test relies on steps being the lowest and snake
    // the highest enumerator.
    if (m < (int) Mode::steps || m > (int) Mode::snake)
        newMode = Mode::steps;

    if (newMode == Mode::snake && mode.load() != Mode::snake)
    {
        // Entering snake from another mode clears the pause; choosing snake again while already in
        // it leaves the pause and the reset generation alone.
        if (snakePaused.exchange (false) && ! fromHost)
            notifyHostParameter (HostParameter::snakePause, 0.0f);

        snakeResetGeneration.fetch_add (1);
    }

    if (QLProcessor::isMessageThreadOutsideAudio())
    {
        // A deferred complexity belongs to the mode it was asked for in.
        applyPendingComplexity();
        // The momentary remix is ended before the new mode is stored. Clearing the flag afterwards
        // stops an earlier deferred end from being carried out a second time.
        applyMomentaryRemix (false);
        pendingRemixEnd.store (false);
    }
    else if (momentaryRemixActive.load())
    {
        // Off the message thread the remix is not touched directly; the request to end it is left
        // as a flag, and only if one is active.
        pendingRemixEnd.store (true);
    }

    // Requests made under the old mode are dropped, so they cannot take effect in the new one.
    pendingRandomRequest.store (false);
    pendingMomentaryRemix.store (-1);

    // The old mode is kept for the switch comparison below. There is no early return for an
    // unchanged mode, so choosing the same mode again still restarts the infinity progress.
    const auto previous = mode.exchange (newMode);

    restartInfinity();
    infinityProgress.store (0);
    infinityProgressNotify.store (true);

    if (fromHost)
        return;

    // The host sees one on/off switch per mode, and just those that flip are sent: draw to binary
    // sends 0 for draw and 1 for binary. Steps has no switch here; it shows as the three being
    // off.
    const auto tellSwitch = [&] (Mode switchMode, HostParameter slot)
    {
        if ((previous == switchMode) != (newMode == switchMode))
            notifyHostParameter (slot, hostFlag (newMode == switchMode));
    };

    tellSwitch (Mode::draw, HostParameter::drawMode);
    tellSwitch (Mode::binary, HostParameter::binaryMode);
    tellSwitch (Mode::snake, HostParameter::snakeMode);
}

void QLSequencer::setSnakePaused (bool paused, bool fromHost)
{
    // The exchange must stay first in the condition, so that the pause is stored for host changes
    // too.
    if (snakePaused.exchange (paused) != paused && ! fromHost)
        notifyHostParameter (HostParameter::snakePause, hostFlag (paused));
}

void QLSequencer::setFlowMode (bool flow, bool fromHost)
{
    if (flowMode.exchange (flow) == flow)
        return;

    if (! fromHost)
        notifyHostParameter (HostParameter::flowMode, hostFlag (flow));

    // Queuing a listener call allocates: hosts set this from their audio thread.
    if (QLProcessor::isMessageThreadOutsideAudio())
        listeners.call ([this] (Listener& l) { l.flowModeChanged (flowMode.load()); });
    else
        flowModeNotifyPending.store (true);
}

//==============================================================================
void QLSequencer::setDisintegrationActive (bool active, bool fromHost)
{
    // Tested before anything else, since all that follows may take the edit lock.
    if (deferHostChange (fromHost))
    {
        // Switching one on switches the other off; the pending pair keeps that for the timer.
        if (active)
            pendingDisGrowActive.store (0);

        // The opposite request is set to off before this one is set to on, so this call does not
        // leave both waiting as on in between.
        pendingDisintegrationActive.store (pendingFlag (active));
        return;
    }

    // A direct change supersedes a waiting host request. This must precede the equality test, or
    // the old request would survive a call that finds nothing to change.
    pendingDisintegrationActive.store (-1);

    if (disintegrationActive.load() == active)
        return;

    // The scope stays open across the call to setDisGrowActive, which may open its own, so
    // EditScope has to allow nesting on one thread.
    const EditScope scope (*this);
    restartStepClock();
    disintegrationActive.store (active);

    if (active)
    {
        // Enforces that the two modes exclude each other. The call passes false, and that branch
        // does not call back, so the two setters cannot loop. It also cancels a waiting request
        // for the other mode.
        setDisGrowActive (false, fromHost);
        disintegrationCountdown.store (disGrowSteps.load());
    }

    listeners.call ([this] (Listener& l) { l.disintegrationActiveChanged (disintegrationActive.load()); });

    // Sent last, so when one mode replaces the other the host hears the "off" before the "on".
    if (! fromHost)
        notifyHostParameter (HostParameter::disEnabled, hostFlag (active));
}

void QLSequencer::setDisGrowActive (bool active, bool fromHost)
{
    if (deferHostChange (fromHost))
    {
        if (active)
            pendingDisintegrationActive.store (0);

        // Mirror image of setDisintegrationActive: the pending pair is written with the other mode
        // off first.
        pendingDisGrowActive.store (pendingFlag (active));
        return;
    }

    pendingDisGrowActive.store (-1);

    if (disGrowActive.load() == active)
        return;

    const EditScope scope (*this);
    restartStepClock();
    disGrowActive.store (active);

    if (active)
    {
        setDisintegrationActive (false, fromHost);
        // Both modes share this countdown, so whichever is switched on starts again from the full
        // step count.
        disintegrationCountdown.store (disGrowSteps.load());
    }

    listeners.call ([this] (Listener& l) { l.disGrowActiveChanged (disGrowActive.load()); });

    if (! fromHost)
        notifyHostParameter (HostParameter::disGrowEnabled, hostFlag (active));
}

void QLSequencer::setDisGrowStepsSize (juce::uint8 steps, bool fromHost)
{
    // 0 would leave a countdown that never ends.
    const auto n = (juce::uint8) std::clamp ((int) steps, 1, maxSteps);

    if (deferHostChange (fromHost))
    {
        // The value is already clamped here, so the host reads back the number that will take
        // effect.
        pendingDisGrowSteps.store (n);
        return;
    }

    pendingDisGrowSteps.store (-1);

    if (disGrowSteps.load() == n)
        return;

    const EditScope scope (*this);
    restartStepClock();
    disGrowSteps.store (n);
    // Restarted along with the size; otherwise a countdown begun with a larger size would run past
    // the new one.
    disintegrationCountdown.store (n);
    listeners.call ([this] (Listener& l) { l.disGrowStepsSizeChanged (disGrowSteps.load()); });

    // Maps 1..64 to 0..1: one step is sent as 0 and 64 steps as 1.
    if (! fromHost)
        notifyHostParameter (HostParameter::disGrowSteps, std::clamp ((float) (n - 1) / 63.0f, 0.0f, 1.0f));
}

//==============================================================================
void QLSequencer::setNumOfSteps (juce::uint8 steps, bool fromHost, bool extendRange)
{
    // Fewer than two steps are not accepted; a request for 0 or 1 becomes 2.
    const auto n = std::clamp ((int) steps, 2, maxSteps);

    if (deferHostChange (fromHost))
    {
        pendingNumSteps.store (n);
        return;
    }

    pendingNumSteps.store (-1);

    // Read before the new count is stored, because the range rule below depends on whether the
    // count grows or shrinks.
    const int previous = numSteps.load();

    if (n == previous)
        return;

    const EditScope scope (*this);
    restartInfinity();

    // Restores keep the range end; the panel and the host move it along with a growing count.
    const bool keepEnd = (fromHost || extendRange) ? previous >= n : true;

    numSteps.store ((juce::uint8) n);
    captureSourcePattern();
    listeners.call ([this] (Listener& l) { l.numOfStepsChanged (numSteps.load()); });

    const int oldStart = rangeStart.load();
    const int oldEnd = rangeEnd.load();
    // With 16 steps and a range of 4..15, shrinking to 8 gives 4..7. Growing to 32 gives 4..31
    // from the host or with extendRange, and leaves 4..15 otherwise. Shrinking to 4 puts the end
    // at 3, below the old start, so the range becomes 2..3.
    const int end = keepEnd ? std::min (oldEnd, n - 1) : n - 1;
    // The start stays at least one step below the end; a range ending at step 0 starts there too.
    const int start = end - oldStart >= 2 ? oldStart : std::max (end - 1, 0);

    // The new count is already stored at this point, and the edit scope is still open, so count
    // and range change as one edit.
    setSequenceRange ({ (unsigned char) start, (unsigned char) std::max (start, end) }, fromHost);

    // Maps 2..64 to 0..1: 33 steps are sent as 31 / 62 = 0.5.
    if (! fromHost)
        notifyHostParameter (HostParameter::sequenceLength, (float) (n - 2) / 62.0f);
}

void QLSequencer::setInfinityActive (bool active, bool fromHost)
{
    if (deferHostChange (fromHost))
    {
        pendingInfinityActive.store (pendingFlag (active));
        return;
    }

    pendingInfinityActive.store (-1);

    if (infinityActive.load() == active)
        return;

    const EditScope scope (*this);
    infinityActive.store (active);
    // Switching in either direction clears the counts and the progress, so the next run starts
    // from zero instead of resuming an old one.
    restartInfinity();
    infinityProgress.store (0);
    listeners.call ([this] (Listener& l) { l.infinityActiveChanged (infinityActive.load()); });

    if (! fromHost)
        notifyHostParameter (HostParameter::infinityActive, hostFlag (active));
}

void QLSequencer::setInfinitySteps (juce::uint8 steps, bool fromHost)
{
    // Clamped before the deferral test, so a pending value is within 1..16 as well.
    const auto n = (juce::uint8) std::clamp ((int) steps, 1, 16);

    if (deferHostChange (fromHost))
    {
        pendingInfinitySteps.store (n);
        return;
    }

    pendingInfinitySteps.store (-1);

    if (infinitySteps.load() == n)
        return;

    const EditScope scope (*this);
    infinitySteps.store (n);
    restartInfinity();
    infinityProgress.store (0);
    listeners.call ([this] (Listener& l) { l.infinityStepsChanged (infinitySteps.load()); });

    // Maps 1..16 to 0..1: 4 is sent as 3 / 15 = 0.2.
    if (! fromHost)
        notifyHostParameter (HostParameter::infinitySteps, (float) (n - 1) / 15.0f);
}

//==============================================================================
void QLSequencer::setMoveSequenceToRight()
{
    const auto m = mode.load();

    // Draw and snake modes leave the stored steps unmoved and send no listener call.
    if (m == Mode::draw || m == Mode::snake)
        return;

    const EditScope scope (*this);
    // The first n steps rotate and those beyond the sequence length stay put. The minimum of 2
    // keeps the iterators below in a valid order.
    const auto n = (std::ptrdiff_t) std::max<int> (numSteps.load(), 2);

    // Whole steps move, so locks and bypass flags travel with their values.
    std::rotate (stepsLeft.begin(), stepsLeft.begin() + (n - 1), stepsLeft.begin() + n);
    std::rotate (stepsRight.begin(), stepsRight.begin() + (n - 1), stepsRight.begin() + n);

    // Captured after both channels have moved, so the capture does not see one rotated and the
    // other not.
    captureSourcePattern();
    listeners.call ([] (Listener& l) { l.sequencePatternChanged(); });
}

void QLSequencer::setMoveSequenceToLeft()
{
    const auto m = mode.load();

    if (m == Mode::draw || m == Mode::snake)
        return;

    const EditScope scope (*this);
    const auto n = (std::ptrdiff_t) std::max<int> (numSteps.load(), 2);

    // The first step goes to the end: A B C D becomes B C D A. With the same length this undoes
    // setMoveSequenceToRight.
    std::rotate (stepsLeft.begin(), stepsLeft.begin() + 1, stepsLeft.begin() + n);
    std::rotate (stepsRight.begin(), stepsRight.begin() + 1, stepsRight.begin() + n);

    captureSourcePattern();
    listeners.call ([] (Listener& l) { l.sequencePatternChanged(); });
}

//==============================================================================
void QLSequencer::setLockStepsActive (bool active, bool fromHost)
{
    if (deferHostChange (fromHost))
    {
        pendingLockStepsActive.store (pendingFlag (active));
        return;
    }

    // Drops a lock request of the host that is still waiting, so the timer cannot reverse this
    // newer setting.
    pendingLockStepsActive.store (-1);

    if (lockStepsActive.load() == active)
        return;

    const EditScope scope (*this);
    lockStepsActive.store (active);
    listeners.call ([this] (Listener& l) { l.lockStepsActiveChanged (lockStepsActive.load()); });

    if (! fromHost)
        notifyHostParameter (HostParameter::lockStepsActive, hostFlag (active));
}

void QLSequencer::setLockForStep (bool leftSequence, juce::uint8 step)
{
    // The step indexes four arrays below, so anything from maxSteps up is refused.
    if (step >= maxSteps)
        return;

    const EditScope scope (*this);
    auto& target = leftSequence ? stepsLeft[step] : stepsRight[step];
    // This toggles instead of taking a target state, so calling it twice restores the original
    // lock.
    target.locked = ! target.locked;

    // Just the lock flags are copied to the source steps, which keep their own values and bypass
    // flags. Copying both channels is harmless for the one that did not change.
    sourceStepsLeft[step].locked = stepsLeft[step].locked;
    sourceStepsRight[step].locked = stepsRight[step].locked;

    listeners.call ([leftSequence, step] (Listener& l) { l.stepLockChanged (leftSequence, step); });
}

void QLSequencer::resetLockSteps()
{
    const EditScope scope (*this);

    // Clears the whole arrays, including steps beyond the current length, so no old lock reappears
    // when the sequence grows.
    for (auto* steps : { &stepsLeft, &stepsRight })
        for (auto& s : *steps)
            s.locked = false;

    // Passing false for fromHost means the host is told when the switch changes and a waiting host
    // request is cancelled. The call may open a second edit scope inside this one.
    setLockStepsActive (false, false);
    captureSourcePattern();
    listeners.call ([] (Listener& l) { l.sequencePatternChanged(); });
}

void QLSequencer::setNormalizedCutOffFrequencyForSeqAndStep (bool leftSequence, juce::uint8 step, double value)
{
    if (step >= maxSteps)
        return;

    const EditScope scope (*this);

    // Binary mode snaps; a NaN snaps to 0.
    if (mode.load() == Mode::binary)
        value = value >= 0.5 ? 1.0 : 0.0;

    auto& target = leftSequence ? stepsLeft[step] : stepsRight[step];

    // A locked step keeps its value, yet the capture and the listener call still follow, so a
    // listener can show the unchanged value again.
    if (! target.locked)
        target.normalizedCutoff = value;

    captureSourcePattern();
    listeners.call ([leftSequence, step] (Listener& l) { l.stepChanged (leftSequence, step); });
}

void QLSequencer::setStepBypassed (bool leftSequence, juce::uint8 step, bool bypassed)
{
    if (step >= maxSteps)
        return;

    {
        // The block ends the edit scope before the listeners are called, while the lock test and
        // the write stay together inside it.
        const EditScope scope (*this);
        auto& target = leftSequence ? stepsLeft[step] : stepsRight[step];

        if (! target.locked)
            target.bypassed = bypassed;
    }

    listeners.call ([leftSequence, step] (Listener& l) { l.stepChanged (leftSequence, step); });
}

//==============================================================================
juce::uint8 QLSequencer::getNumStepsForHost() const noexcept
{
    // If 16 steps are active and the host asks for 32 on its audio thread, this returns 32 at
    // once, while numSteps stays at 16 until the request is applied.
    const auto pending = pendingNumSteps.load();
    return pending >= 0 ? (juce::uint8) pending : numSteps.load();
}

bool QLSequencer::isDisintegrationActiveForHost() const noexcept
{
    // When the host switches grow on, this request is set to 0, so disintegration reads as off
    // before the timer has run.
    const auto pending = pendingDisintegrationActive.load();
    return pending >= 0 ? pending != 0 : disintegrationActive.load();
}

bool QLSequencer::isDisGrowActiveForHost() const noexcept
{
    const auto pending = pendingDisGrowActive.load();
    return pending >= 0 ? pending != 0 : disGrowActive.load();
}

juce::uint8 QLSequencer::getDisGrowStepsForHost() const noexcept
{
    // No range check is needed on the way back to eight bits, since setDisGrowStepsSize clamps
    // before storing a pending value.
    const auto pending = pendingDisGrowSteps.load();
    return pending >= 0 ? (juce::uint8) pending : disGrowSteps.load();
}

bool QLSequencer::isInfinityActiveForHost() const noexcept
{
    const auto pending = pendingInfinityActive.load();
    return pending >= 0 ? pending != 0 : infinityActive.load();
}

juce::uint8 QLSequencer::getInfinityStepsForHost() const noexcept
{
    const auto pending = pendingInfinitySteps.load();
    return pending >= 0 ? (juce::uint8) pending : infinitySteps.load();
}

bool QLSequencer::isLockStepsActiveForHost() const noexcept
{
    // A waiting "off" is 0 and thus counts as pending; testing for nonzero instead would report
    // the old state.
    const auto pending = pendingLockStepsActive.load();
    return pending >= 0 ? pending != 0 : lockStepsActive.load();
}
