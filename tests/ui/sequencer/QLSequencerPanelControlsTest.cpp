/*
 * Exercises the sequencer panel's controls against the sequencer model in both directions. Drags
 * and clicks go from a control into the model, where a listener log and the undo history show how
 * often the change arrived and how many steps it cost. Changes made directly on the model, by MIDI
 * or by loading saved state travel the other way and are read back from the controls, usually
 * after a refresh. Two parameterised suites share one test body across several controls, with
 * small lambdas picking the control and the model value. Counting has to start after the setup
 * changes, or those would be counted too.
 */
#include "core/QLMidiMappingsManager.h"
#include "core/QLPlayhead.h"
#include "core/QLUndoHistory.h"
#include "ui/foundation/QLEditor.h"
#include "ui/foundation/QLTooltipTexts.h"

#include "../QLEditorTestSupport.h"
#include "../widgets/QLWidgetTestSupport.h"
#include "QLSignalChainTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    /** Counts the listener calls of the panel's own controls by name. */
    struct ControlLog : QLSequencer::Listener
    {
        // Reading a name that was never heard creates a zero entry, so a missing call shows as 0
        // in a comparison. The keys must match the heard strings in the case tables exactly.
        std::map<std::string, int> calls;

        // Sums over every name, so a zero here proves that none of the callbacks below ran, not
        // just the one a test had in mind.
        int total() const
        {
            int n = 0;
            for (const auto& [name, count] : calls)
                n += count;
            return n;
        }

        // The arguments are ignored throughout: the log tells that a callback ran, and the tests
        // read the resulting value from the model. The map has no lock, so callbacks must not
        // arrive from another thread while a test uses it.
        void quantizationChanged (juce::uint8, bool) override { ++calls["rate"]; }
        void numOfStepsChanged (juce::uint8) override { ++calls["steps"]; }
        void shuffleChanged (double) override { ++calls["swing"]; }
        void stereoSequencerActiveChanged (bool) override { ++calls["stereo"]; }
        void lockStepsActiveChanged (bool) override { ++calls["lock"]; }
        void infinityActiveChanged (bool) override { ++calls["infinity"]; }
        void infinityStepsChanged (juce::uint8) override { ++calls["infinitySteps"]; }
        void disintegrationActiveChanged (bool) override { ++calls["dis"]; }
        void disGrowActiveChanged (bool) override { ++calls["grow"]; }
        void disGrowStepsSizeChanged (juce::uint8) override { ++calls["growSteps"]; }
        void sequencePatternChanged() override { ++calls["pattern"]; }
        void sequenceRangeChanged (juce::Range<unsigned char>) override { ++calls["range"]; }
    };

    /** Counts a slider's value changes. */
    struct ValueCounter : juce::Slider::Listener
    {
        // A slider notifies only when its value really changes, so this count can differ from the
        // number of mouse moves. Tests compare against it instead of a fixed number.
        void sliderValueChanged (juce::Slider*) override { ++changes; }
        int changes = 0;
    };

    // The log is a member but starts detached, so each test decides from which point on calls are
    // counted.
    class PanelControls : public chaintest::PanelFixture
    {
    protected:
        // Detaches the log while the sequencer still exists, then lets the base class tear down.
        // This also runs for tests that never attached the log, so removeListener has to accept an
        // unknown listener.
        void TearDown() override
        {
            sequencer().removeListener (&controls);
            PanelFixture::TearDown();
        }

        // Call this after the test's own setup changes, since each setter may itself trigger a
        // callback.
        void listenToControls() { sequencer().addListener (&controls); }

        /** Presses, drags by the offsets and releases. */
        static void drag (juce::Slider& slider, std::initializer_list<float> offsets)
        {
            chaintest::pressAndDrag (slider, offsets);
            const auto centre = slider.getLocalBounds().getCentre().toFloat();
            // Offsets count upwards while y grows downwards, hence the minus sign: a last offset
            // of 30 releases 30 pixels above the centre. The list must not be empty, because its
            // last element is read here.
            const auto end = centre.translated (0.0f, -*(offsets.end() - 1));
            slider.mouseUp (chaintest::mouseAt (slider, end, centre, true));
        }

        void setPlaying (bool playing)
        {
            // The flush delivers the transport change before returning, so a test can read the
            // countdowns on its next line.
            manager().getPlayhead().setPlaying (playing);
            manager().getPlayhead().flushNotifications();
        }

        // The countdown is kept as a component property. A property that was never set converts to
        // 0, which stays distinct from the -1 the tests expect when no countdown is shown.
        static int counter (juce::Component& slider) { return (int) slider.getProperties()["counter"]; }

        ControlLog controls;
    };

    // Uses values finer than the controls display. A control that wrote its shown value back would
    // change the model: a shuffle of 0.123456 shown as 12.3 percent would return as 0.123.
    void setOffGridModel (QLSequencer& s)
    {
        s.setShuffle (0.123456);
        s.setFilterResonance (7.123457f);
        s.setSmooth (0.123456);
        s.setFilterDryWet (0.654321);
        s.setFilterFrequencyRange (123.45678f, 4567.8912f);
        s.setDriveValue (0.1234567f);
        s.setDriveMix (0.8765432f);
        s.setNumOfSteps (13);
        s.setQuantization (5);
        s.setInfinitySteps (6);
        s.setDisGrowStepsSize (9);
        s.setStereoSequencerActive (true);
    }
} // namespace

