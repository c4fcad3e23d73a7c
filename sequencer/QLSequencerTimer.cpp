// The sequencer's 16 ms message-thread timer: notices and requests left by other threads, infinity, and the
// disintegration and grow actions that follow the passes the audio path counts.

#include "sequencer/QLSequencer.h"

#include "core/QLPlayhead.h"
#include "core/QLProcessor.h"

#include <algorithm>
#include <array>
#include <cstdint>

//==============================================================================
void QLSequencer::timerCallback()
{
    flushControlNotifications();

    // The exchange clears the flag before the notification goes out, so several requests between
    // two ticks become one call, and a request that arrives during the call is kept for the next
    // tick.
    if (filterRangeNotifyPending.exchange (false))
        notifyFilterRange();

    if (freezeNotifyPending.exchange (false))
        listeners.call ([this] (Listener& l) { l.freezeChanged (freeze.load()); });

    const bool direct = QLProcessor::isMessageThreadOutsideAudio();

    if (pendingRemixEnd.exchange (false))
    {
        // When direct is false the end of the remix is parked as request 0. The block further down
        // takes it and stores it again on each tick until direct is true.
        if (direct)
            applyMomentaryRemix (false);
        else
            pendingMomentaryRemix.store (0);
    }

    applyPendingHostValues();

    applyPendingComplexity();

    {
        const auto request = pendingMomentaryRemix.exchange (-1);

        // A value of -1 means nothing is waiting. Request 0 passes in every mode, so a remix can
        // end even in snake mode, while request 1 is dropped there.
        if (request == 0 || (request == 1 && mode.load() != Mode::snake))
        {
            if (direct)
                applyMomentaryRemix (request == 1);
            else
                pendingMomentaryRemix.store (request);
        }
    }

    {
        // Both values are taken before the conditions are tested, so a cycle or request that
        // cannot be served now is used up and does not fire later. If both are present, one
        // sequence is generated.
        const auto cycle = infinityCycleDone.exchange (0);
        const auto requested = pendingRandomRequest.exchange (false);

        // A cycle of an older count generation was voided by the edit that restarted the count.
        const bool cycleDue = cycle != 0 && cycle == infinityClockGeneration.load() && infinityActive.load()
                              && playhead->isPlaying() && ! momentaryRemixActive.load();

        if ((requested || cycleDue) && mode.load() != Mode::snake)
            generateRandomSequence();
    }

    if (infinityProgressNotify.exchange (false))
        listeners.call ([] (Listener& l) { l.infinityProgressChanged(); });

    const auto currentMode = mode.load();

    // Leaving here keeps the seen epoch and pass count as they are, so the next tick that gets
    // through measures its passes against them.
    if (stepClockGenerationSeen.load() != stepClockGeneration.load() || ! playhead->isPlaying()
        || currentMode == Mode::draw || currentMode == Mode::snake)
        return;

    // One load supplies both halves, so the epoch and the pass count belong together. For example
    // 0x0000000200000005 is epoch 2 with 5 passes.
    const auto progress = stepTrackerProgress.load();
    const auto epoch = (int) (uint32_t) (progress >> 32);
    const auto passes = (uint32_t) (progress & 0xffffffffu);

    // A new epoch counts from zero. With 12 passes seen before and 3 in the new epoch, 3 are
    // handled; without the reset the subtraction below would wrap to a huge number.
    if (epoch != stepTrackerEpochSeen)
    {
        stepTrackerEpochSeen = epoch;
        stepTrackerPassesSeen = 0;
    }

    const auto previous = (uint32_t) stepTrackerPassesSeen;
    stepTrackerPassesSeen = (int) passes;

    if (passes == previous)
        return;

    // Passes beyond 64 in one tick are not made up later.
    const auto n = std::min<uint32_t> (passes - previous, 64);

    // The flags are read again for each pass because an action calls its own setter with false
    // once its countdown runs out.
    for (uint32_t i = 0; i < n; ++i)
    {
        if (disintegrationActive.load())
            disintegrationAction();

        if (disGrowActive.load())
            disGrowAction();
    }
}

void QLSequencer::applyPendingComplexity()
{
    // The range test relies on -1 as the empty value, so a complexity of 0.0 is still a real
    // request. The host is told only after the value has been set.
    const auto notifyHost = pendingComplexityNotifyHost.exchange (false);
    const auto pending = pendingComplexity.exchange (-1.0);

    if (pending >= 0.0)
    {
        setComplexity (pending, true, true);

        if (notifyHost)
            notifyHostParameter (HostParameter::complexity, (float) pending);
    }
}

void QLSequencer::applyPendingHostValues()
{
    // Host changes made where the edit lock may not be taken, applied as the host parameter would have.
    if (const auto v = pendingNumSteps.exchange (-1); v >= 0)
        setNumOfSteps ((juce::uint8) v, true, false);

    if (const auto v = pendingLockStepsActive.exchange (-1); v >= 0)
        setLockStepsActive (v != 0, true);

    if (const auto v = pendingInfinityActive.exchange (-1); v >= 0)
        setInfinityActive (v != 0, true);

    if (const auto v = pendingInfinitySteps.exchange (-1); v >= 0)
        setInfinitySteps ((juce::uint8) v, true);

    if (const auto v = pendingDisGrowSteps.exchange (-1); v >= 0)
        setDisGrowStepsSize ((juce::uint8) v, true);

    // Of a pair switched on and off, the pending values hold the off first: apply the offs first.
    const auto dis = pendingDisintegrationActive.exchange (-1);
    const auto grow = pendingDisGrowActive.exchange (-1);

    if (dis == 0)
        setDisintegrationActive (false, true);
    if (grow == 0)
        setDisGrowActive (false, true);
    if (dis == 1)
        setDisintegrationActive (true, true);
    if (grow == 1)
        setDisGrowActive (true, true);

    if (const auto v = pendingRandomMode.exchange (-1); v >= 0)
        setRandomMode ((QLRandomMode) v, true);

    if (flowModeNotifyPending.exchange (false))
        listeners.call ([this] (Listener& l) { l.flowModeChanged (flowMode.load()); });
}

