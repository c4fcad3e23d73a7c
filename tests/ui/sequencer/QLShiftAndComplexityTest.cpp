/*
 * Tests the two shift buttons and the complexity slider on their own, without the panel around
 * them. Geometry and painting are checked against worked-out rectangles and sampled pixels.
 * Behaviour is checked by sending mouse events directly to the components and then reading the
 * sequencer and the undo history. The history matters throughout: a gesture has to end with its
 * transaction closed and exactly one new entry.
 */
#include "../widgets/QLWidgetTestSupport.h"
#include "QLBareProcessor.h"
#include "QLTestSupport.h"

#include "core/QLManager.h"
#include "core/QLUndoHistory.h"
#include "sequencer/QLSequencer.h"
#include "ui/sequencer/QLComplexitySlider.h"
#include "ui/sequencer/QLShiftComponent.h"

#include <gtest/gtest.h>

namespace shifttest
{
    class ShiftAndComplexityTest : public qltest::MessageThreadTest
    {
    protected:
        QLManager& manager() { return processor.getManager(); }
        QLSequencer& sequencer() { return manager().getSequencer(); }
        QLUndoHistory& undo() { return manager().getUndoHistory(); }

        /** Step i of the left lane at i / 16. */
        void numberTheSteps()
        {
            // Sixteenths are exact in floating point, so the tests can compare them with plain
            // equality. As each step has its own value, reading one step is enough to tell which
            // way the sequence moved.
            for (int i = 0; i < 16; ++i)
                sequencer().setNormalizedCutOffFrequencyForSeqAndStep (true, (juce::uint8) i, i / 16.0);
        }

        qltest::BareProcessor processor;
    };

    // Compares each channel, alpha included, with the tolerance itself still allowed. The 8-bit
    // channels are promoted to int before the subtraction, so a negative difference does not wrap
    // around.
    bool near (juce::Colour a, juce::Colour b, int tolerance)
    {
        return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
               && std::abs (a.getBlue() - b.getBlue()) <= tolerance
               && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
    }
} // namespace shifttest

using namespace shifttest;

TEST_F (ShiftAndComplexityTest, ShiftButtonsPlaceTheirArrowsTowardsTheRoundedEnd)
{
    // Height 40: a 40 % margin leaves a square of 8 pixels, moved 10 % of the width (6) outwards.
    struct Case
    {
        int direction;
        juce::Rectangle<float> imageBounds;
    };
    // The square centred in a width of 60 would start at x = (60 - 8) / 2 = 26. Shifting it by 6
    // gives 20 for the left button and 32 for the right one. The top is 40 % of 40, so y = 16.
    const Case cases[] = { { QLShiftComponent::shiftLeft, { 20.0f, 16.0f, 8.0f, 8.0f } },
                           { QLShiftComponent::shiftRight, { 32.0f, 16.0f, 8.0f, 8.0f } } };

    for (const auto& c : cases)
    {
        QLShiftComponent button (c.direction);
        button.setSize (60, 40);
        EXPECT_EQ (button.getDirection(), c.direction);
        EXPECT_EQ (button.imageMarginPercent, 40);
        const auto bounds = button.getImageBounds();
        EXPECT_NEAR (bounds.getX(), c.imageBounds.getX(), 0.001f) << c.direction;
        EXPECT_NEAR (bounds.getY(), c.imageBounds.getY(), 0.001f) << c.direction;
        EXPECT_NEAR (bounds.getWidth(), c.imageBounds.getWidth(), 0.001f) << c.direction;
        EXPECT_NEAR (bounds.getHeight(), c.imageBounds.getHeight(), 0.001f) << c.direction;
        // Must hold before the image is dereferenced below.
        ASSERT_NE (button.getCurrentImage(), nullptr);
        // The drawing may be smaller than its square because it keeps its proportions, so it only
        // has to lie inside. The extra hundredth absorbs floating-point error.
        const auto placed = widgettest::placedBounds (*button.getCurrentImage());
        EXPECT_TRUE (c.imageBounds.expanded (0.01f).contains (placed)) << placed.toString();
        EXPECT_NE (button.getNormalImage(), nullptr);
    }
}

