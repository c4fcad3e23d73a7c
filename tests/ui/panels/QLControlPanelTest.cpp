/*
 * Checks the control panel in both directions: clicks and holds on its buttons must change the
 * sequencer and the undo history as expected, and changes made on the sequencer must show on the
 * buttons and the slider. Edits such as dice, reset, motion and random mode count as undo steps,
 * while freeze and the instant remix last as long as the button is held. Held buttons must also
 * let go when the panel is hidden or destroyed. Some updates reach their target through the
 * message loop, so those tests pump messages before they look.
 */
#include "QLPanelTestSupport.h"

#include "sequencer/QLSequencer.h"
#include "ui/panels/QLControlPanel.h"
#include "ui/sequencer/QLComplexitySlider.h"

using namespace paneltest;

namespace
{
    class ControlPanelTest : public PanelTest
    {
    protected:
        void SetUp() override
        {
            PanelTest::SetUp();
            panel = std::make_unique<QLControlPanel> (manager());
            panel->setSize (1035, 152);
            panel->setVisible (true);
        }

        void TearDown() override
        {
            // The panel was built on the base fixture's manager, so it goes first. Resetting is
            // harmless when a test has already destroyed the panel.
            panel.reset();
            PanelTest::TearDown();
        }

        QLSequencer& sequencer() { return manager().getSequencer(); }

        std::unique_ptr<QLControlPanel> panel;
    };

    // One panel size with the bounds expected for its children. The cases below fill it by
    // position, so the order of the rectangles must stay in step with them.
    struct ControlLayoutCase
    {
        int w, h;
        juce::Rectangle<int> dice, remix, random, instant, reset, slider, motion, freeze;
    };

    class ControlPanelLayout : public ControlPanelTest, public ::testing::WithParamInterface<ControlLayoutCase>
    {
    };

    TEST_P (ControlPanelLayout, PlacesEveryChild)
    {
        const auto& c = GetParam();
        // Paints as well as laying out, so each size also goes through the drawing code.
        layOutAndPaint (*panel, c.w, c.h);
        EXPECT_EQ (panel->getDiceButton().getBounds(), c.dice);
        EXPECT_EQ (panel->getRemixButton().getBounds(), c.remix);
        EXPECT_EQ (panel->getRandomButton().getBounds(), c.random);
        EXPECT_EQ (panel->getInstantButton().getBounds(), c.instant);
        EXPECT_EQ (panel->getResetButton().getBounds(), c.reset);
        EXPECT_EQ (panel->getComplexitySlider().getBounds(), c.slider);
        EXPECT_EQ (panel->getMotionButtons().getBounds(), c.motion);
        EXPECT_EQ (panel->getFreezeButton().getBounds(), c.freeze);
    }

    // In the first case the dice is centred on 517.5, half of 1035, and starts above the panel's
    // top edge. Remix ends at 461 where the dice begins, and instant starts at 574 where it ends;
    // random and reset sit 18 pixels further out. At 0 x 0 the motion buttons still keep a width
    // of 2. The lambda names cases by size, such as "1035x152", and GoogleTest needs these names
    // to be unique, so a size can appear once.
    INSTANTIATE_TEST_SUITE_P (
        Sizes, ControlPanelLayout,
        ::testing::Values (ControlLayoutCase { 1035,
                                               152,
                                               { 461, -6, 113, 113 },
                                               { 381, 39, 80, 23 },
                                               { 283, 39, 80, 23 },
                                               { 574, 39, 80, 23 },
                                               { 672, 39, 76, 23 },
                                               { 305, 107, 465, 26 },
                                               { 34, 109, 126, 22 },
                                               { 897, 109, 77, 22 } },
                           // Wide and flat: the dice takes its side from the height.
                           ControlLayoutCase { 1000,
                                               40,
                                               { 484, -2, 32, 32 },
                                               { 406, 11, 78, 6 },
                                               { 309, 11, 78, 6 },
                                               { 516, 11, 78, 6 },
                                               { 611, 11, 74, 6 },
                                               { 295, 28, 450, 7 },
                                               { 33, 29, 122, 5 },
                                               { 896, 29, 17, 5 } },
                           ControlLayoutCase { 0, 0, {}, {}, { 0, 0, 0, 0 }, {}, {}, {}, { 0, 0, 2, 0 }, {} }),
        [] (const auto& p) { return std::to_string (p.param.w) + "x" + std::to_string (p.param.h); });

