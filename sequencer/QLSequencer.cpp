/*
 * Keeps the step pattern, the drawn curves and the controls, and hands pattern and curves to the
 * audio side as atomic copies. Step edits run inside an EditScope, and closing the outermost one
 * publishes the whole pattern. Each publication makes a counter odd while it writes and even when
 * done; the acquire methods accept a copy when the counter was even and has not moved, so they
 * need no lock. Curves have their own lock and counter. Control changes collect as dirty bits and
 * become listener calls when flushed.
 */
#include "sequencer/QLSequencer.h"

#include "core/QLManager.h"
#include "core/QLPlayhead.h"
#include "core/QLProcessor.h"
#include "dsp/QLDriveProcessor.h"
#include "dsp/QLStepFilter.h"
#include "dsp/QLStereoWidener.h"
#include "ui/draw/QLDrawPluckShape.h"

#include <algorithm>
#include <cmath>
#include <cstring>

//==============================================================================
QLSequencer::EditScope::EditScope (QLSequencer& sequencerToEdit)
    : owner (sequencerToEdit)
{
    // The destructor makes the matching call on every way out of the block, so an early return can
    // neither keep the lock nor skip the publication.
    owner.beginPatternEdit();
}

QLSequencer::EditScope::~EditScope()
{
    owner.endPatternEdit();
}

//==============================================================================
QLSequencer::QLSequencer (QLManager& owner)
    : manager (owner)
    , playhead (&owner.getPlayhead())
    , filterFrequencyRange (packRange (50.0f, 1001.0f))
{
    // The published block starts as a default snapshot, written as one publication.
    {
        const PatternSnapshot defaults;
        patternSequence.fetch_add (1);

        for (int i = 0; i < numPublishedSteps; ++i)
        {
            publishedValues[(size_t) i].store (defaults.values[(size_t) i]);
            publishedBypassed[(size_t) i].store (0);
        }

        publishedNumSteps.store (defaults.numSteps);
        publishedRangeStart.store (defaults.rangeStart);
        publishedRangeEnd.store (defaults.rangeEnd);
        publishedMotion.store (0);
        publishedStereo.store (0);
        publishedDriveActive.store (0);
        publishedDriveLink.store (0);
        publishedDriveStereo.store (0);
        publishedShuffle.store (0.0);
        publishedDriveMix.store (0.0f);
        patternSequence.fetch_add (1);
        // The reader's copy gets the same defaults directly, so it is usable even if the first
        // acquirePattern fails.
        audioPattern = defaults;
    }

    {
        DrawCurves defaults;
        publishDrawCurves (defaults);
    }

    for (auto& loaded : effectLoaded)
        loaded.store (true);

    // Each slot starts with the same set of default control values.
    for (auto& slot : effectControls)
        for (size_t c = 0; c < slot.size(); ++c)
            slot[c].store (effectControlDefaults[c]);

    stepFilter = std::make_unique<QLStepFilter>();
    driveProcessorLeft = std::make_unique<QLDriveProcessor> (0);
    driveProcessorRight = std::make_unique<QLDriveProcessor> (1);
    stereoWidener = std::make_unique<QLStereoWidener>();
    reserveGeneratorStorage();

    // Both drive processors take the controls of effect slot 0, so the two start with equal
    // settings.
    for (int c = 0; c < numEffectControls; ++c)
    {
        driveProcessorLeft->setControl (c, effectControls[0][(size_t) c].load());
        driveProcessorRight->setControl (c, effectControls[0][(size_t) c].load());
    }

    // The playhead starts with its own default division; the step clock must run on the sequencer's.
    playhead->setQuantizationIndex (quantization.load());

    // Both sides start with the same shape. setDrawCurves also publishes it, replacing the default
    // curves published above.
    DrawCurves initial;
    initial.left = QLDraw::makePluck4Shape();
    initial.right = initial.left;
    setDrawCurves (initial);

    publishPattern();
    // Started last, so that a timer callback finds the processors, curves and pattern in place.
    startTimer (timerIntervalMs);
}

