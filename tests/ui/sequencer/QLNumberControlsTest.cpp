/*
 * Drives the infinity and disintegration components with made-up mouse, click and text input, then
 * checks their bounds, colours, values and undo entries. The fixture supplies a bare processor;
 * its manager goes into the infinity component, while the disintegration component is built
 * without one. Visual checks render a component to an image and read single pixels or compare two
 * images. What a slider paints as its counter comes from its "counter" property, which the tests
 * set by hand. Text input goes through the slider's own label: open the editor, insert the text,
 * then hide the editor to commit or discard it.
 */
#include "../QLUiTestSupport.h"
#include "../widgets/QLWidgetTestSupport.h"
#include "QLBareProcessor.h"
#include "QLTestSupport.h"

#include "core/QLManager.h"
#include "core/QLUndoHistory.h"
#include "sequencer/QLSequencer.h"
#include "ui/foundation/QLFonts.h"
#include "ui/sequencer/QLDisintegrationComponent.h"
#include "ui/sequencer/QLInfinityComponent.h"

#include <gtest/gtest.h>

namespace numbertest
{
    // The box colours are compared exactly, so the pixels read for them must lie on flat
    // background, away from smoothed edges and icons.
    const juce::Colour boxColour { 0xff5c5c6eu };
    const juce::Colour litColour { 0xff474757u };
    const juce::Colour counterColour { 0xffe5e5e6u };

    // Finds the first label among the slider's direct children, or null if it has none, so callers
    // assert before using it. The slider owns the label.
    juce::Label* valueLabel (juce::Slider& slider)
    {
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label;
        return nullptr;
    }

    /** A drag of the slider from its centre by dy pixels, in steps of 5, then the release. */
    void drag (juce::Slider& slider, float dy)
    {
        // The press is at the centre, and that point is passed with the later events too, as the
        // place where the button went down.
        const auto start = slider.getLocalBounds().getCentre().toFloat();
        slider.mouseDown (widgettest::mouseEvent (slider, start, widgettest::leftButton, start));
        // Rounding up keeps a step at 5 pixels or less: -60 gives 12 steps of -5, and 12 would
        // give 3 steps of 4. A dy of 0 gives no drag at all, just press and release, and the
        // division in the loop is never reached.
        const auto steps = (int) std::ceil (std::abs (dy) / 5.0f);
        for (int i = 1; i <= steps; ++i)
        {
            const auto p = start + juce::Point<float> (0.0f, dy * (float) i / (float) steps);
            slider.mouseDrag (widgettest::mouseEvent (slider, p, widgettest::leftButton, start, true));
        }
        // The last drag has already reached this point, so the release brings no further movement.
        const auto end = start + juce::Point<float> (0.0f, dy);
        slider.mouseUp (widgettest::mouseEvent (slider, end, widgettest::leftButton, start, true));
    }

    /** Pixels that differ between two images of the same size. */
    int differingPixels (const juce::Image& a, const juce::Image& b)
    {
        // The loops follow the size of a, so anything b has beyond it would go uncounted. An exact
        // compare is wanted here: 0 means the two paintings are identical.
        int n = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    ++n;
        return n;
    }

    // Looks for one opaque pixel whose red, green and blue each lie within the tolerance.
    // Half-transparent edge pixels don't count. With 30 around a red of 229, reds from 199 to 255
    // match.
    bool containsNear (const juce::Image& image, juce::Colour colour, int tolerance)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                if (c.getAlpha() == 255 && std::abs (c.getRed() - colour.getRed()) <= tolerance
                    && std::abs (c.getGreen() - colour.getGreen()) <= tolerance
                    && std::abs (c.getBlue() - colour.getBlue()) <= tolerance)
                    return true;
            }
        return false;
    }

    // Tests create their components as locals, which are destroyed before the fixture's processor,
    // so the manager outlives the components that were given it.
    class NumberControlsTest : public qltest::MessageThreadTest
    {
    protected:
        QLManager& manager() { return processor.getManager(); }
        QLSequencer& sequencer() { return manager().getSequencer(); }
        QLUndoHistory& undo() { return manager().getUndoHistory(); }

        qltest::BareProcessor processor;
    };
} // namespace numbertest

using namespace numbertest;

