/*
 * Sends mouse events to a range bar and compares four things after each gesture: the bar's own
 * ends, the ranges it reported, the sequencer's range and the undo position. The callback
 * installed in SetUp records each report and writes it into the sequencer, so a gesture's undo
 * entry covers those writes. Both ends of a range are included steps, so 4 to 7 covers four steps.
 * Tests first bring bar and sequencer to the same range with setRange, then note the history
 * position, then start the gesture.
 */
#include "ui/sequencer/QLRangeBar.h"
#include "core/QLUndoHistory.h"
#include "sequencer/QLSequencer.h"

#include "../widgets/QLWidgetTestSupport.h"
#include "QLBareProcessor.h"
#include "QLTestSupport.h"

#include <memory>
#include <vector>

namespace
{
    using widgettest::leftButton;
    using widgettest::mouseEvent;
    using Range = juce::Range<juce::uint8>;

    /** A 320 x 20 bar of 16 steps (20 pixels each, handles 10 pixels) that writes into a bare sequencer. */
    class RangeBarTest : public qltest::MessageThreadTest
    {
    protected:
        void SetUp() override
        {
            bar->setBounds (0, 0, 320, 20);
            bar->setVisible (true);
            // The report is the link from the bar to the sequencer in these tests: the bar moves
            // its own ends, and the sequencer follows through this call.
            bar->onRangeChanged = [this] (Range r)
            {
                reported.push_back (r);
                seq().setSequenceRange (r, false);
            };
        }

        QLSequencer& seq() { return processor.getManager().getSequencer(); }
        QLUndoHistory& history() { return processor.getManager().getUndoHistory(); }

        // Sets both sides, since the setters of the bar don't report and so wouldn't reach the
        // sequencer. Earlier reports are dropped. Read the history position after this call, so
        // that an entry made here isn't counted as the gesture's.
        void setRange (int start, int end)
        {
            seq().setSequenceRange (Range ((juce::uint8) start, (juce::uint8) end));
            bar->setRange ((juce::uint8) start, (juce::uint8) end);
            reported.clear();
        }

        // The first x is the press, the others are drags, and the release happens at the last one.
        // A single x is a press and release without a drag. The list must not be empty.
        void drag (const std::vector<float>& xs)
        {
            const juce::Point<float> down { xs.front(), 10.0f };
            bar->mouseDown (mouseEvent (*bar, down, leftButton, down));
            for (size_t i = 1; i < xs.size(); ++i)
                bar->mouseDrag (mouseEvent (*bar, { xs[i], 10.0f }, leftButton, down, true));
            bar->mouseUp (mouseEvent (*bar, { xs.back(), 10.0f }, {}, down, xs.size() > 1));
        }

        qltest::BareProcessor processor;
        // Declared after the processor and so destroyed before it, as the bar is built on the
        // processor's manager.
        std::unique_ptr<QLRangeBar> bar = std::make_unique<QLRangeBar> (processor.getManager(), Range (0, 15), true);
        std::vector<Range> reported;
    };
} // namespace

