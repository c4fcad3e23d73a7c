/*
 * Tests the play button, tempo slider and sync button of the transport component against the
 * manager's playhead. A click or slider change writes the playhead at once. The way back goes
 * through the playhead's pending flags, which flush() turns into callbacks, so a test that changes
 * the playhead must flush before it reads a button, the slider or the rendered colours. Tests that
 * count undo entries call unsync() first and compare with the count taken before the gesture. The
 * standalone test stands apart from the fixture and builds its own processor.
 */
#include "QLPanelTestSupport.h"

#include "core/QLPlayhead.h"
#include "sequencer/QLSequencer.h"
#include "ui/panels/QLTransportComponent.h"

using namespace paneltest;

namespace
{
    // Shared by the shortcut checks. KeyPress compares key code and modifiers, and a text
    // character of 0 matches whichever character the registered key carries.
    const juce::KeyPress space (juce::KeyPress::spaceKey, juce::ModifierKeys::noModifiers, 0);

    class TransportTest : public PanelTest
    {
    protected:
        void SetUp() override
        {
            // The base goes first because the component's constructor already needs manager().
            PanelTest::SetUp();
            transport = std::make_unique<QLTransportComponent> (manager());
            transport->setSize (124, 60);
            transport->setVisible (true);
        }

        void TearDown() override
        {
            // Reverse order of SetUp: the component refers to the manager, so it must be gone
            // before the base fixture is taken down.
            transport.reset();
            PanelTest::TearDown();
        }

        QLPlayhead& playhead() { return manager().getPlayhead(); }
        juce::Slider& tempo() { return transport->getTempoSlider(); }

        /** The manager's timer tick, which turns the playhead's change bits into callbacks. */
        void flush() { manager().timerCallback(); }

        /** Unsynced, so that the tempo belongs to the undo snapshots. */
        void unsync()
        {
            // setSync() alone leaves the button as it was; the flush brings the toggle state over.
            // A failing ASSERT returns from this helper only, so the calling test would still run
            // on.
            playhead().setSync (false);
            flush();
            ASSERT_FALSE (transport->getSyncButton().getToggleState());
        }

        // Finds the slider's text box by type, since juce::Slider keeps it as a child without an
        // accessor. It throws instead of returning null because the result is a reference; gtest
        // reports the exception as a failure.
        juce::Label& textBox()
        {
            for (auto* child : tempo().getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child))
                    return *label;
            throw std::runtime_error ("no text box");
        }

        /** Opens the text box's editor, types the text key by key and presses Return. */
        void type (const juce::String& text)
        {
            auto& box = textBox();
            box.showEditor();
            auto* editor = box.getCurrentTextEditor();
            ASSERT_NE (editor, nullptr);
            // With everything selected the first key replaces the old text; otherwise "133.25"
            // would be added to the tempo already shown.
            editor->selectAll();
            for (auto c : text)
                editor->keyPressed (juce::KeyPress (c, juce::ModifierKeys(), c));
            editor->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            // The editor reports Return through a posted message.
            EXPECT_TRUE (qltest::pumpUntil ([&box] { return box.getCurrentTextEditor() == nullptr; }));
        }

        /** Presses the tempo, drags it up by dy pixels (negative: down) and releases it. */
        void dragTempo (float dy)
        {
            // Screen y grows downwards, hence the minus sign. On the 59 x 60 slider the centre is
            // y = 30, so dy = 100 drags through y = -20 to y = -70, outside the component, as a
            // real drag may. The stop halfway makes the value change in more than one drag event,
            // which is what lets a test see whether the gesture stays a single undo step.
            const auto start = tempo().getLocalBounds().getCentre().toFloat();
            const auto end = start.translated (0.0f, -dy);
            tempo().mouseDown (widgettest::mouseEvent (tempo(), start, widgettest::leftButton, start));
            tempo().mouseDrag (widgettest::mouseEvent (tempo(), start.translated (0.0f, -dy / 2.0f),
                                                       widgettest::leftButton, start, true));
            tempo().mouseDrag (widgettest::mouseEvent (tempo(), end, widgettest::leftButton, start, true));
            tempo().mouseUp (widgettest::mouseEvent (tempo(), end, widgettest::leftButton, start, true));
        }

