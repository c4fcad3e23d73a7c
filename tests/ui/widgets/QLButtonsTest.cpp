/*
 * Presses, holds, lays out and draws the button widgets, and compares counters, geometry and
 * pixels with fixed expectations. Parameterised tests take a case struct, build a button from it,
 * send mouse events straight to the component and then read the counts that lambdas filled in.
 * Time-based behaviour moves on while qltest::pumpMessages runs the message loop, so a hold needs
 * a pump between press and check. Layout tests set the public percentages before the size, because
 * the geometry is worked out from both. Rendering tests look at single pixels instead of comparing
 * whole images.
 */
#include "QLTestSupport.h"
#include "QLWidgetTestSupport.h"

#include "ui/foundation/QLControlButton.h"
#include "ui/foundation/QLDrawableButton.h"
#include "ui/foundation/QLTextButton.h"
#include "ui/foundation/QLTouchAndHold.h"

#include <cmath>

namespace widgettest
{
    /** Counts what a press of a button did. */
    struct ButtonCounts
    {
        int clicks = 0, presses = 0, releases = 0, longPresses = 0;
    };

    // A template, since the callers pass different button classes. The lambdas hold the counts by
    // reference, so the counts must still exist whenever the button is pressed. longPresses is not
    // connected here; the long press test hooks that one up itself.
    template <typename ButtonType>
    void countOn (ButtonType& button, ButtonCounts& counts)
    {
        button.onClick = [&counts] { ++counts.clicks; };
        button.onPress = [&counts] { ++counts.presses; };
        button.onRelease = [&counts] { ++counts.releases; };
    }

    class ButtonsTest : public qltest::MessageThreadTest
    {
    };
} // namespace widgettest

using namespace widgettest;

// --- Right-click filter ------------------------------------------------------------------------

namespace widgettest
{
    // The expected counts describe the right click alone. The test derives the totals after the
    // following left click from them.
    struct RightClickCase
    {
        const char* button;
        bool ignoreRightClick;
        int expectedClicks, expectedPresses, expectedReleases;
    };

    // ignoreRightClick is set while the concrete type is still known, because the caller gets back
    // a plain juce::Button. A kind other than "text" or "drawable" falls through to the
    // QLControlButton.
    std::unique_ptr<juce::Button> makeButton (const juce::String& kind, bool ignore, ButtonCounts& counts)
    {
        if (kind == "text")
        {
            auto b = std::make_unique<QLTextButton>();
            b->ignoreRightClick = ignore;
            countOn (*b, counts);
            return b;
        }
        if (kind == "drawable")
        {
            auto b = std::make_unique<QLDrawableButton>();
            b->ignoreRightClick = ignore;
            countOn (*b, counts);
            return b;
        }
        auto b = std::make_unique<QLControlButton> ("RANDOM");
        b->ignoreRightClick = ignore;
        countOn (*b, counts);
        return b;
    }

    // googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
    // the case type. Without it a failure would show the raw bytes of the struct.
    void PrintTo (const RightClickCase& c, std::ostream* os)
    {
        *os << c.button << (c.ignoreRightClick ? " ignoring" : " taking") << " right clicks";
    }

    class RightClickTest : public ButtonsTest, public ::testing::WithParamInterface<RightClickCase>
    {
    };
} // namespace widgettest

// Sends a right click and then a left click to the same button, and the counts add up across both.
// For a button that takes right clicks they go from 1 to 2 clicks, for one that ignores them from
// 0 to 1.
TEST_P (RightClickTest, IgnoredRightClicksDoNothingAndAreRecorded)
{
    const auto& c = GetParam();
    ButtonCounts counts;
    auto button = makeButton (c.button, c.ignoreRightClick, counts);
    button->setBounds (0, 0, 60, 20);
    button->setVisible (true);

    click (*button, rightButton);
    EXPECT_EQ (counts.clicks, c.expectedClicks);
    EXPECT_EQ (counts.presses, c.expectedPresses);
    EXPECT_EQ (counts.releases, c.expectedReleases);
    // A property that was never set reads as a void var, which converts to false. A button that
    // takes right clicks therefore passes whether it writes false or writes nothing.
    EXPECT_EQ ((bool) button->getProperties()["isRightMouseButtonAndIgnore"], c.ignoreRightClick);

    click (*button, leftButton);
    // The mark must not outlast the ignored click: the next left click has to clear it, or code
    // reading the property would take that click for an ignored one.
    EXPECT_FALSE ((bool) button->getProperties()["isRightMouseButtonAndIgnore"]);
    EXPECT_EQ (counts.clicks, c.expectedClicks + 1);
}

