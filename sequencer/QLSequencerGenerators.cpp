// The generators of QLSequencer: random and remixed patterns and curves, complexity, the momentary remix and
// reset. Each runs on the message thread; asked for elsewhere, it leaves a request for the sequencer timer.

#include "sequencer/QLSequencer.h"

#include "core/QLProcessor.h"
#include "dsp/QLDriveProcessor.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

namespace
{
    /** The engine of the steps remix, shared by every instance in the process and used on the message
        thread only. */
    std::mt19937& remixEngine()
    {
        // The lambda runs once, on the first call, and C++ makes that initialisation thread-safe.
        // Later draws change the engine without a lock, which is why the callers must stay on one
        // thread.
        static std::mt19937 engine = []
        {
            std::mt19937::result_type seed = 0;

            try
            {
                std::random_device device;
                seed = device();
            }
            catch (...)
            {
                // Some standard libraries have no usable random device.
                seed = (std::mt19937::result_type) juce::Random::getSystemRandom().nextInt64();
            }

            return std::mt19937 (seed);
        }();

        return engine;
    }

    /** Forward Fisher-Yates: for each position i but the last, j uniform in 0..remaining - 1 and entries i
        and i + j swapped. */
    template <typename Engine>
    void shuffleForward (int* values, int count, Engine& engine)
    {
        // A count of 0 or 1 makes no pass and draws nothing. With count 4 and i = 1 the pick is
        // 0..2, so entry 1 swaps with one of 1..3; picking 0 leaves it in place and has to stay
        // possible for a uniform shuffle.
        for (int i = 0; i + 1 < count; ++i)
        {
            std::uniform_int_distribution<int> pick (0, count - 1 - i);
            std::swap (values[i], values[i + pick (engine)]);
        }
    }

    /** A minimal-standard engine seeded from a 32-bit value taken as unsigned (0 modulo the modulus gives 1). */
    std::minstd_rand minimalStandard (int value)
    {
        // A purely multiplicative generator stays at 0 forever once its state is 0, so the seed
        // must end up in 1..modulus - 1. For example, -1 becomes 4294967295, which leaves 1 modulo
        // 2147483647.
        constexpr auto modulus = (uint32_t) std::minstd_rand::modulus;
        const auto seed = (uint32_t) value % modulus;
        return std::minstd_rand (seed == 0 ? 1u : seed);
    }

    // Writes the identity order 0..count - 1. The resize stays within the reserved capacity as
    // long as count does not exceed maxSteps, so callers clamp it first.
    void fillOrder (std::vector<int>& order, int count)
    {
        order.resize ((size_t) count);
        std::iota (order.begin(), order.end(), 0);
    }

    /** round (v x g) / g, halves away from zero. */
    float snapToGrid (float v, int grid)
    {
        // With grid 8, 0.3 becomes 2.4, rounds to 2 and gives 0.25.
        return (float) std::round (v * (float) grid) / (float) grid;
    }
} // namespace

//==============================================================================
void QLSequencer::reserveGeneratorStorage()
{
    // Orders never hold more than 64 entries: refilling and restoring them never allocates.
    for (auto* order : { &remixOrderLeft, &remixOrderRight, &remixBackupOrderLeft, &remixBackupOrderRight })
        order->reserve ((size_t) maxSteps);
}

QLSequencer::Step QLSequencer::getSourceStep (bool leftSequence, int index) const noexcept
{
    // An index outside the array reads the nearest end entry instead of memory beyond it.
    const auto i = (size_t) std::clamp (index, 0, maxSteps - 1);
    return leftSequence ? sourceStepsLeft[i] : sourceStepsRight[i];
}

