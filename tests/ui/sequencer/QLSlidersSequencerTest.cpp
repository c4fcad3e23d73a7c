/*
 * Tests a lane of step bars by passing mouse events straight to its handlers and reading the
 * result from the sequencer, the undo history, the bars' properties and rendered pixels. A press
 * opens an undo transaction, the column under each event selects the step, the height gives the
 * value, and the release commits; hiding or destroying the lane has to commit as well. Model
 * changes reach the bars through notices or through the lane's timer callback, which the tests
 * call by hand where no notice comes. The fixture shares one bare processor between the lane and
 * the checks.
 */
#include "ui/sequencer/QLSlidersSequencer.h"
#include "core/QLUndoHistory.h"
#include "sequencer/QLSequencer.h"
#include "ui/sequencer/QLSequencerSliderLAF.h"
#include "ui/sequencer/QLStepBypassButton.h"

#include "../widgets/QLWidgetTestSupport.h"
#include "QLBareProcessor.h"
#include "QLTestSupport.h"

#include <memory>
#include <vector>

namespace
{
    using Mode = QLSequencer::Mode;
    using widgettest::leftButton;
    using widgettest::mouseEvent;

    /** One left lane of a bare sequencer, 640 x 200: 16 columns of 40 pixels, bars 176 pixels high. */
    class LaneTest : public qltest::MessageThreadTest
    {
    protected:
        static constexpr int width = 640, height = 200;
        // The 24 pixels left below the bars are the bypass strip, so a y of 176 or more is no
        // longer on a bar.
        static constexpr float barHeight = 176.0f;

        void SetUp() override
        {
            // The lane needs an area before any event is sent, since one without width or height
            // ignores the pointer.
            lane->setBounds (0, 0, width, height);
            lane->setVisible (true);
        }

        QLSequencer& seq() { return processor.getManager().getSequencer(); }
        QLUndoHistory& history() { return processor.getManager().getUndoHistory(); }

        /** y of a value on the bars. */
        static float yFor (double value) { return (float) ((1.0 - value) * barHeight); }

        /** Press at the first point, drag through the others, release at the last. */
        void drag (const std::vector<juce::Point<float>>& points)
        {
            // Needs at least one point. The press position goes along with each later event as the
            // place where the drag began.
            const auto down = points.front();
            lane->mouseDown (mouseEvent (*lane, down, leftButton, down));
            for (size_t i = 1; i < points.size(); ++i)
                lane->mouseDrag (mouseEvent (*lane, points[i], leftButton, down, true));
            // No button is passed because it is already up at release, and a list of one point
            // counts as a click without movement.
            lane->mouseUp (mouseEvent (*lane, points.back(), {}, down, points.size() > 1));
        }

        // The first argument picks the sequence: true is the left one, which the fixture's lane
        // edits, and false the right one.
        double value (int step) { return seq().getStep (true, step).normalizedCutoff; }
        bool bypassed (int step) { return seq().getStep (true, step).bypassed; }
        bool locked (int step) { return seq().getStep (true, step).locked; }

        /** Equal up to the rounding of blending: one step per channel. */
        static bool near (juce::Colour a, juce::Colour b)
        {
            // The channels are widened to int before subtracting, so a negative difference does
            // not wrap. Alpha has to match exactly.
            return std::abs (a.getRed() - b.getRed()) <= 1 && std::abs (a.getGreen() - b.getGreen()) <= 1
                   && std::abs (a.getBlue() - b.getBlue()) <= 1 && a.getAlpha() == b.getAlpha();
        }

        // Must stay declared before the lane, which is built from its manager and has to be
        // destroyed first.
        qltest::BareProcessor processor;
        std::unique_ptr<QLSlidersSequencer> lane = std::make_unique<QLSlidersSequencer> (true, processor.getManager());
    };
} // namespace