// Each kind of button runs with the filter on and off. With it on, press and release must stay
// silent as well as the click, hence three zeros.
INSTANTIATE_TEST_SUITE_P (
    Buttons, RightClickTest,
    ::testing::Values (RightClickCase { "text", true, 0, 0, 0 }, RightClickCase { "text", false, 1, 1, 1 },
                       RightClickCase { "drawable", true, 0, 0, 0 }, RightClickCase { "drawable", false, 1, 1, 1 },
                       RightClickCase { "control", true, 0, 0, 0 }, RightClickCase { "control", false, 1, 1, 1 }));

// --- Long press --------------------------------------------------------------------------------

namespace widgettest
{
    // One press from mouse down to mouse up, with the callbacks it should cause by the time the
    // button is released.
    struct LongPressCase
    {
        // Becomes part of the googletest name, so it must be unique within the suite and use just
        // letters, digits or underscores.
        const char* name;
        // An empty string stands for a component without an ID, for which no hold starts.
        const char* componentId;
        bool triggerOnMouseDown;
        int holdMs;   // how long the press lasts
        // Zero means that no mouseDrag is sent at all, which differs from a drag that covers no
        // distance.
        float dragPx; // how far it moves meanwhile
        int expectedClicks, expectedReleases, expectedLongPresses;
    };