QLSequencer::~QLSequencer()
{
    // Stopped before the members are destroyed, so no callback can run on a half-destroyed object.
    stopTimer();
}

//==============================================================================
void QLSequencer::beginPatternEdit()
{
    // The lock comes first because it guards editDepth as well as the steps. The depth counts
    // nested edits.
    editLock.enter();
    ++editDepth;
}

void QLSequencer::endPatternEdit()
{
    // An inner edit leaves publishing to the outermost one, so readers do not get a half-finished
    // change. Publishing comes before the unlock: with two writers at once the counter could turn
    // even while both are still writing.
    if (--editDepth == 0)
        publishPattern();

    editLock.exit();
}

// Gathers everything into a local snapshot first, which keeps the odd phase of the counter down to
// plain stores. Writers must not overlap, which the edit lock ensures for calls from
// endPatternEdit.
void QLSequencer::publishPattern()
{
    PatternSnapshot s;

    for (int i = 0; i < maxSteps; ++i)
    {
        // The right steps follow the left ones at an offset of maxSteps, so the arrays need room
        // for twice maxSteps entries. Right step 3 is entry maxSteps + 3.
        s.values[(size_t) i] = stepsLeft[(size_t) i].normalizedCutoff;
        s.values[(size_t) (maxSteps + i)] = stepsRight[(size_t) i].normalizedCutoff;
        s.bypassed[(size_t) i] = stepsLeft[(size_t) i].bypassed;
        s.bypassed[(size_t) (maxSteps + i)] = stepsRight[(size_t) i].bypassed;
    }

    s.numSteps = numSteps.load();
    s.rangeStart = rangeStart.load();
    s.rangeEnd = rangeEnd.load();
    s.motion = QLStepClock::sanitiseMotion (motion.load());
    s.stereo = stereoSequencerActive.load();
    s.driveActive = driveActive.load();
    s.driveLink = driveLink.load();
    s.driveStereo = driveStereo.load();
    s.shuffle = shuffle.load();
    s.driveMix = driveMix.load();

    // Going from 6 to 7, say, turns away a reader that starts now, and one that started at 6 will
    // find a different number at its end.
    patternSequence.fetch_add (1);

    for (int i = 0; i < numPublishedSteps; ++i)
    {
        publishedValues[(size_t) i].store (s.values[(size_t) i]);
        publishedBypassed[(size_t) i].store (s.bypassed[(size_t) i] ? 1 : 0);
    }

    publishedNumSteps.store (s.numSteps);
    publishedRangeStart.store (s.rangeStart);
    publishedRangeEnd.store (s.rangeEnd);
    publishedMotion.store (s.motion);
    publishedStereo.store (s.stereo ? 1 : 0);
    publishedDriveActive.store (s.driveActive ? 1 : 0);
    publishedDriveLink.store (s.driveLink ? 1 : 0);
    publishedDriveStereo.store (s.driveStereo ? 1 : 0);
    publishedShuffle.store (s.shuffle);
    publishedDriveMix.store (s.driveMix);

    // Runs while the counter is still odd, so an acquirePattern called from the hook returns
    // false.
    if (publicationHook)
        publicationHook();

    patternSequence.fetch_add (1);
}

