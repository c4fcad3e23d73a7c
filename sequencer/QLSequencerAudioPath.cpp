// The audio-thread half of QLSequencer: prepare, the per-block process and the pass counter.

#include "sequencer/QLSequencer.h"

#include "core/QLPlayhead.h"
#include "dsp/QLDriveProcessor.h"
#include "dsp/QLStepFilter.h"
#include "dsp/QLStereoWidener.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    // Runs a sequencer's audio path: a step-driven filter and a drive slot in switchable order,
    // with click-free changes of chain order and bypass. prepareToPlay sizes the buffers and
    // settles the fades, and must run before process, which returns early while no channels are
    // prepared. Per block, process cleans the input, takes the pattern and live controls, builds a
    // clock context from the playhead and counts passes. It then works through sub-blocks cut so
    // that one step and one chain order hold throughout. Atomics carry controls in and progress
    // out, while the fades, trackers and audioPattern stay plain working state between blocks.
    constexpr float minFilterHz = 20.0f;
    constexpr float maxFilterHz = 20001.0f;
    constexpr double chainFadeSeconds = 0.005;
    constexpr float bypassFadeSeconds = 0.02f; // single precision on purpose: 881 samples at 44.1 kHz

    /** Effective order of a chain-order row: 0 when the filter runs before effect slot 1, else 2. */
    int effectiveChainOrder (int order) noexcept
    {
        // Chain orders are compared by this effective value, so a change from 2 to 5 maps to 2
        // both times and starts no fade.
        return order == 2 || order == 4 || order == 5 ? 2 : 0;
    }

    /** Step values from outside may be anything; the filter gets 0..1, non-finite as the stored default. */
    double sanitiseStepValue (double v) noexcept
    {
        // The finite test has to come first, because std::clamp does not replace a NaN.
        return std::isfinite (v) ? std::clamp (v, 0.0, 1.0) : 0.5;
    }

    // Clamps to 0..1 and turns a non-finite value into 0, so a broken amount or mix leaves the
    // drive at zero rather than at full.
    float unitOrZero (float v) noexcept
    {
        return std::isfinite (v) ? std::clamp (v, 0.0f, 1.0f) : 0.0f;
    }
} // namespace

//==============================================================================
void QLSequencer::publishFilterRangeToDsp() noexcept
{
    // Both ends come from a single atomic load, so a low end can't be paired with a high end from
    // a different write.
    auto [lo, hi] = unpackRange (filterFrequencyRange.load());

    // One bad end discards both and selects the full range, since the remaining end alone says
    // nothing about the intended width.
    if (! std::isfinite (lo) || ! std::isfinite (hi))
    {
        lo = minFilterHz;
        hi = maxFilterHz;
    }

    lo = std::clamp (lo, minFilterHz, maxFilterHz);
    hi = std::clamp (hi, minFilterHz, maxFilterHz);

    // Callers may deliver the ends reversed: 5000 and 200 reach the filter as 200 and 5000.
    if (hi < lo)
        std::swap (lo, hi);

    stepFilter->setFrequencyRange (lo, hi);
}

void QLSequencer::publishControlsToDsp() noexcept
{
    // Non-finite wet, resonance and smooth keep the value published before.
    if (const auto wet = dryWet.load(); std::isfinite (wet))
        stepFilter->setWet ((float) std::clamp (wet, 0.0, 1.0));

    // Resonance has a lower bound of 1 here and no upper bound, unlike wet and smooth, which are
    // held to 0..1.
    if (const auto res = filterResonance.load(); std::isfinite (res))
        stepFilter->setResonance (std::max (res, 1.0f));

    stepFilter->setType (filterType.load());

    if (const auto sm = smooth.load(); std::isfinite (sm))
        stepFilter->setSmooth ((float) std::clamp (sm, 0.0, 1.0));

    publishFilterRangeToDsp();
}

