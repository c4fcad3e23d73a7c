/*
 * Tests the drive picker on a real processor: which card it highlights, what clicks and keys do to
 * the sequencer's drive, and how it lays out and draws its six cards. Positions run from 0 to 5 as
 * none, density, drive, crush, comb and loFi, in two rows of three. The tests first put the
 * sequencer into a known state, then open the picker for slot 0, act on it, and compare the
 * algorithm, the undo entries and the number of close requests.
 */
#include "ui/panels/QLDriveSelector.h"

#include "core/QLProcessor.h"
#include "dsp/QLDriveProcessor.h"
#include "sequencer/QLSequencer.h"

#include "../QLUiTestSupport.h"
#include "../widgets/QLWidgetTestSupport.h"
#include "QLTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    class DriveSelectorTest : public qltest::MessageThreadTest
    {
    protected:
        void SetUp() override
        {
            processor = std::make_unique<QLProcessor>();
            picker = std::make_unique<QLDriveSelector> (manager());
            picker->setBounds (0, 0, 980, 453);
            // Plays the part of the picker's owner: it counts the requests to close and hides the
            // picker. A test that goes on after a close must therefore call showForSlot again.
            picker->onClose = [this]
            {
                ++closes;
                picker->setVisible (false);
            };
        }

        void TearDown() override
        {
            // The picker was built on the processor's manager, so it has to go before the
            // processor.
            picker.reset();
            processor.reset();
            qltest::MessageThreadTest::TearDown();
        }

        QLManager& manager() { return processor->getManager(); }
        QLSequencer& sequencer() { return manager().getSequencer(); }
        int entries() { return manager().getUndoHistory().getNumEntries(); }

        /** The display positions whose card is highlighted. */
        std::vector<int> lit()
        {
            std::vector<int> result;
            for (int i = 0; i < 6; ++i)
                if (picker->getCard (i).getToggleState())
                    result.push_back (i);
            return result;
        }

        // Sets the active flag last, so the requested value stands whatever choosing the algorithm
        // did to it.
        void load (QLDriveAlgorithm a, bool active)
        {
            sequencer().setDriveAlgorithm (0, a, false);
            sequencer().setDriveActive (active, false);
        }

        std::unique_ptr<QLProcessor> processor;
        std::unique_ptr<QLDriveSelector> picker;
        int closes = 0;
    };
} // namespace

TEST_F (DriveSelectorTest, OpeningHighlightsTheCurrentAlgorithm)
{
    sequencer().setDriveAlgorithm (0, QLDriveAlgorithm::none, false);
    picker->showForSlot (0);
    EXPECT_EQ (lit(), std::vector<int> { 0 });
    EXPECT_EQ (picker->getFocusedPosition(), 0);

    load (QLDriveAlgorithm::comb, true);
    picker->showForSlot (0);
    EXPECT_EQ (lit(), std::vector<int> { 4 });
    EXPECT_EQ (picker->getFocusedPosition(), 4);

    // A change made elsewhere shows at the next tick.
    load (QLDriveAlgorithm::crush, true);
    picker->showForSlot (0);
    sequencer().setDriveAlgorithm (0, QLDriveAlgorithm::drive, true);
    // Before messages are pumped the picker still shows crush, at position 3; the change to drive
    // has not reached it yet.
    EXPECT_EQ (lit(), std::vector<int> { 3 });
    // The result of the wait is not used: if it times out, the check that follows reports which
    // cards were lit instead.
    qltest::pumpUntil ([&] { return lit() == std::vector<int> { 2 }; }, 1000);
    EXPECT_EQ (lit(), std::vector<int> { 2 });
}