TEST_F (ShiftAndComplexityTest, ShiftButtonsFormASplitPill)
{
    const juce::Colour top { 0xff4c4c5bu }, bottom { 0xff4b4b59u };

    struct Case
    {
        int direction;
        juce::Point<int> squareCorner, roundCorner; // sampled one pixel in from the square corner's edges
    };
    // Left half: rounded on the right; right half: rounded on the left.
    const Case cases[] = { { QLShiftComponent::shiftLeft, { 1, 1 }, { 59, 0 } },
                           { QLShiftComponent::shiftRight, { 58, 1 }, { 0, 0 } } };

    for (const auto& c : cases)
    {
        QLShiftComponent button (c.direction);
        button.setSize (60, 40);
        const auto image = widgettest::render (button);
        widgettest::saveForInspection (image, "shift" + juce::String (c.direction));

        EXPECT_TRUE (near (image.getPixelAt (c.squareCorner.x, c.squareCorner.y), top, 1))
            << c.direction << " " << image.getPixelAt (c.squareCorner.x, c.squareCorner.y).toDisplayString (true);
        // Row 38 is one pixel in from the bottom edge of the 40-pixel button, matching the
        // one-pixel inset used at the top.
        EXPECT_TRUE (near (image.getPixelAt (c.squareCorner.x, 38), bottom, 1))
            << c.direction << " " << image.getPixelAt (c.squareCorner.x, 38).toDisplayString (true);
        EXPECT_EQ (image.getPixelAt (c.roundCorner.x, c.roundCorner.y).getAlpha(), 0) << c.direction;
        EXPECT_EQ (image.getPixelAt (c.roundCorner.x, 39).getAlpha(), 0) << c.direction;

        // The gradient runs from the top colour to the bottom one down the middle.
        EXPECT_TRUE (near (image.getPixelAt (30, 0), top, 1));
        EXPECT_TRUE (near (image.getPixelAt (30, 39), bottom, 1));

        // Hover and press look the same.
        button.setState (juce::Button::buttonDown);
        // Pixel (30, 2) is on the upper part of the background, where a different colour for the
        // pressed state would show.
        EXPECT_EQ (widgettest::render (button).getPixelAt (30, 2), image.getPixelAt (30, 2));
    }
}

TEST_F (ShiftAndComplexityTest, ARightClickOnAShiftButtonMovesNothing)
{
    numberTheSteps();

    for (int direction : { QLShiftComponent::shiftLeft, QLShiftComponent::shiftRight })
    {
        // Read anew for each direction, since the undo at the end of the previous round affects
        // the history.
        const auto entries = undo().getNumEntries();
        QLShiftComponent button (direction);
        button.setSize (60, 40);
        button.setVisible (true);
        int clicks = 0;
        // What the panel wires to the click.
        button.onClick = [&, direction]
        {
            ++clicks;
            undo().beginTransaction();
            if (direction == QLShiftComponent::shiftLeft)
                sequencer().setMoveSequenceToLeft();
            else
                sequencer().setMoveSequenceToRight();
            undo().commitTransaction();
        };

        // The press and release of the right button must not reach onClick at all. Unchanged steps
        // and an unchanged entry count confirm that nothing ran.
        widgettest::click (button, widgettest::rightButton);
        EXPECT_EQ (clicks, 0);
        EXPECT_EQ (sequencer().getStep (true, 1).normalizedCutoff, 1.0 / 16.0);
        EXPECT_EQ (undo().getNumEntries(), entries);

        // The left button works.
        widgettest::click (button, widgettest::leftButton);
        EXPECT_EQ (clicks, 1);
        // After a move to the left, step 1 holds what step 2 had, 2/16. After a move to the right
        // it holds the value of step 0, which is 0.
        EXPECT_EQ (sequencer().getStep (true, 1).normalizedCutoff,
                   direction == QLShiftComponent::shiftLeft ? 2.0 / 16.0 : 0.0);
        // Besides checking undo, this restores the numbered steps, so the second direction starts
        // from the same values.
        undo().undo();
        EXPECT_EQ (sequencer().getStep (true, 1).normalizedCutoff, 1.0 / 16.0);
    }
}