TEST_F (RangeBarTest, GesturesMoveTheEndsOrTheRangeAsOneUndoStepEach)
{
    struct Case
    {
        const char* name;
        int start, end;
        std::vector<float> xs; // press, drags, release at the last
        int newStart, newEnd;
    };

    // A step is x / 20, rounded down. Range 2 to 5 covers 40 to 120, with handles at 40 to 50 and
    // 110 to 120. A handle dropped on the other end's step stops one short of it: 110 is step 5,
    // so the start becomes 4. Dropped beyond the other end, it doesn't move. Inside the range the
    // whole range follows: from 110 (step 5) to 150 (step 7) gives 6 to 9, then to 90 (step 4)
    // gives 3 to 6. Outside it, the press itself moves the nearer end: 250 sets the end to 12. x
    // 320 is already off the bar.
    const Case cases[] = {
        { "start handle onto the end step", 2, 5, { 42.0f, 110.0f }, 4, 5 },
        { "end handle onto the start step", 2, 5, { 118.0f, 42.0f }, 2, 3 },
        { "start handle past the end", 2, 5, { 42.0f, 300.0f }, 2, 5 },
        { "move left past the first step", 4, 7, { 110.0f, 10.0f }, 0, 3 },
        { "move right past the last step in one jump", 4, 7, { 110.0f, 315.0f }, 4, 15 },
        { "move right one step at a time", 10, 13, { 230.0f, 250.0f, 270.0f, 290.0f, 310.0f }, 12, 15 },
        { "move and back", 4, 7, { 110.0f, 150.0f, 90.0f }, 3, 6 },
        { "press left of the range, then drag the start", 4, 7, { 30.0f, 70.0f }, 3, 7 },
        { "press right of the range, then drag the end", 4, 7, { 250.0f, 290.0f }, 4, 14 },
        { "press off the bar", 4, 7, { -10.0f, 110.0f, 250.0f }, 4, 7 },
        { "press on the right edge", 4, 7, { 320.0f, 250.0f }, 4, 7 },
        { "drags off the bar are ignored", 4, 7, { 110.0f, -30.0f, 400.0f, 320.0f }, 4, 7 },
        { "press inside without a drag", 4, 7, { 110.0f }, 4, 7 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        setRange (c.start, c.end);
        const auto entries = history().getPosition();

        drag (c.xs);

        EXPECT_EQ ((int) bar->getStart(), c.newStart);
        EXPECT_EQ ((int) bar->getEnd(), c.newEnd);
        EXPECT_EQ (seq().getSequenceRange(),
                   juce::Range<unsigned char> ((unsigned char) c.newStart, (unsigned char) c.newEnd));
        // Holds for the values in between too, not just the last: no report may have its ends
        // crossed or go beyond step 15.
        for (const auto& r : reported)
        {
            EXPECT_LE (r.getStart(), r.getEnd());
            EXPECT_LT (r.getEnd(), 16);
        }
        EXPECT_FALSE (history().isTransactionOpen());
        const auto changed = c.newStart != c.start || c.newEnd != c.end;
        // A gesture that ends where it began leaves no entry, so undo never has an empty step.
        EXPECT_EQ (history().getPosition(), entries + (changed ? 1 : 0));

        if (changed)
        {
            // The undo is checked on the sequencer alone. The bar keeps its new range until
            // setRange at the next case aligns the two again.
            history().undo();
            EXPECT_EQ (seq().getSequenceRange(),
                       juce::Range<unsigned char> ((unsigned char) c.start, (unsigned char) c.end));
        }
    }
}

TEST_F (RangeBarTest, RightPressChangesNothingAndOpensNoUndoStep)
{
    setRange (4, 7);
    const auto entries = history().getPosition();
    // Step 12, outside the range: a left press here would move the end at once, so an unchanged
    // range shows that the button was taken into account.
    const juce::Point<float> at { 250.0f, 10.0f };

    bar->mouseDown (mouseEvent (*bar, at, widgettest::rightButton, at));
    EXPECT_FALSE (history().isTransactionOpen());
    bar->mouseDrag (mouseEvent (*bar, { 290.0f, 10.0f }, widgettest::rightButton, at, true));
    bar->mouseUp (mouseEvent (*bar, at, {}, at));

    EXPECT_EQ ((int) bar->getStart(), 4);
    EXPECT_EQ ((int) bar->getEnd(), 7);
    EXPECT_TRUE (reported.empty());
    EXPECT_EQ (history().getPosition(), entries);
}

TEST_F (RangeBarTest, DoubleClickResetsToAllStepsAndFlashesEvenWhenFull)
{
    for (const bool full : { false, true })
    {
        SCOPED_TRACE (full ? "full range" : "part range");
        setRange (full ? 0 : 4, full ? 15 : 7);
        const auto entries = history().getPosition();
        // A point inside the range and off the handles, where a plain press changes nothing, so
        // any change comes from the double-click itself.
        const juce::Point<float> at { 110.0f, 10.0f };

        // The framework's order: down, up, down, double-click, up.
        bar->mouseDown (mouseEvent (*bar, at, leftButton, at));
        bar->mouseUp (mouseEvent (*bar, at, {}, at));
        bar->mouseDown (mouseEvent (*bar, at, leftButton, at));
        bar->mouseDoubleClick (mouseEvent (*bar, at, leftButton, at));
        EXPECT_LT (bar->getAlpha(), 0.5f) << "the flash starts";
        bar->mouseUp (mouseEvent (*bar, at, {}, at));

        EXPECT_EQ ((int) bar->getStart(), 0);
        EXPECT_EQ ((int) bar->getEnd(), 15);
        // A full range has nothing to reset, so there is neither a report nor an undo entry, but
        // the flash still answers the double-click.
        EXPECT_EQ (reported.size(), full ? 0u : 1u);
        EXPECT_FALSE (history().isTransactionOpen());
        EXPECT_EQ (history().getPosition(), entries + (full ? 0 : 1));

        // The flash has to run out, both to show that the bar returns to full opacity and to start
        // the next pass from there.
        EXPECT_TRUE (qltest::pumpUntil ([this] { return bar->getAlpha() == 1.0f; }, 2000));
    }
}

TEST_F (RangeBarTest, SettersClampToTheStepsAndNeverReport)
{
    bar->setNumSteps (8);
    EXPECT_EQ ((int) bar->getEnd(), 15) << "the count alone leaves the range";

    bar->setRange (3, 20);
    EXPECT_EQ ((int) bar->getStart(), 3);
    EXPECT_EQ ((int) bar->getEnd(), 7);

    // With the ends crossed the start wins and the end is raised to it, giving a range of one
    // step.
    bar->setRange (6, 2);
    EXPECT_EQ ((int) bar->getStart(), 6);
    EXPECT_EQ ((int) bar->getEnd(), 6);
    EXPECT_TRUE (reported.empty());

    // 8 steps of 40 pixels: a press at 300 is step 7.
    setRange (0, 3);
    drag ({ 300.0f });
    EXPECT_EQ ((int) bar->getEnd(), 7);
}

TEST_F (RangeBarTest, GestureEndsAndCommitsWhenTheBarIsHiddenOrDestroyed)
{
    // The destroyed pass has to come last, because no bar is left after it.
    for (const bool destroy : { false, true })
    {
        SCOPED_TRACE (destroy ? "destroyed" : "hidden");
        setRange (4, 7);
        const auto entries = history().getPosition();

        // 250 is step 12, so the press alone has already moved the end and there is a change to
        // commit before any drag.
        bar->mouseDown (mouseEvent (*bar, { 250.0f, 10.0f }, leftButton, { 250.0f, 10.0f }));
        ASSERT_TRUE (history().isTransactionOpen());

        if (destroy)
            bar.reset();
        else
            bar->setVisible (false);

        EXPECT_FALSE (history().isTransactionOpen());
        EXPECT_EQ (history().getPosition(), entries + 1);

        if (! destroy)
        {
            // Late events from the interrupted gesture: 290 would be step 14, but the end has to
            // stay at 12.
            bar->mouseDrag (mouseEvent (*bar, { 290.0f, 10.0f }, leftButton, { 250.0f, 10.0f }, true));
            bar->mouseUp (mouseEvent (*bar, { 290.0f, 10.0f }, {}, { 250.0f, 10.0f }, true));
            EXPECT_EQ ((int) bar->getEnd(), 12) << "the interrupted drag moves nothing more";
            bar->setVisible (true);
        }
    }
}

TEST_F (RangeBarTest, BarOfNoWidthTakesEveryPressAsTheFirstStep)
{
    setRange (4, 7);
    // A width of 0 leaves no pixels per step. Presses and drags, on or left of the edge, must
    // neither change the range nor leave a transaction open.
    bar->setBounds (0, 0, 0, 20);
    drag ({ 0.0f, 10.0f });
    drag ({ -5.0f });
    EXPECT_EQ ((int) bar->getStart(), 4);
    EXPECT_EQ ((int) bar->getEnd(), 7);
    EXPECT_FALSE (history().isTransactionOpen());
}

TEST_F (RangeBarTest, PaintsThePillWithHandleCaps)
{
    bar->setBounds (0, 0, 320, 40);
    setRange (4, 7);

    const auto image = widgettest::render (*bar);
    widgettest::saveForInspection (image, "range_bar");

    // Steps 4 to 7 cover 80 to 160, so 85 and 155 are the middles of the two 10-pixel handles and
    // 120 is the middle of the body. 70 and 170 are 10 pixels outside.
    EXPECT_EQ (image.getPixelAt (85, 20), juce::Colour (0xFFFDF9BC));
    EXPECT_EQ (image.getPixelAt (120, 20), juce::Colour (0xFF3E3E4A));
    EXPECT_EQ (image.getPixelAt (155, 20), juce::Colour (0xFFFDF9BC));
    EXPECT_EQ (image.getPixelAt (70, 20).getAlpha(), 0) << "outside the pill nothing is painted";
    EXPECT_EQ (image.getPixelAt (170, 20).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (120, 4).getAlpha(), 0) << "the track inset";
    EXPECT_EQ (image.getPixelAt (120, 35).getAlpha(), 0);
}

TEST_F (RangeBarTest, HoverCursorShowsWhatAPressWouldDo)
{
    setRange (4, 7);
    // If the platform treated these two cursors as equal, the compares below would pass whatever
    // the bar did.
    ASSERT_FALSE (juce::MouseCursor (juce::MouseCursor::NormalCursor)
                  == juce::MouseCursor (juce::MouseCursor::DraggingHandCursor));

    struct Case
    {
        float x;
        juce::MouseCursor::StandardCursorType cursor;
    };

    // Range 80..160, handles 10 pixels wide at its ends.
    const Case cases[] = {
        { 81.0f, juce::MouseCursor::LeftEdgeResizeCursor },   { 89.0f, juce::MouseCursor::LeftEdgeResizeCursor },
        { 91.0f, juce::MouseCursor::DraggingHandCursor },     { 120.0f, juce::MouseCursor::DraggingHandCursor },
        { 151.0f, juce::MouseCursor::RightEdgeResizeCursor }, { 159.0f, juce::MouseCursor::RightEdgeResizeCursor },
        { 60.0f, juce::MouseCursor::NormalCursor },           { 170.0f, juce::MouseCursor::NormalCursor },
        { -4.0f, juce::MouseCursor::NormalCursor },           { 320.0f, juce::MouseCursor::NormalCursor },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.x);
        bar->mouseMove (mouseEvent (*bar, { c.x, 10.0f }, {}));
        EXPECT_TRUE (bar->getMouseCursor() == juce::MouseCursor (c.cursor));
    }

    // Hovering over the body sets the hand first, so the return to the normal cursor on exit is a
    // real change.
    bar->mouseMove (mouseEvent (*bar, { 120.0f, 10.0f }, {}));
    bar->mouseExit (mouseEvent (*bar, { 400.0f, 10.0f }, {}));
    EXPECT_TRUE (bar->getMouseCursor() == juce::MouseCursor (juce::MouseCursor::NormalCursor));
}