// Makes one attempt without waiting. On false, audioPattern keeps the last complete pattern, and
// the caller can go on with it and try again later.
bool QLSequencer::acquirePattern() noexcept
{
    const auto before = patternSequence.load();

    if ((before & 1) != 0)
        return false;

    PatternSnapshot local;

    for (int i = 0; i < numPublishedSteps; ++i)
    {
        local.values[(size_t) i] = publishedValues[(size_t) i].load();
        local.bypassed[(size_t) i] = publishedBypassed[(size_t) i].load() != 0;
    }

    local.numSteps = publishedNumSteps.load();
    local.rangeStart = publishedRangeStart.load();
    local.rangeEnd = publishedRangeEnd.load();
    local.motion = publishedMotion.load();
    local.stereo = publishedStereo.load() != 0;
    local.driveActive = publishedDriveActive.load() != 0;
    local.driveLink = publishedDriveLink.load() != 0;
    local.driveStereo = publishedDriveStereo.load() != 0;
    local.shuffle = publishedShuffle.load();
    local.driveMix = publishedDriveMix.load();

    // Catches a publication that began during the copy, even one already finished: a counter that
    // went from 8 to 10 is even again but no longer equal. The default memory order keeps the
    // field loads between the two counter loads; a relaxed order would let a mixed copy pass.
    if (patternSequence.load() != before)
        return false;

    audioPattern = local;
    return true;
}

//==============================================================================
QLDraw::Shape QLSequencer::sanitisedShape (QLDraw::Shape shape) noexcept
{
    shape.sanitise();
    return shape;
}

// Uses the same counter scheme as publishPattern, so calls must not overlap. setDrawCurves ensures
// this with drawLock.
void QLSequencer::publishDrawCurves (const DrawCurves& curves)
{
    drawSequence.fetch_add (1);

    const QLDraw::Shape* shapes[] = { &curves.left, &curves.right };

    for (size_t side = 0; side < 2; ++side)
    {
        const auto& shape = *shapes[side];
        publishedDrawNumPoints[side].store (shape.numPoints);
        publishedDrawLength[side].store (shape.length);

        // The whole array is written, also beyond numPoints, so no slot keeps a point of an
        // earlier shape.
        for (size_t p = 0; p < shape.points.size(); ++p)
        {
            publishedDrawPoints[side][p].x.store (shape.points[p].x);
            publishedDrawPoints[side][p].y.store (shape.points[p].y);
            publishedDrawPoints[side][p].curve.store (shape.points[p].curve);
        }
    }

    drawSequence.fetch_add (1);
}

bool QLSequencer::acquireDrawCurves() noexcept
{
    const auto before = drawSequence.load();

    if ((before & 1) != 0)
        return false;

    DrawCurves local;
    QLDraw::Shape* shapes[] = { &local.left, &local.right };

    for (size_t side = 0; side < 2; ++side)
    {
        auto& shape = *shapes[side];
        shape.numPoints = publishedDrawNumPoints[side].load();
        shape.length = publishedDrawLength[side].load();

        for (size_t p = 0; p < shape.points.size(); ++p)
        {
            shape.points[p].x = publishedDrawPoints[side][p].x.load();
            shape.points[p].y = publishedDrawPoints[side][p].y.load();
            shape.points[p].curve = publishedDrawPoints[side][p].curve.load();
        }
    }

    // A mismatch drops the local copy and leaves audioDrawCurves as it was.
    if (drawSequence.load() != before)
        return false;

    audioDrawCurves = local;
    return true;
}

// Returns the curves as they look with a waiting complexity value applied. The change is made to
// the copy, so the stored curves stay as they are, and the lock is held just for copying.
QLSequencer::DrawCurves QLSequencer::getDrawCurves() const
{
    DrawCurves copy;

    {
        const juce::ScopedLock sl (drawLock);
        copy = drawCurves;
    }

    // A negative value means that no complexity is waiting.
    const auto pending = pendingComplexity.load();

    if (mode.load() == Mode::draw && pending >= 0.0)
    {
        // Works from the source shape where there is one, so that reductions do not add up: 0.5
        // applied to its own result would leave a quarter of the height.
        copy.left = applyComplexityToShape (copy.sourceValid ? copy.sourceLeft : copy.left, (float) pending);

        if (stereoSequencerActive.load())
            copy.right = applyComplexityToShape (copy.sourceValid ? copy.sourceRight : copy.right, (float) pending);
    }

    return copy;
}