//==============================================================================
void QLSequencer::generateRandomSequence()
{
    // The mode is read once so that the checks below all decide on the same value, even if it
    // changes meanwhile.
    const auto currentMode = mode.load();

    if (currentMode == Mode::snake)
        return;

    if (! QLProcessor::isMessageThreadOutsideAudio())
    {
        // A flag rather than a counter: several requests made before the timer looks collapse into
        // one new pattern.
        pendingRandomRequest.store (true);
        return;
    }

    if (currentMode == Mode::draw)
    {
        generateDrawSequence();
        return;
    }

    // Scopes nest here: captureSourcePattern and updateSequenceForComplexityChanged open their own
    // on the same sequencer, so EditScope must tolerate re-entry.
    const EditScope scope (*this);
    const int n = numSteps.load();

    if (randomMode.load() == QLRandomMode::remix)
    {
        // A quarter of the steps is moved, but never fewer than two are asked for, since one step
        // has nothing to trade with: 16 steps give 4, 12 give 3, 11 give 2.
        const auto count = n >= 12 ? n / 4 : 2;
        remixSteps (stepsLeft, count);
        remixSteps (stepsRight, count);
        // The remixed steps become the source as they stand, bypass flags included. Complexity is
        // not applied again on this path.
        captureSourcePattern();
    }
    else
    {
        const bool binary = currentMode == Mode::binary;

        // Both channels are filled, so switching the stereo sequencer on finds a pattern on the right too.
        for (auto* steps : { &stepsLeft, &stepsRight })
        {
            // Only the steps in use are drawn; entries from n upwards keep their old contents.
            for (int i = 0; i < n; ++i)
            {
                auto& step = (*steps)[(size_t) i];

                if (step.locked)
                    continue;

                // Locked steps are skipped before the draw. For binary, nextFloat lies in 0 up to
                // but not including 1, so the 0.5 threshold splits it evenly.
                const auto r = random.nextFloat();
                step.normalizedCutoff = binary ? (r >= 0.5f ? 1.0 : 0.0) : (double) r;
                step.bypassed = false;
            }
        }

        // The capture must come first: the update begins by copying the source over the live
        // steps, so the other way round the new values would be lost.
        captureSourcePattern();
        updateSequenceForComplexityChanged();
    }

    listeners.call ([] (Listener& l) { l.sequencePatternChanged(); });
}

// Rotates the records of up to count randomly chosen unlocked steps by one place. Only unlocked
// records travel, so every lock stays at its position.
void QLSequencer::remixSteps (Steps& steps, int count)
{
    std::array<int, maxSteps> unlocked {};
    int numUnlocked = 0;
    const int n = std::clamp ((int) numSteps.load(), 0, maxSteps);

    for (int i = 0; i < n; ++i)
        if (! steps[(size_t) i].locked)
            unlocked[(size_t) numUnlocked++] = i;

    // The whole list is shuffled and its first m entries are then used, which gives a random
    // choice without repeats.
    shuffleForward (unlocked.data(), numUnlocked, remixEngine());

    const auto m = std::min (count, numUnlocked);

    if (m < 2)
        return;

    // Each chosen step takes the record of the next one; the last takes the first's.
    const auto first = steps[(size_t) unlocked[0]];

    // With 3, 7, 1 chosen, step 3 takes 7's record, 7 takes 1's, and 1 takes what 3 held. The
    // saved copy is needed because step 3 is overwritten in the first pass.
    for (int k = 0; k + 1 < m; ++k)
        steps[(size_t) unlocked[(size_t) k]] = steps[(size_t) unlocked[(size_t) k + 1]];

    steps[(size_t) unlocked[(size_t) m - 1]] = first;
}

// Makes the live pattern the baseline that complexity is calculated from, and draws a new order in
// which gated steps get bypassed. The order is kept until the next capture, so moving complexity
// up and down silences the same steps each time.
void QLSequencer::captureSourcePattern()
{
    const EditScope scope (*this);

    sourceStepsLeft = stepsLeft;
    sourceStepsRight = stepsRight;

    const int n = std::clamp ((int) numSteps.load(), 0, maxSteps);
    fillOrder (remixOrderLeft, n);
    fillOrder (remixOrderRight, n);

    // Each channel gets its own seed, so left and right do not share a bypass order.
    juce::Random seeds;
    auto leftEngine = minimalStandard (seeds.nextInt());
    auto rightEngine = minimalStandard (seeds.nextInt());
    shuffleForward (remixOrderLeft.data(), n, leftEngine);
    shuffleForward (remixOrderRight.data(), n, rightEngine);
}