TEST_F (DriveSelectorTest, ClicksApplyAsOneUndoStepOrNone)
{
    // Density is the algorithm of card 1 but the drive is off, so the first click has something to
    // change and the second has not.
    load (QLDriveAlgorithm::density, false);
    picker->showForSlot (0);
    const auto before = entries();

    // The current algorithm on an inactive drive switches it on; again, nothing is recorded.
    widgettest::click (picker->getCard (1), widgettest::leftButton);
    EXPECT_TRUE (sequencer().isDriveActive());
    EXPECT_EQ (entries(), before + 1);
    widgettest::click (picker->getCard (1), widgettest::leftButton);
    EXPECT_EQ (entries(), before + 1);
    EXPECT_TRUE (picker->isVisible());

    // Another card: applied, highlighted, still open.
    widgettest::click (picker->getCard (5), widgettest::leftButton);
    EXPECT_EQ (sequencer().getDriveAlgorithm(), (int) QLDriveAlgorithm::loFi);
    EXPECT_EQ (lit(), std::vector<int> { 5 });
    EXPECT_EQ (entries(), before + 2);
    EXPECT_EQ (closes, 0);

    // Undo takes back the last choice whole.
    manager().getUndoHistory().undo();
    EXPECT_EQ (sequencer().getDriveAlgorithm(), (int) QLDriveAlgorithm::density);

    // A double click applies and closes.
    const auto centre = picker->getCard (3).getLocalBounds().getCentre().toFloat();
    // Calls the double-click handler by itself, without the two single clicks that would come
    // before it in real use. The handler must both apply and close.
    picker->getCard (3).mouseDoubleClick (widgettest::mouseEvent (picker->getCard (3), centre));
    EXPECT_EQ (sequencer().getDriveAlgorithm(), (int) QLDriveAlgorithm::crush);
    EXPECT_EQ (closes, 1);

    // None unloads and closes at once; choosing it again records nothing.
    picker->showForSlot (0);
    widgettest::click (picker->getCard (0), widgettest::leftButton);
    EXPECT_FALSE (sequencer().isEffectLoaded (0));
    EXPECT_EQ (closes, 2);
    const auto afterNone = entries();
    picker->showForSlot (0);
    widgettest::click (picker->getCard (0), widgettest::leftButton);
    // Choosing none when nothing is loaded leaves the undo history as it was.
    EXPECT_EQ (entries(), afterNone);
}