//==============================================================================
void QLSequencer::disintegrationAction()
{
    // The scope lives to the end of the function, so it covers the edits to both channels, the
    // switch-off and the listener calls.
    const EditScope scope (*this);

    const auto countdown = disintegrationCountdown.fetch_sub (1) - 1;
    // The countdown has already been lowered, so it reaches 0 on the final pass; the floor of 1
    // keeps the divisions in disintegrateSteps valid.
    const auto remaining = std::max (1, countdown);

    disintegrateSteps (remaining, stepsLeft);

    if (stereoSequencerActive.load())
        disintegrateSteps (remaining, stepsRight);

    // The reload must come after both disintegrateSteps calls, because they read the lowered
    // countdown to recognise the last pass.
    if (countdown <= 0)
    {
        disintegrationCountdown.store (disGrowSteps.load());
        setDisintegrationActive (false, false);
    }

    listeners.call ([] (Listener& l) { l.disintegrationProgressChanged(); });
    listeners.call ([] (Listener& l) { l.sequencePatternChanged(); });
}

void QLSequencer::disintegrateSteps (int remaining, Steps& steps)
{
    // Both ends are clamped and the last is never below the first, so the loop stays inside the
    // array and visits at least one step.
    const int first = std::clamp ((int) rangeStart.load(), 0, maxSteps - 1);
    const int last = std::clamp ((int) rangeEnd.load(), first, maxSteps - 1);

    std::array<int, maxSteps> candidates {};
    int numCandidates = 0;

    for (int i = first; i <= last; ++i)
    {
        const auto& s = steps[(size_t) i];

        if (! s.locked && ! s.bypassed && s.normalizedCutoff > 0.0)
            candidates[(size_t) numCandidates++] = i;
    }

    if (! flowMode.load() || mode.load() == Mode::binary)
    {
        // Gated: bypass 1 / remaining of the candidates, at least one.
        const auto target = std::max (1, numCandidates / remaining);
        auto& rng = juce::Random::getSystemRandom();

        // The second condition covers an empty candidate list, where target is still 1. With 10
        // candidates and remaining 3, 10 / 3 gives 3 steps to bypass.
        for (int done = 0; done < target && numCandidates > 0; ++done)
        {
            const auto pick = rng.nextInt (numCandidates);
            steps[(size_t) candidates[(size_t) pick]].bypassed = true;

            // The others keep their order.
            std::copy (candidates.begin() + pick + 1, candidates.begin() + numCandidates, candidates.begin() + pick);
            --numCandidates;
        }

        return;
    }

    // Flow: every candidate falls by a random share of 1 / remaining; the last pass silences them.
    const bool lastPass = disintegrationCountdown.load() <= 0;

    for (int k = 0; k < numCandidates; ++k)
    {
        auto& s = steps[(size_t) candidates[(size_t) k]];
        const auto r = random.nextFloat();
        const auto v = (float) s.normalizedCutoff;
        // A cutoff of 0.8 with r = 0.5 and remaining = 4 falls by 0.1 to 0.7. The last pass writes
        // exactly 0.0, which also keeps the step out of later candidate lists.
        s.normalizedCutoff = lastPass ? 0.0 : (double) (v - r * v / (float) remaining);
    }
}

// Reverses the gated bypassing: each pass clears the bypass of a random share of the unlocked
// steps in the range, using the countdown as it stands before this pass lowers it.
void QLSequencer::disGrowAction()
{
    const EditScope scope (*this);

    const auto c = std::max (1, disintegrationCountdown.load());
    const int first = std::clamp ((int) rangeStart.load(), 0, maxSteps - 1);
    const int last = std::clamp ((int) rangeEnd.load(), first, maxSteps - 1);

    const auto grow = [&] (Steps& steps)
    {
        std::array<int, maxSteps> candidates {};
        int numCandidates = 0;

        for (int i = first; i <= last; ++i)
            if (! steps[(size_t) i].locked && steps[(size_t) i].bypassed)
                candidates[(size_t) numCandidates++] = i;

        // Rounding up makes the shares use up every candidate by the final pass. With 10 bypassed
        // steps and a countdown of 4, the passes restore 3, 3, 2 and 2.
        const auto target = (numCandidates + c - 1) / c;

        for (int done = 0; done < target && numCandidates > 0; ++done)
        {
            const auto pick = random.nextInt (numCandidates);
            steps[(size_t) candidates[(size_t) pick]].bypassed = false;
            // The last candidate fills the gap, so no step is picked twice; order does not matter
            // for a uniform pick.
            candidates[(size_t) pick] = candidates[(size_t) numCandidates - 1];
            --numCandidates;
        }
    };

    grow (stepsLeft);

    if (stereoSequencerActive.load())
        grow (stepsRight);

    // Lowered once per pass, after both channels have used the same c, and reloaded for the next
    // run when it reaches zero.
    if (disintegrationCountdown.fetch_sub (1) - 1 <= 0)
    {
        disintegrationCountdown.store (disGrowSteps.load());
        setDisGrowActive (false, false);
    }

    listeners.call ([] (Listener& l) { l.disintegrationProgressChanged(); });
    listeners.call ([] (Listener& l) { l.sequencePatternChanged(); });
}