//==============================================================================
void QLSequencer::setComplexity (double value, bool fromHost, bool updatePattern)
{
    if (! std::isfinite (value))
        return;

    // The detour through float drops the digits a float parameter cannot carry, so a value the
    // host hands back compares equal to the stored one below.
    const auto c = (double) (float) std::clamp (value, 0.0, 1.0);

    // Only a change that rebuilds the pattern needs the message thread; with updatePattern false
    // the call carries on from wherever it was made.
    if (updatePattern && ! QLProcessor::isMessageThreadOutsideAudio())
    {
        // The flag is set before the value, so whoever finds the pending value also finds that the
        // host is still to be told.
        if (! fromHost)
            pendingComplexityNotifyHost.store (true);

        pendingComplexity.store (c);
        return;
    }

    // A direct edit cancels a deferred request; a host's own change leaves it.
    if (! fromHost)
    {
        pendingComplexity.store (-1.0);
        pendingComplexityNotifyHost.store (false);
    }

    // The comparison comes after the cancellation above, so a direct edit to the value already in
    // force still withdraws a deferred one.
    if (c == complexity.load())
        return;

    const EditScope scope (*this);
    complexity.store (c);
    listeners.call ([c] (Listener& l) { l.complexityChanged (c); });

    // A change that came from the host is not echoed back to it.
    if (! fromHost)
        notifyHostParameter (HostParameter::complexity, (float) c);

    // In snake mode the new value is stored and announced, but no pattern is touched.
    if (updatePattern && mode.load() != Mode::snake)
        updateSequenceForComplexityChanged();
}

// Rebuilds the live pattern from the source each time instead of altering the last result, so
// repeated changes do not add up and returning to an earlier complexity returns the earlier
// pattern.
void QLSequencer::updateSequenceForComplexityChanged()
{
    const EditScope scope (*this);
    const auto c = complexity.load();

    if (mode.load() == Mode::draw)
    {
        DrawCurves copy;

        {
            // The lock covers only the copy; the curves are calculated on the copy and handed back
            // through setDrawCurves.
            const juce::ScopedLock sl (drawLock);
            copy = drawCurves;
        }

        copy.left = applyComplexityToShape (copy.sourceLeft, (float) c);

        // In mono the right curve is left as it was.
        if (stereoSequencerActive.load())
            copy.right = applyComplexityToShape (copy.sourceRight, (float) c);

        setDrawCurves (copy);
        listeners.call ([] (Listener& l) { l.sequencePatternChanged(); });
        return;
    }

    // This also wipes the bypass flags and the pulled values of the previous complexity.
    stepsLeft = sourceStepsLeft;
    stepsRight = sourceStepsRight;

    const int n = std::clamp ((int) numSteps.load(), 0, maxSteps);
    // Binary values are only on or off and cannot be drawn towards a mean, so that mode is gated
    // even with flow switched on.
    const bool gated = ! flowMode.load() || mode.load() == Mode::binary;

    const auto apply = [&] (Steps& steps, const Steps& source, const std::vector<int>& order)
    {
        // With 16 steps and complexity 0.55 the count is 16 - 15 x 0.55 = 7.75, rounded to 8
        // steps.
        if (gated)
        {
            // Complexity 1 bypasses one step, 0 all of them, in remix order; locked steps stay.
            const auto k = (int) std::nearbyint ((float) n - (float) (n - 1) * (float) c);
            // The order may be shorter than k: with no steps and complexity 1, k is still 1 while
            // the order is empty.
            const auto count = std::min ((size_t) std::max (k, 0), order.size());

            for (size_t j = 0; j < count; ++j)
            {
                const auto index = order[j];

                // A locked step uses up its place in the order and is not replaced by a later one,
                // so fewer than k steps may end up bypassed.
                if (index >= 0 && index < maxSteps && ! steps[(size_t) index].locked)
                    steps[(size_t) index].bypassed = true;
            }

            return;
        }

        // Flow: every unlocked value is pulled towards the mean of the unlocked values.
        double sum = 0.0;
        int count = 0;

        for (int i = 0; i < n; ++i)
        {
            if (! source[(size_t) i].locked)
            {
                sum += source[(size_t) i].normalizedCutoff;
                ++count;
            }
        }

        // The 0.5 only avoids a division by zero: with no unlocked step the loop below writes
        // nothing.
        const auto mean = count > 0 ? sum / count : 0.5;

        // Values 0.2 and 0.8 have mean 0.5; complexity 0.5 turns them into 0.35 and 0.65, 1 leaves
        // them alone and 0 puts both on 0.5.
        for (int i = 0; i < n; ++i)
            if (! steps[(size_t) i].locked)
                steps[(size_t) i].normalizedCutoff = mean + (source[(size_t) i].normalizedCutoff - mean) * c;
    };

    apply (stepsLeft, sourceStepsLeft, remixOrderLeft);
    apply (stepsRight, sourceStepsRight, remixOrderRight);

    listeners.call ([] (Listener& l) { l.sequencePatternChanged(); });
}