TEST_F (NumberControlsTest, InfinityLayoutAndIconBox)
{
    QLInfinityComponent infinity (&manager());
    // An odd width makes the icon box fall between pixels: 0.55 x 81 is 44.55 wide and starts at x
    // 18.225, so a box rounded to whole pixels would fail below.
    infinity.setSize (81, 100);

    EXPECT_EQ (infinity.infinityButton->getBounds(), juce::Rectangle<int> (0, 0, 81, 50));
    EXPECT_EQ (infinity.stepsSlider->getBounds(), juce::Rectangle<int> (0, 50, 81, 50));
    EXPECT_EQ (infinity.infinityButton->getComponentID(), "Infinity_Active");
    EXPECT_EQ (infinity.stepsSlider->getComponentID(), "Infinity_Steps");
    // The step buttons exist but take no space. They are operated through triggerClick in the
    // arrow test, which doesn't need bounds.
    EXPECT_TRUE (infinity.incButton->getBounds().isEmpty());
    EXPECT_TRUE (infinity.decButton->getBounds().isEmpty());

    // 0.55 W by 0.55 x H / 2, centred in the button; the button fits its image there, off and on.
    const juce::Rectangle<float> box ((81.0f - 44.55f) / 2.0f, (50.0f - 27.5f) / 2.0f, 44.55f, 27.5f);
    // Each box, grown by a thousandth, must hold the other. Together the two checks mean equal
    // edges within that tolerance, without comparing floats exactly.
    EXPECT_TRUE (infinity.getIconBox().expanded (0.001f).contains (box)) << infinity.getIconBox().toString();
    EXPECT_TRUE (box.expanded (0.001f).contains (infinity.getIconBox()));

    for (bool on : { false, true })
    {
        // Switching without notification changes which image is current but runs no click
        // handling.
        infinity.infinityButton->setToggleState (on, juce::dontSendNotification);
        auto* image = infinity.infinityButton->getCurrentImage();
        ASSERT_NE (image, nullptr);
        const auto placed = widgettest::placedBounds (*image);
        // The drawing keeps its own proportions and may fill the box in one direction only, so
        // being inside and sharing the centre is what can be asked of it.
        EXPECT_TRUE (box.expanded (0.01f).contains (placed)) << placed.toString();
        EXPECT_NEAR (placed.getCentreX(), box.getCentreX(), 0.01f);
        EXPECT_NEAR (placed.getCentreY(), box.getCentreY(), 0.01f);

        // Painting moves nothing.
        const auto transform = image->getTransform();
        widgettest::render (infinity);
        EXPECT_TRUE (image->getTransform() == transform);
    }
}

TEST_F (NumberControlsTest, InfinityClickLightsTheButtonAndColoursTheNumber)
{
    QLInfinityComponent infinity (&manager());
    infinity.setSize (80, 100);
    EXPECT_EQ (infinity.stepsSlider->findColour (juce::Slider::textBoxTextColourId), juce::Colour (0xffb6c1cfu));
    // At 80 x 100 the button half has its icon box from y 11.25 down, so (40, 2) is plain
    // background at the top of that half.
    EXPECT_EQ (widgettest::render (infinity).getPixelAt (40, 2), boxColour);

    widgettest::click (*infinity.infinityButton, widgettest::leftButton);
    EXPECT_TRUE (infinity.infinityButton->getToggleState());
    EXPECT_EQ (infinity.stepsSlider->findColour (juce::Slider::textBoxTextColourId), juce::Colour (0xffff8694u));
    // Gives the saved picture a number to show. The two pixels read below are near the outer
    // edges, well away from it.
    infinity.stepsSlider->getProperties().set ("counter", 3);
    const auto lit = widgettest::render (infinity);
    widgettest::saveForInspection (lit, "infinityOn");
    EXPECT_EQ (lit.getPixelAt (40, 2), litColour);
    EXPECT_EQ (lit.getPixelAt (40, 97), boxColour) << "the number's half stays unlit";
}