// Sends the same settings to the left and right drive processors. The per-control values go along
// only when withControls is set: prepareToPlay sets it, process does not.
void QLSequencer::publishDriveSettings (bool withControls) noexcept
{
    // An unloaded slot forces the algorithm to none whatever is stored. In a loaded slot a stored
    // value outside 0..5 becomes 0. isSlotAudible repeats this rule, so the two must change
    // together.
    const auto stored = driveAlgorithm.load();
    const auto algorithm =
        ! effectLoaded[0].load() ? (int) QLDriveAlgorithm::none : (stored >= 0 && stored <= 5 ? stored : 0);
    const auto amount = unitOrZero (driveValue.load());
    const auto mix = unitOrZero (driveMix.load());
    const auto active = driveActive.load();

    for (auto* processor : { driveProcessorLeft.get(), driveProcessorRight.get() })
    {
        processor->setAlgorithm (algorithm);
        processor->setAmount (amount);
        processor->setMix (mix);
        processor->setActive (active);

        if (withControls)
        {
            for (int c = 0; c < numEffectControls; ++c)
            {
                // A non-finite control falls back to its own default instead of 0, as a control's
                // neutral position need not be at the bottom of its range.
                const auto v = effectControls[0][(size_t) c].load();
                processor->setControl (c, std::isfinite (v) ? std::clamp (v, 0.0f, 1.0f)
                                                            : effectControlDefaults[(size_t) c]);
            }
        }
    }
}

//==============================================================================
void QLSequencer::prepareToPlay (int blockSize, int numChannelsToUse, double newSampleRate)
{
    // The rate later scales fade lengths and is handed to the processors, so zero, negative and
    // non-finite rates are replaced before anything uses them.
    if (! std::isfinite (newSampleRate) || newSampleRate <= 0.0)
        newSampleRate = 44100.0;

    blockSize = std::max (blockSize, 1);
    numChannelsToUse = std::max (numChannelsToUse, 0);

    sampleRate = newSampleRate;
    preparedSampleRate.store (newSampleRate);
    restartInfinity();
    numChannels = numChannelsToUse;

    // Every filter input is in place before the filter settles its ramps on them.
    publishControlsToDsp();
    stepFilter->prepare (blockSize, sampleRate);

    snakeState.prepare (sampleRate);

    publishDriveSettings (true);
    driveProcessorLeft->prepare (blockSize, 1, sampleRate);
    driveProcessorRight->prepare (blockSize, 1, sampleRate);
    stereoWidener->prepare (blockSize, numChannels, sampleRate);

    // The stored order is adopted directly with the fade settled at 1, so playback starts without
    // a fade from an earlier order.
    chainOrderApplied = effectiveChainOrder (signalChainOrder.load());
    // Rounded down to whole samples: 0.005 s at 44.1 kHz is 220.5, giving 220 steps. Rates below
    // 200 Hz give 0 steps, a case the sub-block loop in process handles separately.
    chainFadeSteps = (int) std::floor (chainFadeSeconds * sampleRate);
    chainFade.reset (chainFadeSteps);
    chainFade.setCurrentAndTargetValue (1.0f);
    chainFadeOutRemaining = 0;

    // maxSubBlock and preparedChannels change only together with the buffer size. process relies
    // on this, since it writes up to maxSubBlock samples for up to preparedChannels channels into
    // dryBuffer.
    if (numChannels != preparedChannels || blockSize != maxSubBlock)
    {
        dryBuffer.setSize (std::max (numChannels, 1), blockSize, false, true, false);
        preparedChannels = numChannels;
        maxSubBlock = blockSize;
    }

    acquirePattern();

    const auto latency = getDriveLatencySamples();
    // The maximum has to be raised before setDelay, because the JUCE delay line limits the delay
    // to its current maximum.
    dryDelay.setMaximumDelayInSamples (latency);
    dryDelay.prepare ({ sampleRate, (juce::uint32) blockSize, (juce::uint32) std::max (numChannels, 1) });
    dryDelay.setDelay ((float) latency);

    // The float constant widens to slightly less than 0.02, so the product at 44.1 kHz falls just
    // short of 882 and floor gives 881. A double constant would give 882.
    const auto fadeSteps = (int) std::floor (sampleRate * (double) bypassFadeSeconds);
    bypassFade.reset (fadeSteps);
    // Current and target are set together, so a sequencer prepared in bypass starts fully dry
    // instead of fading there.
    bypassFade.setCurrentAndTargetValue (bypass.load() ? 0.0f : 1.0f);

    for (auto& gain : driveStepGain)
    {
        gain.reset (fadeSteps);
        gain.setCurrentAndTargetValue (1.0f);
    }
}