//==============================================================================
void QLSequencer::generateDrawSequence()
{
    const EditScope scope (*this);
    DrawCurves copy;

    {
        const juce::ScopedLock sl (drawLock);
        copy = drawCurves;
    }

    // Without a source yet, the curves now in use become it, so a remix has points to work on and
    // later complexity changes have a baseline.
    if (! copy.sourceValid)
    {
        copy.sourceLeft = copy.left;
        copy.sourceRight = copy.right;
        copy.sourceValid = true;
    }

    generateDrawCurve (copy, copy.sourceLeft, copy.left);

    if (stereoSequencerActive.load())
        generateDrawCurve (copy, copy.sourceRight, copy.right);

    setDrawCurves (copy);
    listeners.call ([] (Listener& l) { l.sequencePatternChanged(); });
}

// Changes the source in place, then derives the result from it at the current complexity. Random
// mode builds new points; remix mode moves the values of some existing ones.
void QLSequencer::generateDrawCurve (const DrawCurves& settings, QLDraw::Shape& source, QLDraw::Shape& result)
{
    if (randomMode.load() == QLRandomMode::random)
    {
        const int n = numSteps.load();
        const auto clamped = std::clamp (n, 2, 31);
        // One more point than segments. Snapping caps the segments at the grid count, so points do
        // not crowd onto one grid line: 16 steps on an 8-line grid give 9 points at 0, 1/8 and so
        // on up to 1.
        const auto numPoints = (settings.snapX ? std::min (clamped, settings.gridX) : clamped) + 1;

        source.length = n;
        source.numPoints = numPoints;

        for (int i = 0; i < numPoints; ++i)
        {
            auto& p = source.points[(size_t) i];
            const auto x = (float) i / (float) (numPoints - 1);
            p.x = settings.snapX ? snapToGrid (x, settings.gridX) : x;
            const auto y = random.nextFloat();
            p.y = settings.snapY ? snapToGrid (y, settings.gridY) : y;
            // The draw is stretched from 0..1 to -1..1.
            p.curve = 2.0f * random.nextFloat() - 1.0f;
        }

        // The curve joins itself.
        source.points[(size_t) numPoints - 1].y = source.points[0].y;
    }
    else
    {
        const auto numPoints = std::clamp (source.numPoints, QLDraw::Shape::minPoints, QLDraw::Shape::maxPoints);
        // Exact equality works because closing a curve copies the first y into the last point
        // unchanged.
        const bool closed = source.points[(size_t) numPoints - 1].y == source.points[0].y;
        // The closing point of a closed curve is left out of the choice: it follows point 0 at the
        // end, so a value moved into it would be lost.
        const auto count = closed ? numPoints - 1 : numPoints;
        const auto m = std::min (count < 12 ? 2 : count / 4, count);

        std::array<int, QLDraw::Shape::maxPoints> order {};
        std::iota (order.begin(), order.begin() + count, 0);

        // A partial shuffle: only the first m entries are settled, which is enough to pick m
        // different points.
        for (int i = 0; i < m; ++i)
            std::swap (order[(size_t) i], order[(size_t) (i + random.nextInt (count - i))]);

        if (m >= 2)
        {
            // The (y, curve) pairs travel along the chosen points; x stays.
            auto& firstPoint = source.points[(size_t) order[0]];
            const auto firstY = firstPoint.y, firstCurve = firstPoint.curve;

            for (int k = 0; k + 1 < m; ++k)
            {
                auto& to = source.points[(size_t) order[(size_t) k]];
                const auto& from = source.points[(size_t) order[(size_t) k + 1]];
                to.y = from.y;
                to.curve = from.curve;
            }

            auto& lastChosen = source.points[(size_t) order[(size_t) m - 1]];
            lastChosen.y = firstY;
            lastChosen.curve = firstCurve;
        }

        // Point 0 may just have received another y, so the joint has to be made again.
        if (closed)
            source.points[(size_t) numPoints - 1].y = source.points[0].y;
    }

    // A complexity still waiting for the timer takes precedence, so the new curve already matches
    // the value last asked for.
    const auto pending = pendingComplexity.load();
    result = applyComplexityToShape (source, (float) (pending >= 0.0 ? pending : complexity.load()));
}

