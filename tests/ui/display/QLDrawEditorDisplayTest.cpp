/*
 * Runs the draw editor in a real focused window, where its timed refresh and keyboard focus can
 * work. The tests write curves to the sequencer or send made-up mouse events to child components,
 * and pump the message loop where the refresh has to carry sequencer state into the editor. They
 * check what the refresh shows, which edit it must not overwrite, and where focus goes. The
 * sequencer and undo history are reached through the processor, the editor through the host.
 */
#include "../draw/QLDrawEditorTestSupport.h"
#include "../widgets/QLWidgetTestSupport.h"

#include "QLDisplayTestSupport.h"
#include "QLTestSupport.h"

#include <algorithm>
#include <cstdlib>

namespace drawdisplaytest
{
    /** A draw editor showing in a focused window, so that its 33 ms refresh runs. */
    class DrawEditorShowing : public displaytest::FocusedWindowTest
    {
    protected:
        // The base puts the window on the desktop first; without that the host added to it could
        // not count as showing.
        void SetUp() override
        {
            displaytest::FocusedWindowTest::SetUp();
            processor = std::make_unique<qltest::BareProcessor>();
            host = std::make_unique<drawtest::Host> (*processor, window.getWidth(), window.getHeight());
            window.addAndMakeVisible (*host);
            ASSERT_TRUE (host->drawEditor.isShowing());
        }

        // The host was built on the processor, so it goes first; as a component it leaves the
        // window when destroyed.
        void TearDown() override
        {
            host.reset();
            processor.reset();
            displaytest::FocusedWindowTest::TearDown();
        }

        QLDrawEditor& editor() { return host->drawEditor; }
        QLSequencer& sequencer() { return processor->getManager().getSequencer(); }
        QLUndoHistory& undo() { return processor->getManager().getUndoHistory(); }
        // The id must belong to a direct child of the editor that has the requested type, since
        // the cast gives null otherwise.
        template <typename ComponentType = juce::Component>
        ComponentType& child (const char* id)
        {
            return *dynamic_cast<ComponentType*> (editor().findChildWithID (id));
        }

        std::unique_ptr<qltest::BareProcessor> processor;
        std::unique_ptr<drawtest::Host> host;
    };

    /** Largest difference of the colour channels. */
    int distance (juce::Colour a, juce::Colour b)
    {
        // Alpha is left out. Channels (10, 20, 30) against (12, 15, 30) give 5.
        return std::max ({ std::abs ((int) a.getRed() - (int) b.getRed()),
                           std::abs ((int) a.getGreen() - (int) b.getGreen()),
                           std::abs ((int) a.getBlue() - (int) b.getBlue()) });
    }

    // The rest of the shape keeps its defaults, so two calls with the same y compare equal, which
    // the first test waits for.
    QLDraw::Shape level (float y)
    {
        QLDraw::Shape s;
        s.points[0].y = s.points[1].y = y;
        return s;
    }
} // namespace drawdisplaytest

using drawdisplaytest::DrawEditorShowing;

TEST_F (DrawEditorShowing, TheRefreshMirrorsTheSequencersCurves)
{
    auto curves = sequencer().getDrawCurves();
    curves.left = curves.sourceLeft = drawdisplaytest::level (0.3f);
    curves.gridY = 5;
    sequencer().setDrawCurves (curves);
    // No messages run between the two writes, so a refresh sees both, and waiting for the shape
    // also covers the grid and highlight checks.
    sequencer().setSequenceRange ({ 4, 11 });

    auto& lane = child<QLDrawCanvas> ("drawLeft");
    ASSERT_TRUE (qltest::pumpUntil ([&] { return lane.getShape() == drawdisplaytest::level (0.3f); }, 1000));
    EXPECT_EQ (child<QLDrawGridValue> ("drawGridY").getValue(), 5.0);
    // The highlight start is a fraction: 4 / 16 = 0.25.
    EXPECT_EQ (lane.getHighlightStart(), 0.25f);
}