    TEST_F (ControlPanelTest, LockButtonsTakeTheSlotBesideMotionAndAreSkippedOnceGone)
    {
        // The test keeps ownership; the panel receives a raw pointer.
        auto locks = std::make_unique<juce::Component>();
        panel->setLockButtons (locks.get());
        EXPECT_EQ (locks->getParentComponent(), panel.get());
        EXPECT_TRUE (locks->isVisible());
        // Motion (34, 109, 126, 22): x 160 + 21, width 68.
        EXPECT_EQ (locks->getBounds(), juce::Rectangle<int> (181, 109, 68, 22));

        // Destroys the component while the panel has already been told about it. A JUCE component
        // removes itself from its parent when destroyed, but the next layout must also cope with
        // the pointer it was given.
        locks.reset();
        // A size other than the current one, since JUCE does not call resized for an unchanged
        // size.
        panel->setSize (800, 120);
        expectNoNegativeSizes (*panel);
    }

    // One click on remix or random: the mode before it, the mode after it and how many undo
    // entries it adds. The name becomes part of the test's name, so it must be unique and made of
    // letters, digits or underscores.
    struct RadioCase
    {
        const char* name;
        QLRandomMode start;
        bool clickRemix;
        QLRandomMode expected;
        int newEntries;
    };

    class ControlPanelRadio : public ControlPanelTest, public ::testing::WithParamInterface<RadioCase>
    {
    };

    TEST_P (ControlPanelRadio, ClickIsAnUndoStepThatRecordsNothingWhenUnchanged)
    {
        const auto& c = GetParam();
        // Done before the entries are counted, so preparing the mode cannot affect the difference
        // checked below.
        sequencer().setRandomMode (c.start, true);
        const auto before = undoEntries();

        click (c.clickRemix ? panel->getRemixButton() : panel->getRandomButton());
        EXPECT_EQ (sequencer().getRandomMode(), c.expected);
        EXPECT_EQ (undoEntries(), before + c.newEntries);
        // The two buttons behave as a radio pair: the one that matches the mode is lit and the
        // other is not, also after a click that changed nothing.
        EXPECT_EQ (panel->getRemixButton().getToggleState(), c.expected == QLRandomMode::remix);
        EXPECT_EQ (panel->getRandomButton().getToggleState(), c.expected == QLRandomMode::random);
        // A click that records nothing must still close the transaction it may have opened.
        EXPECT_FALSE (manager().getUndoHistory().isTransactionOpen());
    }

    INSTANTIATE_TEST_SUITE_P (
        Clicks, ControlPanelRadio,
        ::testing::Values (RadioCase { "RemixFromRandom", QLRandomMode::random, true, QLRandomMode::remix, 1 },
                           RadioCase { "RandomFromRemix", QLRandomMode::remix, false, QLRandomMode::random, 1 },
                           RadioCase { "RandomAgain", QLRandomMode::random, false, QLRandomMode::random, 0 },
                           RadioCase { "RemixAgain", QLRandomMode::remix, true, QLRandomMode::remix, 0 }),
        [] (const auto& p) { return std::string (p.param.name); });

    TEST_F (ControlPanelTest, MotionClicksAreUndoStepsAndFollowTheModel)
    {
        auto& buttons = panel->getMotionButtons().buttons;
        ASSERT_EQ (buttons.size(), 3u);
        EXPECT_EQ (buttons[0]->getName(), "pingPongButton1");
        // Fixes the starting motion at 0, the value the undo at the end has to return to.
        sequencer().setMotion (0, true);
        const auto before = undoEntries();

        click (*buttons[2]);
        EXPECT_EQ (sequencer().getMotion(), 2);
        EXPECT_EQ (undoEntries(), before + 1);
        // Motion is already 2, so this click adds no entry.
        click (*buttons[2]);
        EXPECT_EQ (undoEntries(), before + 1);

        // A host change shows without an undo entry.
        sequencer().setMotion (1, true);
        // The buttons follow the model through the message loop, not within the setter call.
        qltest::pumpMessages (40);
        EXPECT_TRUE (buttons[1]->getToggleState());
        EXPECT_FALSE (buttons[2]->getToggleState());
        EXPECT_EQ (undoEntries(), before + 1);

        manager().getUndoHistory().undo();
        qltest::pumpMessages (40);
        // Undo takes back the click from 0 to 2, so the result is 0 even though the host had set 1
        // in between.
        EXPECT_EQ (sequencer().getMotion(), 0);
    }

