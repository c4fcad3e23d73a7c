/*
 * Checks how the filter section turns edits into a frequency range, and how its range popup opens,
 * places itself and closes. FilterSection works on a whole panel: a slider edit goes through the
 * section into the sequencer, and the tests read the range back from there. BareHost leaves the
 * panel out, for popup tests that need only a parent of known size. The popup sits in an overlay
 * on a host component and not inside the section, so hiding or resizing the host affects it as
 * much as clicks do.
 */
#include "QLSignalChainTestSupport.h"

#include "ui/sequencer/QLFilterComponent.h"
#include "ui/sequencer/QLFilterScale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    using chaintest::PanelFixture;

    class FilterSection : public PanelFixture
    {
    protected:
        void setRange (float lo, float hi) { sequencer().setFilterFrequencyRange (lo, hi); }
        // Synchronous notification runs the listeners before setValue returns, so lo and hi can be
        // read on the next line.
        void edit (QLSliderBox& box, double value) { box.slider->setValue (value, juce::sendNotificationSync); }
        float lo() { return sequencer().getMinFilterFrequency(); }
        float hi() { return sequencer().getMaxFilterFrequency(); }
    };

    TEST_F (FilterSection, MinAndMaxStopAtEachOtherAndAtTheLimits)
    {
        setRange (100.0f, 1000.0f);
        // MIN may not pass MAX: 5000 is cut to 1000, and the slider goes back to the value the
        // model took. MAX stops at MIN in the same way.
        edit (*filter().minBox, 5000.0);
        EXPECT_EQ (lo(), 1000.0f);
        EXPECT_NEAR (filter().minBox->slider->getValue(), 1000.0, 1.0e-3);

        setRange (100.0f, 1000.0f);
        edit (*filter().maxBox, 50.0);
        EXPECT_EQ (hi(), 100.0f);
        EXPECT_NEAR (filter().maxBox->slider->getValue(), 100.0, 1.0e-3);

        setRange (100.0f, 1000.0f);
        EXPECT_EQ (QLFilterComponent::rangeForMin (100.0f, 1000.0f, 5.0).first, 20.0f);
        EXPECT_EQ (QLFilterComponent::rangeForMax (100.0f, 1000.0f, 1.0e6).second, 20001.0f);
        const auto nan = std::numeric_limits<double>::quiet_NaN();
        EXPECT_EQ (QLFilterComponent::rangeForMin (100.0f, 1000.0f, nan), std::make_pair (100.0f, 1000.0f));
        EXPECT_EQ (QLFilterComponent::rangeForMax (100.0f, 1000.0f, nan), std::make_pair (100.0f, 1000.0f));
    }

    // Depth is a percentage of the whole logarithmic range, and the centre is the geometric mean
    // of MIN and MAX: sqrt (100 x 10000) is 1000. A depth edit keeps the requested width and moves
    // the centre when an end would pass a limit; a position edit does the opposite and gives up
    // width.
    TEST_F (FilterSection, DepthSetsTheWidthAroundTheCentre)
    {
        // Zero makes MIN and MAX equal at the centre.
        setRange (100.0f, 10000.0f);
        edit (*filter().depthBox, 0.0);
        EXPECT_NEAR (lo(), 1000.0f, 0.05f);
        EXPECT_EQ (lo(), hi());
        EXPECT_EQ (filter().depthBox->slider->getValue(), 0.0);

        // A hundred is the whole range wherever the centre was.
        setRange (300.0f, 400.0f);
        edit (*filter().depthBox, 100.0);
        EXPECT_EQ (lo(), 20.0f);
        EXPECT_EQ (hi(), 20001.0f);
        EXPECT_NEAR (filter().positionBox->slider->getValue(), std::sqrt (20.0 * 20001.0), 0.01);

        // Fifty near the bottom moves the centre to a quarter: 20 Hz to about 632 Hz.
        setRange (20.0f, 40.0f);
        edit (*filter().depthBox, 50.0);
        EXPECT_EQ (lo(), 20.0f);
        // The whole range spans a ratio of 1000.05, so half of it is sqrt (1000.05), about 31.6,
        // and 20 x 31.6 gives about 632. The old centre, about 28 Hz, is too low to fit that
        // width.
        EXPECT_NEAR (hi(), 632.47f, 0.05f);
        EXPECT_NEAR (QLFilterScale::positionOf (hi()), 0.5, 1.0e-6);

        // A non-finite depth or the current width sends the range unchanged.
        EXPECT_EQ (QLFilterComponent::rangeForDepth (20.0f, 40.0f, std::numeric_limits<double>::infinity()),
                   std::make_pair (20.0f, 40.0f));
    }

    TEST_F (FilterSection, PositionKeepsTheWidthAndNarrowsAtTheEnds)
    {
        setRange (100.0f, 1000.0f);
        edit (*filter().positionBox, 20.0);
        // A centre on the lower limit has no room below it, and both sides stay equal, so the two
        // ends collapse to 20.
        EXPECT_EQ (lo(), 20.0f);
        EXPECT_EQ (hi(), 20.0f);

        setRange (100.0f, 1000.0f);
        edit (*filter().positionBox, 20001.0);
        EXPECT_NEAR (lo(), 20001.0f, 0.01f);
        EXPECT_EQ (lo(), hi());

        // In the middle the width stays.
        setRange (100.0f, 1000.0f);
        edit (*filter().positionBox, 2000.0);
        // MAX / MIN is 10 before and after: 2000 / sqrt (10) is about 632 and 2000 x sqrt (10)
        // about 6325. The depth is then ln (10) / ln (1000.05), about 33.3 percent.
        EXPECT_NEAR (hi() / lo(), 10.0f, 1.0e-3f);
        EXPECT_NEAR (std::sqrt (lo() * hi()), 2000.0f, 0.01f);
        EXPECT_NEAR (filter().depthBox->slider->getValue(), std::log (10.0) / 6.907805277732178 * 100.0, 0.05);
    }

    TEST_F (FilterSection, ResponseFollowsTheSettingsAndItsRate)
    {
        setRange (200.0f, 800.0f);
        sequencer().setFilterResonance (15.0f);
        // Both calls come before the response is read: this one lets the section take up the
        // model's new values, the next brings in the sample rate.
        sequencer().timerCallback();
        filter().refreshResponse (48000.0);
        auto& r = filter().response;
        EXPECT_NEAR (r.minFrequency, 200.0f, 1.0e-3f);
        EXPECT_NEAR (r.maxFrequency, 800.0f, 1.0e-3f);
        EXPECT_NEAR (r.resonance, 15.0, 1.0e-9);
        EXPECT_EQ (r.sampleRate, 48000.0);

        // Zero keeps the held rate; an unusable one gives 44100.
        filter().refreshResponse (0.0);
        EXPECT_EQ (r.sampleRate, 48000.0);
        // At 40.05 Hz the axis would end at 0.499 x 40.05, about 19.985, which is below its 20 Hz
        // start, so that rate is as unusable as infinity or NaN.
        for (const auto bad :
             { 40.0, 40.05, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() })
        {
            filter().refreshResponse (bad);
            EXPECT_EQ (r.sampleRate, 44100.0) << bad;
        }
    }

    /** A section inside a bare host of the given width, 400 pixels high, with no editor around it. */
    struct BareHost
    {
        explicit BareHost (int width, int sectionY = 20)
        {
            host.setSize (width, 400);
            host.setVisible (true);
            host.addAndMakeVisible (section);
            section.setBounds (40, sectionY, 600, 80);
        }

        // Declared before the section so that it is destroyed after it.
        juce::Component host;
        QLFilterComponent section { nullptr };
    };

    TEST (FilterRangePopup, SizeFollowsTheHostWidth)
    {
        // The size does not follow the host in proportion: from 1024, half the width gives 0.8 of
        // the size (264 x 0.8 is about 211) and double the width gives 1.5 (396).
        for (const auto& [width, w, h] :
             { std::tuple { 512, 211, 96 }, std::tuple { 2048, 396, 180 }, std::tuple { 1024, 264, 120 } })
        {
            BareHost bare (width);
            chaintest::click (bare.section.getRangeButton());
            ASSERT_TRUE (bare.section.isRangePopupOpen());
            EXPECT_EQ (bare.section.getRangeOverlay().getParentComponent(), &bare.host);
            EXPECT_EQ (bare.section.getRangeOverlay().getBounds(), bare.host.getLocalBounds());
            EXPECT_EQ (bare.section.getRangePopup().getWidth(), w) << width;
            EXPECT_EQ (bare.section.getRangePopup().getHeight(), h) << width;
            EXPECT_TRUE (bare.section.getRangeButton().getToggleState());

            // Below the button while it fits, centred on it.
            const auto button =
                bare.host.getLocalArea (&bare.section.getRangeButton(), bare.section.getRangeButton().getLocalBounds());
            const auto popup = bare.section.getRangePopup().getBounds();
            EXPECT_EQ (popup.getY(), button.getBottom());
            const auto centred = button.getX() + button.getWidth() / 2 - w / 2;
            // The popup is kept inside the host: 211 wide in 512, its left edge can lie between 0
            // and 301.
            EXPECT_EQ (popup.getX(), juce::jlimit (0, width - w, centred));
        }
    }

    TEST (FilterRangePopup, OpensAboveTheButtonNearTheBottomEdge)
    {
        // The section ends at y 390 of 400, so a popup 120 high has no room below the button.
        BareHost bare (1024, 310);
        chaintest::click (bare.section.getRangeButton());
        const auto button =
            bare.host.getLocalArea (&bare.section.getRangeButton(), bare.section.getRangeButton().getLocalBounds());
        EXPECT_EQ (bare.section.getRangePopup().getBottom(), button.getY());

        // It follows the host's size.
        bare.host.setSize (512, 400);
        EXPECT_EQ (bare.section.getRangePopup().getWidth(), 211);
        EXPECT_EQ (bare.section.getRangeOverlay().getWidth(), 512);
    }

    TEST (FilterRangePopup, ClosesByButtonEscapeOverlayAndHost)
    {
        BareHost bare (1024);
        auto& section = bare.section;
        auto& button = section.getRangeButton();

        chaintest::click (button);
        chaintest::click (button);
        EXPECT_FALSE (section.isRangePopupOpen());
        EXPECT_FALSE (button.getToggleState());

        chaintest::click (button);
        // True means the key was used; another key returns false, so it can be handled elsewhere.
        EXPECT_TRUE (section.getRangePopup().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_FALSE (section.isRangePopupOpen());
        EXPECT_FALSE (section.getRangePopup().keyPressed (juce::KeyPress ('a')));

        // The shadow margin lets a click through to the overlay, which closes.
        chaintest::click (button);
        EXPECT_FALSE (section.getRangePopup().hitTest (5, 40));
        EXPECT_TRUE (section.getRangePopup().hitTest (20, 40));
        chaintest::click (section.getRangeOverlay());
        EXPECT_FALSE (section.isRangePopupOpen());

        chaintest::click (button);
        bare.host.setVisible (false);
        EXPECT_FALSE (section.isRangePopupOpen());
        bare.host.setVisible (true);

        // Re-parenting the section closes it.
        chaintest::click (button);
        // This parent is destroyed before bare is; a JUCE component detaches its children and does
        // not delete them.
        juce::Component other;
        other.addAndMakeVisible (section);
        EXPECT_FALSE (section.isRangePopupOpen());
    }

    TEST (FilterRangePopup, AHostDeletedWhileOpenIsNotTouched)
    {
        // The section outlives its host here. After the block it has no parent, and resizing,
        // layout and closing must all work without one, not through a pointer kept from when the
        // popup was open.
        QLFilterComponent section (nullptr);
        {
            juce::Component host;
            host.setSize (800, 400);
            host.addAndMakeVisible (section);
            section.setBounds (0, 0, 500, 80);
            chaintest::click (section.getRangeButton());
            host.removeChildComponent (&section);
        }
        section.setSize (400, 60);
        section.layoutRangePopup();
        section.closeRangePopup();
        EXPECT_FALSE (section.isRangePopupOpen());
    }

    TEST_F (FilterSection, ClosingMidDragCommitsExactlyOneUndoStep)
    {
        // The panel belongs to the fixture and the window is local, so the panel is taken out at
        // the end. The overlay goes on this window, the outermost component, and not on the panel.
        juce::Component window;
        window.setSize (1100, 500);
        window.addAndMakeVisible (*panel);
        setRange (100.0f, 1000.0f);
        chaintest::click (filter().getRangeButton());
        ASSERT_TRUE (filter().isRangePopupOpen());
        EXPECT_EQ (filter().getRangeOverlay().getParentComponent(), &window);
        EXPECT_GT (filter().minBox->getWidth(), 0);

        const auto entries = undo().getNumEntries();
        chaintest::pressAndDrag (*filter().minBox->slider, { 10.0f, 25.0f });
        EXPECT_TRUE (undo().isTransactionOpen());
        EXPECT_GT (lo(), 100.0f);

        // Closing has to end the drag's transaction, because the slider is still held when its
        // popup goes away. A second close finds nothing open and adds no entry.
        filter().closeRangePopup();
        EXPECT_FALSE (undo().isTransactionOpen());
        EXPECT_EQ (undo().getNumEntries(), entries + 1);
        filter().closeRangePopup();
        EXPECT_EQ (undo().getNumEntries(), entries + 1);
        undo().undo();
        EXPECT_EQ (lo(), 100.0f);
        window.removeChildComponent (panel.get());
    }

    TEST_F (FilterSection, PickerStateAndHidingThePanelCloseThePopup)
    {
        juce::Component window;
        window.setSize (1100, 500);
        window.addAndMakeVisible (*panel);

        chaintest::click (filter().getRangeButton());
        // Showing the picker has two effects: it closes the range popup and lights the menu
        // button. Hiding it clears the button.
        panel->setDriveSelectorShown (true, 0);
        EXPECT_FALSE (filter().isRangePopupOpen());
        EXPECT_TRUE (slot().getMenuButton().getToggleState());
        panel->setDriveSelectorShown (false, 0);
        EXPECT_FALSE (slot().getMenuButton().getToggleState());

        chaintest::click (filter().getRangeButton());
        panel->setVisible (false);
        EXPECT_FALSE (filter().isRangePopupOpen());
        window.removeChildComponent (panel.get());
    }

    TEST_F (FilterSection, PopupBoxesGetAFontThatFitsThem)
    {
        juce::Component window;
        window.setSize (1024, 500);
        window.addAndMakeVisible (*panel);
        chaintest::click (filter().getRangeButton());
        auto& popup = filter().getRangePopup();
        // In a 264 x 120 popup the boxes leave 24 pixels at each side, 20 above and below, and 18
        // between them: 24 + 99 + 18 + 99 + 24 = 264.
        EXPECT_EQ (filter().minBox->getBounds(), juce::Rectangle<int> (24, 20, 99, 80));
        EXPECT_EQ (filter().maxBox->getBounds(), juce::Rectangle<int> (141, 20, 99, 80));
        ASSERT_TRUE (filter().minBox->look.fontOverride.has_value());
        // The font is at most 0.3 of the box height, here 24, and both boxes share one size.
        EXPECT_LE (filter().minBox->look.fontOverride->getHeight(), 0.3f * 80.0f + 1.0e-3f);
        EXPECT_EQ (filter().minBox->look.fontOverride->getHeight(), filter().maxBox->look.fontOverride->getHeight());
        const auto image = popup.createComponentSnapshot (popup.getLocalBounds());
        uitest::saveIfAsked (image, "filter_range_popup");
        window.removeChildComponent (panel.get());
    }

    TEST_F (FilterSection, SectionRendersItsControls)
    {
        auto image = filter().createComponentSnapshot (filter().getLocalBounds());
        uitest::saveIfAsked (image, "filter_section");
        uitest::saveIfAsked (slot().createComponentSnapshot (slot().getLocalBounds()), "drive_slot");
        // The section fill shows in its middle; the response draws pale yellow on it.
        EXPECT_EQ (image.getPixelAt (filter().getWidth() / 2, 2), juce::Colour (0xff5c5c6e));
        const auto area = filter().response.getBounds();
        bool bright = false;
        // High red with lower blue picks out pale yellow; white has blue 255 and does not match.
        // The scan stops at the first hit.
        for (int y = area.getY(); y < area.getBottom() && ! bright; ++y)
            for (int x = area.getX(); x < area.getRight() && ! bright; ++x)
                bright = image.getPixelAt (x, y).getRed() > 240 && image.getPixelAt (x, y).getBlue() < 210;
        EXPECT_TRUE (bright);
    }
} // namespace