//==============================================================================
QLSequencer::CycleCount QLSequencer::countCycles (CycleTracker& tracker, const ClockContext& context, int numSamples,
                                                  int generation) noexcept
{
    const auto sps = context.stepsPerSample;

    if (! context.running || ! std::isfinite (context.startStep) || ! std::isfinite (sps) || sps <= 0.0)
    {
        // Stopping is reported as a restart once: the first stopped block sees a valid tracker and
        // clears it, and later stopped blocks return false.
        const CycleCount result { tracker.valid, 0 };
        tracker.valid = false;
        return result;
    }

    if (numSamples <= 0)
        return {};

    // Position of the last sample in the block, not of the one after it, so a boundary falling
    // exactly on the next block's first sample is counted there.
    const auto last = context.startStep + double (numSamples - 1) * sps;

    // Finite inputs can still overflow in the product above. The tracker is dropped so that no
    // infinite position is kept for the next block.
    if (! std::isfinite (last))
    {
        tracker.valid = false;
        return { true, 0 };
    }

    // A block continues the previous one only if the generation, pattern shape and tempo are
    // unchanged and it starts where the last one ended. The tolerance is a quarter of a sample,
    // but at least 1e-7 steps, which absorbs rounding in the position while a jump of a whole
    // sample at ordinary tempos counts as a restart.
    const bool continuing = tracker.valid && generation == tracker.generation && context.numSteps == tracker.numSteps
                            && context.rangeStart == tracker.rangeStart && context.rangeEnd == tracker.rangeEnd
                            && context.motion == tracker.motion && sps == tracker.stepsPerSample
                            && std::abs (context.startStep - tracker.nextStart) <= std::max (0.25 * sps, 1.0e-7);

    // Continuing from the previous block's last sample catches a boundary lying between two
    // blocks. After a restart the count begins at this block's own first sample, so starting
    // exactly on a boundary is not a pass.
    const auto previous = continuing ? tracker.lastPosition : context.startStep;

    tracker.lastPosition = last;
    tracker.nextStart = context.startStep + double (numSamples) * sps;
    tracker.generation = generation;
    tracker.numSteps = context.numSteps;
    tracker.rangeStart = context.rangeStart;
    tracker.rangeEnd = context.rangeEnd;
    tracker.motion = context.motion;
    tracker.stepsPerSample = sps;
    tracker.valid = true;

    // A ping-pong pass covers the range there and back, so its unit is twice as long.
    const auto unit = double (QLStepClock::rangeLength (context.rangeStart, context.rangeEnd))
                      * (QLStepClock::sanitiseMotion (context.motion) == QLStepClock::pingPong ? 2.0 : 1.0);
    // Counts the multiples of unit crossed. With a unit of 16, moving from 15.9 to 16.2 gives
    // floor 1 minus floor 0, one pass.
    const auto passes = std::floor (last / unit) - std::floor (previous / unit);

    // Clamping happens in double before the cast, because converting a value beyond the int range
    // is undefined. Negative differences become 0.
    return { ! continuing, (int) std::clamp (passes, 0.0, (double) std::numeric_limits<int>::max()) };
}

