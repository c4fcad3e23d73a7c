/*
 * Drives the filter and drive views of a sequencer panel and checks that they and the model agree
 * in both directions. The first test builds its own processor and panel to show that opening and
 * closing the views leaves the model, the saved state and the undo history as they were. The
 * fixture tests either press, drag or click a control and then read the model, the listener log
 * and the undo count, or set the model, refresh and read the controls. Ticks and message pumping
 * are run by hand, so a value has to be given its tick before it is read.
 */
#include "QLSignalChainTestSupport.h"

#include "dsp/QLDriveProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    using chaintest::PanelFixture;

    // Adds nothing to the fixture. It gives the plain tests a suite name of their own, apart from
    // the parameterised BoxEdits suite.
    class SignalChainWiring : public PanelFixture
    {
    };

    /** Values off every slider grid, so a snapped write-back would show. */
    void setOffGridValues (QLSequencer& s)
    {
        s.setFilterResonance (7.123457f, true);
        s.setSmooth (0.1234567, true);
        s.setFilterDryWet (0.6543219, true);
        s.setFilterFrequencyRange (123.45678f, 4567.8912f, true);
        s.setDriveValue (0.1234567f, true);
        s.setDriveMix (0.8765432f, true);
        s.setShuffle (0.3456789, true);
        s.setDriveAlgorithm (0, QLDriveAlgorithm::comb);
        s.setEffectControl (0, 0, 0.3333333f, true);
        s.setEffectControl (0, 1, 0.7777777f, true);
        s.setDriveActive (true, true);
        // Runs the sequencer's tick by hand, so that work the setters leave to it is done before a
        // caller takes a snapshot.
        s.timerCallback();
    }

    // Writes the state to XML text, so two states compare as strings and a failed comparison
    // prints both.
    juce::String sequencerState (QLSequencer& s)
    {
        juce::XmlElement e ("sequencer");
        s.saveStateToXml (&e);
        return e.toString();
    }

    // Works without the fixture because the listeners and snapshots must be in place before the
    // first view exists.
    TEST (SignalChainOpening, BuildingTheViewsWritesNothingIntoTheModel)
    {
        QLProcessor processor;
        auto& manager = processor.getManager();
        auto& s = manager.getSequencer();
        setOffGridValues (s);
        manager.timerCallback();
        // Lets pending callbacks from the setters run out first. Otherwise they would arrive later
        // and be counted as writes made by the panel.
        qltest::pumpMessages (30);

        chaintest::HostLog host;
        processor.addListener (&host);
        const auto before = sequencerState (s);
        juce::MemoryBlock savedBefore, savedAfter;
        processor.getStateInformation (savedBefore);
        const auto entries = manager.getUndoHistory().getNumEntries();
        chaintest::SequencerLog log;
        s.addListener (&log);

        {
            // The panel lives in this inner block so that its destruction is tested too: the
            // checks after the block run with the views gone.
            QLSequencerPanel panel (manager);
            panel.setSize (1021, 476);
            panel.timerCallback();
            qltest::pumpMessages (80);
            s.timerCallback();
            manager.timerCallback();
            qltest::pumpMessages (30);
            EXPECT_EQ (sequencerState (s), before);
        }

        qltest::pumpMessages (30);
        // Repeats the comparison after the panel's destructor and any messages it left behind,
        // which the check inside the block cannot cover.
        EXPECT_EQ (sequencerState (s), before);
        processor.getStateInformation (savedAfter);
        EXPECT_EQ (savedAfter, savedBefore);
        EXPECT_EQ (manager.getUndoHistory().getNumEntries(), entries);
        EXPECT_FALSE (manager.getUndoHistory().isTransactionOpen());
        EXPECT_EQ (log.total(), 0);
        EXPECT_EQ (host.edits, 0);
        EXPECT_EQ (host.gestures, 0);
        // Both logs are locals declared after the processor and so die before it. They are taken
        // off here so that no listener pointer dangles while the processor shuts down.
        s.removeListener (&log);
        processor.removeListener (&host);
    }

    // The model is set before the panel is built and refresh() is not called, so the controls must
    // pick up the values while being built.
    TEST_F (SignalChainWiring, InitialValuesShowTheModel)
    {
        setOffGridValues (sequencer());
        buildPanel();
        // Resonance 1 to 15 is shown as 0 to 100, so 7.123457 appears as about 43.74. The
        // tolerance leaves room for the box's rounding.
        EXPECT_NEAR (filter().resonanceBox->slider->getValue(), (7.123457 - 1.0) * 100.0 / 14.0, 0.05);
        EXPECT_NEAR (filter().smoothBox->slider->getValue(), 12.3, 0.05);
        EXPECT_NEAR (filter().dryWetBox->slider->getValue(), 65.4, 0.05);
        EXPECT_NEAR (filter().minBox->slider->getValue(), 123.457, 0.001);
        EXPECT_NEAR (filter().maxBox->slider->getValue(), 4567.891, 0.001);
        // Position is the geometric mean of the two range ends: the square root of 123.45678 times
        // 4567.8912 is about 750.96.
        EXPECT_NEAR (filter().positionBox->slider->getValue(), std::sqrt (123.45678 * 4567.8912), 0.01);
        EXPECT_NEAR (slot().driveBox->slider->getValue(), 0.123, 0.001);
        EXPECT_NEAR (slot().wetBox->slider->getValue(), 0.877, 0.001);
        EXPECT_EQ (slot().getShownAlgorithm(), 3);
        EXPECT_TRUE (slot().powerButton->useAlternateImages);
        // The slider holds a double, so the value is cast back to float before it is compared with
        // the float that was set.
        EXPECT_FLOAT_EQ ((float) slot().effectBoxes[0]->slider->getValue(), 0.3333333f);
    }

    // One row of the BoxEdits table: which control to drag, which way, and which entry of the
    // listener log must count it.
    struct BoxCase
    {
        const char* name;
        // A function and not a pointer to the box, because the rows are created before any panel
        // exists. The test calls it with its own panel.
        QLSliderBox* (*box) (QLSequencerPanel&);
        const char* heard;
        /** Drag up (1) or down (-1): away from the end the model starts at. */
        float direction;
    };

    class BoxEdits : public PanelFixture, public ::testing::WithParamInterface<BoxCase>
    {
    };

    // Each value change of a drag calls the setter once; the whole drag is one undo step.
    TEST_P (BoxEdits, EveryDragValueReachesTheModelAsOneUndoStep)
    {
        auto& slider = *GetParam().box (*panel)->slider;
        listen();
        int changes = 0;
        // Keeps the box's own callback and calls it after counting. Replacing it outright would
        // cut the slider off from the model, and no setter would be heard.
        const auto chained = slider.onValueChange;
        slider.onValueChange = [&]
        {
            ++changes;
            chained();
        };

        const auto entries = undo().getNumEntries();
        const auto d = GetParam().direction;
        // The offsets grow and take the sign of the direction, so a row with -1 moves by -20, -45
        // and -70.
        chaintest::pressAndDrag (slider, { 20.0f * d, 45.0f * d, 70.0f * d });
        // Checked between press and release: the transaction has to stay open across the moves, or
        // each value would become its own undo step.
        EXPECT_TRUE (undo().isTransactionOpen());
        chaintest::release (slider);
        sequencer().timerCallback();

        // At least two changes are needed for the next check to tell one call per value from a
        // single call at the end of the drag.
        EXPECT_GE (changes, 2);
        EXPECT_EQ (log.calls[GetParam().heard], changes);
        EXPECT_EQ (undo().getNumEntries(), entries + 1);
        EXPECT_FALSE (undo().isTransactionOpen());
    }

    // Position and Depth are derived from the two range ends, so they are listened for through min
    // and max. The last argument turns the row name into the test name, which therefore has to be
    // unique and free of spaces.
    INSTANTIATE_TEST_SUITE_P (
        Boxes, BoxEdits,
        ::testing::Values (
            BoxCase { "Resonance", [] (QLSequencerPanel& p) { return p.getFilterComponent().resonanceBox.get(); },
                      "resonance", 1.0f },
            BoxCase { "Smooth", [] (QLSequencerPanel& p) { return p.getFilterComponent().smoothBox.get(); }, "smooth",
                      1.0f },
            BoxCase { "DryWet", [] (QLSequencerPanel& p) { return p.getFilterComponent().dryWetBox.get(); }, "dryWet",
                      -1.0f },
            BoxCase { "Position", [] (QLSequencerPanel& p) { return p.getFilterComponent().positionBox.get(); }, "min",
                      1.0f },
            BoxCase { "Depth", [] (QLSequencerPanel& p) { return p.getFilterComponent().depthBox.get(); }, "max",
                      -1.0f },
            BoxCase { "Min", [] (QLSequencerPanel& p) { return p.getFilterComponent().minBox.get(); }, "min", 1.0f },
            BoxCase { "Max", [] (QLSequencerPanel& p) { return p.getFilterComponent().maxBox.get(); }, "max", -1.0f },
            BoxCase { "Drive", [] (QLSequencerPanel& p) { return p.getDriveComponent().driveBox.get(); }, "driveValue",
                      1.0f },
            BoxCase { "Wet", [] (QLSequencerPanel& p) { return p.getDriveComponent().wetBox.get(); }, "driveMix",
                      1.0f }),
        [] (const auto& p) { return std::string (p.param.name); });

    TEST_F (SignalChainWiring, ClicksAreOneUndoStepEach)
    {
        listen();
        auto entries = undo().getNumEntries();
        // Expects one more notice and one more undo entry per click. It advances the shared count,
        // so the calls build on each other and their order matters.
        auto clicked = [&] (juce::Component& button, const char* heard)
        {
            const auto before = log.calls[heard];
            chaintest::click (button);
            sequencer().timerCallback();
            EXPECT_EQ (log.calls[heard], before + 1) << heard;
            EXPECT_EQ (undo().getNumEntries(), ++entries) << heard;
        };

        clicked (*filter().typeSelector->button, "type");
        EXPECT_EQ (sequencer().getFilterType(), 1);
        EXPECT_EQ (filter().typeSelector->currentState, 1);

        clicked (slot().getPowerTextButton(), "driveActive");
        EXPECT_TRUE (sequencer().isDriveActive());
        EXPECT_TRUE (slot().powerButton->useAlternateImages);

        clicked (*slot().linkPrePost->buttons[0], "driveLink");
        EXPECT_TRUE (sequencer().isDriveLink());

        // The last type wraps to the first.
        sequencer().setFilterType (2);
        // The direct setter above may have changed the count, so it is read again before the next
        // click is measured.
        entries = undo().getNumEntries();
        clicked (*filter().typeSelector->button, "type");
        EXPECT_EQ (sequencer().getFilterType(), 0);
    }

    TEST_F (SignalChainWiring, EffectBoxesAndPrePostWriteTheModel)
    {
        sequencer().setDriveAlgorithm (0, QLDriveAlgorithm::comb);
        // The tick lets the slot show the controls of the newly chosen algorithm, which the rest
        // of the test depends on.
        panel->timerCallback();
        auto& center = *slot().effectBoxes[0]->slider;
        ASSERT_TRUE (slot().effectBoxes[0]->isVisible());

        // Outside a drag a change is its own undo step; inside one it joins the drag's.
        auto entries = undo().getNumEntries();
        // The synchronous notification runs the callback before setValue returns, so the model can
        // be read on the next line.
        center.setValue (0.25, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (sequencer().getEffectControl (0, 0), 0.25f);
        EXPECT_EQ (undo().getNumEntries(), ++entries);

        chaintest::pressAndDrag (center, { 15.0f, 30.0f });
        // The expected value is read from the slider, since the test does not know how many units
        // a pixel is worth.
        const auto dragged = (float) center.getValue();
        EXPECT_FLOAT_EQ (sequencer().getEffectControl (0, 0), dragged);
        chaintest::release (center);
        EXPECT_EQ (undo().getNumEntries(), ++entries);

        // Orders 3 and 0 read POST and order 2 reads PRE. Two clicks go 3, 2, 0, so the second
        // click returns to POST but not to the order it started from.
        sequencer().setSignalChainOrder (3);
        slot().refreshPrePostLabel();
        auto& prePost = *slot().linkPrePost->buttons[1];
        EXPECT_EQ (prePost.getButtonText(), "POST");
        chaintest::click (prePost);
        EXPECT_EQ (sequencer().getSignalChainOrder(), 2);
        EXPECT_EQ (prePost.getButtonText(), "PRE");
        EXPECT_EQ (undo().getNumEntries(), ++entries);
        chaintest::click (prePost);
        EXPECT_EQ (sequencer().getSignalChainOrder(), 0);
        EXPECT_EQ (prePost.getButtonText(), "POST");
        EXPECT_EQ (undo().getNumEntries(), ++entries);
    }

    TEST_F (SignalChainWiring, ModelChangesShowAfterOneRefreshAndCallNoSetterBack)
    {
        auto& s = sequencer();
        listen();
        s.setFilterResonance (3.0f, true);
        s.setSmooth (0.25, true);
        s.setFilterDryWet (0.4, true);
        s.setFilterType (2, true);
        s.setFilterFrequencyRange (200.0f, 8000.0f, true);
        s.setDriveValue (0.3f, true);
        s.setDriveMix (0.6f, true);
        s.setDriveLink (true, true);
        s.setDriveActive (true, true);
        s.setDriveAlgorithm (0, QLDriveAlgorithm::loFi);
        s.setEffectLoaded (0, true, true);
        s.setEffectControl (0, 2, 1.0f, true);
        s.setSignalChainOrder (4, true);
        // Taken after the setters, so that only entries added by the refresh and the views would
        // raise it.
        const auto entries = undo().getNumEntries();
        refresh();

        EXPECT_NEAR (filter().resonanceBox->slider->getValue(), 200.0 / 14.0, 0.05);
        EXPECT_DOUBLE_EQ (filter().smoothBox->slider->getValue(), 25.0);
        EXPECT_DOUBLE_EQ (filter().dryWetBox->slider->getValue(), 40.0);
        EXPECT_EQ (filter().typeSelector->currentState, 2);
        EXPECT_NEAR (filter().minBox->slider->getValue(), 200.0, 0.001);
        EXPECT_NEAR (filter().maxBox->slider->getValue(), 8000.0, 0.001);
        EXPECT_NEAR (filter().positionBox->slider->getValue(), std::sqrt (200.0 * 8000.0), 0.001);
        // Depth is the logarithm of the ratio of the range ends, scaled to percent: ln (8000 /
        // 200) is about 3.689, which gives about 53.4.
        EXPECT_NEAR (filter().depthBox->slider->getValue(), std::log (40.0) / 6.907805277732178 * 100.0, 0.05);
        EXPECT_NEAR (slot().driveBox->slider->getValue(), 0.3, 1.0e-3);
        EXPECT_NEAR (slot().wetBox->slider->getValue(), 0.6, 1.0e-3);
        EXPECT_TRUE (slot().linkPrePost->buttons[0]->getToggleState());
        EXPECT_TRUE (slot().powerButton->useAlternateImages);
        EXPECT_EQ (slot().getShownAlgorithm(), 4);
        EXPECT_EQ (slot().effectBoxes[2]->slider->getTextFromValue (slot().effectBoxes[2]->slider->getValue()), "48k");
        EXPECT_EQ (slot().linkPrePost->buttons[1]->getButtonText(), "PRE");

        // Nothing was written back: the model keeps the exact values, each heard once.
        const auto heard = log.total();
        // A second refresh and a message pump give a delayed write-back the chance to show up in
        // the log.
        refresh();
        qltest::pumpMessages (30);
        EXPECT_EQ (log.total(), heard);
        // Compared exactly on purpose. A box that rounded 14.2857 to 14.3 and wrote it back would
        // turn 3.0 into 3.002.
        EXPECT_EQ (s.getFilterResonance(), 3.0f);
        EXPECT_EQ (s.getSmooth(), 0.25);
        EXPECT_EQ (s.getDryWet(), 0.4);
        EXPECT_EQ (s.getDriveValue(), 0.3f);
        EXPECT_EQ (s.getDriveMix(), 0.6f);
        EXPECT_EQ (s.getMinFilterFrequency(), 200.0f);
        EXPECT_EQ (undo().getNumEntries(), entries);
    }

    TEST_F (SignalChainWiring, IndicesOutsideTheirTablesReadAsTheFirstEntry)
    {
        auto& s = sequencer();
        s.setSignalChainOrder (-4, true);
        s.setFilterType (9, true);
        refresh();
        EXPECT_EQ (slot().linkPrePost->buttons[1]->getButtonText(), "POST");
        EXPECT_EQ (filter().typeSelector->currentState, 0);
        // Set directly, because clicking wraps and would not produce 7. The response must fall
        // back to type 0 on its own.
        filter().typeSelector->currentState = 7;
        filter().refreshResponse (44100.0);
        EXPECT_EQ (filter().response.filterType, 0);
        EXPECT_FALSE (QLDriveComponent::isPostOrder (-1) != QLDriveComponent::isPostOrder (0));
        EXPECT_EQ (QLDriveComponent::getAlgorithmName (-2), "Density");
        EXPECT_EQ (QLDriveComponent::getAlgorithmTint (17), juce::Colour (0xffb0d7ff));
    }
} // namespace
