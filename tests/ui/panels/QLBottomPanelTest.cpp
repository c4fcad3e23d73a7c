/*
 * Sends mouse input to a QLBottomPanel and checks what comes out in three places: the quick preset
 * states in the library, the number of undo entries and the painted pixels. Clicks and holds
 * travel from a slot button to the library, and the tests then read the state back through fresh
 * snapshots and fresh renders. The flash after a hold is stepped by calling the panel's timer
 * callback by hand, so its values can be checked tick by tick. The panel is built on the fixture's
 * manager, so it is created after the base set-up and destroyed before the base tear-down.
 */
#include "QLPanelTestSupport.h"

#include "presets/QLLibraryManager.h"
#include "sequencer/QLSequencer.h"
#include "ui/panels/QLBottomPanel.h"

using namespace paneltest;

namespace
{
    // Has to match the key the panel writes, spelling included. With a different spelling
    // brightnessOf would find nothing and return its default of -1.0.
    constexpr const char* brightness = "triggerAfterHoldActionBrigth";

    class BottomPanelTest : public PanelTest
    {
    protected:
        void SetUp() override
        {
            PanelTest::SetUp();
            panel = std::make_unique<QLBottomPanel> (manager());
            panel->setSize (1021, 73);
            panel->setVisible (true);
        }

        void TearDown() override
        {
            // Goes first because the panel was built on the manager that belongs to the base
            // fixture.
            panel.reset();
            PanelTest::TearDown();
        }

        QLLibraryManager& library() { return manager().getLibraryManager(); }
        // Returns a copy, so a result kept across a click is stale; the tests call this again
        // after each action. The index is not checked.
        QLQuickPresetState slot (int k) { return library().getQuickPresetStates()[(size_t) k]; }
        QLTextButton& button (int k) { return panel->getSlotButton (k); }

        /** Presses a slot and waits until its hold has fired or been cancelled. */
        void holdSlot (int k)
        {
            // No release is sent here. A test that cares about the release sends it itself, as the
            // overwrite test does.
            press (button (k));
            // A failing ASSERT leaves just this helper, not the calling test, so the test's later
            // checks still run and may fail as well.
            ASSERT_TRUE (button (k).touchAndHold->isTimerRunning());
            ASSERT_TRUE (qltest::pumpUntil ([this, k] { return ! button (k).touchAndHold->isTimerRunning(); }, 3000));
        }

        /** The cell colour in the middle of a slot's left edge, as painted. */
        juce::Colour cellColour (int k)
        {
            // Renders anew on each call, so the colour reflects the state at that moment.
            const auto image = widgettest::render (*panel);
            const auto b = button (k).getBounds();
            return image.getPixelAt (b.getX() + 4, b.getCentreY());
        }

        // The default of -1.0 lies outside the 0.0 to 0.5 that the flash runs through, which keeps
        // a property that was never set apart from one at rest.
        double brightnessOf (int k) { return (double) button (k).getProperties().getWithDefault (brightness, -1.0); }

        std::unique_ptr<QLBottomPanel> panel;
    };

    TEST_F (BottomPanelTest, LayoutTilesTheSlotsBetweenExpandAndClear)
    {
        // y 21, h 33; m 31, a 959, e 59, s 841, b 90.
        EXPECT_EQ (panel->getExpandButton().getBounds(), juce::Rectangle<int> (0, 21, 90, 33));
        // The 841 pixels for 14 slots give edges at 90 + 841k / 14, rounded down: 150.07 becomes
        // 150 and 870.93 becomes 870. The last slot ends at 931 and so is 61 wide, one more than
        // the first.
        EXPECT_EQ (button (0).getBounds(), juce::Rectangle<int> (90, 21, 60, 33));
        EXPECT_EQ (button (1).getBounds(), juce::Rectangle<int> (150, 21, 60, 33));
        EXPECT_EQ (button (13).getBounds(), juce::Rectangle<int> (870, 21, 61, 33));
        EXPECT_EQ (panel->getClearButton().getBounds(), juce::Rectangle<int> (931, 21, 90, 33));
        for (int k = 0; k + 1 < QLBottomPanel::numSlotButtons; ++k)
            EXPECT_EQ (button (k).getRight(), button (k + 1).getX());

        // Edges are joined just where a neighbouring slot exists, so the two end slots keep their
        // outer sides free.
        EXPECT_TRUE (button (0).isConnectedOnRight() && ! button (0).isConnectedOnLeft());
        EXPECT_TRUE (button (13).isConnectedOnLeft() && ! button (13).isConnectedOnRight());
        EXPECT_TRUE (button (5).isConnectedOnLeft() && button (5).isConnectedOnRight());
        // Component IDs count from 1 while the slot index counts from 0.
        EXPECT_EQ (button (13).getComponentID(), "Quick_Preset_14");

        // Sizes far too small for the contents, down to nothing, must still lay out and paint,
        // with the clear button ending at the panel's right edge.
        for (auto [w, h] : { std::pair { 300, 20 }, std::pair { 15, 3 }, std::pair { 1, 1 }, std::pair { 0, 0 } })
        {
            layOutAndPaint (*panel, w, h);
            EXPECT_EQ (panel->getClearButton().getRight(), w);
        }
    }