void QLSequencer::countInfinityPasses (const ClockContext& context, int numSamples) noexcept
{
    const auto generation = infinityClockGeneration.load();
    const auto result = countCycles (infinityTracker, context, numSamples, generation);

    if (result.restarted)
    {
        infinityCount = 0;
        infinityCycleDone.store (0);
    }

    if (result.passes > 0)
    {
        // At least 1, which keeps the modulo below from dividing by zero. The 64-bit sum can't
        // overflow when two large ints are added.
        const auto m = std::max<int64_t> (infinitySteps.load(), 1);
        const auto sum = int64_t (infinityCount) + int64_t (result.passes);
        infinityCount = int (sum % m);

        // With 4 infinity steps, a count of 3 and 2 new passes, the sum is 5: the count becomes 1
        // and the cycle is marked done. A momentary remix suppresses the mark, but the count still
        // wraps. Storing the generation ties the mark to the clock it belongs to.
        if (sum >= m && ! momentaryRemixActive.load())
            infinityCycleDone.store (generation);
    }

    if (result.restarted || result.passes > 0)
    {
        // The value is stored before the flag, so a reader that sees the flag finds this count or
        // a newer one.
        infinityProgress.store (infinityCount);
        infinityProgressNotify.store (true);
    }
}

void QLSequencer::countStepPasses (const ClockContext& context, int numSamples) noexcept
{
    const auto generation = stepClockGeneration.load();
    const auto result = countCycles (stepTracker, context, numSamples, generation);

    const auto publish = [this]
    {
        // Epoch and passes share one atomic word, so a reader can't combine a new epoch with old
        // passes. Epoch 3 with 2 passes is 0x0000000300000002. The uint32_t casts stop a negative
        // value from spreading its sign into the other half.
        stepTrackerProgress.store ((uint64_t (uint32_t (stepTrackerEpoch)) << 32)
                                   | uint64_t (uint32_t (stepTrackerPasses)));
    };

    // The generation is also compared here because countCycles reports no restart while the clock
    // is already stopped, and a new generation must still reset the count then.
    if (result.restarted || generation != stepTrackerAppliedGeneration)
    {
        stepTrackerAppliedGeneration = generation;
        stepTrackerPasses = 0;
        ++stepTrackerEpoch;
        publish();
    }

    stepTrackerPasses =
        (int) std::min<int64_t> (int64_t (stepTrackerPasses) + result.passes, std::numeric_limits<int>::max());
    publish();
    // Stored last, so whoever sees this generation acknowledged finds the progress for it already
    // published.
    stepClockGenerationSeen.store (generation);
}

// Tells process whether the drive slot can be heard on at least one of the first two channels,
// which decides whether the widener runs before it. It reads audioPattern, so process must have
// filled that first.
bool QLSequencer::isSlotAudible (int numChannelsInBlock) const noexcept
{
    const auto stored = driveAlgorithm.load();
    const auto algorithm =
        ! effectLoaded[0].load() ? (int) QLDriveAlgorithm::none : (stored >= 0 && stored <= 5 ? stored : 0);

    // Written as a negated comparison so that a NaN mix also counts as silent.
    if (algorithm == (int) QLDriveAlgorithm::none || ! audioPattern.driveActive || ! (audioPattern.driveMix > 0.001f))
        return false;

    const bool holdLink = freeze.load() && audioPattern.driveLink;

    for (int ch = 0; ch < std::min (numChannelsInBlock, 2); ++ch)
    {
        const auto& gain = driveStepGain[(size_t) ch];
        const auto& processor = ch == 0 ? *driveProcessorLeft : *driveProcessorRight;
        // A gain still ramping counts as audible even near zero, so the widener is not cut off in
        // the middle of a fade.
        const bool s = gain.getCurrentValue() > 1.0e-4f || gain.isSmoothing();
        const auto held = processor.getHeldStepGain();
        bool audible = s;

        // Once the engine has an initialised held gain, that gain can override the step gain. With
        // freeze and link on, it alone decides. Otherwise an open step gain is enough, and a
        // closed one stays audible only while the held gain is holding or releasing above 1e-4.
        if (processor.hasEngine() && held.initialised)
        {
            if (s || holdLink)
                audible = ! holdLink || held.held > 1.0e-4f;
            else
                audible = held.held > 1.0e-4f && (held.holding || held.releasing);
        }

        if (audible)
            return true;
    }

    return false;
}