void QLSequencer::setDrawCurves (DrawCurves curves)
{
    curves.left.sanitise();
    curves.right.sanitise();

    // Without a valid source the curves given become the source themselves. They are sanitised
    // before this, so source and curves start out equal.
    if (! curves.sourceValid)
    {
        curves.sourceLeft = curves.left;
        curves.sourceRight = curves.right;
        curves.sourceValid = true;
    }

    curves.sourceLeft.sanitise();
    curves.sourceRight.sanitise();
    curves.gridX = std::clamp (curves.gridX, 1, 64);
    curves.gridY = std::clamp (curves.gridY, 1, 64);

    // The stored curves and the published ones change under one lock, so they agree, and two
    // callers cannot write the publication at once.
    const juce::ScopedLock sl (drawLock);
    drawCurves = curves;
    publishDrawCurves (curves);
}

void QLSequencer::modifyStoredDrawCurves (const std::function<void (DrawCurves&)>& edit)
{
    // The lock is recursive: setDrawCurves takes it again, so no other writer gets between read and store.
    const juce::ScopedLock sl (drawLock);
    auto copy = drawCurves;

    // The function runs with drawLock held, so it must not wait for another thread that needs the
    // curves. An empty function just stores the sanitised copy again.
    if (edit != nullptr)
        edit (copy);

    setDrawCurves (copy);
}

// Scales the heights towards their mean: 0 flattens the shape to a line at the mean, 1 keeps it.
// Horizontal positions and curve values stay unchanged.
QLDraw::Shape QLSequencer::applyComplexityToShape (QLDraw::Shape shape, float complexityValue) noexcept
{
    shape.sanitise();

    // A value that is not finite counts as full complexity. The finite test must come first, since
    // clamping not-a-number gives no usable result.
    if (! std::isfinite (complexityValue) || std::clamp (complexityValue, 0.0f, 1.0f) == 1.0f)
        return shape;

    const auto c = std::clamp (complexityValue, 0.0f, 1.0f);
    auto n = shape.numPoints;

    // A closed loop repeats its first value at the end; count it once.
    if (shape.points[(size_t) n - 1].y == shape.points[0].y)
        --n;

    float sum = 0.0f;

    for (int i = 0; i < n; ++i)
        sum += shape.points[(size_t) i].y;

    // Heights 0, 1, 0 form a closed loop, so n is 2 and the mean 0.5; counting the end again would
    // pull it down to a third. A complexity of 0.5 then gives 0.25, 0.75, 0.25. The shape needs at
    // least two points, as a single one would leave n at 0.
    const auto mean = sum / float (n);

    // Runs over numPoints, not n, so the repeated end point moves with the first and the loop
    // stays closed.
    for (int i = 0; i < shape.numPoints; ++i)
    {
        auto& y = shape.points[(size_t) i].y;
        y = (y - mean) * c + mean;
    }

    return shape;
}

//==============================================================================
QLSequencer::StepPatternState QLSequencer::getStepPatternState()
{
    // Holds the edit lock so that the parts copied belong to one moment. Closing the scope also
    // publishes the pattern again, unless an outer edit is open.
    const EditScope scope (*this);

    StepPatternState state;
    state.left = stepsLeft;
    state.right = stepsRight;
    state.sourceLeft = sourceStepsLeft;
    state.sourceRight = sourceStepsRight;
    state.remixOrderLeft = remixOrderLeft;
    state.remixOrderRight = remixOrderRight;
    return state;
}

void QLSequencer::restoreStepPatternState (const StepPatternState& state)
{
    const EditScope scope (*this);

    stepsLeft = state.left;
    stepsRight = state.right;
    sourceStepsLeft = state.sourceLeft;
    sourceStepsRight = state.sourceRight;

    if (&state.remixOrderLeft != &remixOrderLeft)
        remixOrderLeft = state.remixOrderLeft;

    if (&state.remixOrderRight != &remixOrderRight)
        remixOrderRight = state.remixOrderRight;

    // Called inside the scope, so listeners run with the edit lock held and before the restored
    // pattern is published.
    listeners.call ([] (Listener& l) { l.sequencePatternChanged(); });
}

