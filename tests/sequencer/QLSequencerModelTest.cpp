/*
 * Checks the sequencer's in-memory model through its own calls: the starting values, when an edit
 * reaches the audio side, how bad input is repaired and who hears of a change. A pattern edit is
 * published when the outermost edit bracket closes, then taken with acquirePattern and read
 * through getAudioPattern, so several tests look at both ends of that path. The tests that need a
 * sequencer build their own processor, so no state passes between them. Listeners and hooks are
 * locals of the test and are detached before they go out of scope.
 */
#include "QLSequencerTestRig.h"

#include "ui/draw/QLDrawPluckShape.h"

#include "QLBareProcessor.h"
#include "QLTestSupport.h"

#include <cmath>
#include <limits>

namespace
{
    using SequencerModel = qltest::MessageThreadTest;
    constexpr float nanF = std::numeric_limits<float>::quiet_NaN();

    // Keeps pattern and range notices apart, so a test can show that one kind of edit does not
    // raise the other. The sequencer outlives the counter in these tests, so removeListener has to
    // come before the end of the test body.
    struct PatternCounter : QLSequencer::Listener
    {
        void sequencePatternChanged() override { ++patterns; }
        void sequenceRangeChanged (juce::Range<unsigned char> r) override { ranges.push_back (r); }
        int patterns = 0;
        std::vector<juce::Range<unsigned char>> ranges;
    };
} // namespace

TEST_F (SequencerModel, NewSequencerDefaults)
{
    qltest::BareProcessor p;
    auto& s = p.getManager().getSequencer();

    // The pattern has to be acquired before getAudioPattern is read. The assert ends the test
    // here, because the checks below would mean nothing without a published pattern.
    ASSERT_TRUE (s.acquirePattern());
    const auto& a = s.getAudioPattern();
    EXPECT_EQ (a.numSteps, 16);
    EXPECT_EQ (a.rangeStart, 0);
    EXPECT_EQ (a.rangeEnd, 15);
    EXPECT_EQ (a.motion, 0);
    EXPECT_TRUE (a.stereo);
    EXPECT_FALSE (a.driveActive);
    EXPECT_EQ (a.driveMix, 0.45f);
    EXPECT_EQ (a.shuffle, 0.0);
    // A new sequencer publishes 0.0 for its steps. This differs from loading a state without step
    // attributes, which gives 0.5.
    for (int i = 0; i < QLSequencer::numPublishedSteps; ++i)
    {
        EXPECT_EQ (a.values[(size_t) i], 0.0);
        EXPECT_FALSE (a.bypassed[(size_t) i]);
    }

    const auto curves = s.getDrawCurves();
    const auto pluck = QLDraw::makePluck4Shape();
    EXPECT_EQ (curves.left, pluck);
    EXPECT_EQ (curves.right, pluck);
    EXPECT_EQ (curves.sourceLeft, pluck);
    EXPECT_EQ (curves.sourceRight, pluck);
    EXPECT_TRUE (curves.sourceValid);
    EXPECT_EQ (curves.gridX, 16);
    EXPECT_EQ (curves.gridY, 8);

    EXPECT_EQ (s.getMode(), QLSequencer::Mode::steps);
    EXPECT_EQ (s.getQuantization(), 5);
    EXPECT_EQ (p.getPlayhead().getQuantizationIndex(), 5) << "the step clock runs on the sequencer's division";
    EXPECT_EQ (s.getMinFilterFrequency(), 50.0f);
    EXPECT_EQ (s.getMaxFilterFrequency(), 1001.0f);
    EXPECT_EQ (s.getFilterResonance(), 7.0f);
    EXPECT_EQ (s.getDryWet(), 1.0);
    EXPECT_EQ (s.getSmooth(), 0.5);
    EXPECT_EQ (s.getDriveValue(), 0.7f);
    // The getter returns a double that holds the float 0.55f. Comparing with the double literal
    // 0.55 would fail, since the two differ after about eight digits.
    EXPECT_EQ (s.getComplexity(), (double) 0.55f);
    EXPECT_TRUE (s.isEffectLoaded (0));
    EXPECT_EQ (s.getEffectControl (0, 1), 0.65f);
    EXPECT_EQ (s.getEffectControl (0, 6), 0.7f);
    EXPECT_EQ (s.getPlayingStep(), 0);
    EXPECT_EQ (s.getPlayPosition(), -1.0);

    EXPECT_EQ (s.getDriveLatencySamples(), 0) << "no engine before prepare";
    p.prepareToPlay (48000.0, 512);
    EXPECT_EQ (s.getDriveLatencySamples(), 6);
    EXPECT_EQ (p.getLatencySamples(), 6);
}

