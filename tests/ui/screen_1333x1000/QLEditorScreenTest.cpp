/*
 * Checks how the editor sizes itself on a screen 1000 pixels high: its limits, its corner drags, a
 * stored height that is too large, and the stacking of header and popup overlay. Height leads and
 * width follows at 4:3, so the maximum is 95% of 1000 = 950 by 1267. Resizing also writes the
 * height to the manager, from which a newly created editor takes its size.
 */
#include "../QLEditorTestSupport.h"
#include "QLTestSupport.h"
#include "core/QLManager.h"
#include "ui/foundation/QLEditor.h"
#include "ui/foundation/QLImageCache.h"
#include "ui/panels/QLHeaderPanel.h"

#include <gtest/gtest.h>

#include <cmath>

// Runs on a 1333 x 1000 screen with no window manager, so the user area is the whole screen.
namespace
{
    class EditorOnScreen : public editortest::EditorFixture
    {
    };

    TEST_F (EditorOnScreen, LimitsComeFromTheUserArea)
    {
        EXPECT_EQ (editor->getDisplayArea().getHeight(), 1000);
        auto* c = editor->getConstrainer();
        // The widths are the heights times 4/3, rounded: 299 gives 398.67, so 399, and 950 gives
        // 1266.67, so 1267.
        EXPECT_EQ (c->getMinimumWidth(), 399);
        EXPECT_EQ (c->getMinimumHeight(), 299);
        EXPECT_EQ (c->getMaximumWidth(), 1267);
        EXPECT_EQ (c->getMaximumHeight(), 950);
    }

    struct SizeCase
    {
        const char* name;
        int width, height;
    };

    class EditorRenders : public EditorOnScreen, public ::testing::WithParamInterface<SizeCase>
    {
    };

    TEST_P (EditorRenders, AtItsLimitsWithEveryImageFound)
    {
        // The miss counter is shared by the whole process, so only its growth during this test
        // counts.
        const auto missesBefore = QLImageCache::getNumMisses();
        editor->setSize (GetParam().width, GetParam().height);
        // The snapshot paints the editor with its children, which triggers the image lookups.
        // Scale 1 keeps image pixels equal to component pixels.
        const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
        EXPECT_EQ (image.getWidth(), GetParam().width);
        EXPECT_EQ (image.getHeight(), GetParam().height);
        EXPECT_EQ (QLImageCache::getNumMisses(), missesBefore);
        EXPECT_EQ (processor->getManager().getEditorHeight(), GetParam().height);

        // Every panel of the main view lies inside the window.
        for (auto* child : editor->getChildren())
        {
            // Hidden children are exempt, as their bounds need not fit the current size.
            const auto inside = ! child->isVisible() || editor->getLocalBounds().contains (child->getBounds());
            EXPECT_TRUE (inside) << child->getName();
        }
    }

    INSTANTIATE_TEST_SUITE_P (Sizes, EditorRenders,
                              ::testing::Values (SizeCase { "Minimum", 399, 299 }, SizeCase { "Maximum", 1267, 950 }),
                              [] (const auto& p) { return std::string (p.param.name); });

    // A drag of the resize corner in pixels, positive to the right and down.
    struct DragCase
    {
        const char* name;
        int dx, dy;
    };

    class EditorCornerDrags : public EditorOnScreen, public ::testing::WithParamInterface<DragCase>
    {
    };

    TEST_P (EditorCornerDrags, KeepFourToThreeWithinTheLimits)
    {
        juce::Component& corner = *editor->resizableCorner;
        const juce::Point<float> down (9.0f, 9.0f);
        // The press has to come first: the corner records the bounds at that moment and applies
        // the drag distance to them.
        corner.mouseDown (editortest::mouseEvent (corner, down, juce::ModifierKeys::leftButtonModifier, down));
        const auto to = down + juce::Point<float> ((float) GetParam().dx, (float) GetParam().dy);
        corner.mouseDrag (editortest::mouseEvent (corner, to, juce::ModifierKeys::leftButtonModifier, down, true));
        corner.mouseUp (editortest::mouseEvent (corner, to, {}, down, true));

        const auto w = editor->getWidth();
        const auto h = editor->getHeight();
        EXPECT_GE (h, 299);
        EXPECT_LE (h, 950);
        EXPECT_GE (w, 399);
        EXPECT_LE (w, 1267);
        // One pixel of slack covers the rounding when the width leads and the height is derived
        // from it.
        EXPECT_LE (std::abs (w - QLEditor::widthForHeight (h)), 1) << w << " x " << h;
        EXPECT_EQ (processor->getManager().getEditorHeight(), h);
    }

    // The first two overshoot both limits. The others move along one axis only, so the second
    // dimension has to follow to keep the ratio.
    INSTANTIATE_TEST_SUITE_P (Drags, EditorCornerDrags,
                              ::testing::Values (DragCase { "FarOut", 2000, 2000 }, DragCase { "FarIn", -2000, -2000 },
                                                 DragCase { "Wider", 150, 0 }, DragCase { "Taller", 0, 90 },
                                                 DragCase { "Narrower", -200, 0 }, DragCase { "Shorter", 0, -120 }),
                              [] (const auto& p) { return std::string (p.param.name); });

    TEST_F (EditorOnScreen, FarOutDragStopsAtTheMaximum)
    {
        juce::Component& corner = *editor->resizableCorner;
        const juce::Point<float> down (9.0f, 9.0f);
        corner.mouseDown (editortest::mouseEvent (corner, down, juce::ModifierKeys::leftButtonModifier, down));
        corner.mouseDrag (editortest::mouseEvent (corner, down + juce::Point<float> (3000.0f, 3000.0f),
                                                  juce::ModifierKeys::leftButtonModifier, down, true));
        // Read before any release, so the limit must hold during the drag itself.
        EXPECT_EQ (editor->getBounds().getWidth(), 1267);
        EXPECT_EQ (editor->getBounds().getHeight(), 950);
    }

    TEST_F (EditorOnScreen, StoredHeightAboveTheDisplayShrinksToNinetyFivePercent)
    {
        // The old editor goes first, so that the new one starts from the stored 1200, which
        // exceeds the screen and becomes 950.
        editor.reset();
        processor->getManager().setEditorHeight (1200, false);
        editor = editortest::createEditor (*processor);
        EXPECT_EQ (editor->getHeight(), 950);
        EXPECT_EQ (editor->getWidth(), 1267);
    }

    TEST_F (EditorOnScreen, HeaderPaintsInFrontOfTheShownPopupOverlay)
    {
        auto& overlay = processor->getManager().getPopupController();
        // getComponentAt() finds nothing in an invisible component, so the editor must be visible
        // for the hit tests.
        editor->setVisible (true);
        overlay.setVisible (true);
        const auto header = editor->getHeaderPanel()->getBounds();
        auto* hit = editor->getComponentAt (header.getCentre());
        ASSERT_NE (hit, nullptr);
        // The header's centre may be covered by one of its own children, which counts as the
        // header.
        EXPECT_TRUE (hit == editor->getHeaderPanel() || editor->getHeaderPanel()->isParentOf (hit));
        const auto below = juce::Point<int> (editor->getWidth() / 2, editor->getHeight() / 2);
        // In the middle of the window the overlay itself is hit, which shows that it was really up
        // while the header stayed in front.
        EXPECT_EQ (editor->getComponentAt (below), &overlay);
        overlay.setVisible (false);
    }
} // namespace