    TEST_F (BottomPanelTest, BackgroundAndEmptySlotsAtRest)
    {
        const auto image = widgettest::render (*panel);
        widgettest::saveForInspection (image, "bottom-bar");
        // Row 5 lies above the buttons, which start at y 21, so this is plain background.
        EXPECT_EQ (image.getPixelAt (500, 5), juce::Colour (0xff373743));
        // Only the bottom corners are rounded.
        EXPECT_EQ (image.getPixelAt (0, 0), juce::Colour (0xff373743));
        EXPECT_EQ (image.getPixelAt (0, 72).getAlpha(), 0);
        EXPECT_EQ (cellColour (0), juce::Colour (0xff484857));
        const auto b = button (3).getBounds();
        // The first colour belongs to an empty slot's content; the second appears once a slot is
        // loaded, as the click test below shows.
        EXPECT_TRUE (contains (image, b, juce::Colour (0xffb6c1cf)));
        EXPECT_FALSE (contains (image, b, juce::Colour (0xfffdf9bc)));
    }

    TEST_F (BottomPanelTest, ClickStoresThenRecallsEachAsOneUndoStep)
    {
        const auto before = undoEntries();
        click (button (0));
        EXPECT_TRUE (slot (0).occupied && slot (0).loaded);
        EXPECT_EQ (undoEntries(), before + 1);
        EXPECT_EQ (cellColour (0), juce::Colour (0xffabaa93));
        EXPECT_TRUE (contains (widgettest::render (*panel), button (0).getBounds(), juce::Colour (0xfffdf9bc)));

        // One step serves as a fingerprint of the stored pattern. It is read before the sequence
        // is randomised, so the recall further down has something to be compared with.
        const auto stored = manager().getSequencer().getStep (true, 2);
        manager().getSequencer().generateRandomSequence();
        // Slot 1 is empty, so this click stores the new pattern there and takes the loaded mark
        // from slot 0, which stays occupied and changes to the dimmer colour.
        click (button (1));
        EXPECT_TRUE (slot (1).loaded);
        EXPECT_FALSE (slot (0).loaded);
        EXPECT_EQ (cellColour (0), juce::Colour (0xff5f5e5b));

        // Slot 0 is occupied by now, so the same gesture recalls instead of storing.
        click (button (0));
        EXPECT_TRUE (slot (0).loaded);
        EXPECT_FALSE (slot (1).loaded);
        EXPECT_EQ (manager().getSequencer().getStep (true, 2), stored);
        EXPECT_FALSE (manager().getUndoHistory().isTransactionOpen());
    }

    TEST_F (BottomPanelTest, HoldOverwritesAndFlashesForThirtyTicks)
    {
        click (button (2));
        manager().getSequencer().generateRandomSequence();
        const auto current = manager().getSequencer().getStep (true, 1);
        // Storing into slot 4 takes the loaded mark away from slot 2. Without this, the later
        // check that the hold loads slot 2 could pass on the old mark.
        click (button (4));
        const auto before = undoEntries();

        holdSlot (2);
        EXPECT_EQ (undoEntries(), before + 1);
        EXPECT_TRUE (slot (2).loaded);
        EXPECT_TRUE (panel->isFlashing());

        // The release after a hold does nothing more.
        release (button (2));
        EXPECT_EQ (undoEntries(), before + 1);

        for (int n = 1; n < QLBottomPanel::flashSteps; ++n)
        {
            // Each tick takes 1/60 off a start of 0.5: 0.4833 after the first, 0.0167 after the
            // 29th. The 30th, below the loop, ends the flash.
            panel->timerCallback();
            EXPECT_NEAR (brightnessOf (2), 0.5 - n / 60.0, 1.0e-6) << n;
        }
        EXPECT_TRUE (panel->isFlashing());
        panel->timerCallback();
        // An exact comparison: the last tick has to leave a true zero, not a small remainder from
        // repeated subtraction.
        EXPECT_EQ (brightnessOf (2), 0.0);
        EXPECT_FALSE (panel->isFlashing());

        // Slot 2 now holds the pattern of the hold.
        manager().getSequencer().generateRandomSequence();
        click (button (2));
        EXPECT_EQ (manager().getSequencer().getStep (true, 1), current);
    }