//==============================================================================
void QLSequencer::applyMomentaryRemix (bool on)
{
    if (! QLProcessor::isMessageThreadOutsideAudio())
    {
        // The pattern may only change on the message thread: the timer carries this out.
        pendingMomentaryRemix.store (on ? 1 : 0);
        return;
    }

    // A call carried out here replaces any request still waiting; -1 stands for none, 0 for off
    // and 1 for on.
    pendingMomentaryRemix.store (-1);

    const EditScope scope (*this);

    // A pending infinity regeneration would overwrite what the remix keeps or shows.
    if (mode.load() == Mode::draw || remixSaved.load())
        infinityCycleDone.store (0);

    if (on)
    {
        // Only the first activation saves. Further ones remix again but keep the original backup,
        // so release returns to the pattern before them all.
        if (! remixBackupValid)
        {
            // Release goes by this flag and not by the mode at that time, so it restores the kind
            // of pattern that was saved.
            remixStartedInDraw = mode.load() == Mode::draw;

            if (remixStartedInDraw)
            {
                DrawCurves copy;

                {
                    const juce::ScopedLock sl (drawLock);
                    copy = drawCurves;
                }

                // What the view shows: curves built at a pending complexity.
                if (const auto pending = pendingComplexity.load(); pending >= 0.0)
                {
                    copy.left =
                        applyComplexityToShape (copy.sourceValid ? copy.sourceLeft : copy.left, (float) pending);

                    if (stereoSequencerActive.load())
                        copy.right =
                            applyComplexityToShape (copy.sourceValid ? copy.sourceRight : copy.right, (float) pending);
                }

                // The curves are written before the atomic flag is set, so code that acts on the
                // flag finds them complete.
                remixSavedDrawCurves = copy;
                remixBackupValid = true;
                remixSaved.store (true);
            }
        }

        momentaryRemixActive.store (true);

        if (remixStartedInDraw)
        {
            generateDrawSequence();
            return;
        }

        if (! remixBackupValid)
        {
            // Source and orders are saved with the steps because the generation below replaces all
            // of them through captureSourcePattern.
            remixBackupLeft = stepsLeft;
            remixBackupRight = stepsRight;
            remixBackupSourceLeft = sourceStepsLeft;
            remixBackupSourceRight = sourceStepsRight;
            remixBackupOrderLeft = remixOrderLeft;
            remixBackupOrderRight = remixOrderRight;
            remixBackupValid = true;
        }

        generateRandomSequence();
        return;
    }

    // Release without a backup changes nothing, so a stray or repeated one is harmless to the
    // pattern.
    if (! remixBackupValid)
        return;

    momentaryRemixActive.store (false);

    if (remixStartedInDraw)
    {
        setDrawCurves (remixSavedDrawCurves);
        remixBackupValid = false;
        remixSaved.store (false);
    }
    else
    {
        stepsLeft = remixBackupLeft;
        stepsRight = remixBackupRight;
        sourceStepsLeft = remixBackupSourceLeft;
        sourceStepsRight = remixBackupSourceRight;
        remixOrderLeft = remixBackupOrderLeft;
        remixOrderRight = remixBackupOrderRight;
        remixBackupOrderLeft.clear();
        remixBackupOrderRight.clear();
        remixBackupValid = false;
    }

    listeners.call ([] (Listener& l) { l.sequencePatternChanged(); });
}

// Ends the remix without restoring: the current pattern stays and the backup is dropped. Waiting
// requests are withdrawn too, so a later timer pass does not act on them.
void QLSequencer::discardMomentaryRemix()
{
    const EditScope scope (*this);

    pendingMomentaryRemix.store (-1);
    pendingRemixEnd.store (false);
    momentaryRemixActive.store (false);

    // Emptied, not freed: this may run on a host thread.
    remixBackupOrderLeft.clear();
    remixBackupOrderRight.clear();
    remixBackupValid = false;
    remixSaved.store (false);
}

//==============================================================================
void QLSequencer::reset()
{
    const auto currentMode = mode.load();

    if (currentMode == Mode::snake)
        return;

    if (currentMode == Mode::draw)
    {
        DrawCurves copy;

        {
            const juce::ScopedLock sl (drawLock);
            copy = drawCurves;
        }

        // Shapes only: the snap and grid settings in the copy go back unchanged.
        copy.left = copy.right = copy.sourceLeft = copy.sourceRight = QLDraw::Shape();
        setDrawCurves (copy);
        return;
    }

    const EditScope scope (*this);

    // The whole array is refilled, not just the steps in use, and locked steps are replaced like
    // the others.
    stepsLeft.fill (Step {});
    stepsRight = stepsLeft;
    sourceStepsLeft = stepsLeft;
    sourceStepsRight = stepsLeft;

    driveProcessorLeft->requestReset();
    driveProcessorRight->requestReset();
    widenerResetRequest.store (true);

    listeners.call ([] (Listener& l) { l.sequencePatternChanged(); });
}