TEST_F (NumberControlsTest, InfinityDragIsOneUndoStep)
{
    QLInfinityComponent infinity (&manager());
    infinity.setSize (80, 100);
    auto& slider = *infinity.stepsSlider;
    // What the panel's listener does with each value.
    slider.onValueChange = [&] { sequencer().setInfinitySteps ((juce::uint8) slider.getValue(), false); };
    const auto before = sequencer().getInfinitySteps();
    const auto entries = undo().getNumEntries();

    // Negative y is upwards, which raises the value. The drag arrives as 12 separate moves, and
    // the count below demands that they share one undo entry.
    drag (slider, -60.0f);

    // How far 60 pixels take the value depends on the slider's sensitivity, so the test asks only
    // that it left the minimum of 1.
    EXPECT_GT (slider.getValue(), 1.0);
    EXPECT_EQ ((double) sequencer().getInfinitySteps(), slider.getValue());
    EXPECT_FALSE (undo().isTransactionOpen());
    EXPECT_EQ (undo().getNumEntries(), entries + 1);

    // A single undo has to go back past all the intermediate values to the one from before the
    // press.
    undo().undo();
    EXPECT_EQ (sequencer().getInfinitySteps(), before);
}

TEST_F (NumberControlsTest, InfinityArrowsStepWithinTheRange)
{
    QLInfinityComponent infinity (&manager());
    auto& slider = *infinity.stepsSlider;
    // The slider is already at its minimum of 1, so stepping down must leave it there.
    // triggerClick posts a message instead of clicking at once, hence the pumping before the value
    // is read.
    infinity.decButton->triggerClick();
    qltest::pumpMessages (20);
    EXPECT_EQ (slider.getValue(), 1.0);

    slider.setValue (15.0);
    // Two clicks from 15 would reach 17; the second one must stop at the upper limit of 16.
    infinity.incButton->triggerClick();
    infinity.incButton->triggerClick();
    qltest::pumpMessages (20);
    EXPECT_EQ (slider.getValue(), 16.0);
}

TEST_F (NumberControlsTest, DisintegrationLayoutIconBoxesAndLitRow)
{
    QLDisintegrationComponent dis;
    dis.setSize (120, 80);
    auto& disButton = dis.getDisintegrateButton();
    auto& growButton = dis.getGrowButton();

    EXPECT_EQ (disButton.getBounds(), juce::Rectangle<int> (0, 0, 60, 40));
    EXPECT_EQ (growButton.getBounds(), juce::Rectangle<int> (60, 0, 60, 40));
    EXPECT_EQ (dis.getStepsSlider().getBounds(), juce::Rectangle<int> (0, 40, 120, 40));
    EXPECT_EQ (disButton.getComponentID(), "Dis_Enabled");
    EXPECT_EQ (disButton.getName(), "Dis_Enabled");
    EXPECT_EQ (growButton.getComponentID(), "Dis_Grow_Enabled");
    EXPECT_EQ (dis.getStepsSlider().getComponentID(), "Dis_Grow_Steps");

    // 0.35 W by 0.35 of the row, centred, then 5 % of the button width towards the other icon.
    struct Case
    {
        juce::DrawableButton* button;
        juce::Rectangle<float> box;
    };
    // The boxes are in each button's own coordinates. With W = 120 and a row 40 high the size is
    // 42 x 14, centred in a 60 x 40 button at (9, 13). The shift is 5 % of 60, which is 3 pixels:
    // the left icon moves right to x 12, the right icon left to x 6.
    const Case cases[] = { { &disButton, { 12.0f, 13.0f, 42.0f, 14.0f } },
                           { &growButton, { 6.0f, 13.0f, 42.0f, 14.0f } } };
    for (const auto& c : cases)
    {
        EXPECT_EQ (dis.getIconBox (*c.button), c.box);
        for (bool on : { false, true })
        {
            c.button->setToggleState (on, juce::dontSendNotification);
            auto* image = c.button->getCurrentImage();
            ASSERT_NE (image, nullptr);
            const auto placed = widgettest::placedBounds (*image);
            EXPECT_TRUE (c.box.expanded (0.01f).contains (placed)) << c.button->getName() << " " << placed.toString();
            EXPECT_NEAR (placed.getCentreX(), c.box.getCentreX(), 0.01f);
        }
        // Both buttons must be off again after the loop, because the colour checks below start
        // from an unlit row.
        c.button->setToggleState (false, juce::dontSendNotification);
    }

    // Unlit, then lit by either mode; the steps half never lights up.
    auto rowPixel = [&] { return widgettest::render (dis).getPixelAt (60, 2); };
    EXPECT_EQ (rowPixel(), boxColour);

    widgettest::click (growButton, widgettest::leftButton);
    EXPECT_TRUE (growButton.getToggleState());
    const auto lit = widgettest::render (dis);
    widgettest::saveForInspection (lit, "disintegrationGrow");
    EXPECT_EQ (lit.getPixelAt (60, 2), litColour);
    // One pixel near each end of the row: switching on grow alone has to light the other button's
    // half as well.
    EXPECT_EQ (lit.getPixelAt (2, 20), litColour);
    EXPECT_EQ (lit.getPixelAt (117, 20), litColour);
    EXPECT_EQ (lit.getPixelAt (60, 77), boxColour);
    EXPECT_LT (lit.getPixelAt (0, 0).getAlpha(), 255) << "rounded top-left corner";

    // Grow is clicked again to switch it back before the other button is clicked, so the light has
    // to come from the other mode alone.
    widgettest::click (growButton, widgettest::leftButton);
    widgettest::click (disButton, widgettest::leftButton);
    EXPECT_EQ (rowPixel(), litColour);
}