TEST_F (LaneTest, OneDragSetsTheStepUnderEachEventAsOneUndoStep)
{
    const auto entries = history().getPosition();

    // Column 0 spans x 0 to 40 and y 0 is the top of the bar, which gives the value 1.0.
    lane->mouseDown (mouseEvent (*lane, { 20.0f, 0.0f }, leftButton, { 20.0f, 0.0f }));
    EXPECT_TRUE (history().isTransactionOpen());
    EXPECT_DOUBLE_EQ (value (0), 1.0);

    // x 60 falls in column 1 and y 88 is half of the 176 pixel bar, hence step 1 at 0.5. The next
    // event, at x 100 and y 132, gives step 2 at 0.25.
    lane->mouseDrag (mouseEvent (*lane, { 60.0f, yFor (0.5) }, leftButton, { 20.0f, 0.0f }, true));
    EXPECT_DOUBLE_EQ (value (1), 0.5);
    lane->mouseDrag (mouseEvent (*lane, { 100.0f, yFor (0.25) }, leftButton, { 20.0f, 0.0f }, true));
    EXPECT_DOUBLE_EQ (value (2), 0.25);
    EXPECT_DOUBLE_EQ (lane->getSlider (2).getValue(), 0.25) << "the bar follows the model";
    lane->mouseUp (mouseEvent (*lane, { 100.0f, yFor (0.25) }, {}, { 20.0f, 0.0f }, true));

    EXPECT_FALSE (history().isTransactionOpen());
    EXPECT_EQ (history().getPosition(), entries + 1);

    // A single undo has to take back the three steps of the drag together, and the bar must follow
    // without a tick.
    history().undo();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (value (i), 0.0) << i;
    EXPECT_EQ (lane->getSlider (0).getValue(), 0.0);
}