TEST_F (SequencerModel, OutermostEditPublishesOnce)
{
    qltest::BareProcessor p;
    auto& s = p.getManager().getSequencer();
    int publications = 0;
    // The hook captures a local by reference while the sequencer lives longer, so it is cleared at
    // the end of the test.
    s.setPublicationHook ([&] { ++publications; });

    {
        const QLSequencer::EditScope outer (s);
        {
            // Closing the inner scope must not publish while the outer one is open. The audio side
            // would otherwise see a half-finished edit.
            const QLSequencer::EditScope inner (s);
        }
        EXPECT_EQ (publications, 0);
    }
    EXPECT_EQ (publications, 1);

    (void) s.getStepPatternState();
    EXPECT_EQ (publications, 2) << "a reading bracket publishes too";

    s.setSequenceRange ({ 2, 5 });
    EXPECT_EQ (publications, 3);
    s.setFilterDryWet (0.3); // controls are read live, not published
    EXPECT_EQ (publications, 3);
    s.setPublicationHook (nullptr);
}

TEST_F (SequencerModel, RestoreStepPatternState)
{
    qltest::BareProcessor p;
    auto& s = p.getManager().getSequencer();
    PatternCounter counter;
    s.addListener (&counter);
    // A range other than the default shows that the restore below leaves it alone. It also shows
    // that a range change is not counted as a pattern change, because the counter is already
    // attached here.
    s.setSequenceRange ({ 3, 9 });

    auto state = s.getStepPatternState();
    state.left[4] = { true, true, 0.25 };
    state.right[63].normalizedCutoff = 0.75;
    state.remixOrderLeft = { 3, 1, 2 };
    s.restoreStepPatternState (state);
    s.removeListener (&counter);

    EXPECT_EQ (counter.patterns, 1);
    EXPECT_EQ (s.getStep (true, 4), (QLSequencer::Step { true, true, 0.25 }));
    EXPECT_EQ (s.getStep (false, 63).normalizedCutoff, 0.75);
    EXPECT_EQ (s.getStepPatternState().remixOrderLeft, (std::vector<int> { 3, 1, 2 }));
    EXPECT_EQ (s.getNumSteps(), 16);
    EXPECT_EQ (s.getSequenceRange(), (juce::Range<unsigned char> (3, 9)));

    ASSERT_TRUE (s.acquirePattern());
    EXPECT_EQ (s.getAudioPattern().values[4], 0.25);
    EXPECT_TRUE (s.getAudioPattern().bypassed[4]);
    // The published pattern puts the left steps first and the right ones after them, so right step
    // 63 sits at 64 + 63 = 127.
    EXPECT_EQ (s.getAudioPattern().values[127], 0.75);
    EXPECT_EQ (s.getAudioPattern().rangeStart, 3);
}