    TEST_F (ControlPanelTest, DiceAndResetAreUndoStepsAndTheDiceIgnoresRightClicks)
    {
        const auto before = undoEntries();
        click (panel->getDiceButton());
        EXPECT_EQ (undoEntries(), before + 1);

        // Goes to the widget helper directly because a button other than the left one has to be
        // named.
        widgettest::click (panel->getDiceButton(), widgettest::rightButton);
        EXPECT_EQ (undoEntries(), before + 1);

        click (panel->getResetButton());
        EXPECT_EQ (undoEntries(), before + 2);
        EXPECT_EQ (sequencer().getStep (true, 0).normalizedCutoff, 0.0);
    }

    TEST_F (ControlPanelTest, InstantHoldsAMomentaryRemix)
    {
        auto& instant = panel->getInstantButton();
        press (instant);
        // Read without pumping: outside the audio callback the press takes effect at once, unlike
        // in the next test.
        EXPECT_TRUE (sequencer().isMomentaryRemixActive());
        EXPECT_TRUE (panel->isInstantHeld());
        release (instant);
        EXPECT_FALSE (sequencer().isMomentaryRemixActive());
        EXPECT_FALSE (instant.getToggleState());
    }

    TEST_F (ControlPanelTest, InstantInsideTheAudioCallbackGoesThroughTheSequencersRequest)
    {
        auto& instant = panel->getInstantButton();
        // Makes the press look as if it came from inside processBlock. The depth returns to 0
        // before the message loop runs, so the deferred request is carried out under normal
        // conditions.
        processBlockDepth = 1;
        press (instant);
        processBlockDepth = 0;
        // Nothing may have happened yet; the remix becomes active while messages are pumped.
        EXPECT_FALSE (sequencer().isMomentaryRemixActive());
        EXPECT_TRUE (qltest::pumpUntil ([this] { return sequencer().isMomentaryRemixActive(); }));

        // The release takes the same deferred path, so its end has to be waited for too.
        processBlockDepth = 1;
        release (instant);
        processBlockDepth = 0;
        EXPECT_TRUE (qltest::pumpUntil ([this] { return ! sequencer().isMomentaryRemixActive(); }));
    }

    TEST_F (ControlPanelTest, InstantInSnakeModeAppliesNothingAndItsReleaseStillEnds)
    {
        sequencer().setSequencerMode (QLSequencer::Mode::snake);
        const auto step = sequencer().getStep (true, 3);
        press (panel->getInstantButton());
        EXPECT_FALSE (sequencer().isMomentaryRemixActive());
        // The panel tracks the held button separately from the remix itself, which stays inactive
        // in snake mode. That is why the release still has something to end.
        EXPECT_TRUE (panel->isInstantHeld());
        release (panel->getInstantButton());
        EXPECT_FALSE (panel->isInstantHeld());
        EXPECT_FALSE (sequencer().isMomentaryRemixActive());
        // The step is unchanged after a full press and release, so neither half touched the
        // pattern.
        EXPECT_EQ (sequencer().getStep (true, 3), step);
    }

    TEST_F (ControlPanelTest, FreezeHoldsWhilePressedWithoutUndoEntries)
    {
        const auto before = undoEntries();
        press (panel->getFreezeButton());
        EXPECT_TRUE (sequencer().isFrozen());
        EXPECT_TRUE (panel->getFreezeButton().getToggleState());
        release (panel->getFreezeButton());
        EXPECT_FALSE (sequencer().isFrozen());
        EXPECT_FALSE (panel->getFreezeButton().getToggleState());
        EXPECT_EQ (undoEntries(), before);
    }