        std::unique_ptr<QLTransportComponent> transport;
    };

    // One component size and the bounds expected at it, in the component's own coordinates.
    struct TransportLayoutCase
    {
        int w, h;
        juce::Rectangle<int> play, tempo, sync;
    };

    class TransportLayout : public TransportTest, public ::testing::WithParamInterface<TransportLayoutCase>
    {
    };

    TEST_P (TransportLayout, PlacesPlayTempoAndSync)
    {
        const auto& c = GetParam();
        layOutAndPaint (*transport, c.w, c.h);
        EXPECT_EQ (transport->getPlayButton().getBounds(), c.play);
        EXPECT_EQ (tempo().getBounds(), c.tempo);
        EXPECT_EQ (transport->getSyncButton().getBounds(), c.sync);
    }

    // The second case matches the first scaled by 61/124 and rounded: tempo x 33 gives 16.2, so
    // 16, and its width 59 gives 29.02, so 29. The areas overlap on purpose of the layout: at 124
    // wide the tempo spans 33 to 92, while play ends at 40 and sync starts at 86. Size 0 must give
    // empty rectangles, not negative ones. The name generator joins the numbers with "x" because
    // gtest accepts only letters, digits and underscores there.
    INSTANTIATE_TEST_SUITE_P (
        Sizes, TransportLayout,
        ::testing::Values (TransportLayoutCase { 124, 60, { 0, 0, 40, 60 }, { 33, 0, 59, 60 }, { 86, 0, 31, 60 } },
                           TransportLayoutCase { 61, 29, { 0, 0, 20, 29 }, { 16, 0, 29, 29 }, { 42, 0, 15, 29 } },
                           TransportLayoutCase { 0, 0, {}, {}, {} }),
        [] (const auto& p) { return std::to_string (p.param.w) + "x" + std::to_string (p.param.h); });

    TEST_F (TransportTest, SyncClickWritesThePlayheadAndTheCallbackSetsShortcutAndClicks)
    {
        ASSERT_TRUE (playhead().isFollowingHost());
        EXPECT_TRUE (transport->getSyncButton().getToggleState());
        EXPECT_FALSE (transport->getPlayButton().isRegisteredForShortcut (space));
        EXPECT_FALSE (intercepts (tempo()).first);

        click (transport->getSyncButton());
        EXPECT_FALSE (playhead().isSync());
        // The flag is still pending here, which shows that the click reached the playhead before
        // any callback ran.
        EXPECT_NE (playhead().getPendingFlags() & QLPlayhead::syncFlag, 0u);
        flush();
        EXPECT_FALSE (transport->getSyncButton().getToggleState());
        EXPECT_TRUE (transport->getPlayButton().isRegisteredForShortcut (space));
        EXPECT_EQ (intercepts (tempo()), std::make_pair (true, false));
        // A click on the unsynced tempo lands on the text box, not on the slider around it.
        EXPECT_EQ (transport->getComponentAt (tempo().getBounds().getCentre()), &textBox());

        click (transport->getSyncButton());
        flush();
        EXPECT_TRUE (transport->getSyncButton().getToggleState());
        EXPECT_FALSE (transport->getPlayButton().isRegisteredForShortcut (space));
        // Neither the slider nor its text box takes a click while synced.
        const auto hit = transport->getComponentAt (tempo().getBounds().getCentre());
        EXPECT_TRUE (hit != &tempo() && hit != &textBox());
    }

    TEST_F (TransportTest, PlayClickWritesThePlayheadAndFollowsIt)
    {
        click (transport->getPlayButton());
        EXPECT_TRUE (playhead().isPlaying());
        EXPECT_NE (playhead().getPendingFlags() & QLPlayhead::playingFlag, 0u);
        flush();
        EXPECT_TRUE (transport->getPlayButton().getToggleState());

        // Changed from the model side this time, so the button has to follow without a click.
        playhead().setPlaying (false);
        flush();
        EXPECT_FALSE (transport->getPlayButton().getToggleState());
    }

    TEST_F (TransportTest, ShowsTheTempoOfThePlayheadWithoutWritingItBack)
    {
        playhead().setBpm (87.5);
        flush();
        EXPECT_DOUBLE_EQ (tempo().getValue(), 87.5);
        EXPECT_EQ (textBox().getText(), "87.50");

        // Below the slider's range it shows 1 and leaves the model alone.
        playhead().setBpm (0.5);
        flush();
        EXPECT_DOUBLE_EQ (tempo().getValue(), 1.0);
        EXPECT_DOUBLE_EQ (playhead().getBpm(), 0.5);

        // The flush has cleared the flag, and setting an equal value does not raise it again. Had
        // the slider written its clamped 1.0 back, 0.5 would be a change and the flag would be
        // set.
        playhead().setBpm (0.5);
        EXPECT_EQ (playhead().getPendingFlags() & QLPlayhead::bpmFlag, 0u);
    }

    TEST_F (TransportTest, DragMovesInWholeBpmAsOneUndoStep)
    {
        unsync();
        playhead().setBpm (120.0);
        flush();
        const auto before = undoEntries();

        // The exact distance per BPM is left open: the drag only has to pass 140 and end on a
        // whole number.
        dragTempo (100.0f);
        const auto dragged = playhead().getBpm();
        EXPECT_GT (dragged, 140.0);
        EXPECT_DOUBLE_EQ (dragged, std::round (dragged));
        // Two drag events moved the value, yet the history grows by one entry, and the release has
        // closed the transaction.
        EXPECT_EQ (undoEntries(), before + 1);
        EXPECT_FALSE (manager().getUndoHistory().isTransactionOpen());

        manager().getUndoHistory().undo();
        EXPECT_DOUBLE_EQ (playhead().getBpm(), 120.0);
    }

    // A text to type and the tempo the playhead must hold afterwards.
    struct TypedCase
    {
        const char* text;
        double bpm;
    };

    class TransportTyping : public TransportTest, public ::testing::WithParamInterface<TypedCase>
    {
    };

    // Typing keeps fractions, unlike dragging. No expected tempo equals the starting 100, so each
    // case is a real change and must leave one undo entry.
    TEST_P (TransportTyping, ClampsToTheSliderRangeAndUndoesAsOneStep)
    {
        unsync();
        playhead().setBpm (100.0);
        flush();
        const auto before = undoEntries();

        type (GetParam().text);
        EXPECT_DOUBLE_EQ (playhead().getBpm(), GetParam().bpm);
        EXPECT_EQ (undoEntries(), before + 1);
        EXPECT_FALSE (manager().getUndoHistory().isTransactionOpen());

        manager().getUndoHistory().undo();
        EXPECT_DOUBLE_EQ (playhead().getBpm(), 100.0);
    }

    // The range is 1 to 999: "1500" ends at 999, and "0.05", "0" and "-20" end at 1. Cases are
    // named by index because the dots and the minus sign of the texts are not allowed in gtest
    // names.
    INSTANTIATE_TEST_SUITE_P (Texts, TransportTyping,
                              ::testing::Values (TypedCase { "133.25", 133.25 }, TypedCase { "1500", 999.0 },
                                                 TypedCase { "0.05", 1.0 }, TypedCase { "0", 1.0 },
                                                 TypedCase { "-20", 1.0 }),
                              [] (const auto& p) { return "Case" + std::to_string ((int) (p.index)); });

    TEST_F (TransportTest, TempoSetWithoutAGestureIsItsOwnStepAndANextUndoLeavesIt)
    {
        unsync();
        playhead().setBpm (100.0);
        flush();
        auto& undo = manager().getUndoHistory();
        const auto before = undoEntries();

        // A value change that comes without drag notifications opens its own step.
        tempo().setValue (150.0, juce::sendNotificationSync);
        EXPECT_DOUBLE_EQ (playhead().getBpm(), 150.0);
        EXPECT_EQ (undoEntries(), before + 1);

        // An unrelated step on top of the tempo change. If the tempo had no entry of its own,
        // undoing the bypass would also take it from 150 back to 100.
        undo.beginTransaction();
        manager().getSequencer().setBypass (true, false);
        undo.commitTransaction();

        undo.undo();
        EXPECT_FALSE (manager().getSequencer().isBypassed());
        EXPECT_DOUBLE_EQ (playhead().getBpm(), 150.0);
        undo.undo();
        EXPECT_DOUBLE_EQ (playhead().getBpm(), 100.0);

        // Inside an open transaction it adds no step of its own.
        undo.beginTransaction();
        tempo().setValue (160.0, juce::sendNotificationSync);
        // The handler must leave a transaction it did not open to its owner; closing it here would
        // split the outer step.
        EXPECT_TRUE (undo.isTransactionOpen());
        undo.commitTransaction();
    }

    TEST_F (TransportTest, EditingShowsADarkStripInsetFromTheEdges)
    {
        unsync();
        auto& box = textBox();
        box.showEditor();
        ASSERT_NE (box.getCurrentTextEditor(), nullptr);
        EXPECT_EQ (box.getCurrentTextEditor()->getBounds(), box.getLocalBounds());

        // 59 x 60: inset e = 18, strip (5, 18, 49, 24).
        const auto image = widgettest::render (box);
        // The strip covers x 5 to 53 and y 18 to 41. The first two points lie one pixel inside
        // opposite corners; the last two lie left of it and above it, where nothing may be
        // painted.
        EXPECT_EQ (image.getPixelAt (6, 19), juce::Colour (0xff373743));
        EXPECT_EQ (image.getPixelAt (52, 40), juce::Colour (0xff373743));
        EXPECT_EQ (image.getPixelAt (3, 30).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (30, 16).getAlpha(), 0);
        // True discards the editor's contents, so no tempo is committed on the way out.
        box.hideEditor (true);
    }

    TEST_F (TransportTest, WheelLeavesTheTempoAlone)
    {
        unsync();
        const auto bpm = playhead().getBpm();
        juce::MouseWheelDetails wheel { 0.0f, 1.0f, false, false, false };
        const auto centre = textBox().getLocalBounds().getCentre().toFloat();
        // Sent to the text box, which covers the slider's centre; a component that ignores the
        // wheel hands it to its parent, so this reaches the slider too.
        textBox().mouseWheelMove (widgettest::mouseEvent (textBox(), centre), wheel);
        EXPECT_DOUBLE_EQ (playhead().getBpm(), bpm);
    }

    TEST_F (TransportTest, RendersTheSyncLetterInItsColours)
    {
        transport->setSize (248, 120);
        const auto area = transport->getSyncButton().getBounds();
        auto image = widgettest::render (*transport);
        EXPECT_TRUE (contains (image, area, juce::Colour (0xffeeebb9)));
        // Checking that the other colour is absent catches a letter painted in both states at
        // once.
        EXPECT_FALSE (contains (image, area, juce::Colour (0xffe5e5e6)));

        playhead().setSync (false);
        flush();
        image = widgettest::render (*transport);
        EXPECT_TRUE (contains (image, area, juce::Colour (0xffe5e5e6)));
        EXPECT_FALSE (contains (image, area, juce::Colour (0xffeeebb9)));
        widgettest::saveForInspection (image, "transport");
    }

    TEST (TransportStandalone, SyncIsDisabledAndTheTempoAlwaysEditable)
    {
        // Declared outside the scope but reset inside it, so that both objects live entirely
        // within standalone mode. The order also matters: the component goes before the processor
        // whose manager it uses.
        std::unique_ptr<QLProcessor> processor;
        std::unique_ptr<QLTransportComponent> transport;
        {
            StandaloneScope standalone;
            processor = std::make_unique<QLProcessor>();
            transport = std::make_unique<QLTransportComponent> (processor->getManager());
            transport->setSize (124, 60);

            auto& sync = transport->getSyncButton();
            EXPECT_FALSE (sync.isEnabled());
            EXPECT_FALSE (sync.getToggleState());
            EXPECT_FALSE (intercepts (sync).first);
            EXPECT_TRUE (intercepts (transport->getTempoSlider()).first);
            EXPECT_TRUE (transport->getPlayButton().isRegisteredForShortcut (space));

            // Even a sync flag set from elsewhere reads as unsynced here.
            auto& playhead = processor->getManager().getPlayhead();
            playhead.setSync (true);
            processor->getManager().timerCallback();
            EXPECT_FALSE (sync.getToggleState());
            EXPECT_TRUE (intercepts (transport->getTempoSlider()).first);

            transport.reset();
            processor.reset();
        }
        // Lets messages still queued after the teardown run before the test ends.
        qltest::pumpMessages (5);
    }
} // namespace