TEST_F (DrawEditorShowing, AGridDragSurvivesTheRefresh)
{
    auto& grid = child<QLDrawGridValue> ("drawGridX");
    ASSERT_EQ (grid.getValue(), 16.0);
    const auto entries = undo().getNumEntries();
    const juce::Point<float> start (10.0f, 10.0f);

    grid.mouseDown (widgettest::mouseEvent (grid, start, widgettest::leftButton, start));
    grid.mouseDrag (
        widgettest::mouseEvent (grid, start.translated (0.0f, -28.0f), widgettest::leftButton, start, true));
    const auto midway = grid.getValue();
    EXPECT_GT (midway, 16.0);

    // Another writer changes the grid meanwhile: the value being dragged is kept.
    auto curves = sequencer().getDrawCurves();
    curves.gridX = 5;
    sequencer().setDrawCurves (curves);
    // 120 ms leaves room for about three refreshes, and one that ignored the drag would show 5.
    qltest::pumpMessages (120);
    EXPECT_EQ (grid.getValue(), midway);

    grid.mouseDrag (
        widgettest::mouseEvent (grid, start.translated (0.0f, -56.0f), widgettest::leftButton, start, true));
    qltest::pumpMessages (120);
    EXPECT_EQ (grid.getValue(), 32.0);
    grid.mouseUp (widgettest::mouseEvent (grid, start.translated (0.0f, -56.0f), {}, start, true));

    // The dragged value replaces the 5 written meanwhile, and the drag with its two moves makes a
    // single undo entry.
    EXPECT_EQ (sequencer().getDrawCurves().gridX, 32);
    EXPECT_EQ (undo().getNumEntries(), entries + 1);
    qltest::pumpMessages (120);
    EXPECT_EQ (grid.getValue(), 32.0);
}

TEST_F (DrawEditorShowing, TheFocusedLaneOutlinesItsSelectedPointAndLosingFocusEndsItsDrag)
{
    auto curves = sequencer().getDrawCurves();
    curves.left = curves.sourceLeft = drawdisplaytest::level (0.5f);
    sequencer().setDrawCurves (curves);
    editor().refreshFromSequencer();

    auto& lane = child<QLDrawCanvas> ("drawLeft");
    const auto point = lane.getPointPosition (0);
    // This pixel, 5 to the right of the point, is read before and after the click: lane colour
    // first, focus colour once the point is selected.
    const auto outline = (point + juce::Point<float> (5.0f, 0.0f)).toInt();
    const auto focusColour = juce::Colour (QLDrawCanvas::focusArgb);

    auto image = widgettest::render (lane);
    const auto laneColour = juce::Colour (QLDrawEditor::laneArgb);
    EXPECT_LE (drawdisplaytest::distance (image.getPixelAt (outline.x, outline.y), laneColour), 8);

    lane.mouseDown (widgettest::mouseEvent (lane, point));
    ASSERT_TRUE (lane.hasKeyboardFocus (true));
    ASSERT_TRUE (lane.isDragging());
    ASSERT_TRUE (undo().isTransactionOpen());
    image = widgettest::render (lane);
    EXPECT_LE (drawdisplaytest::distance (image.getPixelAt (outline.x, outline.y), focusColour), 8);

    // No mouseUp is sent, so the loss of focus alone has to end the drag and close its undo
    // transaction.
    child ("drawShapes").grabKeyboardFocus();
    EXPECT_FALSE (lane.isDragging());
    EXPECT_FALSE (undo().isTransactionOpen());
}

TEST_F (DrawEditorShowing, ClosingTheBrowserFocusesThePresetsButton)
{
    editor().showShapeBrowser();
    auto* browser = editor().getShapeBrowser();
    ASSERT_NE (browser, nullptr);
    EXPECT_TRUE (browser->isShowing());

    editor().hideShapeBrowser();
    // Hiding must keep the browser object alive, as the pointer taken earlier is still used here.
    EXPECT_FALSE (browser->isVisible());
    EXPECT_TRUE (child ("drawShapes").hasKeyboardFocus (false));
}