//==============================================================================
void QLSequencer::process (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    // The dry copy holds the prepared channels only; further channels are left as they are.
    const auto channels = std::min (buffer.getNumChannels(), preparedChannels);

    if (numSamples <= 0 || channels <= 0)
        return;

    auto* const* data = buffer.getArrayOfWritePointers();

    // A non-finite input would pass out through the dry paths and stick in the filter and drive states; an
    // absurd finite one would leave them ringing for seconds. One comparison per sample when all is well.
    for (int ch = 0; ch < channels; ++ch)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            auto& x = data[ch][i];

            // The negated test also catches NaN, for which comparisons are false. NaN and
            // infinities become 0, while large finite samples keep their sign at maxInputLevel.
            if (! (std::abs (x) <= maxInputLevel))
                x = std::isfinite (x) ? std::copysign (maxInputLevel, x) : 0.0f;
        }
    }

    playhead->update();

    // Pattern and live controls, read once per block.
    acquirePattern();
    audioPattern.motion = QLStepClock::sanitiseMotion (motion.load());
    audioPattern.shuffle = QLStepClock::sanitiseShuffle (shuffle.load());
    audioPattern.stereo = stereoSequencerActive.load();
    audioPattern.driveActive = driveActive.load();
    audioPattern.driveLink = driveLink.load();
    audioPattern.driveStereo = driveStereo.load();
    audioPattern.driveMix = driveMix.load();

    const auto currentMode = mode.load();
    const auto frozen = freeze.load();
    const auto bypassed = bypass.load();
    const auto chainTarget = effectiveChainOrder (signalChainOrder.load());
    // Both ends are limited to valid step indices, because the step found from them later indexes
    // the pattern arrays.
    const auto rs = std::clamp (audioPattern.rangeStart, 0, maxSteps - 1);
    const auto re = std::clamp (audioPattern.rangeEnd, 0, maxSteps - 1);
    const auto mo = audioPattern.motion;
    const auto sh = audioPattern.shuffle;

    publishControlsToDsp();
    publishDriveSettings (false);

    // The exchange reads and clears the request in one operation, so a request arriving at the
    // same moment is not lost.
    if (widenerResetRequest.exchange (false))
        stereoWidener->reset();

    stereoWidener->setEnabled (audioPattern.driveStereo);

    // Clock inputs.
    const auto sequenceLength = playhead->sequenceLength;
    const bool transportRuns = playhead->isPlaying() && std::isfinite (sequenceLength) && sequenceLength > 0.0;
    // One sequence length spans 64 steps. With a length of 88200 samples, sample 44100 lies at
    // step 32. A stopped or invalid transport yields 0, which avoids the division.
    const auto stepsPerSample = transportRuns ? 64.0 / sequenceLength : 0.0;
    const auto positionSamples = (double) playhead->samplePosition;

    // Snake mode: the game's clock, a new game when one was asked for, the turn queue.
    beginSnakeBlock (positionSamples, currentMode == Mode::snake);

    ClockContext context;

    if (currentMode == Mode::draw)
    {
        acquireDrawCurves();
        context.left.setShape (audioDrawCurves.left);
        context.right.setShape (audioDrawCurves.right);
    }

    context.startStep = positionSamples * stepsPerSample;
    context.stepsPerSample = stepsPerSample;
    context.numSteps = audioPattern.numSteps;
    context.rangeStart = rs;
    context.rangeEnd = re;
    context.motion = mo;
    context.stereo = audioPattern.stereo;
    context.running = transportRuns && currentMode != Mode::snake;

    if (currentMode == Mode::draw && transportRuns)
    {
        const auto lastStep = (positionSamples + double (numSamples - 1)) * stepsPerSample;
        // The audio-side position keeps its last value when the transport stops or the mode
        // changes, whereas the published one turns to -1. The context receives the kept value.
        drawPlayPositionAudio = QLStepClock::drawPosition (lastStep, rs, re, mo, audioPattern.numSteps);
        drawPlayPosition.store (drawPlayPositionAudio);
    }
    else
    {
        drawPlayPosition.store (-1.0);
    }

    context.drawPlayPositionAudio = drawPlayPositionAudio;

    {
        // The two counters differ only in when they run: the infinity count follows its own switch
        // in whatever mode is set, and the step count needs steps or binary mode.
        auto infinityContext = context;
        infinityContext.running = transportRuns && infinityActive.load();
        countInfinityPasses (infinityContext, numSamples);

        auto stepContext = context;
        stepContext.running = transportRuns && (currentMode == Mode::steps || currentMode == Mode::binary);
        countStepPasses (stepContext, numSamples);
    }

    const bool stepModes = currentMode == Mode::steps || currentMode == Mode::binary;
    const bool clockRuns = transportRuns && stepModes;
    const bool hold = frozen && audioPattern.driveLink;
    const auto* drawContext = currentMode == Mode::draw ? &context : nullptr;
    auto* snake = currentMode == Mode::snake ? &snakeState : nullptr;

    // Starting from the stored values lets a stopped clock keep feeding the filter the last step's
    // values in the step modes.
    auto stepValueLeft = currentStepValueLeft.load();
    auto stepValueRight = currentStepValueRight.load();

    const auto setChainFadeTarget = [this] (float target)
    {
        // Called in each sub-block, so an unchanged target must return early; otherwise the
        // countdown below would be overwritten during a running fade-out.
        if (target == chainFade.getTargetValue())
            return;

        chainFade.setTargetValue (target);
        // A new target restarts the ramp at full length, even when reversing midway, so the
        // countdown matches the samples left until silence. It is 0 for fade-ins and for ramps
        // without steps.
        chainFadeOutRemaining = target == 0.0f && chainFade.isSmoothing() ? chainFadeSteps : 0;
    };

    bypassFade.setTargetValue (bypassed ? 0.0f : 1.0f);

    for (int offset = 0; offset < numSamples;)
    {
        // Sub-blocks never exceed the dry buffer. With 512 samples, maxSubBlock 256 and a step
        // change at sample 300, the lengths are 256, 44 and 212.
        auto length = std::min (numSamples - offset, maxSubBlock);
        bool bypassLeft = false, bypassRight = false;

        // Chain order: fade out, switch where the fade reaches silence, fade back in.
        if (chainTarget != chainOrderApplied && chainFade.getCurrentValue() == 0.0f)
            chainOrderApplied = chainTarget;

        setChainFadeTarget (chainOrderApplied == chainTarget ? 1.0f : 0.0f);

        // Needed when the fade has no steps: setting the target then jumps to 0 at once, and the
        // order can switch in this same sub-block.
        if (chainTarget != chainOrderApplied && chainFade.getCurrentValue() == 0.0f)
        {
            chainOrderApplied = chainTarget;
            setChainFadeTarget (1.0f);
        }

        // A sub-block ends where a fade-out reaches 0, so the next one switches at once.
        if (chainFadeOutRemaining > 0)
            length = std::min (length, chainFadeOutRemaining);

        if (clockRuns)
        {
            // Cutting at the next step change lets one step index, and so one value and bypass
            // flag per side, serve the whole sub-block.
            length =
                QLStepClock::findStepChange (positionSamples, stepsPerSample, offset, offset + length, sh, rs, re, mo)
                - offset;

            const auto firstStep = (double (offset) + positionSamples) * stepsPerSample;
            const auto lastStep = (double (offset + length - 1) + positionSamples) * stepsPerSample;

            playingStepAudio = QLStepClock::stepAt (firstStep, sh, rs, re, mo);
            playingStep.store (playingStepAudio);
            playPosition.store (double (playingStepAudio) + QLStepClock::fractionAt (lastStep, sh, rs, re, mo));

            const auto leftIndex = (size_t) playingStepAudio;
            // In stereo the right side's steps are stored maxSteps entries after the left's; in
            // mono both sides read the same entry.
            const auto rightIndex = audioPattern.stereo ? (size_t) (maxSteps + playingStepAudio) : leftIndex;

            stepValueLeft = sanitiseStepValue (audioPattern.values[leftIndex]);
            stepValueRight = sanitiseStepValue (audioPattern.values[rightIndex]);
            currentStepValueLeft.store (stepValueLeft);
            currentStepValueRight.store (stepValueRight);
            bypassLeft = audioPattern.bypassed[leftIndex];
            bypassRight = audioPattern.bypassed[rightIndex];
        }
        else
        {
            playingStep.store (-1);
            playPosition.store (-1.0);
        }

        if (stepModes)
        {
            auto left = (float) stepValueLeft;
            auto right = (float) stepValueRight;

            if (currentMode == Mode::binary)
            {
                // The threshold includes 0.5, so a non-finite pattern value, already turned into
                // 0.5, plays as 1 in binary mode.
                left = left >= 0.5f ? 1.0f : 0.0f;
                right = right >= 0.5f ? 1.0f : 0.0f;
            }

            stepFilter->setStepTargets (bypassLeft, bypassRight, left, right);
        }

        // A bypassed step mutes the drive only while linked. The flags start false in each
        // sub-block, so a stopped clock brings both gains back towards 1.
        driveStepGain[0].setTargetValue (bypassLeft && audioPattern.driveLink ? 0.0f : 1.0f);
        driveStepGain[1].setTargetValue (bypassRight && audioPattern.driveLink ? 0.0f : 1.0f);

        // Dry copy, delayed by the slot latency.
        for (int ch = 0; ch < channels; ++ch)
        {
            const auto* in = data[ch] + offset;
            auto* dry = dryBuffer.getWritePointer (ch);

            for (int i = 0; i < length; ++i)
            {
                // The input is copied before the effects overwrite it in place. Feeding the delay
                // even without bypass keeps its history continuous, so a bypass fade can begin at
                // any sample.
                dryDelay.pushSample (ch, in[i]);
                dry[i] = dryDelay.popSample (ch);
            }
        }

        const juce::dsp::AudioBlock<float> block (data, (size_t) channels, (size_t) offset, (size_t) length);

        const auto runFilter = [&] { stepFilter->process (block, drawContext, snake, frozen, offset); };

        const auto runSlot = [&]
        {
            if (channels >= 2 && audioPattern.driveStereo && stereoWidener->isEnabled() && isSlotAudible (channels))
                stereoWidener->widen (block);

            driveProcessorLeft->process (block.getSingleChannelBlock (0), &driveStepGain[0], hold);

            // Drive covers the first two channels; further prepared channels still pass through
            // the filter, the dry delay and both fades.
            if (channels >= 2)
                driveProcessorRight->process (block.getSingleChannelBlock (1), &driveStepGain[1], hold);
        };

        if (chainOrderApplied == 0)
        {
            runFilter();
            runSlot();
        }
        else
        {
            runSlot();
            runFilter();
        }

        // This gain is applied before the bypass mix, so a chain-order switch dips the processed
        // signal but leaves the dry one at full level.
        if (chainFade.isSmoothing() || chainFade.getCurrentValue() != 1.0f)
        {
            for (int i = 0; i < length; ++i)
            {
                const auto g = chainFade.getNextValue();

                for (int ch = 0; ch < channels; ++ch)
                    data[ch][offset + i] *= g;
            }

            chainFadeOutRemaining = std::max (0, chainFadeOutRemaining - length);
        }

        // The effects above keep running during bypass, so their states stay current for the
        // return. The mix is linear: dry 0.4, processed 0.8 and g 0.25 give 0.5.
        if (bypassed || bypassFade.isSmoothing())
        {
            for (int i = 0; i < length; ++i)
            {
                const auto g = bypassFade.getNextValue();

                for (int ch = 0; ch < channels; ++ch)
                {
                    const auto dry = dryBuffer.getSample (ch, i);
                    auto& out = data[ch][offset + i];
                    out = dry + (out - dry) * g;
                }
            }
        }
        else
        {
            bypassFade.skip (length);
        }

        offset += length;
    }

    // Snake mode: the game's clock moves on, and the board goes to the view when it changed.
    if (snake != nullptr)
        snake->endBlock (numSamples);
}
