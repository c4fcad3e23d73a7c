/*
 * Lays out button groups and single buttons off screen, draws them into images and checks bounds
 * and pixels. The group tests set fields such as flexDirection, cornerPercent or gapPercent first,
 * then call setBounds, whose layout reads them, and look at the result after that. The corner
 * helpers reduce an image to four yes-or-no values, which tell a rounded outer corner from a
 * square joint. Some tests call the look-and-feel or paint directly, to keep other drawing out of
 * the pixels they read.
 */
#include "QLTestSupport.h"
#include "QLWidgetTestSupport.h"

#include "ui/foundation/QLImageCache.h"
#include "ui/foundation/QLMultiButton.h"
#include "ui/foundation/QLMultiStateButton.h"
#include "ui/foundation/QLMultiTextButton.h"
#include "ui/foundation/QLTextButton.h"

namespace widgettest
{
    class ButtonGroupsTest : public qltest::MessageThreadTest
    {
    };

    /** Whether the pixel is covered (mostly opaque). */
    bool filled (const juce::Image& image, int x, int y)
    {
        // 0xc0 is 192 of 255, about three quarters, so a pixel that a rounded edge covers by half
        // counts as empty.
        return image.getPixelAt (x, y).getAlpha() > 0xc0;
    }

    /** The four corner pixels of a rectangle in the image: top-left, top-right, bottom-left, bottom-right. */
    std::array<bool, 4> cornersFilled (const juce::Image& image, juce::Rectangle<int> r)
    {
        // getRight() and getBottom() lie just past the rectangle, hence the - 1: { 0, 0, 60, 40 }
        // is read at x = 0 and 59 and y = 0 and 39.
        return { filled (image, r.getX(), r.getY()), filled (image, r.getRight() - 1, r.getY()),
                 filled (image, r.getX(), r.getBottom() - 1), filled (image, r.getRight() - 1, r.getBottom() - 1) };
    }

    using Corners = std::array<bool, 4>;

    struct SegmentCase
    {
        const char* name;
        int numButtons;
        bool row;
        std::vector<Corners> expected; // per button: filled corners (a rounded corner is not)
    };

    // gtest finds this function through the namespace of its argument, so it has to stay beside
    // SegmentCase. Without it, a failure would print the raw bytes of the case.
    void PrintTo (const SegmentCase& c, std::ostream* os)
    {
        *os << c.name;
    }

    class SegmentCornersTest : public ButtonGroupsTest, public ::testing::WithParamInterface<SegmentCase>
    {
    };
} // namespace widgettest

using namespace widgettest;

TEST_P (SegmentCornersTest, OuterCornersRoundInnerJointsSquare)
{
    const auto& c = GetParam();
    QLMultiButton group (c.numButtons, QLveltraceButtonLAF2::horizontal);
    group.flexDirection = c.row ? juce::FlexBox::Direction::row : juce::FlexBox::Direction::column;
    group.look.cornerPercent = 30.0f;
    // The size does not depend on the number of buttons: a single one fills 150 x 50, while three
    // in a row get 50 x 50 each.
    group.setBounds (0, 0, c.row ? 150 : 50, c.row ? 50 : 150);

    const auto image = render (group);

    for (size_t i = 0; i < c.expected.size(); ++i)
        EXPECT_EQ (cornersFilled (image, group.buttons[i]->getBounds()), c.expected[i]) << "button " << i;
}