TEST_F (SequencerModel, SetDrawCurvesSanitises)
{
    qltest::BareProcessor p;
    auto& s = p.getManager().getSequencer();

    QLSequencer::DrawCurves c;
    c.left.numPoints = 40;
    c.left.length = 1;
    c.right.numPoints = 4;
    // The first point is moved to x = 0 and its NaN values are replaced: y becomes 0.5 and the
    // third value 0.
    c.right.points[0] = { 0.3f, nanF, nanF };
    c.right.points[1] = { 0.5f, 0.1f, 0.2f };
    // This x lies behind the previous point's 0.5. Points must run forward, so it is pushed to
    // just after it, 0.5 + 0.001 / 16 = 0.5000625.
    c.right.points[2] = { 0.4f, 0.2f, 0.0f };
    c.right.points[3] = { 1.0f, 0.3f, 0.0f };
    c.gridX = 0;
    c.gridY = 100;
    s.setDrawCurves (c);

    auto stored = s.getDrawCurves();
    EXPECT_EQ (stored.left.numPoints, 32);
    EXPECT_EQ (stored.left.length, 2);
    EXPECT_EQ (stored.right.points[0], (QLDraw::Point { 0.0f, 0.5f, 0.0f }));
    EXPECT_EQ (stored.right.points[1].x, 0.5f);
    EXPECT_EQ (stored.right.points[2].x, 0.5f + 0.001f / 16.0f);
    EXPECT_EQ (stored.gridX, 1);
    EXPECT_EQ (stored.gridY, 64);
    EXPECT_TRUE (stored.sourceValid);
    EXPECT_EQ (stored.sourceLeft, stored.left) << "sources copy the sanitised curves";
    EXPECT_EQ (stored.sourceRight, stored.right);

    // Valid sources are kept (sanitised).
    QLSequencer::DrawCurves d;
    d.sourceValid = true;
    d.sourceLeft.points[0].y = 0.9f;
    d.sourceRight.numPoints = 50;
    s.setDrawCurves (d);
    stored = s.getDrawCurves();
    EXPECT_EQ (stored.sourceLeft.points[0].y, 0.9f);
    EXPECT_EQ (stored.sourceRight.numPoints, 32);
    // A default shape passes through the sanitising unchanged. The left curve is also not
    // overwritten by the valid source that came with it.
    EXPECT_EQ (stored.left, QLDraw::Shape());
}

TEST (SequencerComplexity, ApplyComplexityToShape)
{
    QLDraw::Shape loop;
    loop.numPoints = 3;
    loop.points[0] = { 0.0f, 0.2f, 0.0f };
    loop.points[1] = { 0.5f, 0.8f, 0.0f };
    loop.points[2] = { 1.0f, 0.2f, 0.0f };

    // Complexity scales the distance of a point from the mean. With the closing 0.2 left out the
    // mean is (0.2 + 0.8) / 2 = 0.5; counting it would give 0.4.
    const auto flat = QLSequencer::applyComplexityToShape (loop, 0.0f);
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ (flat.points[(size_t) i].y, 0.5f) << "the repeated end value counts once";

    // Half the distance remains: 0.5 - 0.5 * 0.3 = 0.35 and 0.5 + 0.5 * 0.3 = 0.65.
    const auto half = QLSequencer::applyComplexityToShape (loop, 0.5f);
    EXPECT_FLOAT_EQ (half.points[0].y, 0.35f);
    EXPECT_FLOAT_EQ (half.points[1].y, 0.65f);

    EXPECT_EQ (QLSequencer::applyComplexityToShape (loop, 1.0f), loop);
    // Amounts above 1 do not exaggerate the shape, and NaN leaves it as it is.
    EXPECT_EQ (QLSequencer::applyComplexityToShape (loop, 3.0f), loop);
    EXPECT_EQ (QLSequencer::applyComplexityToShape (loop, nanF), loop);

    auto broken = loop;
    broken.points[1].y = nanF;
    EXPECT_FLOAT_EQ (QLSequencer::applyComplexityToShape (broken, 0.0f).points[1].y, 0.35f)
        << "sanitised first: NaN reads 0.5, mean of 0.2 and 0.5";
}