TEST_F (ShiftAndComplexityTest, ComplexityLayoutAndIdentity)
{
    QLComplexitySlider complexity (manager());
    complexity.setSize (200, 30);

    EXPECT_EQ (complexity.getComponentID(), "Complexity");
    EXPECT_EQ (complexity.slider->getComponentID(), "Complexity");
    EXPECT_EQ (complexity.slider->getName(), "Complexity");
    EXPECT_EQ (complexity.valueLabel->getName(), "valuelabel");
    EXPECT_EQ (complexity.slider->getRange(), juce::Range<double> (0.0, 1.0));
    EXPECT_EQ (complexity.slider->getInterval(), 0.001);
    // 0.91 W = 182; margins of 0.1 H = 3.
    EXPECT_EQ (complexity.slider->getBounds(), juce::Rectangle<int> (0, 0, 182, 30));
    // The label gets the 18 pixels right of the slider. With margins of 3 it starts at 182 + 3 =
    // 185, is 18 - 6 = 12 wide and 30 - 6 = 24 high.
    EXPECT_EQ (complexity.valueLabel->getBounds(), juce::Rectangle<int> (185, 3, 12, 24));
}

TEST_F (ShiftAndComplexityTest, ComplexityDragIsOneUndoStepThatReachesTheSequencer)
{
    QLComplexitySlider complexity (manager());
    complexity.setSize (300, 30);
    // The model and the slider are set to the same start value separately, the slider without
    // notification so that it does not write to the model. The entry count is read afterwards, so
    // it leaves this preparation out.
    sequencer().setComplexity (0.2, false, true);
    complexity.slider->setValue (0.2, juce::dontSendNotification);
    const auto entries = undo().getNumEntries();

    auto& slider = *complexity.slider;
    const juce::Point<float> start { 60.0f, 15.0f };
    slider.mouseDown (widgettest::mouseEvent (slider, start, widgettest::leftButton, start));
    std::vector<double> seen;
    for (float x : { 100.0f, 150.0f, 200.0f })
    {
        slider.mouseDrag (widgettest::mouseEvent (slider, { x, 15.0f }, widgettest::leftButton, start, true));
        // Each drag event writes its value to the sequencer straight away, but all of them stay in
        // the one transaction that is closed on release. That is how three changes become a single
        // entry.
        EXPECT_TRUE (undo().isTransactionOpen());
        EXPECT_NEAR (sequencer().getComplexity(), slider.getValue(), 1.0e-6) << "written during the drag";
        seen.push_back (sequencer().getComplexity());
    }
    slider.mouseUp (widgettest::mouseEvent (slider, { 200.0f, 15.0f }, widgettest::leftButton, start, true));

    EXPECT_LT (seen.front(), seen.back());
    EXPECT_FALSE (undo().isTransactionOpen());
    EXPECT_EQ (undo().getNumEntries(), entries + 1);
    EXPECT_EQ (complexity.valueLabel->getText(), QLComplexitySlider::percentText (slider.getValue()));

    // One undo must go back to the value before the press, not to that of the previous drag event.
    undo().undo();
    EXPECT_NEAR (sequencer().getComplexity(), 0.2, 1.0e-6);
}