TEST (SequencerPanelOpening, OpeningTheEditorLeavesTheSavedStateAndTheHostAlone)
{
    QLProcessor processor;
    auto& manager = processor.getManager();
    setOffGridModel (manager.getSequencer());
    // Lets work left over from the setters finish before the snapshot, so that it is not mistaken
    // for an effect of opening the editor.
    manager.getSequencer().timerCallback();
    manager.timerCallback();
    qltest::pumpMessages (30);

    const auto before = editortest::savedState (processor);
    const auto entries = manager.getUndoHistory().getNumEntries();
    chaintest::HostLog host;
    // Attached only after the setup, so edits and gestures counted from here on belong to the
    // editor's lifetime.
    processor.addListener (&host);

    {
        // The editor lives in this inner scope so that its destruction falls between the two state
        // comparisons and is tested as well.
        auto editor = editortest::createEditor (processor);
        ASSERT_NE (editor, nullptr);
        auto& panel = *editor->getSequencerPanel();
        // Pumping messages and then ticking sequencer, panel and manager by hand gives delayed
        // updates a chance to write into the model before the state is compared.
        qltest::pumpMessages (120);
        manager.getSequencer().timerCallback();
        panel.timerCallback();
        manager.timerCallback();
        qltest::pumpMessages (30);
        // The model holds 12.3456 percent, so the tolerance accepts both that value and one
        // rounded to 12.3.
        EXPECT_NEAR (panel.getSwingBox().slider->getValue(), 12.3, 0.051);
        EXPECT_EQ (editortest::savedState (processor), before);
    }

    // Runs messages that were still queued when the editor went away, as these could also touch
    // the state.
    qltest::pumpMessages (30);
    EXPECT_EQ (editortest::savedState (processor), before);
    EXPECT_EQ (manager.getUndoHistory().getNumEntries(), entries);
    // The entry count alone would miss a transaction that was begun but never closed.
    EXPECT_FALSE (manager.getUndoHistory().isTransactionOpen());
    EXPECT_EQ (host.edits, 0);
    EXPECT_EQ (host.gestures, 0);
    // The log is declared after the processor and is therefore destroyed first, so it must be
    // detached before the scope ends.
    processor.removeListener (&host);
}