TEST_F (NumberControlsTest, CountersShowExactlyWhenZeroOrMore)
{
    QLInfinityComponent infinity (&manager());
    infinity.setSize (80, 100);
    QLDisintegrationComponent dis;
    dis.setSize (120, 80);

    struct Case
    {
        const char* name;
        juce::Slider* slider;
        // Points at the look that paints this slider, so a case can swap its font in place.
        QLInfinitySliderLAF* look;
        bool customFont;
    };
    const Case cases[] = {
        { "infinity", infinity.stepsSlider.get(), &infinity.look, false },
        { "infinity with the panel's font", infinity.stepsSlider.get(), &infinity.look, true },
        { "disintegration", &dis.getStepsSlider(), &dis.getSliderLook(), false },
        { "disintegration with the panel's font", &dis.getStepsSlider(), &dis.getSliderLook(), true },
    };

    for (const auto& c : cases)
    {
        // The font is set or reset for every case, because two cases share one look and the
        // earlier font would otherwise carry over.
        if (c.customFont)
            c.look->customFont = getExtraBoldFont (30.0f);
        else
            c.look->customFont.reset();

        auto& slider = *c.slider;
        // The value stays at 5 for all pictures of a case, so any differing pixel is due to the
        // counter. The property is removed, not set to -1, which makes the reference the look of a
        // slider that never had a counter.
        slider.setValue (5.0, juce::dontSendNotification);
        slider.getProperties().remove ("counter");
        const auto none = widgettest::render (slider);

        auto withCounter = [&] (int counter)
        {
            slider.getProperties().set ("counter", counter);
            // Changing a property does not tell the component to redraw, so the repaint is asked
            // for explicitly.
            slider.repaint();
            return widgettest::render (slider);
        };

        const auto zero = withCounter (0);
        EXPECT_GT (differingPixels (none, zero), 10) << c.name << ": 0 is shown";
        // Thin, smoothed digits may have no pixel of the exact colour, hence the wide tolerance.
        EXPECT_TRUE (containsNear (zero, counterColour, 30)) << c.name;
        // A hidden counter must leave no trace at all, so the picture has to match the reference
        // pixel for pixel.
        EXPECT_EQ (differingPixels (none, withCounter (-1)), 0) << c.name << ": -1 is hidden";
        EXPECT_EQ (differingPixels (none, withCounter (-3)), 0) << c.name << ": a negative count is hidden";
        EXPECT_GT (differingPixels (none, withCounter (7)), 10) << c.name;
    }
}