TEST_F (DriveSelectorTest, ArrowsWrapReturnAppliesAndEscapeDoesNothing)
{
    load (QLDriveAlgorithm::loFi, true);
    picker->showForSlot (0);
    ASSERT_EQ (picker->getFocusedPosition(), 5);

    struct KeyCase
    {
        int key, expected;
    };
    // Each case starts where the previous one ended, so the order matters. From 5, right wraps to
    // 0 and left goes back to 5; later, at 2, up wraps to 5 in the other row, and down wraps back
    // to 2.
    const KeyCase cases[] = { { juce::KeyPress::rightKey, 0 }, { juce::KeyPress::leftKey, 5 },
                              { juce::KeyPress::rightKey, 0 }, { juce::KeyPress::rightKey, 1 },
                              { juce::KeyPress::rightKey, 2 }, { juce::KeyPress::upKey, 5 },
                              { juce::KeyPress::downKey, 2 } };

    for (const auto& c : cases)
    {
        EXPECT_TRUE (picker->keyPressed (juce::KeyPress (c.key)));
        EXPECT_EQ (picker->getFocusedPosition(), c.expected);
    }

    const auto before = entries();
    // Escape returns true, so the key is consumed although the picker neither closes nor changes
    // the drive. The letter below returns false and is left to others.
    EXPECT_TRUE (picker->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_TRUE (picker->isVisible());
    EXPECT_EQ (entries(), before);
    EXPECT_FALSE (picker->keyPressed (juce::KeyPress ('a')));

    // The arrows ended on position 2, so Return applies drive. It adds the one entry since the
    // count was taken.
    EXPECT_TRUE (picker->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_EQ (sequencer().getDriveAlgorithm(), (int) QLDriveAlgorithm::drive);
    EXPECT_EQ (entries(), before + 1);
}

TEST_F (DriveSelectorTest, LayoutScalesWithTheSmallerRatioAndCardsDrawTheirIcons)
{
    struct SizeCase
    {
        int w, h, margin, gap;
    };
    // The scale is the smaller of w / 980 and h / 453. At 1960 x 453 these are 2 and 1, so margin
    // and gap stay at 12 and 9.
    const SizeCase sizes[] = { { 980, 453, 12, 9 }, { 1960, 906, 24, 18 }, { 1960, 453, 12, 9 } };

    for (const auto& c : sizes)
    {
        picker->setSize (c.w, c.h);
        const auto vp = picker->getViewport().getBounds();
        EXPECT_EQ (vp, juce::Rectangle<int> (c.margin, c.margin, c.w - 2 * c.margin, c.h - 2 * c.margin));
        const auto innerW = vp.getWidth() - 2 * c.gap;
        const auto rowsH = vp.getHeight() - c.gap;
        // At 980 x 453 the viewport is 956 x 429, leaving 938 for three columns and 420 for two
        // rows. Card 0 becomes 312 x 210. Card 4 gets 625 - 312 = 313, because column edges are
        // rounded down and not the widths.
        EXPECT_EQ (picker->getCard (0).getBounds(), juce::Rectangle<int> (0, 0, innerW / 3, rowsH / 2));
        EXPECT_EQ (picker->getCard (4).getBounds(),
                   juce::Rectangle<int> (c.gap + innerW / 3, rowsH / 2 + c.gap, (2 * innerW) / 3 - innerW / 3,
                                         rowsH - rowsH / 2));
        EXPECT_EQ (picker->getCard (5).getRight(), innerW + 2 * c.gap);
    }

    // Indices 0 to 5 have an icon; the values just outside, 6 and -1, must give null.
    for (int a = 0; a < 6; ++a)
        EXPECT_NE (QLDriveSelector::createAlgorithmIcon (a, juce::Colours::red), nullptr) << a;
    EXPECT_EQ (QLDriveSelector::createAlgorithmIcon (6, juce::Colours::red), nullptr);
    EXPECT_EQ (QLDriveSelector::createAlgorithmIcon (-1, juce::Colours::red), nullptr);

    // Highlighted card lighter; the icon drawn in the card's colour.
    picker->setSize (980, 453);
    load (QLDriveAlgorithm::comb, true);
    picker->showForSlot (0);
    const auto image = uitest::render (*picker);
    uitest::saveIfAsked (image, "drive-selector");
    // Card bounds are relative to the viewport, so its position is added to get coordinates in the
    // rendered image.
    const auto origin = picker->getViewport().getPosition();
    const auto comb = picker->getCard (4).getBounds() + origin;
    const auto drive = picker->getCard (2).getBounds() + origin;
    EXPECT_EQ (image.getPixelAt (comb.getX() + 6, comb.getCentreY()), juce::Colour (0xFF505064));
    EXPECT_EQ (image.getPixelAt (drive.getX() + 6, drive.getCentreY()), juce::Colour (0xFF474757));

    // The card's reference box is 312 x 210; its icon square (50.4) centred at (156, 54.6).
    const auto k = std::min (comb.getHeight() / 210.0f, comb.getWidth() / 312.0f);
    const auto iconArea = juce::Rectangle<float> (50.4f, 50.4f)
                              .withCentre ({ 156.0f, 54.6f })
                              .transformedBy (juce::AffineTransform::scale (k).translated (
                                  (comb.getWidth() - 312.0f * k) / 2.0f + (float) comb.getX(),
                                  (comb.getHeight() - 210.0f * k) / 2.0f + (float) comb.getY()))
                              .getSmallestIntegerContainer();
    // Copies the image onto a canvas for the sake of its area search. The icon's area was rounded
    // outwards, so no edge pixel is missed.
    uitest::Canvas canvas (image.getWidth(), image.getHeight());
    canvas.g.drawImageAt (image, 0, 0);
    EXPECT_TRUE (canvas.contains (iconArea, juce::Colour (0xFF9CFFDD)));
}