TEST_F (PanelControls, InitialValuesShowTheModel)
{
    setOffGridModel (sequencer());
    sequencer().setLockStepsActive (true);
    sequencer().setInfinityActive (true);
    sequencer().setDisGrowActive (true);
    // Building the panel after the model is set means the values must be picked up at
    // construction, not through a later change.
    buildPanel();

    EXPECT_EQ (panel->getRateStepsBox().firstBox->slider->getValue(), 5.0);
    EXPECT_EQ (panel->getRateStepsBox().secondBox->slider->getValue(), 13.0);
    EXPECT_EQ (panel->getRangeBar()->getNumSteps(), 13);
    // Index 1 is the stereo button and index 0 the mono button; exactly one of them may be lit.
    EXPECT_TRUE (panel->getStereoButtons().buttons[1]->getToggleState());
    EXPECT_FALSE (panel->getStereoButtons().buttons[0]->getToggleState());
    EXPECT_TRUE (panel->getLockPair().buttons[0]->getToggleState());
    EXPECT_TRUE (panel->getInfinityComponent().infinityButton->getToggleState());
    EXPECT_EQ (panel->getInfinityComponent().stepsSlider->getValue(), 6.0);
    // The text colour of the steps tells that the mode is on. The infinity and grow modes each
    // have their own.
    EXPECT_EQ (panel->getInfinityComponent().stepsSlider->findColour (juce::Slider::textBoxTextColourId),
               juce::Colour (0xffff8694u));
    auto& dis = panel->getDisintegrationComponent();
    EXPECT_TRUE (dis.getGrowButton().getToggleState());
    EXPECT_FALSE (dis.getDisintegrateButton().getToggleState());
    EXPECT_EQ (dis.getStepsSlider().getValue(), 9.0);
    EXPECT_EQ (dis.getStepsSlider().findColour (juce::Slider::textBoxTextColourId), juce::Colour (0xfffbc9a8u));
    // Both modes are on but the transport is not running, and -1 stands for no countdown to show.
    EXPECT_EQ (counter (dis.getStepsSlider()), -1);
    EXPECT_EQ (counter (*panel->getInfinityComponent().stepsSlider), -1);
    // The lane selected by false is shown only in stereo, which the model setup switched on.
    EXPECT_TRUE (panel->getLane (false).isVisible());
}

TEST_F (PanelControls, ComponentIdsAndTooltips)
{
    auto& p = *panel;
    // Each ID doubles as the key of the tooltip text. The two stereo buttons share one ID, so a
    // search by ID cannot tell them apart.
    const std::pair<juce::Component*, const char*> cases[] = {
        { &p, "sequencerPanel" },
        { &p.getSignalChainArea(), "signalChainArea" },
        { p.getLockButtons(), "stepLockControls" },
        { p.getLockPair().buttons[0].get(), "Lock_Steps_Active" },
        { p.getLockPair().buttons[1].get(), "Reset_Lock_Steps" },
        { p.getStereoButtons().buttons[0].get(), "Stereo_Sequencers" },
        { p.getStereoButtons().buttons[1].get(), "Stereo_Sequencers" },
        { p.getRateStepsBox().firstBox->slider.get(), "Sequence_Quantization" },
        { p.getRateStepsBox().secondBox->slider.get(), "Sequence_Length" },
        { p.getSwingBox().slider.get(), "Shuffle" },
        { &p.getShiftButton (true), "Shift_Left_Button" },
        { &p.getShiftButton (false), "Shift_Right_Button" },
        { p.getInfinityComponent().infinityButton.get(), "Infinity_Active" },
        { &p.getDisintegrationComponent().getDisintegrateButton(), "Dis_Enabled" },
        { &p.getDisintegrationComponent().getGrowButton(), "Dis_Grow_Enabled" },
    };
    for (const auto& [component, id] : cases)
    {
        EXPECT_EQ (component->getComponentID(), id);
        // Components that cannot carry a tooltip fail this cast and have only their ID checked.
        if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (component))
        {
            EXPECT_EQ (tip->getTooltip(), getTooltipText (id)) << id;
        }
    }
    // The lock buttons already belong to the panel while hidden, so their parent is checked
    // separately from their visibility.
    EXPECT_FALSE (p.getLockButtons()->isVisible());
    EXPECT_EQ (p.getLockButtons()->getParentComponent(), &p);
}