TEST_F (NumberControlsTest, TypedNumbersKeepWholeNumbers)
{
    QLInfinityComponent infinity (&manager());
    infinity.setSize (80, 100);
    QLDisintegrationComponent dis;
    dis.setSize (120, 80);

    struct Case
    {
        juce::String typed;
        double infinityValue, disintegrationValue;
    };
    // The digits that remain are clamped to the slider's range: "99x9" becomes 999, which ends at
    // 16 for infinity and 64 for disintegration, and "40" exceeds only the first. "0" is raised to
    // 1. "ab" leaves an empty text, which also gives 1 and doesn't keep the old value.
    const Case cases[] = {
        { "12ab", 12.0, 12.0 }, { "ab", 1.0, 1.0 }, { "7", 7.0, 7.0 },
        { "40", 16.0, 40.0 },   { "0", 1.0, 1.0 },  { "99x9", 16.0, 64.0 },
    };

    for (auto* slider : { infinity.stepsSlider.get(), &dis.getStepsSlider() })
    {
        for (const auto& c : cases)
        {
            // 3 is none of the expected results, so an entry that was silently ignored can't pass.
            slider->setValue (3.0, juce::dontSendNotification);
            auto* label = valueLabel (*slider);
            ASSERT_NE (label, nullptr);
            // The label creates its editor here and deletes it on hiding, so the editor pointer
            // must be fetched anew for each case and not used after hideEditor.
            label->showEditor();
            auto* editor = label->getCurrentTextEditor();
            ASSERT_NE (editor, nullptr);

            // Typed as keys arrive: only the digits get in.
            editor->selectAll();
            editor->insertTextAtCaret (c.typed);
            EXPECT_EQ (editor->getText(), c.typed.retainCharacters ("0123456789")) << c.typed;

            // Painting the editor changes nothing in it.
            const auto text = editor->getText();
            widgettest::render (*slider);
            EXPECT_EQ (editor->getText(), text);

            // False keeps the typed text and hands it to the slider; true would throw it away.
            label->hideEditor (false);
            const auto expected = slider == infinity.stepsSlider.get() ? c.infinityValue : c.disintegrationValue;
            EXPECT_EQ (slider->getValue(), expected) << c.typed;
        }
    }
}

TEST_F (NumberControlsTest, TheEditorIsSetUpOnceWhenItOpens)
{
    QLInfinityComponent infinity (&manager());
    infinity.setSize (80, 100);
    auto& slider = *infinity.stepsSlider;
    widgettest::render (slider);

    struct Case
    {
        std::optional<juce::Font> font;
        float height;
    };
    // Without the panel's font the extra-bold face at 0.35 of the slider height, scaled by 0.7.
    const Case cases[] = { { std::nullopt, getExtraBoldFont (0.35f * 50.0f * 0.7f, 0.1f).getHeight() },
                           { getExtraBoldFont (20.0f), getExtraBoldFont (20.0f).getHeight() * 0.7f } };

    for (const auto& c : cases)
    {
        // The font has to be in place before showEditor, since the editor is set up as it opens.
        infinity.look.customFont = c.font;
        auto* label = valueLabel (slider);
        ASSERT_NE (label, nullptr);
        label->showEditor();
        auto* editor = label->getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);

        EXPECT_EQ (editor->getJustificationType().getFlags(),
                   juce::Justification::horizontallyCentred | juce::Justification::top);
        EXPECT_FLOAT_EQ (editor->getFont().getHeight(), c.height);
        EXPECT_EQ (editor->findColour (juce::CaretComponent::caretColourId), counterColour);
        EXPECT_EQ (editor->getText(), "1");
        // Discarding the text leaves the value at 1, which the next case expects to find in its
        // editor.
        label->hideEditor (true);
    }
}

TEST_F (NumberControlsTest, TheValueTextMovesTheCounterFromTenUp)
{
    // Without the panel's font the counter starts 11 % of the slider height right of the centre below 10,
    // 19 % from 10 on (times the text scale): on a slider 50 pixels high it moves 4 pixels right.
    QLDisintegrationComponent dis;
    dis.setSize (200, 100);
    auto& slider = dis.getStepsSlider();
    slider.getProperties().set ("counter", 1);

    // Paints the same value with and without the counter and returns the first column where the
    // two differ. The columns are the outer loop, so the first hit is the counter's left edge.
    // Without any difference it returns -1.
    auto counterLeft = [&] (double value)
    {
        slider.setValue (value, juce::dontSendNotification);
        slider.getProperties().set ("counter", 1);
        const auto with = widgettest::render (slider);
        slider.getProperties().set ("counter", -1);
        const auto without = widgettest::render (slider);
        for (int x = 0; x < with.getWidth(); ++x)
            for (int y = 0; y < with.getHeight(); ++y)
                if (with.getPixelAt (x, y) != without.getPixelAt (x, y))
                    return x;
        return -1;
    };

    const auto nine = counterLeft (9.0);
    const auto ten = counterLeft (10.0);
    // 100 is the centre of the slider. The check also catches a -1 from a missing counter, which
    // would make the difference below meaningless.
    ASSERT_GE (nine, 100 + 4);
    // One pixel either side of the expected 4 allows for digits landing between pixels.
    EXPECT_GE (ten - nine, 3);
    EXPECT_LE (ten - nine, 5);
}