    TEST_F (BottomPanelTest, BrightnessLightensTheCell)
    {
        click (button (0));
        // Red as an example: 0xAB is 171, 84 short of 255; 84 / 1.5 is 56, and 255 - 56 is 199, or
        // 0xC7.
        button (0).getProperties().set (brightness, 0.5);
        // 255 - (255 - c) / 1.5 for 0xABAA93.
        EXPECT_EQ (cellColour (0), juce::Colour (0xffc7c6b7));
    }

    TEST_F (BottomPanelTest, SecondHoldMovesTheFlashAndPutsTheFirstSlotToRest)
    {
        holdSlot (6);
        for (int n = 0; n < 5; ++n)
            panel->timerCallback();
        // Five ticks leave 0.5 - 5/60, about 0.417, so slot 6 is still in mid-flash when the next
        // hold starts.
        ASSERT_GT (brightnessOf (6), 0.4);

        holdSlot (7);
        EXPECT_EQ (brightnessOf (6), 0.0);
        EXPECT_EQ (cellColour (6), juce::Colour (0xff5f5e5b));
        panel->timerCallback();
        // The count starts over for slot 7; it does not carry on from where slot 6 stopped.
        EXPECT_NEAR (brightnessOf (7), 0.5 - 1.0 / 60.0, 1.0e-6);
        EXPECT_EQ (brightnessOf (6), 0.0);
    }

    TEST_F (BottomPanelTest, PressThatDriftsNeitherRecallsNorOverwrites)
    {
        const auto before = undoEntries();
        auto& b = button (3);
        const auto start = b.getLocalBounds().getCentre().toFloat();
        // Nine pixels from the centre is still inside a 60 pixel wide button, so it is the drift
        // that cancels the press, not leaving the button.
        const auto away = start.translated (9.0f, 0.0f);
        b.mouseDown (widgettest::mouseEvent (b, start, widgettest::leftButton, start));
        b.mouseDrag (widgettest::mouseEvent (b, away, widgettest::leftButton, start, true));
        EXPECT_FALSE (b.touchAndHold->isTimerRunning());
        // Gives a hold that was still pending the chance to fire before the release arrives.
        qltest::pumpMessages (900);
        b.mouseUp (widgettest::mouseEvent (b, away, widgettest::leftButton, start, true));
        EXPECT_FALSE (slot (3).occupied);
        EXPECT_EQ (undoEntries(), before);
        EXPECT_FALSE (panel->isFlashing());
    }

    TEST_F (BottomPanelTest, ClearEmptiesAllSixteenSlotsAsOneStepAndUndoBringsThemBack)
    {
        click (button (0));
        click (button (5));
        // Slot 15 has no button on the bar, so it is filled through the library. Clearing must
        // reach it too.
        library().quickPresetClicked (15);
        const auto filled = library().getQuickPresetStates();
        const auto before = undoEntries();

        click (panel->getClearButton());
        EXPECT_EQ (undoEntries(), before + 1);
        for (const auto& s : library().getQuickPresetStates())
            EXPECT_FALSE (s.occupied || s.loaded) << (int) s.index;
        EXPECT_EQ (cellColour (0), juce::Colour (0xff484857));

        manager().getUndoHistory().undo();
        EXPECT_TRUE (sameQuickPresetStates (library().getQuickPresetStates(), filled));
        // Undo has to reach the button's own property as well as the library, since the two are
        // checked separately.
        EXPECT_TRUE ((bool) button (5).getProperties()["occupied"]);
        EXPECT_EQ (cellColour (0), juce::Colour (0xff5f5e5b));
    }

    TEST_F (BottomPanelTest, SlotsBeyondTheBarChangeNothingVisible)
    {
        const auto image = widgettest::render (*panel);
        library().quickPresetClicked (14);
        library().quickPresetClicked (15);
        const auto after = widgettest::render (*panel);
        // ASSERT stops at the first differing pixel; EXPECT could report some 74,000 of them.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                ASSERT_EQ (image.getPixelAt (x, y), after.getPixelAt (x, y)) << x << ", " << y;
    }

    TEST_F (BottomPanelTest, ExpandButtonCallsItsCallbackAndShowsTheStateItIsGiven)
    {
        auto& expand = panel->getExpandButton();
        EXPECT_EQ (expand.getName(), "Expand sequencer");
        // Clicked before a callback is assigned: an empty callback must be tolerated.
        click (expand);
        EXPECT_FALSE (expand.getToggleState());

        int calls = 0;
        panel->onExpandClicked = [&calls] { ++calls; };
        click (expand);
        EXPECT_EQ (calls, 1);
        // A click reports but does not toggle. The lit state changes through setExpandButtonState,
        // which also swaps the name and tooltip.
        EXPECT_FALSE (expand.getToggleState());

        panel->setExpandButtonState (true);
        EXPECT_TRUE (expand.getToggleState());
        EXPECT_EQ (expand.getName(), "Restore sequencer size");
        EXPECT_EQ (expand.getTooltip(), "Restore sequencer size");
    }
} // namespace