TEST_F (SequencerModel, SoundControlLimits)
{
    qltest::BareProcessor p;
    auto& s = p.getManager().getSequencer();

    struct Range
    {
        float minIn, maxIn, minOut, maxOut;
    };

    // In order: swapped ends are sorted, values outside 20 to 20001 are clamped, and a NaN end
    // falls back to the limit on its own side.
    for (const auto& r : { Range { 5000.0f, 100.0f, 100.0f, 5000.0f }, Range { 10.0f, 30000.0f, 20.0f, 20001.0f },
                           Range { nanF, 800.0f, 20.0f, 800.0f }, Range { 300.0f, nanF, 300.0f, 20001.0f } })
    {
        s.setFilterFrequencyRange (r.minIn, r.maxIn);
        EXPECT_EQ (s.getMinFilterFrequency(), r.minOut);
        EXPECT_EQ (s.getMaxFilterFrequency(), r.maxOut);
    }

    s.setSmooth (1.7);
    EXPECT_EQ (s.getSmooth(), 1.0);
    s.setShuffle (1.7);
    EXPECT_EQ (s.getShuffle(), 1.7) << "stored as given; the audio path clamps";
    s.setFilterDryWet (-0.5);
    EXPECT_EQ (s.getDryWet(), -0.5);

    s.setSignalChainOrder (4);
    // An order outside the accepted values is refused, not clamped, so the 4 set just before
    // stays.
    s.setSignalChainOrder (6);
    EXPECT_EQ (s.getSignalChainOrder(), 4);

    // Quantization: triplet flag, playhead division, clock restart.
    auto& ph = p.getPlayhead();
    const auto generation = s.getStepClockGeneration();
    s.setQuantization (2);
    EXPECT_TRUE (s.isTriplet());
    EXPECT_EQ (ph.getQuantizationIndex(), 2);
    EXPECT_GT (s.getStepClockGeneration(), generation);
    s.setQuantization (7);
    EXPECT_FALSE (s.isTriplet());
    // Index 0 is even like the triplets 2 and 12 tested here, yet it is no triplet.
    s.setQuantization (0);
    EXPECT_FALSE (s.isTriplet());
    s.setQuantization (12);
    EXPECT_EQ (s.getQuantization(), 12);
    EXPECT_TRUE (s.isTriplet());
    EXPECT_EQ (ph.getQuantizationIndex(), 0) << "an index past the table stays with the sequencer";

    const auto infinity = s.getInfinityClockGeneration();
    s.setMotion (2);
    EXPECT_GT (s.getInfinityClockGeneration(), infinity);
    s.setSequencerMode (QLSequencer::Mode::steps);
    // Two restarts have been asked for since the first reading, so the counter must have moved by
    // at least two.
    EXPECT_GT (s.getInfinityClockGeneration(), infinity + 1) << "the same mode still restarts";
}

TEST_F (SequencerModel, SequenceRangeIsClampedAndReachesThePlayhead)
{
    qltest::BareProcessor p;
    auto& s = p.getManager().getSequencer();
    auto& ph = p.getPlayhead();
    PatternCounter counter;
    s.addListener (&counter);

    // Both ends are step indexes and the end is included, unlike the usual half-open juce::Range.
    // With 16 steps the last index is 15, so 40 becomes 15.
    s.setSequenceRange ({ 3, 40 });
    EXPECT_EQ (s.getSequenceRange(), (juce::Range<unsigned char> (3, 15)));
    EXPECT_EQ (ph.getSequenceRange(), (juce::Range<double> (3.0, 15.0)));
    EXPECT_NE (ph.getPendingFlags() & QLPlayhead::rangeFlag, 0u);

    s.setSequenceRange ({ 3, 15 });
    EXPECT_EQ (counter.ranges.size(), 1u) << "an unchanged range notifies nobody";

    // The request is compared with the stored range before it is clamped: 3 to 20 differs from 3
    // to 15 and is announced, although the result is the same.
    s.setSequenceRange ({ 3, 20 });
    ASSERT_EQ (counter.ranges.size(), 2u) << "clamped back to the stored range, still announced";
    EXPECT_EQ (counter.ranges.back(), (juce::Range<unsigned char> (3, 15)));

    // Both ends lie past the last step and clamp to 15, which leaves a range of one step, not an
    // empty one.
    s.setSequenceRange ({ 20, 30 });
    EXPECT_EQ (s.getSequenceRange(), (juce::Range<unsigned char> (15, 15)));
    s.removeListener (&counter);
}