    void PrintTo (const LongPressCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class LongPressTest : public ButtonsTest, public ::testing::WithParamInterface<LongPressCase>
    {
    };
} // namespace widgettest

// Plays a press by calling mouseDown, mouseDrag and mouseUp directly, with the message loop
// running in between so that the hold timer can fire.
TEST_P (LongPressTest, PressAndHold)
{
    const auto& c = GetParam();
    QLTextButton button;
    button.setBounds (0, 0, 60, 20);
    button.setVisible (true);
    button.setComponentID (c.componentId);
    button.setTriggeredOnMouseDown (c.triggerOnMouseDown);
    button.longPressEnabled = true;

    ButtonCounts counts;
    countOn (button, counts);
    // Keeps the pointer handed to the callback and reads it after mouseUp, so the event has to
    // outlive both the callback and the release.
    const juce::MouseEvent* heldEvent = nullptr;
    button.onLongPress = [&] (const juce::MouseEvent* e)
    {
        ++counts.longPresses;
        heldEvent = e;
    };

    const juce::Point<float> start (10.0f, 10.0f);
    button.mouseDown (mouseEvent (button, start, leftButton, start));

    // The largest drag ends at x = 10 + 9 = 19, well inside the 60 pixel width. A lost click
    // therefore comes from the distance moved, not from leaving the button.
    if (c.dragPx > 0.0f)
        button.mouseDrag (mouseEvent (button, start.translated (c.dragPx, 0.0f), leftButton, start, true));

    // A plain sleep would not do here: juce timers call back through the message loop, so the long
    // press could never arrive.
    qltest::pumpMessages (c.holdMs);
    // The release goes back to the start point even after a drag, which again keeps the pointer
    // over the button.
    button.mouseUp (mouseEvent (button, start, leftButton, start, c.dragPx > 0.0f));

    EXPECT_EQ (counts.clicks, c.expectedClicks);
    EXPECT_EQ (counts.releases, c.expectedReleases);
    EXPECT_EQ (counts.longPresses, c.expectedLongPresses);

    if (c.expectedLongPresses > 0)
    {
        ASSERT_NE (heldEvent, nullptr);
        EXPECT_EQ (heldEvent->eventComponent, &button);
        // The event must carry the place of the press. In the 8 pixel case the pointer is at x =
        // 18 when the hold fires, yet x = 10 is expected.
        EXPECT_EQ (heldEvent->position, start);
    }
    // Holds for each case, including those where the click was swallowed: a button left in the
    // down state would go on looking pressed.
    EXPECT_EQ (button.getState(), juce::Button::buttonNormal);
}

// With an ID, 100 ms must be too short for a hold and 1000 ms long enough, so the button's own
// hold time has to lie between them. A long press replaces the click and the release instead of
// adding to them. The 8 and 9 pixel rows pin the movement limit from both sides: 8 still holds,
// while 9 ends the hold and the click alike. A button triggered on mouse down has already clicked,
// so holding it adds nothing.
INSTANTIATE_TEST_SUITE_P (
    Buttons, LongPressTest,
    ::testing::Values (LongPressCase { "ShortPressClicks", "Quick_Preset_1", false, 100, 0.0f, 1, 1, 0 },
                       LongPressCase { "HeldPressRunsTheLongPressOnly", "Quick_Preset_1", false, 1000, 0.0f, 0, 0, 1 },
                       LongPressCase { "EightPixelsKeepTheHold", "Quick_Preset_1", false, 1000, 8.0f, 0, 0, 1 },
                       LongPressCase { "NinePixelsCancelBoth", "Quick_Preset_1", false, 1000, 9.0f, 0, 0, 0 },
                       // Without a component ID the hold never starts: an ordinary short press.
                       LongPressCase { "EmptyIdShortPress", "", false, 100, 0.0f, 1, 1, 0 },
                       LongPressCase { "EmptyIdHeldPressStillClicks", "", false, 1000, 0.0f, 1, 1, 0 },
                       LongPressCase { "MouseDownTriggerNeverHolds", "Quick_Preset_1", true, 1000, 0.0f, 1, 1, 0 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// Deletes the component in the middle of a hold. The hold must notice this by itself, since
// nothing tells it to cancel.
TEST_F (ButtonsTest, HoldOfADeletedComponentIsDropped)
{
    QLTouchAndHold hold;
    hold.holdTime = 20;
    int calls = 0;
    hold.onHold = [&calls] (const juce::MouseEvent*) { ++calls; };

    // Created on the heap so that it can be destroyed before the hold that refers to it.
    auto row = std::make_unique<juce::Component>();
    row->setComponentID ("Quick_Preset_3");
    EXPECT_TRUE (hold.startHold (mouseEvent (*row, { 1.0f, 1.0f })));
    EXPECT_NE (hold.getStoredEvent(), nullptr);

    row.reset(); // a list rebuilt while the finger is down
    // Checked before any message is pumped, so the stored event must vanish with the component and
    // not at the next timer tick.
    EXPECT_EQ (hold.getStoredEvent(), nullptr);
    // Five times the hold time, enough for a timer that was still running to call onHold.
    qltest::pumpMessages (100);
    EXPECT_EQ (calls, 0);
    EXPECT_FALSE (hold.isTimerRunning());
}

// Covers a refused start, then an accepted one on the same object, and the state after the
// callback has run.
TEST_F (ButtonsTest, HoldFiresOnceAndKeepsTheEvent)
{
    QLTouchAndHold hold;
    hold.holdTime = 20;
    int calls = 0;
    hold.onHold = [&calls] (const juce::MouseEvent*) { ++calls; };

    juce::Component target;
    EXPECT_FALSE (hold.startHold (mouseEvent (target, { 1.0f, 1.0f }))); // no ID, no hold
    EXPECT_FALSE (hold.isTimerRunning());

    target.setComponentID ("Freeze");
    EXPECT_TRUE (hold.startHold (mouseEvent (target, { 2.0f, 3.0f })));
    // More than seven hold times pass, so a timer that kept repeating would give a count above 1.
    qltest::pumpMessages (150);
    EXPECT_EQ (calls, 1);
    // Firing does not clear the event. It stays readable as long as its component exists, unlike
    // in the deletion test above.
    ASSERT_NE (hold.getStoredEvent(), nullptr);
    EXPECT_EQ (hold.getStoredEvent()->position, juce::Point<float> (2.0f, 3.0f));
}

// The check is static and therefore shared by the whole process. Passing nullptr brings the
// default back, and the test must end that way or later tests would see each press as a touch.
TEST_F (ButtonsTest, TouchCheckCanBeReplaced)
{
    juce::Component target;
    const auto e = mouseEvent (target, { 1.0f, 1.0f });
    EXPECT_FALSE (QLTouchAndHold::isTouchPress (e)); // the main mouse source is a mouse

    QLTouchAndHold::setTouchCheck ([] (const juce::MouseEvent&) { return true; });
    EXPECT_TRUE (QLTouchAndHold::isTouchPress (e));
    QLTouchAndHold::setTouchCheck (nullptr);
    EXPECT_FALSE (QLTouchAndHold::isTouchPress (e));
}

// --- Image boxes -------------------------------------------------------------------------------

namespace widgettest
{
    // Margin and offsets are percentages, while the scale is a plain factor. A default-constructed
    // rectangle means that no image area is left.
    struct DrawableBoundsCase
    {
        int w, h, margin, offsetX, offsetY;
        float scale;
        juce::Rectangle<float> expected;
    };

    void PrintTo (const DrawableBoundsCase& c, std::ostream* os)
    {
        *os << c.w << "x" << c.h << " margin " << c.margin << " offset " << c.offsetX << "," << c.offsetY << " scale "
            << c.scale;
    }

    class DrawableBoundsTest : public ButtonsTest, public ::testing::WithParamInterface<DrawableBoundsCase>
    {
    };
} // namespace widgettest

// Sets the percentages before the size and then asks for the image square without painting.
TEST_P (DrawableBoundsTest, ImageSquare)
{
    const auto& c = GetParam();
    QLDrawableButton button;
    button.imageMarginPercent = c.margin;
    button.imageOffsetXPercent = c.offsetX;
    button.imageOffsetYPercent = c.offsetY;
    button.imageScale = c.scale;
    button.setSize (c.w, c.h);

    const auto r = button.getImageBounds();
    // Compared side by side with a small tolerance, as results such as 17.2 have no exact float
    // value.
    EXPECT_NEAR (r.getX(), c.expected.getX(), 1.0e-4f);
    EXPECT_NEAR (r.getY(), c.expected.getY(), 1.0e-4f);
    EXPECT_NEAR (r.getWidth(), c.expected.getWidth(), 1.0e-4f);
    EXPECT_NEAR (r.getHeight(), c.expected.getHeight(), 1.0e-4f);
}

// In the first row the margin comes off both sides: 20 * (1 - 2 * 0.36) = 5.6, centred at (40 -
// 5.6) / 2 = 17.2 and (20 - 5.6) / 2 = 7.2. In the second the scale gives 20 * 0.5 = 10, centred
// at x = 15, and the offset adds 10 % of the width, 4, to reach 19. A margin of 60 % per side
// leaves less than nothing, which must come back as an empty rectangle and not a negative size.
INSTANTIATE_TEST_SUITE_P (Buttons, DrawableBoundsTest,
                          ::testing::Values (DrawableBoundsCase { 40, 20, 36, 0, 0, 1.0f, { 17.2f, 7.2f, 5.6f, 5.6f } },
                                             DrawableBoundsCase {
                                                 40, 20, 0, 10, 0, 0.5f, { 19.0f, 5.0f, 10.0f, 10.0f } },
                                             DrawableBoundsCase { 40, 20, 60, 0, 0, 1.0f, {} },  // margin eats it
                                             DrawableBoundsCase { 40, 0, 36, 0, 0, 1.0f, {} })); // no height

// The image must keep its place when the button swaps it for another state, or the icon would jump
// on hover.
TEST_F (ButtonsTest, ControlButtonIconBoxSurvivesImageChanges)
{
    QLControlButton button ("RANDOM");
    auto normal = squareDrawable (10.0f, juce::Colours::red);
    auto over = squareDrawable (10.0f, juce::Colours::green);
    button.setImages (normal.get(), over.get());
    button.setBounds (0, 0, 200, 40);

    const juce::Rectangle<float> box (9.0f, 11.0f, 70.0f, 18.0f); // 4.5 %, 0.35 W, 0.45 H, centred
    ASSERT_NE (button.getCurrentImage(), nullptr);
    // The square image takes the box height, 18, and is centred across its width: 9 + (70 - 18) /
    // 2 = 35.
    EXPECT_EQ (placedBounds (*button.getCurrentImage()), juce::Rectangle<float> (35.0f, 11.0f, 18.0f, 18.0f));
    EXPECT_EQ (button.getImageBounds(), box);

    // Hover switches to the over image; the framework refits it from getImageBounds.
    button.setState (juce::Button::buttonOver);
    ASSERT_NE (button.getCurrentImage(), nullptr);
    EXPECT_EQ (placedBounds (*button.getCurrentImage()), juce::Rectangle<float> (35.0f, 11.0f, 18.0f, 18.0f));

    // The text starts where the icon box ends: 9 + 70 = 79.
    EXPECT_DOUBLE_EQ ((double) button.getProperties()["controlButtonTextStartX"], 79.0);
    EXPECT_DOUBLE_EQ ((double) button.getProperties()["controlButtonTextWidth"], 45.0);
}

// Painting must leave the component as it was. Transform and properties are compared before and
// after a render, with a layout value changed in between to tempt it.
TEST_F (ButtonsTest, ControlButtonPaintOnlyDraws)
{
    QLControlButton button ("RANDOM");
    auto normal = squareDrawable (10.0f, juce::Colours::red);
    button.setImages (normal.get());
    button.setBounds (0, 0, 200, 40);

    const auto transform = button.getCurrentImage()->getTransform();
    // auto drops the reference here, so this is a copy, and a property written during the paint
    // would show up as a difference.
    const auto properties = button.getProperties();
    button.imageLeftPercent = 30.0f; // changed without a layout: paint must not apply it
    render (button);

    EXPECT_TRUE (button.getCurrentImage()->getTransform() == transform);
    EXPECT_TRUE (button.getProperties() == properties);

    button.imageLeftPercent = 4.5f;
    button.setToggleState (true, juce::dontSendNotification);
    // Called by hand because the bounds stay the same, and setBounds with unchanged bounds
    // triggers no layout.
    button.resized();
    saveForInspection (render (button), "control-button");
}

// The icon box is 0.45 of the height, so here it has none. Fitting the image into it would give a
// transform that cannot be inverted, so the image must keep the identity.
TEST_F (ButtonsTest, ControlButtonOfZeroHeightGetsNoIconTransform)
{
    QLControlButton button ("RANDOM");
    auto normal = squareDrawable (10.0f, juce::Colours::red);
    button.setImages (normal.get());
    button.setBounds (0, 0, 200, 0);

    ASSERT_NE (button.getCurrentImage(), nullptr);
    EXPECT_TRUE (button.getCurrentImage()->getTransform().isIdentity());
    EXPECT_TRUE (button.getImageBounds().isEmpty());
}

// setTextWidth has to update the property at once, with no further layout. The two clicks show
// that the button flips its own toggle state, on and then off.
TEST_F (ButtonsTest, ControlButtonTextWidthPublishesAndToggles)
{
    QLControlButton button ("RANDOM");
    button.setBounds (0, 0, 200, 40);
    button.setVisible (true);
    button.setTextWidth (60.0f);
    EXPECT_DOUBLE_EQ ((double) button.getProperties()["controlButtonTextWidth"], 60.0);

    click (button, leftButton);
    EXPECT_TRUE (button.getToggleState());
    click (button, leftButton);
    EXPECT_FALSE (button.getToggleState());
}

TEST_F (ButtonsTest, ControlButtonLookDrawsNameFromTheLeftWithoutProperties)
{
    // A drawable button with the look but none of the text properties: the name spans the button.
    QLControlButtonLAF look;
    // Wide letters leave ink close to the left edge of the text, which makes the first inked
    // column a good measure of where the name begins.
    juce::DrawableButton button ("MMMMMMMM", juce::DrawableButton::ImageFitted);
    button.setLookAndFeel (&look);
    button.setColour (juce::DrawableButton::textColourId, juce::Colours::white);
    // With a clear background the text is what leaves opaque pixels, so alpha alone can find it.
    button.setColour (juce::DrawableButton::backgroundColourId, juce::Colours::transparentBlack);
    button.setBounds (0, 0, 120, 30);

    const auto image = render (button);
    // Stays -1 if nothing was drawn. Columns are scanned from the left, and the outer loop ends as
    // soon as one holds ink.
    auto firstInk = -1;
    for (int x = 0; x < image.getWidth() && firstInk < 0; ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getAlpha() > 0x80)
            {
                firstInk = x;
                break;
            }

    // Needed next to the upper limit, because the -1 of an empty image would also be below 6.
    EXPECT_GE (firstInk, 0);
    EXPECT_LT (firstInk, 6);
    // The component must let go of the look before the look is destroyed.
    button.setLookAndFeel (nullptr);
}

// The three buttons share their text, colour and size, so the component ID alone decides whether
// the pill is drawn.
TEST_F (ButtonsTest, BypassHasNoPillFreezeAndOthersDo)
{
    struct Case
    {
        const char* id;
        bool pill;
    };

    for (const auto& c : { Case { "Bypass", false }, Case { "Freeze", true }, Case { "Instant", true } })
    {
        QLControlButton button ("BYPASS");
        button.setComponentID (c.id);
        button.setColour (juce::DrawableButton::backgroundColourId, juce::Colour (0xff474757));
        button.setBounds (0, 0, 120, 30);

        // Just inside the pill's left end, clear of any text.
        const auto image = render (button);
        EXPECT_EQ (image.getPixelAt (8, 15).getAlpha() == 0xff, c.pill) << c.id;
        // The corner must stay clear in each case, so a plain filled rectangle would not pass for
        // a pill.
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << c.id;
    }
}