QLSequencer::Step QLSequencer::getStep (bool leftSequence, int index) const noexcept
{
    // An index out of range gives the nearest step: -1 reads step 0.
    const auto i = (size_t) std::clamp (index, 0, maxSteps - 1);
    return leftSequence ? stepsLeft[i] : stepsRight[i];
}

//==============================================================================
void QLSequencer::restartStepClock() noexcept
{
    // Leaves the request as a new generation number; no clock is reset here.
    stepClockGeneration.fetch_add (1);
}

void QLSequencer::restartInfinity() noexcept
{
    // Restarting the infinity clock restarts the step clock too and clears the mark for a finished
    // cycle.
    infinityClockGeneration.fetch_add (1);
    stepClockGeneration.fetch_add (1);
    infinityCycleDone.store (0);
}

void QLSequencer::markDirty (uint32_t bits)
{
    // Bits are added to those still waiting, so several changes of one control before a flush lead
    // to one notification. On other threads the bits stay set until flushControlNotifications is
    // called.
    dirtyControls.fetch_or (bits);

    if (QLProcessor::isMessageThreadOutsideAudio())
        flushControlNotifications();
}

void QLSequencer::flushControlNotifications()
{
    // Reading and clearing are one step, so a bit set while listeners are being called is kept for
    // the next flush. Listeners get the value loaded at the time of the call, which may be newer
    // than the change that set the bit.
    const auto bits = dirtyControls.exchange (0);

    if (bits == 0)
        return;

    if ((bits & dirtyDryWet) != 0)
        listeners.call ([this] (Listener& l) { l.dryWetChanged (dryWet.load()); });
    if ((bits & dirtyResonance) != 0)
        listeners.call ([this] (Listener& l) { l.filterResonanceChanged (filterResonance.load()); });
    if ((bits & dirtyFilterType) != 0)
        listeners.call ([this] (Listener& l) { l.filterTypeChanged (filterType.load()); });
    if ((bits & dirtyDriveValue) != 0)
        listeners.call ([this] (Listener& l) { l.driveValueChanged (driveValue.load()); });
    if ((bits & dirtyDriveMix) != 0)
        listeners.call ([this] (Listener& l) { l.driveMixChanged (driveMix.load()); });
    if ((bits & dirtyDriveActive) != 0)
        listeners.call ([this] (Listener& l) { l.driveActiveChanged (driveActive.load()); });
    if ((bits & dirtyDriveLink) != 0)
        listeners.call ([this] (Listener& l) { l.driveLinkChanged (driveLink.load()); });
    if ((bits & dirtyDriveStereo) != 0)
        listeners.call ([this] (Listener& l) { l.driveStereoChanged (driveStereo.load()); });
    if ((bits & dirtySmooth) != 0)
        listeners.call ([this] (Listener& l) { l.smoothChanged (smooth.load()); });
    if ((bits & dirtyShuffle) != 0)
        listeners.call ([this] (Listener& l) { l.shuffleChanged (shuffle.load()); });
    if ((bits & dirtyBypass) != 0)
        listeners.call ([this] (Listener& l) { l.bypassChanged (bypass.load()); });
    if ((bits & dirtyStereoSequencer) != 0)
        listeners.call ([this] (Listener& l) { l.stereoSequencerActiveChanged (stereoSequencerActive.load()); });
    if ((bits & dirtyMotion) != 0)
        listeners.call ([this] (Listener& l) { l.motionChanged (motion.load()); });
    if ((bits & dirtyQuantization) != 0)
        listeners.call ([this] (Listener& l) { l.quantizationChanged (quantization.load(), triplet.load()); });
}