namespace
{
    struct DragCase
    {
        const char* name;
        // Plain function pointers, so the lambdas in the table must not capture anything. The
        // panel is passed in because it does not exist yet when the table is built.
        juce::Slider& (*slider) (QLSequencerPanel&);
        const char* heard;
        double (*model) (QLSequencer&);
        // Factor from slider units to model units. Swing uses 0.01, so a slider value of 45 means
        // a shuffle of 0.45; the others use 1.
        double scale;
    };

    class PanelDrags : public PanelControls, public ::testing::WithParamInterface<DragCase>
    {
    };
} // namespace

// A drag makes several value changes but must leave a single undo entry. Both counts are taken
// from the same gesture, so lost or doubled calls to the model show up next to the slider's own
// count.
TEST_P (PanelDrags, EveryChangeReachesTheSequencerOnceAsOneUndoStep)
{
    auto& slider = GetParam().slider (*panel);
    ValueCounter values;
    slider.addListener (&values);
    listenToControls();
    const auto entries = undo().getNumEntries();

    // Three growing offsets give the slider several chances to change between press and release.
    drag (slider, { 6.0f, 14.0f, 30.0f });

    slider.removeListener (&values);
    // Without this check a drag that moved nothing would pass the next comparison as 0 against 0.
    ASSERT_GT (values.changes, 0);
    EXPECT_EQ (controls.calls[GetParam().heard], values.changes);
    EXPECT_NEAR (GetParam().model (sequencer()), slider.getValue() * GetParam().scale, 1e-9);
    EXPECT_EQ (undo().getNumEntries(), entries + 1);
    // The release has to close the transaction; otherwise later changes could end up in the same
    // undo step.
    EXPECT_FALSE (undo().isTransactionOpen());
}

// The last lambda turns each case name into the test's suffix, so names must be unique and use
// only characters that GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P (
    Controls, PanelDrags,
    ::testing::Values (
        DragCase { "Rate", [] (QLSequencerPanel& p) -> juce::Slider& { return *p.getRateStepsBox().firstBox->slider; },
                   "rate", [] (QLSequencer& s) { return (double) s.getQuantization(); }, 1.0 },
        DragCase { "Steps",
                   [] (QLSequencerPanel& p) -> juce::Slider& { return *p.getRateStepsBox().secondBox->slider; },
                   "steps", [] (QLSequencer& s) { return (double) s.getNumSteps(); }, 1.0 },
        DragCase { "Swing", [] (QLSequencerPanel& p) -> juce::Slider& { return *p.getSwingBox().slider; }, "swing",
                   [] (QLSequencer& s) { return s.getShuffle(); }, 0.01 },
        DragCase { "InfinitySteps",
                   [] (QLSequencerPanel& p) -> juce::Slider& { return *p.getInfinityComponent().stepsSlider; },
                   "infinitySteps", [] (QLSequencer& s) { return (double) s.getInfinitySteps(); }, 1.0 },
        DragCase { "GrowSteps",
                   [] (QLSequencerPanel& p) -> juce::Slider&
                   { return p.getDisintegrationComponent().getStepsSlider(); },
                   "growSteps", [] (QLSequencer& s) { return (double) s.getDisGrowSteps(); }, 1.0 }),
    [] (const auto& p) { return std::string (p.param.name); });

TEST_F (PanelControls, ASteppedCountMovesTheRangeEndToTheNewLastStep)
{
    sequencer().setNumOfSteps (8);
    sequencer().setSequenceRange ({ 0, 7 });
    // The synchronous notification runs the listeners before setValue returns, so no refresh is
    // needed. Steps count from 0: the range 0 to 7 covers all 8 steps, and with 12 steps its end
    // moves to 11.
    panel->getRateStepsBox().secondBox->slider->setValue (12.0, juce::sendNotificationSync);
    EXPECT_EQ (sequencer().getNumSteps(), 12);
    EXPECT_EQ (sequencer().getSequenceRange().getEnd(), 11);
    EXPECT_EQ (panel->getRangeBar()->getEnd(), 11);
}