// The first button of a row is { false, true, false, true }: rounded on the left, square at the
// joint on its right. In a column the first one is rounded at the top instead, and middle buttons
// are square all round. The lambda makes the case name part of the test name, so names must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P (
    Groups, SegmentCornersTest,
    ::testing::Values (
        SegmentCase { "Single", 1, true, { { false, false, false, false } } },
        SegmentCase { "Row",
                      3,
                      true,
                      { { false, true, false, true }, { true, true, true, true }, { true, false, true, false } } },
        SegmentCase { "Column",
                      3,
                      false,
                      { { false, false, true, true }, { true, true, true, true }, { true, true, false, false } } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

TEST_F (ButtonGroupsTest, MotionRowImageBoxes)
{
    QLMultiButton group (3, QLveltraceButtonLAF2::horizontal);
    group.flexDirection = juce::FlexBox::Direction::row;
    auto* normal = QLImageCache::getDrawable ("pingpongdef");
    auto* on = QLImageCache::getDrawable ("pingpongon");
    ASSERT_NE (normal, nullptr);

    for (int i = 0; i < 3; ++i)
    {
        auto& button = *group.buttons[(size_t) i];
        button.setName ("pingPongButton" + juce::String (i + 1));
        button.setClickingTogglesState (true);
        button.setImages (normal, normal, normal, nullptr, on);
    }
    group.setBounds (0, 0, 180, 60);

    // Each button is 60 x 60; the box is 60 * 0.5 by (60 / 3) * 0.5 = 30 x 10, centred.
    const juce::Rectangle<float> box (15.0f, 25.0f, 30.0f, 10.0f);
    // The placement keeps the image's proportions: a square one would land in the 30 x 10 box as
    // 10 x 10 at (25, 25).
    const auto fitted =
        juce::RectanglePlacement (juce::RectanglePlacement::centred).appliedTo (normal->getDrawableBounds(), box);

    // Runs after the layout, after a toggle and after painting. The toggled button shows its other
    // image but is held to the same rectangle, so both images need the same proportions. An ASSERT
    // in here leaves the lambda, not the test.
    auto checkBoxes = [&]
    {
        for (auto& button : group.buttons)
        {
            EXPECT_EQ (button->getImageBounds(), box);
            ASSERT_NE (button->getCurrentImage(), nullptr);
            const auto placed = placedBounds (*button->getCurrentImage());
            EXPECT_NEAR (placed.getX(), fitted.getX(), 1.0e-3f);
            EXPECT_NEAR (placed.getY(), fitted.getY(), 1.0e-3f);
            EXPECT_NEAR (placed.getWidth(), fitted.getWidth(), 1.0e-3f);
            EXPECT_NEAR (placed.getHeight(), fitted.getHeight(), 1.0e-3f);
        }
    };
    checkBoxes();

    // Toggling a button swaps its image: the framework refits it from the group's box.
    group.buttons[1]->setToggleState (true, juce::dontSendNotification);
    checkBoxes();

    // The colours below are read at x = 5 and x = 175, outside the image boxes, which span 15 to
    // 45 in the first button and 135 to 165 in the third. Their alpha is forced to 0xff, so the
    // comparison ignores it.
    const auto image = render (group);
    checkBoxes(); // painting changed nothing

    // One pill in 0xff474757 spans the three buttons; the middle of the row shows it.
    EXPECT_EQ (image.getPixelAt (5, 30).withAlpha ((juce::uint8) 0xff), juce::Colour (0xff474757));
    // The later segments cover it with their own colours.
    EXPECT_EQ (image.getPixelAt (175, 30).withAlpha ((juce::uint8) 0xff), juce::Colour (0xff3e3e4a));
    EXPECT_FALSE (filled (image, 0, 0)); // rounded ends
    saveForInspection (image, "motion-row");
}

TEST_F (ButtonGroupsTest, GapsOnlyInRows)
{
    QLMultiButton group (3, QLveltraceButtonLAF2::horizontal);
    group.flexDirection = juce::FlexBox::Direction::row;
    group.gapPercent = 1.0f; // 0.2 pixels of 20 rounds to 0, raised to 1
    // Two gaps of 1 leave 90 pixels, 30 for each button. The last one must still end at 92, so the
    // gaps come out of the buttons' widths.
    group.setBounds (0, 0, 92, 20);
    EXPECT_EQ (group.buttons[1]->getX() - group.buttons[0]->getRight(), 1);
    EXPECT_EQ (group.buttons[2]->getX() - group.buttons[1]->getRight(), 1);
    EXPECT_EQ (group.buttons[2]->getRight(), 92);

    // gapPercent is still set, yet the buttons of a column must touch: 3 x 30 = 90.
    group.flexDirection = juce::FlexBox::Direction::column;
    group.setBounds (0, 0, 20, 90);
    group.resized();
    EXPECT_EQ (group.buttons[1]->getY(), group.buttons[0]->getBottom());
    EXPECT_EQ (group.buttons[2]->getBottom(), 90);
}

TEST_F (ButtonGroupsTest, TextBoundsModeDrawsThePillOnlyWhenActive)
{
    QLveltraceButtonLAF2 look;
    juce::TextButton button ("LINK");
    button.setLookAndFeel (&look);
    button.getProperties().set ("qlBackgroundMode", "textBounds");
    button.setBounds (0, 0, 80, 30);

    // Counts the pixels that the background alone leaves on a new transparent image. The text is
    // not drawn here, so 0 means that there is no pill.
    auto backgroundPixels = [&] (bool down)
    {
        juce::Image image (juce::Image::ARGB, 80, 30, true);
        juce::Graphics g (image);
        look.drawButtonBackground (g, button, juce::Colours::red, false, down);
        int count = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 80; ++x)
                count += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
        return count;
    };

    EXPECT_EQ (backgroundPixels (false), 0); // off, not drawn when off
    EXPECT_GT (backgroundPixels (true), 0);  // held, does not toggle: the pill shows

    button.getProperties().set ("qlDrawBackgroundWhenOff", true);
    EXPECT_GT (backgroundPixels (false), 0);
    button.setLookAndFeel (nullptr);
}

TEST_F (ButtonGroupsTest, SegmentWithoutParentDrawsItsOwnRoundedBackground)
{
    QLveltraceButtonLAF2 look;
    look.cornerPercent = 30.0f;
    juce::TextButton button;
    // Index 1 of 3 is the middle segment, whose corners are square inside a group. With no parent
    // to share a background with, it has to round all four.
    button.getProperties().set ("qlGroupButtonIndex", 1);
    button.getProperties().set ("qlGroupButtonCount", 3);
    button.setBounds (0, 0, 60, 40);

    juce::Image image (juce::Image::ARGB, 60, 40, true);
    {
        juce::Graphics g (image);
        look.drawButtonBackground (g, button, juce::Colours::red, false, false);
    }
    EXPECT_EQ (cornersFilled (image, { 0, 0, 60, 40 }), (Corners { false, false, false, false }));
    EXPECT_TRUE (filled (image, 30, 20));

    // Inside a parent, the segment shows its share of the parent's one rounded background.
    juce::Component parent;
    parent.setBounds (0, 0, 180, 40);
    parent.addAndMakeVisible (button);
    button.setBounds (60, 0, 60, 40);
    // Pixels left from the first drawing could pass for the second one. The button is drawn from
    // its own origin, so its position at x = 60 in the parent does not move the corners that are
    // read.
    image.clear (image.getBounds());
    {
        juce::Graphics g (image);
        look.drawButtonBackground (g, button, juce::Colours::red, false, false);
    }
    EXPECT_EQ (cornersFilled (image, { 0, 0, 60, 40 }), (Corners { true, true, true, true }));
}

TEST_F (ButtonGroupsTest, VerticalTextHalvesAllButTheStereoNames)
{
    QLveltraceButtonLAF2 look;
    look.direction = QLveltraceButtonLAF2::vertical;
    juce::TextButton button;
    button.setBounds (0, 0, 40, 100);

    struct Case
    {
        const char* name;
        float expectedHeight;
    };
    for (const auto& c : { Case { "STEREO", 20.0f }, Case { "MONO", 20.0f }, Case { "RATE", 10.0f } })
    {
        // The loop changes the component name and nothing else, so the name, not the text, picks
        // the size: at a height of 100 it is 20 for the two stereo names and half of that for
        // RATE.
        button.setName (c.name);
        EXPECT_FLOAT_EQ (look.getTextButtonFont (button, 100).getHeight(), c.expectedHeight) << c.name;
    }
}

TEST_F (ButtonGroupsTest, MultiStateButtonDrawsTheImageOfItsState)
{
    QLMultiStateButton selector (3, std::make_unique<QLTextButton>());
    selector.backgroundColour = juce::Colour (0xff5c5c6e);
    selector.images[1] = squareDrawable (10.0f, juce::Colours::red);
    selector.alternateImages[1] = squareDrawable (10.0f, juce::Colours::green);
    // 0.5 x 40 = 20, so the image spans 10 to 30 both ways: the pixel at (20, 20) hits it, and the
    // one at (5, 20) shows the background.
    selector.imageWidthFactor = 0.5f;
    selector.imageHeightFactor = 0.5f;
    selector.setBounds (0, 0, 40, 40);

    // State 0 has no image: only the background.
    auto image = render (selector);
    EXPECT_EQ (image.getPixelAt (20, 20), juce::Colour (0xff5c5c6e));

    selector.currentState = 1;
    image = render (selector);
    EXPECT_EQ (image.getPixelAt (20, 20), juce::Colours::red);
    EXPECT_EQ (image.getPixelAt (5, 20), juce::Colour (0xff5c5c6e)); // box is 20 x 20, centred

    selector.useAlternateImages = true;
    image = render (selector);
    EXPECT_EQ (image.getPixelAt (20, 20), juce::Colours::green);
    EXPECT_EQ (selector.button->getBounds(), selector.getLocalBounds());
}

TEST_F (ButtonGroupsTest, MultiStateButtonSkipsEmptyImageBoxes)
{
    // A zero-width box (or an image without area) gives no singular transform and no drawing.
    QLMultiStateButton selector (1, std::make_unique<QLTextButton>());
    selector.drawBackground = false;
    selector.images[0] = squareDrawable (10.0f, juce::Colours::red);
    selector.imageWidthFactor = 0.0f;
    selector.setBounds (0, 0, 40, 40);

    juce::Image image (juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g (image);
        // With the background off and paint called directly, the inner button is not drawn, so a
        // visible pixel would have to come from the image.
        selector.paint (g);
    }
    EXPECT_EQ (image.getPixelAt (20, 20).getAlpha(), 0);

    selector.imageWidthFactor = 1.0f;
    // A composite without children has empty bounds. The width factor is back at 1, so this time
    // the image is the empty part and not the box.
    selector.images[0] = std::make_unique<juce::DrawableComposite>(); // no area of its own
    {
        juce::Graphics g (image);
        selector.paint (g);
    }
    EXPECT_EQ (image.getPixelAt (20, 20).getAlpha(), 0);
}

TEST_F (ButtonGroupsTest, GroupedTextButtonsReachBeyondTheMargins)
{
    QLMultiTextButton pair;
    pair.flexDirection = juce::FlexBox::Direction::row;
    pair.marginYPercent = 10.0f;
    pair.setBounds (0, 0, 100, 100);
    // Without the group mode the margins hold: 10 percent of 100 puts the buttons between 10 and
    // 90, give or take a pixel of rounding.
    EXPECT_NEAR (pair.buttons[0]->getY(), 10, 1);
    EXPECT_NEAR (pair.buttons[0]->getBottom(), 90, 1);
    EXPECT_EQ (pair.buttons[1]->getRight(), 100);

    const juce::StringArray names { "MONO", "STEREO" };
    for (int i = 0; i < 2; ++i)
    {
        auto& button = *pair.buttons[(size_t) i];
        button.getProperties().set ("qlBackgroundMode", "group");
        button.setName (names[i]);
        button.setButtonText (names[i]);
        button.setColour (juce::TextButton::buttonColourId, juce::Colour (0xff5c5c6e));
        button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (0xff4b4b5c));
        button.setColour (juce::TextButton::textColourOnId, juce::Colour (0xfffdf9bc));
        button.setColour (juce::TextButton::textColourOffId, juce::Colour (0xffe5e5e6));
    }
    pair.buttons[1]->setToggleState (true, juce::dontSendNotification);
    // Setting a property lays nothing out, so the pair has to be laid out again before the bounds
    // are read.
    pair.resized();
    saveForInspection (render (pair), "mono-stereo");
    // 0.053 * 80 = 4.24 more at the top and at the bottom.
    EXPECT_LT (pair.buttons[0]->getY(), 10);
    // 10 - 4.24 = 5.76 at the top and 90 + 4.24 = 94.24 at the bottom, so the limits of 5 and 95
    // leave room for rounding either way.
    EXPECT_GE (pair.buttons[0]->getY(), 5);
    EXPECT_GT (pair.buttons[0]->getBottom(), 90);
    EXPECT_LE (pair.buttons[0]->getBottom(), 95);
}