void QLSequencer::notifyFilterRange()
{
    // One load supplies both limits, so listeners receive a pair that was stored together.
    const auto [minHz, maxHz] = unpackRange (filterFrequencyRange.load());

    // The limits are copied into named captures because C++17 does not let a lambda capture
    // structured bindings directly.
    listeners.call (
        [lo = minHz, hi = maxHz] (Listener& l)
        {
            l.minFilterFrequencyChanged (lo);
            l.maxFilterFrequencyChanged (hi);
        });
}

//==============================================================================
void QLSequencer::setSequenceRange (juce::Range<unsigned char> range, bool)
{
    auto start = (int) range.getStart();
    auto end = (int) range.getEnd();

    // An unchanged range returns here, before the clocks are restarted or listeners are called.
    if (start == (int) rangeStart.load() && end == (int) rangeEnd.load())
        return;

    const EditScope scope (*this);
    restartInfinity();

    const int steps = numSteps.load();

    // The end is the index of the last step played, so it must stay below the step count. With 8
    // steps, 4..12 becomes 4..7, and 10..12 becomes 7..7.
    if (end >= steps)
    {
        end = steps - 1;
        start = std::min (start, end);
    }

    rangeStart.store ((juce::uint8) start);
    rangeEnd.store ((juce::uint8) end);
    playhead->setSequenceRange ((float) start, (float) std::max (start, end));

    // Listeners get the stored range, which may be shorter than the one requested.
    listeners.call ([this] (Listener& l) { l.sequenceRangeChanged (getSequenceRange()); });
}

juce::Range<unsigned char> QLSequencer::getSequenceRange() const noexcept
{
    return { rangeStart.load(), rangeEnd.load() };
}

//==============================================================================
uint64_t QLSequencer::packRange (float minHz, float maxHz) noexcept
{
    // Both limits share one 64-bit value so that a single atomic store changes them together.
    // Their bit patterns are copied, not converted: 50 is 0x42480000 and 1001 is 0x447A4000,
    // packed as 0x42480000447A4000. The minimum goes into the upper half, and unpackRange relies
    // on that order.
    uint32_t lo = 0, hi = 0;
    std::memcpy (&lo, &minHz, sizeof (lo));
    std::memcpy (&hi, &maxHz, sizeof (hi));
    return (uint64_t (lo) << 32) | uint64_t (hi);
}

std::pair<float, float> QLSequencer::unpackRange (uint64_t packed) noexcept
{
    const auto lo = uint32_t (packed >> 32), hi = uint32_t (packed & 0xffffffffu);
    float minHz = 0.0f, maxHz = 0.0f;
    std::memcpy (&minHz, &lo, sizeof (minHz));
    std::memcpy (&maxHz, &hi, sizeof (maxHz));
    return { minHz, maxHz };
}

float QLSequencer::getMinFilterFrequency() const noexcept
{
    return unpackRange (filterFrequencyRange.load()).first;
}

float QLSequencer::getMaxFilterFrequency() const noexcept
{
    return unpackRange (filterFrequencyRange.load()).second;
}

bool QLSequencer::isEffectLoaded (int effectIndex) const noexcept
{
    // The bounds are tested before the array is read, so an unknown slot counts as not loaded.
    return effectIndex >= 0 && effectIndex < numEffectSlots && effectLoaded[(size_t) effectIndex].load();
}

float QLSequencer::getEffectControl (int effectIndex, int control) const noexcept
{
    // An unknown slot or control reads as 0, which cannot be told apart from a stored 0.
    if (effectIndex < 0 || effectIndex >= numEffectSlots || control < 0 || control >= numEffectControls)
        return 0.0f;

    return effectControls[(size_t) effectIndex][(size_t) control].load();
}

int QLSequencer::getDriveLatencySamples() const noexcept
{
    // The left processor answers for the drive as a whole; the latency is 0 while it has no
    // engine.
    return driveProcessorLeft->hasEngine() ? driveProcessorLeft->getLatencySamples() : 0;
}