namespace
{
    struct ClickCase
    {
        const char* name;
        juce::Button& (*button) (QLSequencerPanel&);
        // Must equal the name under which ControlLog counts this control's callback.
        const char* heard;
        bool (*model) (QLSequencer&);
    };

    class PanelClicks : public PanelControls, public ::testing::WithParamInterface<ClickCase>
    {
    };
} // namespace

TEST_P (PanelClicks, EachClickIsOneUndoStepThatUndoRestores)
{
    auto& button = GetParam().button (*panel);
    // Every case starts from its off state (the model may start in stereo).
    sequencer().setStereoSequencerActive (false);
    // Attached after stereo was switched off, so that setup change does not count towards the
    // stereo case.
    listenToControls();
    const auto entries = undo().getNumEntries();
    const auto was = GetParam().model (sequencer());
    // The checks after the undo expect an unlit button, which holds only if the case began in the
    // off state.
    ASSERT_FALSE (was);

    widgettest::click (button, widgettest::leftButton);
    EXPECT_EQ (GetParam().model (sequencer()), ! was);
    EXPECT_EQ (controls.calls[GetParam().heard], 1);
    EXPECT_EQ (undo().getNumEntries(), entries + 1);

    undo().undo();
    // Undo changes the model; the refresh then brings the control up to date before its toggle
    // state is read.
    refresh();
    EXPECT_EQ (GetParam().model (sequencer()), was);
    // The undone value shows in its control.
    EXPECT_FALSE (button.getToggleState());
}

// The stereo case clicks the button at index 1, as that one turns the mode on. Clicking mono while
// it is lit has its own test below.
INSTANTIATE_TEST_SUITE_P (
    Controls, PanelClicks,
    ::testing::Values (
        ClickCase { "Stereo", [] (QLSequencerPanel& p) -> juce::Button& { return *p.getStereoButtons().buttons[1]; },
                    "stereo", [] (QLSequencer& s) { return s.isStereoSequencerActive(); } },
        ClickCase { "Lock", [] (QLSequencerPanel& p) -> juce::Button& { return *p.getLockPair().buttons[0]; }, "lock",
                    [] (QLSequencer& s) { return s.isLockStepsActive(); } },
        ClickCase { "Infinity",
                    [] (QLSequencerPanel& p) -> juce::Button& { return *p.getInfinityComponent().infinityButton; },
                    "infinity", [] (QLSequencer& s) { return s.isInfinityActive(); } },
        ClickCase { "Disintegrate",
                    [] (QLSequencerPanel& p) -> juce::Button&
                    { return p.getDisintegrationComponent().getDisintegrateButton(); },
                    "dis", [] (QLSequencer& s) { return s.isDisintegrationActive(); } },
        ClickCase { "Grow",
                    [] (QLSequencerPanel& p) -> juce::Button&
                    { return p.getDisintegrationComponent().getGrowButton(); },
                    "grow", [] (QLSequencer& s) { return s.isDisGrowActive(); } }),
    [] (const auto& p) { return std::string (p.param.name); });