TEST_F (LaneTest, PointerEditsFollowTheModesLocksAndBypassFlags)
{
    // One row: the settings applied to a fresh sequencer, the gestures to perform and the state
    // expected afterwards.
    struct Case
    {
        const char* name;
        Mode mode;
        bool flow;
        // With this on, a drag toggles the lock of the steps it crosses and leaves their values
        // alone.
        bool lockSteps;
        int numSteps;
        std::vector<int> bypassedSteps, lockedSteps;
        // Each inner list is one complete gesture for drag(), from press to release.
        std::vector<std::vector<juce::Point<float>>> gestures;
        // Steps that are not listed here are not checked for their value.
        std::vector<std::pair<int, double>> values; // step, expected value
        // Complete lists, unlike the values: a step missing here must end up without the flag.
        std::vector<int> bypassedAfter, lockedAfter;
    };

    // Centre of a step's column when 16 steps are shown, for example x 140 for step 3.
    const auto x = [] (int step) { return 40.0f * (float) step + 20.0f; };
    // Positions outside the bars are limited: y -50 would be 1.28 and gives 1.0, y 190 would be
    // negative and gives 0, and x 900 gives step 15. A height of 0.005 stays as it is in flow mode
    // but becomes 0 when gated. Binary mode turns 0.6 into 1 and 0.4 into 0. With 8 steps a column
    // is 80 pixels wide, so x 100 is step 1. The lock drag over steps 0 to 4 starts with 2 locked
    // and ends with the other four locked, as each step toggles once per gesture.
    const Case cases[] = {
        { "top edge", Mode::steps, true, false, 16, {}, {}, { { { x (0), 0.0f } } }, { { 0, 1.0 } }, {}, {} },
        { "into the bypass strip",
          Mode::steps,
          true,
          false,
          16,
          {},
          {},
          { { { x (0), 0.0f }, { x (0), 190.0f } } },
          { { 0, 0.0 } },
          {},
          {} },
        { "above the lane", Mode::steps, true, false, 16, {}, {}, { { { x (3), -50.0f } } }, { { 3, 1.0 } }, {}, {} },
        { "gated under 0.01",
          Mode::steps,
          false,
          false,
          16,
          {},
          {},
          { { { x (0), yFor (0.005) } } },
          { { 0, 0.0 } },
          {},
          {} },
        { "flow under 0.01",
          Mode::steps,
          true,
          false,
          16,
          {},
          {},
          { { { x (0), yFor (0.005) } } },
          { { 0, 0.005 } },
          {},
          {} },
        { "binary above the middle",
          Mode::binary,
          false,
          false,
          16,
          {},
          {},
          { { { x (0), yFor (0.6) } } },
          { { 0, 1.0 } },
          {},
          {} },
        { "binary below the middle clears the bypass",
          Mode::binary,
          false,
          false,
          16,
          { 0 },
          {},
          { { { x (0), yFor (0.4) } } },
          { { 0, 0.0 } },
          {},
          {} },
        { "flow keeps the bypass",
          Mode::steps,
          true,
          false,
          16,
          { 0 },
          {},
          { { { x (0), yFor (0.5) } } },
          { { 0, 0.5 } },
          { 0 },
          {} },
        { "gated value clears the bypass",
          Mode::steps,
          false,
          false,
          16,
          { 0 },
          {},
          { { { x (0), yFor (0.5) } } },
          { { 0, 0.5 } },
          {},
          {} },
        { "gated zero keeps the bypass",
          Mode::steps,
          false,
          false,
          16,
          { 0 },
          {},
          { { { x (0), 190.0f } } },
          { { 0, 0.0 } },
          { 0 },
          {} },
        { "a locked step is left alone",
          Mode::steps,
          true,
          false,
          16,
          {},
          { 1 },
          { { { x (0), 0.0f }, { x (1), 0.0f }, { x (2), 0.0f } } },
          { { 0, 1.0 }, { 1, 0.0 }, { 2, 1.0 } },
          {},
          { 1 } },
        { "lock drag toggles each step once",
          Mode::steps,
          true,
          true,
          16,
          {},
          { 2 },
          { { { x (0), 0.0f }, { x (1), 0.0f }, { x (2), 9.0f }, { x (3), 0.0f }, { x (4), 0.0f } } },
          { { 0, 0.0 }, { 4, 0.0 } },
          {},
          { 0, 1, 3, 4 } },
        { "a second lock drag toggles back",
          Mode::steps,
          true,
          true,
          16,
          {},
          {},
          { { { x (0), 0.0f }, { x (2), 0.0f } }, { { x (0), 0.0f }, { x (2), 0.0f } } },
          {},
          {},
          {} },
        { "back and forth within one step",
          Mode::steps,
          true,
          true,
          16,
          {},
          {},
          { { { x (0), 0.0f }, { 5.0f, 0.0f }, { 35.0f, 9.0f }, { x (0), 3.0f } } },
          {},
          {},
          { 0 } },
        { "8 steps map to 80 pixel columns",
          Mode::steps,
          true,
          false,
          8,
          {},
          {},
          { { { 100.0f, 0.0f } } },
          { { 0, 0.0 }, { 1, 1.0 } },
          {},
          {} },
        { "right of the lane is the last step",
          Mode::steps,
          true,
          false,
          16,
          {},
          {},
          { { { 900.0f, 0.0f } } },
          { { 15, 1.0 } },
          {},
          {} },
        { "left of the lane is the first step",
          Mode::steps,
          true,
          false,
          16,
          {},
          {},
          { { { -30.0f, 0.0f } } },
          { { 0, 1.0 } },
          {},
          {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Reloads a bare sequencer so that values, locks and flags of the previous row do not leak
        // into this one.
        qltest::loadBareSequencer (processor.getManager());
        seq().setNumOfSteps ((juce::uint8) c.numSteps);
        seq().setSequencerMode (c.mode);
        seq().setFlowMode (c.flow);
        for (auto s : c.bypassedSteps)
            seq().setStepBypassed (true, (juce::uint8) s, true);
        for (auto s : c.lockedSteps)
            seq().setLockForStep (true, (juce::uint8) s);
        seq().setLockStepsActive (c.lockSteps);
        // The mode change alone does not reach the lane, so a tick makes it pick up the new
        // settings before the first press.
        lane->timerCallback();
        // Binary mode is gated whatever the flow setting says. The row stops here if the lane has
        // not taken over its mode, as the later checks would mean nothing.
        ASSERT_EQ (lane->isGateMode(), c.mode == Mode::binary || ! c.flow);

        // Read after the setup, so that only the gestures count against the limit below.
        const auto entries = history().getPosition();
        for (const auto& g : c.gestures)
            drag (g);
        // An upper limit of one entry per gesture, which also accepts a gesture that records
        // nothing.
        EXPECT_LE (history().getPosition(), entries + (int) c.gestures.size());
        EXPECT_FALSE (history().isTransactionOpen());

        for (const auto& [step, v] : c.values)
            EXPECT_NEAR (value (step), v, 1e-6) << "step " << step;
        // Goes through 16 steps even in the 8 step row, so a flag set on a step that is not shown
        // would be found.
        for (int s = 0; s < 16; ++s)
        {
            const auto shouldBeBypassed =
                std::find (c.bypassedAfter.begin(), c.bypassedAfter.end(), s) != c.bypassedAfter.end();
            const auto shouldBeLocked =
                std::find (c.lockedAfter.begin(), c.lockedAfter.end(), s) != c.lockedAfter.end();
            EXPECT_EQ (bypassed (s), shouldBeBypassed) << "step " << s;
            EXPECT_EQ (locked (s), shouldBeLocked) << "step " << s;
            // The bars and buttons are compared with the same expectation as the model, which
            // catches a lane that edits a step but does not show it.
            EXPECT_EQ (lane->getBypassButton (s).getToggleState(), shouldBeBypassed) << "step " << s;
            // A property that was never set reads as false, so an unlocked bar passes with or
            // without the entry.
            EXPECT_EQ ((bool) lane->getSlider (s).getProperties()["lock"], shouldBeLocked) << "step " << s;
        }
    }
}

TEST_F (LaneTest, DoubleClickTogglesTheBypassOnlyOnAnUnlockedBarOutsideLockMode)
{
    struct Case
    {
        const char* name;
        bool lockedStep;
        bool lockSteps;
        // Height of both clicks: 100 is on the bar, while 185 lies below 176 and so in the bypass
        // strip.
        float y;
        bool toggles;
    };

    const Case cases[] = {
        { "plain bar", false, false, 100.0f, true },
        { "locked step", true, false, 100.0f, false },
        { "lock-steps mode", false, true, 100.0f, false },
        { "below the bar", false, false, 185.0f, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        qltest::loadBareSequencer (processor.getManager());
        // In flow mode a press sets the value and keeps the bypass flag. When gated, a press with
        // a value would clear the flag and disturb what is measured here.
        seq().setFlowMode (true);
        if (c.lockedStep)
            seq().setLockForStep (true, 5);
        seq().setLockStepsActive (c.lockSteps);
        const auto entries = history().getPosition();

        // The framework's order: down, up, down, double-click, up.
        const juce::Point<float> at { 220.0f, c.y };
        lane->mouseDown (mouseEvent (*lane, at, leftButton, at));
        lane->mouseUp (mouseEvent (*lane, at, {}, at));
        lane->mouseDown (mouseEvent (*lane, at, leftButton, at));
        // Arrives while the second press still holds its transaction open, so the toggle belongs
        // to that gesture's undo step.
        lane->mouseDoubleClick (mouseEvent (*lane, at, leftButton, at));
        lane->mouseUp (mouseEvent (*lane, at, {}, at));

        // x 220 lies in the column from 200 to 240, which is step 5.
        EXPECT_EQ (bypassed (5), c.toggles);
        EXPECT_EQ (lane->getBypassButton (5).getToggleState(), c.toggles);
        EXPECT_FALSE (history().isTransactionOpen());
        if (c.toggles)
        {
            // First press, then second press with the toggle.
            EXPECT_EQ (history().getPosition(), entries + 2);
            // Takes back the second gesture, the one that holds the toggle.
            history().undo();
            EXPECT_FALSE (bypassed (5));
        }
    }
}

TEST_F (LaneTest, BypassButtonClickTogglesTheStepAsOneUndoStep)
{
    auto& button = lane->getBypassButton (3);
    const auto entries = history().getPosition();

    // The click goes to the button itself and not through the lane's mouse handlers, so this path
    // has to open and commit its own transaction.
    widgettest::click (button, leftButton);
    EXPECT_TRUE (bypassed (3));
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (history().getPosition(), entries + 1);
    EXPECT_FALSE (history().isTransactionOpen());

    // A locked step keeps its flag and the button returns to it.
    seq().setLockForStep (true, 3);
    widgettest::click (button, leftButton);
    EXPECT_TRUE (bypassed (3));
    EXPECT_TRUE (button.getToggleState());

    // One undo reaches back to the first click, so neither the lock nor the refused click may have
    // added an entry of its own.
    history().undo();
    EXPECT_FALSE (bypassed (3));
    EXPECT_FALSE (button.getToggleState());
}

TEST_F (LaneTest, RightLaneFollowsOnlyTheRightSequence)
{
    // Both lanes share the same manager and differ in the side they were given, so an edit in one
    // could show up in the other.
    QLSlidersSequencer right (false, processor.getManager());
    right.setBounds (0, 0, width, height);
    seq().setStereoSequencerActive (true);

    right.mouseDown (mouseEvent (right, { 20.0f, 0.0f }, leftButton, { 20.0f, 0.0f }));
    right.mouseUp (mouseEvent (right, { 20.0f, 0.0f }, {}, { 20.0f, 0.0f }));

    EXPECT_EQ (seq().getStep (false, 0).normalizedCutoff, 1.0);
    // The left sequence and its lane must stay at 0 after the press in the right one.
    EXPECT_EQ (value (0), 0.0);
    EXPECT_EQ (right.getSlider (0).getValue(), 1.0);
    EXPECT_EQ (lane->getSlider (0).getValue(), 0.0);
}

TEST_F (LaneTest, LaneWithoutAreaIgnoresPointerInputAndOpensNoTransaction)
{
    // No area at all, no height, and no width: finding a step takes a width and finding a value
    // takes a height, so each is tested at zero alone as well.
    const juce::Rectangle<int> sizes[] = { { 0, 0, 0, 0 }, { 0, 0, width, 0 }, { 0, 0, 0, height } };

    for (const auto& bounds : sizes)
    {
        SCOPED_TRACE (bounds.toString());
        lane->setBounds (bounds);
        const auto entries = history().getPosition();

        for (const juce::Point<float> at : { juce::Point<float> { 0.0f, 0.0f }, { 20.0f, 0.0f }, { -5.0f, 3.0f } })
        {
            lane->mouseDown (mouseEvent (*lane, at, leftButton, at));
            // Checked right after the press, because a transaction opened here would be closed
            // again by the release and go unnoticed.
            EXPECT_FALSE (history().isTransactionOpen());
            lane->mouseDrag (mouseEvent (*lane, at + juce::Point<float> (30.0f, 1.0f), leftButton, at, true));
            lane->mouseDoubleClick (mouseEvent (*lane, at, leftButton, at));
            lane->mouseUp (mouseEvent (*lane, at, {}, at));
        }

        EXPECT_EQ (history().getPosition(), entries);
        // Covers the steps beyond the shown ones too, since a column worked out from a zero width
        // could land on any index.
        for (int s = 0; s < QLSequencer::maxSteps; ++s)
        {
            const auto step = seq().getStep (true, s);
            ASSERT_EQ (step.normalizedCutoff, 0.0) << s;
            ASSERT_FALSE (step.bypassed) << s;
        }
    }
}

TEST_F (LaneTest, GestureEndsAndCommitsWhenTheLaneIsHiddenOrDestroyed)
{
    // The hidden case has to come first, as the destroyed case leaves no lane to go on with.
    for (const bool destroy : { false, true })
    {
        SCOPED_TRACE (destroy ? "destroyed" : "hidden");
        const auto entries = history().getPosition();

        lane->mouseDown (mouseEvent (*lane, { 20.0f, yFor (0.75) }, leftButton, { 20.0f, yFor (0.75) }));
        ASSERT_TRUE (history().isTransactionOpen());

        // Neither way of ending the gesture sends a mouseUp, so the lane itself has to commit what
        // the press changed.
        if (destroy)
            lane.reset();
        else
            lane->setVisible (false);

        EXPECT_FALSE (history().isTransactionOpen());
        EXPECT_EQ (history().getPosition(), entries + 1);

        // Later edits record again.
        history().beginTransaction();
        // Edits the model directly inside a new transaction. If the interrupted gesture had left
        // the history in a half-open state, this entry would be missing.
        seq().setNormalizedCutOffFrequencyForSeqAndStep (true, 9, 0.3);
        history().commitTransaction();
        EXPECT_EQ (history().getPosition(), entries + 2);

        if (! destroy)
        {
            // The release of the interrupted drag changes nothing more.
            lane->mouseUp (mouseEvent (*lane, { 20.0f, 0.0f }, {}, { 20.0f, 0.0f }, true));
            EXPECT_EQ (history().getPosition(), entries + 2);
            // Shown again so that the second pass starts with a visible lane.
            lane->setVisible (true);
        }
    }
}

TEST_F (LaneTest, GestureEndsAtTheNextTickWhenAParentIsHidden)
{
    juce::Component parent;
    parent.setVisible (true);
    parent.addAndMakeVisible (*lane);
    const auto position = history().getPosition();

    lane->mouseDown (mouseEvent (*lane, { 20.0f, 0.0f }, leftButton, { 20.0f, 0.0f }));
    lane->timerCallback();
    EXPECT_TRUE (history().isTransactionOpen()) << "a shown lane keeps its gesture";

    parent.setVisible (false);
    // Hiding the parent leaves the lane's own visible flag set and sends it no visibility change,
    // so it finds out at its next tick.
    lane->timerCallback();
    EXPECT_FALSE (history().isTransactionOpen());
    EXPECT_EQ (history().getPosition(), position + 1);
    // The parent is a local while the fixture owns the lane, so the two are separated before the
    // parent goes away.
    parent.removeChildComponent (lane.get());
}

TEST_F (LaneTest, StepCountShowsAndPlacesTheBarsAndTripletsMarkEveryThirdBeat)
{
    EXPECT_EQ (seq().getNumSteps(), 16);
    // Bars and buttons exist for the largest step count, and those past the current count are
    // hidden.
    for (int i = 0; i < QLSequencer::maxSteps; ++i)
    {
        EXPECT_EQ (lane->getSlider (i).isVisible(), i < 16) << i;
        EXPECT_EQ (lane->getBypassButton (i).isVisible(), i < 16) << i;
    }
    // 15 columns of 40 pixels put the last one at x 600. The bar takes the upper 176 pixels and
    // the button the 24 below.
    EXPECT_EQ (lane->getSlider (15).getBounds(), juce::Rectangle<int> (600, 0, 40, 176));
    EXPECT_EQ (lane->getBypassButton (15).getBounds(), juce::Rectangle<int> (600, 176, 40, 24));

    seq().setNumOfSteps (24);
    EXPECT_TRUE (lane->getSlider (23).isVisible());
    EXPECT_FALSE (lane->getSlider (24).isVisible());
    // 26.67 pixel columns: rounded edges meet without gaps.
    EXPECT_EQ (lane->getSlider (1).getX(), 27);
    // Each edge is rounded from its exact position and not from a rounded width. Adding up widths
    // of 27 would give 648 after 24 steps, past the lane's 640.
    EXPECT_EQ (lane->getSlider (0).getRight(), lane->getSlider (1).getX());
    EXPECT_EQ (lane->getSlider (23).getRight(), width);

    struct Case
    {
        juce::uint8 quantization;
        int beat;
    };
    // Settings 4 and 2 mark steps 0, 3, 6 and so on, while 5 marks 0, 4, 8.
    for (const auto c : { Case { 4, 3 }, Case { 5, 4 }, Case { 2, 3 } })
    {
        SCOPED_TRACE ((int) c.quantization);
        seq().setQuantization (c.quantization);
        // Delivers the pending notice now. Without it the buttons could still carry the marks of
        // the previous setting.
        seq().flushControlNotifications();
        for (int i = 0; i < QLSequencer::maxSteps; ++i)
            ASSERT_EQ ((bool) lane->getBypassButton (i).getProperties()["isBeat"], i % c.beat == 0) << i;
        // A position of -1 means that no marker is drawn.
        EXPECT_EQ (lane->getPlayPosition(), -1.0);
    }
}

TEST_F (LaneTest, RangeAndStepStatesReachTheBarsAsProperties)
{
    // Both ends belong to the range, so steps 2, 3, 4 and 5 are inside and 1 and 6 are not.
    seq().setSequenceRange ({ 2, 5 });
    for (int i = 0; i < 16; ++i)
    {
        const auto within = i >= 2 && i <= 5;
        EXPECT_EQ ((bool) lane->getSlider (i).getProperties()["inRange"], within) << i;
        EXPECT_EQ ((bool) lane->getBypassButton (i).getProperties()["inRange"], within) << i;
    }

    seq().setSequencerMode (Mode::binary);
    lane->timerCallback(); // the mode change brings no pattern notice
    EXPECT_TRUE (lane->isBinaryMode());
    EXPECT_TRUE (lane->isGateMode());
    EXPECT_TRUE ((bool) lane->getSlider (0).getProperties()["binaryMode"]);
}

TEST_F (LaneTest, RendersBarsInTheirStateColours)
{
    seq().setFlowMode (true);
    // Steps 0 to 3 are inside the range, so steps 4 and 5 serve as the samples outside it.
    seq().setSequenceRange ({ 0, 3 });
    seq().setNormalizedCutOffFrequencyForSeqAndStep (true, 0, 1.0);
    seq().setNormalizedCutOffFrequencyForSeqAndStep (true, 1, 0.5);
    seq().setStepBypassed (true, 1, true);
    seq().setLockForStep (true, 2);                                 // locked at 0: a thin line
    seq().setNormalizedCutOffFrequencyForSeqAndStep (true, 5, 1.0); // outside the range

    const auto image = widgettest::render (*lane);
    widgettest::saveForInspection (image, "sequencer_lane");
    const juce::Colour background (0xFF373743);

    // x 20 is the middle of column 0, and a full bar reaches up to y 5.
    EXPECT_EQ (image.getPixelAt (20, 5), juce::Colour (0xFFFDF9BC));
    EXPECT_EQ (image.getPixelAt (0, 5), background) << "a one-pixel gap between bars";
    // Step 1 is at 0.5, so its bar starts at y 88: y 40 is empty and y 150 lies in the bypassed
    // bar.
    EXPECT_EQ (image.getPixelAt (60, 40), background);
    EXPECT_EQ (image.getPixelAt (60, 150), juce::Colour (0xFF42424A));
    // Step 2 has no height but is locked, so its line shows close to the bottom at y 174 and y 160
    // above it stays empty.
    EXPECT_EQ (image.getPixelAt (100, 174), juce::Colour (0xFFFF9494));
    EXPECT_EQ (image.getPixelAt (100, 160), background);
    // The expected colour is worked out by laying the bar colour over the background, and may
    // differ by the rounding of the blend.
    EXPECT_TRUE (near (image.getPixelAt (220, 100),
                       background.overlaidWith (QLSequencerSliderLAF::getBarColour (false, false, false))));

    // Bypass strip: beat, off-beat, bypassed, out of range; the marker is off while stopped.
    EXPECT_EQ (image.getPixelAt (20, 190), juce::Colour (0xFFABAA93));
    EXPECT_EQ (image.getPixelAt (100, 190), juce::Colour (0xFF5F5E5B));
    EXPECT_EQ (image.getPixelAt (60, 190), juce::Colour (0xFF42424A));
    EXPECT_TRUE (near (image.getPixelAt (180, 190),
                       background.overlaidWith (QLStepBypassButton::getColour (false, true, false))));
}

TEST_F (LaneTest, PlayMarkerFollowsThePlayPositionOverTheBarsOnly)
{
    // Columns of a row that differ from the same row without a marker.
    const auto stopped = widgettest::render (*lane);
    // Comparing with the stopped picture cancels out bars and gaps, so the columns that remain
    // belong to the marker.
    const auto markerColumns = [&stopped] (const juce::Image& image, int y)
    {
        std::vector<int> xs;
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) != stopped.getPixelAt (x, y))
                xs.push_back (x);
        return xs;
    };

    lane->timerCallback();
    EXPECT_EQ (lane->getPlayPosition(), -1.0) << "a standing clock shows no marker";

    auto& playhead = processor.getPlayhead();
    playhead.setSync (false);
    playhead.setBpm (120.0);
    processor.prepareToPlay (44100.0, 512);
    playhead.setPlaying (true);
    juce::AudioBuffer<float> audio (2, 512);
    juce::MidiBuffer midi;
    // 20 blocks of 512 samples are 10240 samples, about 0.23 seconds at 44100 or nearly half a
    // beat at 120 bpm, which moves the position clear of 0.
    for (int i = 0; i < 20; ++i)
    {
        audio.clear();
        processor.processBlock (audio, midi);
    }

    // The lane takes over the play position in its tick, so it has to run before the position is
    // read.
    lane->timerCallback();
    const auto position = lane->getPlayPosition();
    ASSERT_GT (position, 0.0);
    ASSERT_EQ (position, seq().getPlayPosition());

    const auto image = widgettest::render (*lane);
    widgettest::saveForInspection (image, "sequencer_lane_marker");
    const auto columns = markerColumns (image, 100);
    // Stops the test here if no marker was drawn, because front() below must not be called on an
    // empty list.
    ASSERT_FALSE (columns.empty());
    // 1.5 pixels of 0xFFE5E5E6 centred on position x 40.
    const auto centre = (float) position * 40.0f;
    EXPECT_LE (std::abs ((float) columns.front() - centre), 2.0f);
    EXPECT_LE (columns.size(), 3u);
    // Compared with x 0, which lies in the gap between bars and so shows the plain background.
    EXPECT_GT (image.getPixelAt (columns.front(), 100).getBrightness(), stopped.getPixelAt (0, 100).getBrightness());
    EXPECT_TRUE (markerColumns (image, 190).empty()) << "not over the bypass strip";

    // A new step length hides the marker until the next tick.
    seq().setQuantization (4);
    seq().flushControlNotifications();
    EXPECT_EQ (lane->getPlayPosition(), -1.0);
    EXPECT_TRUE (markerColumns (widgettest::render (*lane), 100).empty());
    lane->timerCallback();
    // Zero is accepted as well, since this checks that the marker is back and not how far it has
    // moved.
    EXPECT_GE (lane->getPlayPosition(), 0.0);
    processor.releaseResources();
}