TEST_F (ShiftAndComplexityTest, DoubleClickAndAltClickReturnToFiftyFivePercent)
{
    for (bool alt : { false, true })
    {
        QLComplexitySlider complexity (manager());
        complexity.setSize (300, 30);
        // Sent synchronously so that the sequencer really holds 0.9 before the reset. Reading the
        // entry count after it means only the reset itself is counted.
        complexity.slider->setValue (0.9, juce::sendNotificationSync);
        ASSERT_NEAR (sequencer().getComplexity(), 0.9, 1.0e-6);
        const auto entries = undo().getNumEntries();

        auto& slider = *complexity.slider;
        // The slider is 0.91 * 300 = 273 pixels wide, so x = 30 lies near its low end. A value of
        // 0.55 therefore cannot come from the click's position.
        const juce::Point<float> p { 30.0f, 15.0f };
        if (alt)
        {
            // Alt is held for both the press and the release, and the pair must still leave one
            // closed transaction, like the double-click.
            const juce::ModifierKeys mods (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
            slider.mouseDown (widgettest::mouseEvent (slider, p, mods, p));
            slider.mouseUp (widgettest::mouseEvent (slider, p, mods, p));
        }
        else
        {
            slider.mouseDoubleClick (widgettest::mouseEvent (slider, p, widgettest::leftButton, p));
        }

        EXPECT_EQ (slider.getValue(), 0.55) << (alt ? "alt-click" : "double-click");
        EXPECT_NEAR (sequencer().getComplexity(), 0.55, 1.0e-6);
        EXPECT_EQ (complexity.valueLabel->getText(), "55%");
        EXPECT_FALSE (undo().isTransactionOpen());
        EXPECT_EQ (undo().getNumEntries(), entries + 1);
    }
}

TEST_F (ShiftAndComplexityTest, ComplexityLabelShowsWholePercent)
{
    QLComplexitySlider complexity (manager());
    // The text is rounded, not cut off: 0.554 gives 55 and 0.006 gives 1 rather than 0. The last
    // row also sets the value that the sequencer still holds in the check after the loop.
    const std::pair<double, const char*> cases[] = {
        { 0.554, "55%" }, { 1.0, "100%" }, { 0.0, "0%" }, { 0.006, "1%" }
    };
    for (const auto& [value, text] : cases)
    {
        complexity.slider->setValue (value, juce::sendNotificationSync);
        EXPECT_EQ (complexity.valueLabel->getText(), text) << value;
        EXPECT_NEAR (sequencer().getComplexity(), value, 1.0e-6);
    }

    // The owner mirrors the model without notification: the sequencer hears nothing back.
    complexity.slider->setValue (0.3, juce::dontSendNotification);
    // Still 0.006 from the last row of the table: the silent change to 0.3 moved the slider only.
    EXPECT_NEAR (sequencer().getComplexity(), 0.006, 1.0e-6);
}

TEST_F (ShiftAndComplexityTest, ADisabledParentHalvesTheComplexityOpacity)
{
    juce::Component panel, inner;
    QLComplexitySlider complexity (manager());
    // The slider sits two levels below the panel, so the dimming has to respond to the inherited
    // state of a distant parent and not only to its own flag.
    panel.addAndMakeVisible (inner);
    inner.addAndMakeVisible (complexity);
    EXPECT_EQ (complexity.getAlpha(), 1.0f);

    panel.setEnabled (false);
    // A component stores its opacity in 8 bits, so a half comes back as a nearby multiple of 1/255
    // and needs a tolerance. Full opacity is exact.
    EXPECT_NEAR (complexity.getAlpha(), 0.5f, 0.01f);
    panel.setEnabled (true);
    EXPECT_EQ (complexity.getAlpha(), 1.0f);
    complexity.setEnabled (false);
    EXPECT_NEAR (complexity.getAlpha(), 0.5f, 0.01f);
}

TEST_F (ShiftAndComplexityTest, ComplexityTrackShowsTheFilledImageLeftOfTheThumbOnly)
{
    QLComplexitySlider complexity (manager());
    complexity.setSize (300, 40);
    auto& slider = *complexity.slider;

    auto render = [&] (double value)
    {
        // Set silently, since only the painting matters here and the sequencer should not be
        // touched.
        slider.setValue (value, juce::dontSendNotification);
        return widgettest::render (slider);
    };

    const auto atMinimum = render (0.0);
    const auto atMaximum = render (1.0);
    widgettest::saveForInspection (atMinimum, "complexityMin");
    widgettest::saveForInspection (atMaximum, "complexityMax");
    // Between the two thumb positions the track shows only the empty image at the minimum and only the
    // filled one at the maximum.
    const juce::Colour off { 0xff8f99a6u }, on { 0xfffdf9bcu };
    // Counts pixels close to a colour, leaving out 30 columns at either end so that a thumb
    // resting there does not add to the result. The tolerance of 8 accepts slight blending from
    // image scaling.
    auto count = [&] (const juce::Image& image, juce::Colour colour)
    {
        int n = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 30; x < image.getWidth() - 30; ++x)
                if (near (image.getPixelAt (x, y), colour, 8))
                    ++n;
        return n;
    };

    // The lower limits show that the expected track was really painted. Without them, the zero
    // counts would also pass on an empty image.
    EXPECT_GT (count (atMinimum, off), 50);
    EXPECT_EQ (count (atMinimum, on), 0);
    EXPECT_GT (count (atMaximum, on), 50);
    EXPECT_EQ (count (atMaximum, off), 0);

    // At the maximum the thumb's centre is outside the counted columns, so it is sampled
    // separately, at the position the slider reports for 1.0.
    const auto thumb = juce::Point<int> ((int) slider.getPositionOfValue (1.0), slider.getHeight() / 2);
    EXPECT_TRUE (near (atMaximum.getPixelAt (thumb.x, thumb.y), on, 2)) << "thumb";
}