TEST_F (PanelControls, ClickingTheLitStereoButtonChangesNothing)
{
    sequencer().setStereoSequencerActive (false);
    listenToControls();
    const auto entries = undo().getNumEntries();
    auto& mono = *panel->getStereoButtons().buttons[0];
    ASSERT_TRUE (mono.getToggleState());

    // The two buttons act as a choice, not as switches: clicking the lit one must neither turn it
    // off nor leave an empty undo entry.
    widgettest::click (mono, widgettest::leftButton);
    EXPECT_FALSE (sequencer().isStereoSequencerActive());
    EXPECT_TRUE (mono.getToggleState());
    EXPECT_EQ (controls.total(), 0);
    EXPECT_EQ (undo().getNumEntries(), entries);

    // STEREO, then MONO again: two steps, the lanes follow.
    widgettest::click (*panel->getStereoButtons().buttons[1], widgettest::leftButton);
    EXPECT_TRUE (panel->getLane (false).isVisible());
    widgettest::click (mono, widgettest::leftButton);
    EXPECT_FALSE (panel->getLane (false).isVisible());
    // One call for going to stereo and one for going back; the first click on the lit button added
    // none.
    EXPECT_EQ (controls.calls["stereo"], 2);
    EXPECT_EQ (undo().getNumEntries(), entries + 2);
}

TEST_F (PanelControls, ResetLocksClearsEveryLockAsOneStep)
{
    sequencer().setLockForStep (true, 2);
    sequencer().setLockForStep (true, 5);
    ASSERT_TRUE (sequencer().getStep (true, 2).locked);
    const auto entries = undo().getNumEntries();

    // Two steps are locked beforehand so that the single new entry proves the reset is grouped
    // rather than recorded per step.
    widgettest::click (*panel->getLockPair().buttons[1], widgettest::leftButton);
    EXPECT_FALSE (sequencer().getStep (true, 2).locked);
    EXPECT_FALSE (sequencer().getStep (true, 5).locked);
    EXPECT_EQ (undo().getNumEntries(), entries + 1);
}

TEST_F (PanelControls, ShiftButtonsRotateThePatternAsOneUndoStep)
{
    // With four steps in use the wrap is easy to follow: the value leaving index 0 must reappear
    // at index 3.
    sequencer().setNumOfSteps (4);
    for (int i = 0; i < 4; ++i)
        sequencer().setNormalizedCutOffFrequencyForSeqAndStep (true, (juce::uint8) i, 0.1 * (i + 1));
    const auto entries = undo().getNumEntries();

    // The cutoffs 0.1, 0.2, 0.3, 0.4 become 0.2, 0.3, 0.4, 0.1.
    widgettest::click (panel->getShiftButton (true), widgettest::leftButton);
    EXPECT_NEAR (sequencer().getStep (true, 0).normalizedCutoff, 0.2, 1e-9);
    EXPECT_NEAR (sequencer().getStep (true, 3).normalizedCutoff, 0.1, 1e-9);
    EXPECT_EQ (undo().getNumEntries(), entries + 1);

    // The first right shift restores 0.1, 0.2, 0.3, 0.4 and the second gives 0.4, 0.1, 0.2, 0.3,
    // so index 0 holds 0.4.
    widgettest::click (panel->getShiftButton (false), widgettest::leftButton);
    widgettest::click (panel->getShiftButton (false), widgettest::leftButton);
    EXPECT_NEAR (sequencer().getStep (true, 0).normalizedCutoff, 0.4, 1e-9);
    EXPECT_EQ (undo().getNumEntries(), entries + 3);

    // Three clicks made three entries, so three undos lead back to the starting pattern with 0.1
    // in front.
    undo().undo();
    undo().undo();
    undo().undo();
    EXPECT_NEAR (sequencer().getStep (true, 0).normalizedCutoff, 0.1, 1e-9);

    // A right click moves nothing.
    widgettest::click (panel->getShiftButton (true), widgettest::rightButton);
    EXPECT_NEAR (sequencer().getStep (true, 0).normalizedCutoff, 0.1, 1e-9);
}

