/*
 * Checks the drive slot by changing the sequencer model, letting the slot catch up, and then
 * reading its child components: which boxes show, their colours, tooltips and bounds. DriveSlot
 * loads an algorithm through the model and refreshes. A later model change reaches the slot when
 * the test runs the sequencer's timer callback by hand, so that call has to come before the view
 * is read. Value texts and selector icons come from static functions and are tested without a
 * panel.
 */
#include "QLSignalChainTestSupport.h"

#include "dsp/QLDriveProcessor.h"
#include "ui/panels/QLDriveSelector.h"
#include "ui/sequencer/QLDriveComponent.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    using chaintest::PanelFixture;

    // The match is exact, so a blended edge pixel does not count: at least one pixel must carry
    // the pure colour. The right and bottom edges are exclusive, and an empty area gives false.
    bool containsColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (image.getPixelAt (x, y) == colour)
                    return true;
        return false;
    }

    class DriveSlot : public PanelFixture
    {
    protected:
        // Sets the algorithm in slot 0, then the power state, and refreshes once at the end so the
        // view sees both together.
        void load (QLDriveAlgorithm algorithm, bool on)
        {
            sequencer().setDriveAlgorithm (0, algorithm);
            sequencer().setDriveActive (on);
            refresh();
        }

        juce::Colour valueColour (QLSliderBox& box)
        {
            return box.slider->findColour (juce::Slider::textBoxTextColourId);
        }
    };

    TEST (DriveSlotTexts, EffectValuesByControl)
    {
        struct Case
        {
            int k;
            double v;
            const char* text;
        };
        // NaN has a defined text: box 0 gives 379, the same as at 0.5. Boxes 0 and 2 scale by
        // ratio, so the middle is the geometric mean: sqrt (45 x 3200) is about 379, and sqrt (300
        // x 48000) is about 3795, shown as 3.8k. Values outside 0 to 1 are held at the ends, so
        // 2.0 reads 100 and -1.0 reads 0.
        const auto nan = std::numeric_limits<double>::quiet_NaN();
        for (const auto& c :
             { Case { 0, 0.0, "45" }, Case { 0, 0.5, "379" }, Case { 0, 1.0, "3.2k" }, Case { 2, 1.0, "48k" },
               Case { 2, 0.0, "300" }, Case { 2, 0.5, "3.8k" }, Case { 1, 0.0, "-72" }, Case { 1, 1.0, "82" },
               Case { 1, nan, "28" }, Case { 0, nan, "379" }, Case { 3, 2.0, "100" }, Case { 4, -1.0, "0" },
               Case { 6, nan, "70" }, Case { 5, 0.504, "50" } })
            EXPECT_EQ (QLDriveComponent::effectValueText (c.k, c.v), c.text) << c.k << " " << c.v;
    }

    // One algorithm with what the slot must show for it: the tint as ARGB, the indexes into
    // effectBoxes that are visible, and whether the drive box is.
    struct AlgorithmCase
    {
        QLDriveAlgorithm algorithm;
        juce::uint32 tint;
        std::vector<int> shownEffectBoxes;
        bool drive;
    };

    class DriveSlotAlgorithms : public DriveSlot, public ::testing::WithParamInterface<AlgorithmCase>
    {
    };

    TEST_P (DriveSlotAlgorithms, BoxesAndTintsFollowTheAlgorithm)
    {
        const auto& c = GetParam();
        load (c.algorithm, true);
        EXPECT_EQ (slot().getShownAlgorithm(), (int) c.algorithm);
        EXPECT_FALSE (slot().getAddEffectButton().isVisible());
        EXPECT_TRUE (slot().getMenuButton().isVisible());
        EXPECT_TRUE (slot().powerButton->isVisible());
        EXPECT_TRUE (slot().wetBox->isVisible());
        EXPECT_EQ (slot().driveBox->isVisible(), c.drive);

        // Goes through all effect boxes, not just the expected ones, so a box that is wrongly
        // visible fails as well.
        for (int k = 0; k < QLDriveComponent::numEffectBoxes; ++k)
        {
            const auto shown =
                std::find (c.shownEffectBoxes.begin(), c.shownEffectBoxes.end(), k) != c.shownEffectBoxes.end();
            EXPECT_EQ (slot().effectBoxes[(size_t) k]->isVisible(), shown) << k;
        }

        const juce::Colour tint (c.tint);
        for (auto* box : slot().boxes)
            EXPECT_EQ (valueColour (*box), tint);
        EXPECT_EQ (slot().linkPrePost->buttons[0]->findColour (juce::TextButton::textColourOffId), tint);
        EXPECT_TRUE (slot().powerButton->useAlternateImages);
        EXPECT_NE (slot().powerButton->alternateImages[0], nullptr);
        EXPECT_EQ (slot().powerButton->button->getName(),
                   QLDriveComponent::getAlgorithmName ((int) c.algorithm) + " power");
        EXPECT_EQ (slot().getMenuButton().getTooltip(),
                   "Choose effect (" + QLDriveComponent::getAlgorithmName ((int) c.algorithm) + ")");

        // The value texts and the power icon draw in the tint.
        const auto lit = slot().createComponentSnapshot (slot().getLocalBounds());
        EXPECT_TRUE (containsColour (lit, slot().wetBox->getBounds(), tint));
        EXPECT_TRUE (containsColour (lit, slot().powerButton->getBounds(), tint));

        // Off turns every text grey and the power icon to its grey image.
        sequencer().setDriveActive (false);
        // The timer callback carries the model's new power state to the slot, so it must run
        // before the grey colours are checked.
        sequencer().timerCallback();
        for (auto* box : slot().boxes)
            EXPECT_EQ (valueColour (*box), juce::Colour (0xff8f99a6));
        EXPECT_FALSE (slot().powerButton->useAlternateImages);
        EXPECT_EQ (slot().linkPrePost->buttons[1]->findColour (juce::TextButton::textColourOnId),
                   juce::Colour (0xff8f99a6));

        const auto image = slot().createComponentSnapshot (slot().getLocalBounds());
        uitest::saveIfAsked (image, "drive_slot_" + QLDriveComponent::getAlgorithmName ((int) c.algorithm));
    }

    // The first three algorithms pair one effect box with the drive box; comb and loFi use two
    // effect boxes and no drive. The test name is the enum's number, which must be unique within
    // the suite.
    INSTANTIATE_TEST_SUITE_P (Algorithms, DriveSlotAlgorithms,
                              ::testing::Values (AlgorithmCase { QLDriveAlgorithm::density, 0xffb0d7ff, { 4 }, true },
                                                 AlgorithmCase { QLDriveAlgorithm::drive, 0xffffb1b1, { 5 }, true },
                                                 AlgorithmCase { QLDriveAlgorithm::crush, 0xffffd9b1, { 6 }, true },
                                                 AlgorithmCase { QLDriveAlgorithm::comb, 0xff9cffdd, { 0, 1 }, false },
                                                 AlgorithmCase { QLDriveAlgorithm::loFi, 0xffe0b7ff, { 2, 3 }, false }),
                              [] (const auto& p) { return std::to_string ((int) p.param.algorithm); });

    TEST_F (DriveSlot, WithoutAnEffectOnlyThePlusShowsAndOpensThePicker)
    {
        sequencer().setDriveAlgorithm (0, QLDriveAlgorithm::none);
        refresh();
        EXPECT_EQ (slot().getShownAlgorithm(), QLDriveComponent::noAlgorithm);
        EXPECT_TRUE (slot().getAddEffectButton().isVisible());
        for (auto* c : { (juce::Component*) &slot().getMenuButton(), (juce::Component*) slot().powerButton.get(),
                         (juce::Component*) slot().wetBox.get(), (juce::Component*) slot().driveBox.get(),
                         (juce::Component*) slot().linkPrePost.get() })
            EXPECT_FALSE (c->isVisible());
        EXPECT_EQ (slot().getMenuButton().getTooltip(), "Choose effect (None)");

        // Starts at -1 because 0 is the slot index expected from the callback; otherwise a
        // callback that did not run would pass.
        int opened = -1;
        panel->onShowDriveSelector = [&] (int s) { opened = s; };
        chaintest::click (slot().getAddEffectButton());
        EXPECT_EQ (opened, 0);
    }

    // Control goes one way: the click changes the model, and the timer callback then updates the
    // icon and colours. The second click turns the power off again.
    TEST_F (DriveSlot, PowerFlipsTheModelNotTheButton)
    {
        load (QLDriveAlgorithm::comb, false);
        chaintest::click (slot().getPowerTextButton());
        EXPECT_TRUE (sequencer().isDriveActive());
        sequencer().timerCallback();
        EXPECT_TRUE (slot().powerButton->useAlternateImages);
        EXPECT_EQ (valueColour (*slot().wetBox), juce::Colour (0xff9cffdd));
        chaintest::click (slot().getPowerTextButton());
        EXPECT_FALSE (sequencer().isDriveActive());
    }

    TEST_F (DriveSlot, LayoutFollowsTheColumns)
    {
        load (QLDriveAlgorithm::comb, true);
        const auto w = slot().getWidth();
        const auto h = slot().getHeight();
        const auto y = juce::roundToInt ((h - 0.74f * h) / 2.0f);
        // Column edges are rounded, and a width is the difference of two edges, so neighbours meet
        // without a gap. At width 333 the edges are 67 and 133, which makes the box 66 wide,
        // though a fifth of 333 rounds to 67.
        const auto c1 = juce::roundToInt (w / 5.0f), c2 = juce::roundToInt (2.0f * w / 5.0f);
        EXPECT_EQ (slot().effectBoxes[0]->getBounds(),
                   juce::Rectangle<int> (c1, y, c2 - c1, juce::roundToInt (0.74f * h)));
        EXPECT_EQ (slot().effectBoxes[1]->getX(), c2);
        EXPECT_EQ (slot().getAddEffectButton().getBounds(), slot().getLocalBounds());
        EXPECT_EQ (slot().powerButton->getY(), slot().getMenuButton().getBottom());
        // LINK above PRE/POST, mirrored about the middle.
        const auto& link = *slot().linkPrePost->buttons[0];
        const auto& prePost = *slot().linkPrePost->buttons[1];
        EXPECT_GT (link.getY(), prePost.getY());
        // The gaps to the slot's edges must match: buttons 20 high at y 15 and 45 in a slot 80
        // high give 45 + 15 + 20 = 80. One pixel is allowed for rounding.
        EXPECT_LE (std::abs ((link.getY() + prePost.getY() + link.getHeight()) - h), 1);
    }

    TEST (DriveSelectorIcons, EveryAlgorithmHasItsIconInTheColour)
    {
        for (int a = 0; a <= 5; ++a)
        {
            auto icon = QLDriveSelector::createAlgorithmIcon (a, juce::Colour (0xffff0000));
            ASSERT_NE (icon, nullptr) << a;
            EXPECT_FALSE (icon->getDrawableBounds().isEmpty());
            // The image starts cleared, so a pure red pixel can only come from the icon.
            juce::Image image (juce::Image::ARGB, 40, 40, true);
            {
                juce::Graphics g (image);
                icon->drawWithin (g, { 0.0f, 0.0f, 40.0f, 40.0f }, juce::RectanglePlacement::centred, 1.0f);
            }
            bool red = false;
            for (int y = 0; y < 40 && ! red; ++y)
                for (int x = 0; x < 40 && ! red; ++x)
                    red = image.getPixelAt (x, y) == juce::Colour (0xffff0000);
            EXPECT_TRUE (red) << a;
        }

        EXPECT_EQ (QLDriveSelector::createAlgorithmIcon (6, juce::Colours::red), nullptr);
        EXPECT_EQ (QLDriveSelector::createAlgorithmIcon (-1, juce::Colours::red), nullptr);
    }
} // namespace