    TEST_F (ControlPanelTest, HidingThePanelReleasesHeldButtons)
    {
        press (panel->getFreezeButton());
        // Both buttons are held together, so letting go of one must not leave the other behind.
        press (panel->getInstantButton());
        ASSERT_TRUE (sequencer().isFrozen());
        ASSERT_TRUE (sequencer().isMomentaryRemixActive());

        // No mouse release has been sent at this point; hiding alone has to end both holds.
        panel->setVisible (false);
        EXPECT_FALSE (sequencer().isFrozen());
        EXPECT_FALSE (panel->getFreezeButton().getToggleState());
        EXPECT_FALSE (sequencer().isMomentaryRemixActive());
        EXPECT_FALSE (panel->isFreezeHeld());
        EXPECT_FALSE (panel->isInstantHeld());

        // The release that follows changes nothing more.
        sequencer().setFreeze (true, true);
        // Freezes again from the model's side. If the late release still counted as ending a hold,
        // it would undo this and the last check would fail.
        release (panel->getFreezeButton());
        EXPECT_TRUE (sequencer().isFrozen());
    }

    TEST_F (ControlPanelTest, DestroyingThePanelReleasesHeldButtons)
    {
        press (panel->getFreezeButton());
        press (panel->getInstantButton());
        // The sequencer belongs to the manager and outlives the panel, so a hold left open here
        // would stay in force with no button to end it.
        panel.reset();
        EXPECT_FALSE (sequencer().isFrozen());
        EXPECT_FALSE (sequencer().isMomentaryRemixActive());
    }

    TEST_F (ControlPanelTest, ModelChangesMoveTheButtonsAndTheSlider)
    {
        const auto before = undoEntries();
        sequencer().setComplexity (0.554, true, false);
        qltest::pumpMessages (40);
        auto& slider = panel->getComplexitySlider();
        EXPECT_NEAR (slider.slider->getValue(), 0.554, 1.0e-9);
        // 0.554 is shown as a whole percentage, 55.4 becoming 55, while the slider keeps the full
        // value.
        EXPECT_EQ (slider.valueLabel->getText(), "55%");

        sequencer().setRandomMode (QLRandomMode::remix, true);
        // Checked without pumping, unlike the slider above and the freeze button below.
        EXPECT_TRUE (panel->getRemixButton().getToggleState());
        EXPECT_FALSE (panel->getRandomButton().getToggleState());

        sequencer().setFreeze (true, true);
        EXPECT_TRUE (qltest::pumpUntil ([this] { return panel->getFreezeButton().getToggleState(); }));
        // None of the three model changes may create an undo entry when the widgets follow them.
        EXPECT_EQ (undoEntries(), before);
    }

    TEST_F (ControlPanelTest, RendersTheDiceAndFreezeInTheirColours)
    {
        auto image = widgettest::render (*panel);
        widgettest::saveForInspection (image, "control-panel");

        // Dice 461, -6, 113 x 113: outer disc of 78 at (17, 17), inner circle of 62 at (25, 25).
        const auto dice = panel->getDiceButton().getBounds();
        // Row 19 falls in the ring between the outer disc, which starts at 17, and the inner
        // circle, which starts at 25. Row 92 below does the same at the bottom, between 87 and 95.
        const auto top = image.getPixelAt (dice.getX() + 56, dice.getY() + 19);
        EXPECT_TRUE (near (top, juce::Colour (0xff474756), 4)) << top.toDisplayString (true);
        // Darker towards the bottom, under the shadow of the inner circle.
        EXPECT_LT (image.getPixelAt (dice.getX() + 56, dice.getY() + 92).getBrightness(), top.getBrightness());
        const auto centre = image.getPixelAt (dice.getX() + 56, dice.getY() + 56);
        EXPECT_TRUE (near (centre, juce::Colour (0xff4f4f60), 6)) << centre.toDisplayString (true);

        // FREEZE: its pill at rest, its text in the on colour while frozen.
        const auto freeze = panel->getFreezeButton().getBounds();
        EXPECT_EQ (image.getPixelAt (freeze.getX() + 11, freeze.getCentreY()), juce::Colour (0xff474757));
        // Shows that the on colour is absent at rest, which gives the check after freezing its
        // meaning.
        EXPECT_FALSE (contains (image, freeze, juce::Colour (0xffb0d7ff)));
        sequencer().setFreeze (true, true);
        ASSERT_TRUE (qltest::pumpUntil ([this] { return panel->getFreezeButton().getToggleState(); }));
        // The earlier image is a snapshot, so the panel has to be rendered again after the change.
        image = widgettest::render (*panel);
        EXPECT_TRUE (contains (image, freeze, juce::Colour (0xffb0d7ff)));
    }
} // namespace