TEST_F (PanelControls, HostChangesShowAfterOneTickAndCallNoSetterBack)
{
    chaintest::HostLog host;
    // Attached before the setters run, so the final check on edits covers these changes as well as
    // the refreshes after them.
    processor->addListener (&host);
    auto& s = sequencer();
    s.setQuantization (3, true);
    s.setNumOfSteps (21, true);
    s.setShuffle (0.4567, true);
    s.setStereoSequencerActive (true, true);
    s.setLockStepsActive (true, true);
    s.setInfinitySteps (11, true);
    s.setInfinityActive (true, true);
    s.setDisGrowStepsSize (17, true);
    s.setDisintegrationActive (true, true);
    refresh();

    auto& p = *panel;
    EXPECT_EQ (p.getRateStepsBox().firstBox->slider->getValue(), 3.0);
    EXPECT_EQ (p.getRateStepsBox().secondBox->slider->getValue(), 21.0);
    EXPECT_EQ (p.getRangeBar()->getNumSteps(), 21);
    // The model value is 45.67 percent; a display rounded to 45.7 is off by 0.03 and still passes.
    EXPECT_NEAR (p.getSwingBox().slider->getValue(), 45.67, 0.051);
    EXPECT_TRUE (p.getStereoButtons().buttons[1]->getToggleState());
    EXPECT_TRUE (p.getLane (false).isVisible());
    EXPECT_TRUE (p.getLockPair().buttons[0]->getToggleState());
    EXPECT_EQ (p.getInfinityComponent().stepsSlider->getValue(), 11.0);
    EXPECT_TRUE (p.getInfinityComponent().infinityButton->getToggleState());
    EXPECT_EQ (p.getDisintegrationComponent().getStepsSlider().getValue(), 17.0);
    EXPECT_TRUE (p.getDisintegrationComponent().getDisintegrateButton().getToggleState());

    // Nothing went back into the model: no listener call, no undo step, nothing told to the host.
    listenToControls();
    const auto entries = undo().getNumEntries();
    // Refreshing on both sides of the message pump also catches a write-back that is posted first
    // and carried out later.
    refresh();
    qltest::pumpMessages (20);
    refresh();
    EXPECT_EQ (controls.total(), 0);
    EXPECT_EQ (undo().getNumEntries(), entries);
    // The tight tolerance detects rounding: a swing of 45.7 written back would leave 0.457 in the
    // model.
    EXPECT_NEAR (s.getShuffle(), 0.4567, 1e-12);
    EXPECT_EQ (host.edits, 0);
    processor->removeListener (&host);
}

TEST_F (PanelControls, APresetLoadShowsInTheControls)
{
    auto& s = sequencer();
    s.setNumOfSteps (9);
    s.setShuffle (0.25);
    s.setInfinityActive (true);
    juce::XmlElement saved ("sequencer");
    s.saveStateToXml (&saved);
    s.setNumOfSteps (30);
    s.setShuffle (0.75);
    s.setInfinityActive (false);
    // Shows the other values first, so the checks after loading cannot pass on controls that
    // simply kept the saved ones.
    refresh();

    s.loadStateFromXml (&saved);
    refresh();
    EXPECT_EQ (panel->getRateStepsBox().secondBox->slider->getValue(), 9.0);
    EXPECT_NEAR (panel->getSwingBox().slider->getValue(), 25.0, 1e-9);
    EXPECT_TRUE (panel->getInfinityComponent().infinityButton->getToggleState());
}

