/*
 * Tests the wiring between the sequencer panel and the model behind it, using a bare processor and
 * no window. Model changes must reach the range bar, and a press on the bar must write a new range
 * back. Picking a mode through the chooser's callback must change the model and fire the panel's
 * own callbacks the right number of times. No timer callback is run, so what is checked here has
 * to happen at once.
 */
#include "ui/sequencer/QLSequencerPanel.h"
#include "core/QLUndoHistory.h"
#include "sequencer/QLSequencer.h"

#include "../widgets/QLWidgetTestSupport.h"
#include "QLBareProcessor.h"
#include "QLTestSupport.h"

namespace
{
    class SequencerPanelTest : public qltest::MessageThreadTest
    {
    protected:
        void SetUp() override { panel.setBounds (0, 0, 1000, 500); }

        QLSequencer& seq() { return processor.getManager().getSequencer(); }

        // Declared before the panel because members are destroyed in reverse order: the panel is
        // built on this processor's manager and has to go first.
        qltest::BareProcessor processor;
        QLSequencerPanel panel { processor.getManager() };
    };
} // namespace

TEST_F (SequencerPanelTest, RangeBarFollowsTheModelAndWritesIntoIt)
{
    auto& bar = *panel.getRangeBar();
    EXPECT_EQ (bar.getComponentID(), "Sequence_Range_Bar");
    EXPECT_EQ (bar.trackInsetPercent, 44.0f);
    EXPECT_FALSE (bar.getTooltip().isEmpty());

    seq().setNumOfSteps (8);
    EXPECT_EQ (bar.getNumSteps(), 8);
    seq().setSequenceRange ({ 2, 5 });
    EXPECT_EQ ((int) bar.getStart(), 2);
    EXPECT_EQ ((int) bar.getEnd(), 5);

    // A press right of the range, on the last column.
    const juce::Point<float> at { (float) bar.getWidth() - 2.0f, (float) bar.getHeight() / 2.0f };
    bar.mouseDown (widgettest::mouseEvent (bar, at, widgettest::leftButton, at));
    bar.mouseUp (widgettest::mouseEvent (bar, at, {}, at));
    EXPECT_EQ (seq().getSequenceRange(), juce::Range<unsigned char> (2, 7));
}

TEST_F (SequencerPanelTest, ModePickRunsTheSelectionWithThePanelsSnakeCallback)
{
    int snakeCalls = 0, layouts = 0;
    panel.onSnakeModeSelected = [&snakeCalls] { ++snakeCalls; };
    panel.onLayoutChanged = [&layouts] { ++layouts; };
    auto& chooser = panel.getModeChooser();
    // Stops before the calls below, as invoking an empty std::function would throw.
    ASSERT_TRUE (chooser.onModeSelected);

    chooser.onModeSelected (QLSequencerMode::binary);
    EXPECT_EQ (seq().getMode(), QLSequencer::Mode::binary);
    EXPECT_EQ (chooser.getCurrentMode(), QLSequencerMode::binary);
    EXPECT_EQ (layouts, 0);
    EXPECT_EQ (snakeCalls, 0);

    chooser.onModeSelected (QLSequencerMode::snake);
    // Picking snake again still runs the snake callback, so that count reaches 2, while the layout
    // is already the snake one and is not reported again.
    chooser.onModeSelected (QLSequencerMode::snake);
    EXPECT_TRUE (panel.isSnakeMode());
    EXPECT_EQ (snakeCalls, 2);
    // Only entering the snake layout changes the panel's layout.
    EXPECT_EQ (layouts, 1);
}

TEST_F (SequencerPanelTest, HoldsBothLanesBelowTheRangeBar)
{
    // Stereo has to be on, or the right lane would be hidden and the loop would fail for it.
    seq().setStereoSequencerActive (true);
    EXPECT_TRUE (panel.getLane (true).isLeftLane());
    EXPECT_FALSE (panel.getLane (false).isLeftLane());
    for (const auto left : { true, false })
    {
        const auto& lane = panel.getLane (left);
        EXPECT_TRUE (lane.isVisible());
        EXPECT_FALSE (lane.getBounds().isEmpty());
        EXPECT_GE (lane.getY(), panel.getRangeBar()->getBottom());
        EXPECT_EQ (lane.getX(), panel.getRangeBar()->getX());
    }
}