TEST_F (PanelControls, CountdownsFollowTheTransport)
{
    auto& s = sequencer();
    auto& infinitySteps = *panel->getInfinityComponent().stepsSlider;
    auto& growSteps = panel->getDisintegrationComponent().getStepsSlider();
    s.setInfinitySteps (8);
    s.setInfinityActive (true);
    s.setDisGrowStepsSize (5);
    s.setDisGrowActive (true);

    setPlaying (true);
    // The infinity countdown is the number of steps minus the progress so far, computed here from
    // the model because the progress is not assumed to be zero.
    EXPECT_EQ (counter (infinitySteps), 8 - s.getInfinityProgress());
    EXPECT_EQ (counter (growSteps), s.getDisintegrationCountdown());
    // Grow starts its countdown at the full number of steps, here 5.
    EXPECT_EQ (counter (growSteps), 5);

    // New steps while playing show at once.
    infinitySteps.setValue (12.0, juce::sendNotificationSync);
    EXPECT_EQ (s.getInfinitySteps(), 12);
    EXPECT_EQ (counter (infinitySteps), 12 - s.getInfinityProgress());

    // Disintegration on turns grow off and restarts the countdown at the grow steps.
    growSteps.setValue (7.0, juce::sendNotificationSync);
    widgettest::click (panel->getDisintegrationComponent().getDisintegrateButton(), widgettest::leftButton);
    EXPECT_TRUE (s.isDisintegrationActive());
    EXPECT_FALSE (s.isDisGrowActive());
    EXPECT_FALSE (panel->getDisintegrationComponent().getGrowButton().getToggleState());
    EXPECT_TRUE (panel->getDisintegrationComponent().getDisintegrateButton().getToggleState());
    EXPECT_EQ (counter (growSteps), 7);

    // Stopping hides both while the modes stay on.
    setPlaying (false);
    EXPECT_EQ (counter (infinitySteps), -1);
    EXPECT_EQ (counter (growSteps), -1);
    EXPECT_TRUE (s.isInfinityActive());
    EXPECT_TRUE (s.isDisintegrationActive());

    // Both modes off: the steps colour returns to grey.
    s.setDisintegrationActive (false);
    EXPECT_EQ (growSteps.findColour (juce::Slider::textBoxTextColourId), juce::Colour (0xffb6c1cfu));
}

TEST_F (PanelControls, FilterTypeButtonCyclesBackToTheFirstType)
{
    // Type 2 is the last one, so the next click has to wrap to 0 instead of moving on to 3.
    sequencer().setFilterType (2);
    const auto entries = undo().getNumEntries();
    // Calls the panel's handler directly, without a mouse event, and the selector must show the
    // new state without a refresh.
    panel->buttonClicked (filter().typeSelector->button.get());
    EXPECT_EQ (sequencer().getFilterType(), 0);
    EXPECT_EQ (filter().typeSelector->currentState, 0);
    EXPECT_EQ (undo().getNumEntries(), entries + 1);
}

TEST_F (PanelControls, MidiChangesShowAfterOneTickAndCallNoSetterBack)
{
    chaintest::HostLog host;
    processor->addListener (&host);
    auto& midi = manager().getMidiMappingsManager();
    // Starts in mono so that the mapped action has a visible change to make.
    sequencer().setStereoSequencerActive (false);
    refresh();

    // As the audio thread dispatches a mapped message: applied at once where safe, else queued for the
    // manager's tick.
    std::thread audio (
        [&midi]
        {
            // Each action is tried directly first and queued only if that is refused, so the test
            // does not depend on which of the two takes which path.
            for (const auto index : { 61, 10 })
                if (! midi.performRealtimeAction (index, 127, true))
                    midi.queueAction (index, 127, true);
        });
    // Joining first ensures that both actions were applied or queued before the manager's tick,
    // and that the threads do not overlap.
    audio.join();
    // The order matters: the manager applies what was queued, then the refresh shows it in the
    // panel.
    manager().timerCallback();
    refresh();

    EXPECT_NEAR (panel->getSwingBox().slider->getValue(), sequencer().getShuffle() * 100.0, 0.051);
    // The highest controller value, 127, must bring the swing close to full. The comparison above
    // would also hold if nothing had changed at all.
    EXPECT_GT (sequencer().getShuffle(), 0.9);
    EXPECT_TRUE (sequencer().isStereoSequencerActive());
    EXPECT_TRUE (panel->getStereoButtons().buttons[1]->getToggleState());
    EXPECT_TRUE (panel->getLane (false).isVisible());

    listenToControls();
    const auto shuffle = sequencer().getShuffle();
    refresh();
    EXPECT_EQ (controls.total(), 0);
    // Compared exactly, because even a small rounding on the way back from the slider would count
    // as a write into the model.
    EXPECT_EQ (sequencer().getShuffle(), shuffle);
    processor->removeListener (&host);
}
