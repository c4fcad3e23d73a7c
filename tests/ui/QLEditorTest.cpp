/*
 * Exercises the plugin editor as a whole on a real processor: its size limits, the layout and
 * stacking of its child panels, which view is visible, how it reacts to keys and clicks, and what
 * remains after it closes. Tests act from outside, by changing the manager's state or by calling
 * the callbacks the panels fire, and then read bounds and visibility back. The fixture gives each
 * test a fresh processor and editor, and the editor is destroyed before its processor. The pixel
 * values depend on each other, since they all follow from a 1067 by 800 editor.
 */
#include "ui/foundation/QLEditor.h"
#include "QLEditorTestSupport.h"
#include "QLTestSupport.h"
#include "core/QLManager.h"
#include "core/QLProcessor.h"
#include "sequencer/QLSequencer.h"
#include "ui/foundation/QLBackgroundComponent.h"
#include "ui/foundation/QLInfoPanel.h"
#include "ui/foundation/QLTooltipWindow.h"
#include "ui/panels/QLBottomPanel.h"
#include "ui/panels/QLControlPanel.h"
#include "ui/panels/QLDriveSelector.h"
#include "ui/panels/QLHeaderPanel.h"
#include "ui/panels/QLLibraryPanel.h"
#include "ui/panels/QLSettingsPanel.h"
#include "ui/sequencer/QLSequencerPanel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    struct LimitsCase
    {
        int userAreaHeight;
        QLEditor::SizeLimits expected;
    };

    class EditorSizeLimits : public ::testing::TestWithParam<LimitsCase>
    {
    };

    TEST_P (EditorSizeLimits, FollowTheUserAreaHeight)
    {
        // The limits come from a static call with the height as its only input, so this suite
        // needs neither a processor nor an editor.
        const auto limits = QLEditor::getSizeLimits (GetParam().userAreaHeight);
        const auto& e = GetParam().expected;
        EXPECT_EQ (limits.minWidth, e.minWidth);
        EXPECT_EQ (limits.minHeight, e.minHeight);
        EXPECT_EQ (limits.maxWidth, e.maxWidth);
        EXPECT_EQ (limits.maxHeight, e.maxHeight);
    }

    // The maximum height is 95 % of the area: 1000 gives 950 and 1080 gives 1026. Each width is
    // its height times 4/3, rounded: 950 gives 1266.67, so 1267, and 299 gives 398.67, so 399. A
    // zero area has to give zero limits rather than negative ones. The heights also form the test
    // names, so they must stay distinct and non-negative, because gtest accepts only unique names
    // made of letters, digits and underscores.
    INSTANTIATE_TEST_SUITE_P (Displays, EditorSizeLimits,
                              ::testing::Values (LimitsCase { 1000, { 399, 299, 1267, 950 } },
                                                 LimitsCase { 1080, { 431, 323, 1368, 1026 } },
                                                 LimitsCase { 0, { 0, 0, 0, 0 } }),
                              [] (const auto& p) { return "Height" + std::to_string (p.param.userAreaHeight); });

    /** One processor with its editor open, not on the desktop. */
    class EditorTest : public editortest::EditorFixture
    {
    protected:
        // The helpers dereference without a check. After a test resets the editor, sequencer() and
        // selector() must not be used until a new editor exists, while manager() stays usable
        // because the processor lives on.
        QLManager& manager() { return processor->getManager(); }
        QLSequencerPanel& sequencer() { return *editor->getSequencerPanel(); }
        QLDriveSelector& selector() { return *editor->getDriveSelector(); }

        // Goes through the panel's callback, the same entry a toggle uses, so calling it while the
        // picker is open would close it. A failed ASSERT leaves only this helper, not the calling
        // test, which then continues with the picker shut.
        void openDriveSelector()
        {
            ASSERT_TRUE (sequencer().onShowDriveSelector);
            sequencer().onShowDriveSelector (0);
            ASSERT_TRUE (selector().isVisible());
        }

        /** Puts the sequencer into snake mode and lets the panel report it, as its mode chooser does. */
        void enterSnakeMode()
        {
            // The mode has to be set before the callback runs: the callback carries no argument,
            // so its receiver can only learn the new mode by reading it back.
            manager().getSequencer().setSequencerMode (QLSequencer::Mode::snake);
            sequencer().onLayoutChanged();
        }
    };

    TEST_F (EditorTest, OpensAtTheStoredHeightAtFourToThree)
    {
        // The stored height leads and the width is derived from it: 800 * 4 / 3 = 1066.67, rounded
        // to 1067.
        EXPECT_EQ (editor->getHeight(), QLManager::defaultEditorHeight);
        EXPECT_EQ (editor->getWidth(), 1067);
        // Two calls must return the same panel, so the getter may not build a new one each time.
        EXPECT_EQ (editor->getSettingsPanel(), editor->getSettingsPanel());
        ASSERT_NE (editor->getSettingsPanel(), nullptr);
        EXPECT_EQ (editor->getSettingsPanel()->getParentComponent(), editor.get());
        // A range is used because 4/3 has no exact floating-point value; 1.3333 lies between the
        // two bounds.
        EXPECT_TRUE (editor->getConstrainer()->getFixedAspectRatio() > 1.33
                     && editor->getConstrainer()->getFixedAspectRatio() < 1.34);
    }

    TEST_F (EditorTest, HeaderIsInFrontOfThePopupOverlayAndTheCornerInFrontOfAll)
    {
        // The popup overlay belongs to the manager, yet it has to be a child of the editor. An
        // index of -1 would mean that it was never added, which is why this is asserted before the
        // comparisons. A higher child index is painted later and gets mouse clicks first.
        auto& overlay = manager().getPopupController();
        const auto overlayIndex = editor->getIndexOfChildComponent (&overlay);
        const auto headerIndex = editor->getIndexOfChildComponent (editor->getHeaderPanel());
        ASSERT_GE (overlayIndex, 0);
        EXPECT_GT (headerIndex, overlayIndex);
        EXPECT_GT (overlayIndex, editor->getIndexOfChildComponent (editor->getInfoPanel()));
        EXPECT_EQ (editor->getIndexOfChildComponent (editor->getBackground()), 0);
        ASSERT_NE (editor->resizableCorner, nullptr);
        // The last child is the frontmost one. The resize corner must hold that place or another
        // child could take its drags. It sits flush with the bottom right: 1067 - 18 = 1049 and
        // 800 - 18 = 782.
        EXPECT_EQ (editor->getChildComponent (editor->getNumChildComponents() - 1), editor->resizableCorner.get());
        EXPECT_EQ (editor->resizableCorner->getBounds(), juce::Rectangle<int> (1067 - 18, 800 - 18, 18, 18));
    }

    TEST_F (EditorTest, MainViewLayoutAtTheDefaultSize)
    {
        // m = 16, hh = 60, g = 7, a = 701, bh = 73, ch = 152.
        EXPECT_EQ (editor->getHeaderPanel()->getBounds(), juce::Rectangle<int> (16, 16, 1035, 60));
        // The rows stack without gaps: the header ends at 16 + 60 = 76, where this panel starts,
        // and 76 + 152 = 228 is where the sequencer starts. The width is 1067 - 2 * 16 = 1035.
        EXPECT_EQ (editor->getControlPanel()->getBounds(), juce::Rectangle<int> (16, 76, 1035, 152));
        // Inset by m + g = 23 on each side, so the width is 1067 - 46 = 1021 and the bottom edge
        // is 800 - 23 = 777. Subtracting bh = 73 gives the top, 704.
        EXPECT_EQ (editor->getBottomPanel()->getBounds(), juce::Rectangle<int> (23, 704, 1021, 73));
        // Takes what is left between the control panel and the bottom bar: 704 - 228 = 476.
        EXPECT_EQ (editor->getSequencerPanel()->getBounds(), juce::Rectangle<int> (23, 228, 1021, 476));
        EXPECT_EQ (sequencer().getNormalHeight(), 476);
        // Starts 8 above the header's lower edge and runs to the bottom of the editor, 68 + 732 =
        // 800. The library below starts at that edge and leaves the margin free instead: 76 + 708
        // = 784. Both have bounds even while they are hidden.
        EXPECT_EQ (editor->getSettingsPanel()->getBounds(), juce::Rectangle<int> (0, 68, 1067, 732));
        EXPECT_EQ (editor->getLibraryPanel()->getBounds(), juce::Rectangle<int> (0, 76, 1067, 708));
        EXPECT_TRUE (editor->getHeaderPanel()->isVisible());
        EXPECT_TRUE (editor->getControlPanel()->isVisible());
        EXPECT_TRUE (sequencer().isVisible());
        EXPECT_TRUE (editor->getBottomPanel()->isVisible());
        EXPECT_FALSE (selector().isVisible());
        EXPECT_FALSE (editor->getLibraryPanel()->isVisible());
        EXPECT_FALSE (editor->getSettingsPanel()->isVisible());
        EXPECT_FALSE (editor->getInfoPanel()->isVisible());
    }

    // A case opens either the library, with extraPanel 0, or one extra panel, with library false.
    // The test compares each side panel's visibility with these two values, so one body covers all
    // the cases.
    struct SideViewCase
    {
        const char* name;
        bool library;
        QLExtraPanel extraPanel;
    };

    class EditorSideViews : public EditorTest, public ::testing::WithParamInterface<SideViewCase>
    {
    };

    TEST_P (EditorSideViews, KeepTheHeaderAndHideTheMainView)
    {
        // The picker is opened first so that the switch to a side view has something to close.
        // Otherwise the two picker checks below would pass without proving anything.
        openDriveSelector();
        const auto& c = GetParam();
        if (c.library)
            manager().setShowLibrary (true, true);
        else
            manager().setExtraPanel (c.extraPanel);

        EXPECT_TRUE (editor->getHeaderPanel()->isVisible());
        EXPECT_FALSE (sequencer().isVisible());
        EXPECT_FALSE (editor->getControlPanel()->isVisible());
        EXPECT_FALSE (editor->getBottomPanel()->isVisible());
        EXPECT_FALSE (selector().isVisible());
        EXPECT_FALSE (sequencer().isDriveSelectorShown());
        EXPECT_EQ (editor->getLibraryPanel()->isVisible(), c.library);
        // The extra panel is chosen by number: 1 shows the info panel, 2 the settings panel and 0
        // neither.
        EXPECT_EQ (editor->getInfoPanel()->isVisible(), c.extraPanel == 1);
        EXPECT_EQ (editor->getSettingsPanel()->isVisible(), c.extraPanel == 2);
        EXPECT_EQ (editor->getLibraryPanel()->areSaveControlsShown(), c.library);

        // The picker stays shut while a side view is open.
        sequencer().onShowDriveSelector (0);
        EXPECT_FALSE (selector().isVisible());

        // Both settings are put back whatever the case was, so the same lines return from the
        // library and from an extra panel. The main view must reappear without any further call.
        manager().setShowLibrary (false, false);
        manager().setExtraPanel (0);
        EXPECT_TRUE (sequencer().isVisible());
        EXPECT_TRUE (editor->getControlPanel()->isVisible());
        EXPECT_TRUE (editor->getBottomPanel()->isVisible());
    }

    INSTANTIATE_TEST_SUITE_P (Views, EditorSideViews,
                              ::testing::Values (SideViewCase { "Library", true, 0 }, SideViewCase { "Info", false, 1 },
                                                 SideViewCase { "Settings", false, 2 }),
                              [] (const auto& p) { return std::string (p.param.name); });

    TEST_F (EditorTest, ExpandedSequencerCoversHeaderAndControlPanelButNotTheBottomBar)
    {
        // The button's callback is called directly, without a simulated click. It toggles, so the
        // second call further down collapses the board again.
        editor->getBottomPanel()->onExpandClicked();
        ASSERT_TRUE (sequencer().isExpanded());
        EXPECT_FALSE (editor->getHeaderPanel()->isVisible());
        EXPECT_FALSE (editor->getControlPanel()->isVisible());
        EXPECT_TRUE (editor->getBottomPanel()->isVisible());
        EXPECT_TRUE (editor->getBottomPanel()->getExpandButton().getToggleState());
        EXPECT_EQ (sequencer().getPosition(), juce::Point<int> (23, 23));
        // Expanded, the board runs from y = 23 down to the bottom bar at 704, which makes it 681
        // high. The normal height must still report 476, the size it has when collapsed.
        EXPECT_EQ (sequencer().getBottom(), editor->getBottomPanel()->getY());
        EXPECT_EQ (sequencer().getNormalHeight(), 476);

        editor->getBottomPanel()->onExpandClicked();
        EXPECT_FALSE (sequencer().isExpanded());
        EXPECT_TRUE (editor->getHeaderPanel()->isVisible());
        EXPECT_EQ (sequencer().getBounds(), juce::Rectangle<int> (23, 228, 1021, 476));
    }

    TEST_F (EditorTest, SnakeModeSequencerReachesOverTheBottomBar)
    {
        // Read before the mode changes, so that the expected edge (777) comes from the normal
        // layout and not from whatever the snake layout does to the hidden bar.
        const auto bottomBarEnd = editor->getBottomPanel()->getBottom();
        enterSnakeMode();
        EXPECT_FALSE (editor->getHeaderPanel()->isVisible());
        EXPECT_FALSE (editor->getControlPanel()->isVisible());
        EXPECT_FALSE (editor->getBottomPanel()->isVisible());
        EXPECT_EQ (sequencer().getPosition(), juce::Point<int> (23, 23));
        EXPECT_EQ (sequencer().getBottom(), bottomBarEnd);

        // The expand button cannot expand a snake board.
        editor->getBottomPanel()->onExpandClicked();
        EXPECT_FALSE (sequencer().isExpanded());
    }

    TEST_F (EditorTest, EscapeRules)
    {
        const juce::KeyPress escape (juce::KeyPress::escapeKey);
        // The return value says whether the editor used the key. With nothing expanded and no
        // picker open, Escape must be passed on.
        EXPECT_FALSE (editor->keyPressed (escape));
        EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('a')));

        editor->getBottomPanel()->onExpandClicked();
        EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('a')));
        EXPECT_TRUE (sequencer().isExpanded());
        // Escape is used up here because it collapses the board; the letter before it was passed
        // on and changed nothing.
        EXPECT_TRUE (editor->keyPressed (escape));
        EXPECT_FALSE (sequencer().isExpanded());

        openDriveSelector();
        // With the picker open, Escape is reported as handled but does not close it. A true result
        // therefore does not mean that something was closed.
        EXPECT_TRUE (editor->keyPressed (escape));
        EXPECT_TRUE (selector().isVisible());
    }

    TEST_F (EditorTest, EscapeInSnakeModeIsSwallowedWithoutEffect)
    {
        enterSnakeMode();
        // The key counts as handled although the mode and the layout stay as they were, so Escape
        // is no way out of snake mode.
        EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        EXPECT_EQ (manager().getSequencer().getMode(), QLSequencer::Mode::snake);
        EXPECT_FALSE (editor->getHeaderPanel()->isVisible());
    }

    TEST_F (EditorTest, DriveSelectorToggleShowsItOverTheLowerSequencerArea)
    {
        openDriveSelector();
        EXPECT_TRUE (sequencer().isDriveSelectorShown());
        EXPECT_TRUE (sequencer().getDriveComponent().getMenuButton().getToggleState());
        EXPECT_FALSE (editor->getBottomPanel()->isVisible());
        // The range bar's bounds are relative to the sequencer panel, while the picker's are
        // relative to the editor. Adding the panel's position brings both into the same
        // coordinates.
        const auto bar = sequencer().getRangeBar()->getBounds() + sequencer().getPosition();
        EXPECT_EQ (selector().getY(), bar.getY());
        // The bar is hidden at this point but keeps its bounds, so its lower edge can still serve
        // as the reference.
        EXPECT_EQ (selector().getBottom(), editor->getBottomPanel()->getBottom());
        EXPECT_EQ (selector().getX(), sequencer().getX());
        EXPECT_EQ (selector().getWidth(), sequencer().getWidth());
        EXPECT_GT (editor->getIndexOfChildComponent (&selector()),
                   editor->getIndexOfChildComponent (editor->getSettingsPanel()));

        // A second toggle closes it, other slots do nothing.
        sequencer().onShowDriveSelector (1);
        EXPECT_TRUE (selector().isVisible());
        sequencer().onShowDriveSelector (0);
        EXPECT_FALSE (selector().isVisible());
        EXPECT_FALSE (sequencer().isDriveSelectorShown());
        EXPECT_TRUE (editor->getBottomPanel()->isVisible());
    }

    struct ClickCase
    {
        const char* name;
        // A function instead of a component, because the cases are listed without any editor at
        // hand. It is called inside the test, once the fixture has built one.
        juce::Component& (*target) (QLEditor&);
        juce::ModifierKeys mods;
        bool staysOpen;
        /** Press near the top-left corner instead of the centre (which the picker covers). */
        bool nearCorner = false;
    };

    class EditorClickOutside : public EditorTest, public ::testing::WithParamInterface<ClickCase>
    {
    };

    TEST_P (EditorClickOutside, ClosesThePickerExceptOnItsOwnButtons)
    {
        openDriveSelector();
        // The editor's mouseDown is called with an event whose component is the target, as a
        // listener for nested children would receive it. The editor must therefore decide by the
        // event's component and not assume that it was itself clicked.
        auto& target = GetParam().target (*editor);
        if (GetParam().nearCorner)
        {
            const juce::Point<float> at { 2.0f, 2.0f };
            editor->mouseDown (editortest::mouseEvent (target, at, GetParam().mods, at));
        }
        else
        {
            editortest::pressOn (*editor, target, GetParam().mods);
        }
        EXPECT_EQ (selector().isVisible(), GetParam().staysOpen);
        EXPECT_EQ (sequencer().isDriveSelectorShown(), GetParam().staysOpen);
        // The bottom bar and the picker share the same space, so exactly one of them is visible:
        // the bar returns when the picker closes.
        EXPECT_EQ (editor->getBottomPanel()->isVisible(), ! GetParam().staysOpen);
    }

    const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };
    const juce::ModifierKeys right { juce::ModifierKeys::rightButtonModifier };
    const juce::ModifierKeys rightShift { juce::ModifierKeys::rightButtonModifier | juce::ModifierKeys::shiftModifier };

    juce::Component& header (QLEditor& e)
    {
        return *e.getHeaderPanel();
    }
    juce::Component& editorItself (QLEditor& e)
    {
        return e;
    }
    juce::Component& pickerItself (QLEditor& e)
    {
        return *e.getDriveSelector();
    }
    juce::Component& flowChooser (QLEditor& e)
    {
        return e.getSequencerPanel()->getModeChooser();
    }
    juce::Component& menuButton (QLEditor& e)
    {
        return e.getSequencerPanel()->getDriveComponent().getMenuButton();
    }
    juce::Component& addEffect (QLEditor& e)
    {
        return e.getSequencerPanel()->getDriveComponent().getAddEffectButton();
    }
    juce::Component& power (QLEditor& e)
    {
        return e.getSequencerPanel()->getDriveComponent().getPowerTextButton();
    }

    // The last argument before the optional one is whether the picker stays open. The power button
    // shows that the modifiers matter as well as the target: a plain right click keeps the picker,
    // while a left click or a right click with Shift closes it. The editor background needs the
    // corner press, since (2, 2) lies in the outer margin.
    INSTANTIATE_TEST_SUITE_P (Targets, EditorClickOutside,
                              ::testing::Values (ClickCase { "Header", header, left, false },
                                                 ClickCase { "EditorBackground", editorItself, left, false, true },
                                                 ClickCase { "FlowModeChooser", flowChooser, left, false },
                                                 ClickCase { "InsidePicker", pickerItself, left, true },
                                                 ClickCase { "SlotMenuButton", menuButton, left, true },
                                                 ClickCase { "SlotAddEffectButton", addEffect, left, true },
                                                 ClickCase { "PowerRightClick", power, right, true },
                                                 ClickCase { "PowerShiftRightClick", power, rightShift, false },
                                                 ClickCase { "PowerLeftClick", power, left, false }),
                              [] (const auto& p) { return std::string (p.param.name); });

    TEST_F (EditorTest, ResizingStoresTheHeightWithoutNotifying)
    {
        // The size is already 4:3 (600 * 4 / 3 = 800), so the width has to come through unchanged.
        // JUCE calls resized() inside setSize, so the height can be checked straight away.
        editor->setSize (800, 600);
        EXPECT_EQ (manager().getEditorHeight(), 600);
        EXPECT_EQ (editor->getWidth(), 800);
    }

    TEST_F (EditorTest, StoredHeightBelowTheMinimumIsAppliedUnchanged)
    {
        // The open editor is closed first, because the stored height is applied when an editor is
        // created. The height of 100 must win over the size limits, and the width follows from it:
        // 133.33, rounded to 133.
        editor.reset();
        manager().setEditorHeight (100, false);
        editor = editortest::createEditor (*processor);
        EXPECT_EQ (editor->getHeight(), 100);
        EXPECT_EQ (editor->getWidth(), 133);
    }

    class EditorScaleFactors : public EditorTest, public ::testing::WithParamInterface<float>
    {
    };

    // Each parameter is a scale that gives no usable transform: zero collapses the editor to a
    // point, and the others are negative or not finite. NaN would pass the singularity check,
    // because comparing it with zero is false, so the identity check is the one that catches it.
    // The valid factor at the end shows that a rejected one does not block later calls.
    TEST_P (EditorScaleFactors, UnusableHostScaleIsIgnored)
    {
        editor->setScaleFactor (GetParam());
        EXPECT_FALSE (editor->getTransform().isSingularity());
        EXPECT_TRUE (editor->getTransform().isIdentity());
        editor->setScaleFactor (2.0f);
        EXPECT_EQ (editor->getTransform().mat00, 2.0f);
    }

    INSTANTIATE_TEST_SUITE_P (Factors, EditorScaleFactors,
                              ::testing::Values (0.0f, -1.0f, std::numeric_limits<float>::infinity(),
                                                 std::numeric_limits<float>::quiet_NaN()));

    TEST_F (EditorTest, ZeroSizeLaysOutAndPaintsWithoutNegativeBounds)
    {
        editor->setSize (0, 0);
        for (auto* c : editor->getChildren())
        {
            EXPECT_GE (c->getWidth(), 0);
            EXPECT_GE (c->getHeight(), 0);
        }
        // The image is 1 by 1 because a JUCE image cannot have zero size; the editor itself is
        // still 0 by 0 while it paints.
        juce::Image image (juce::Image::ARGB, 1, 1, true);
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
        // Going back to the default size must give the normal layout again, so nothing derived
        // from the zero size may stick.
        editor->setSize (1067, 800);
        EXPECT_EQ (sequencer().getBounds(), juce::Rectangle<int> (23, 228, 1021, 476));
    }

    TEST_F (EditorTest, OpeningAndClosingLeavesTheSavedStateUnchanged)
    {
        // The fixture has already opened an editor, so it is closed before the reference state is
        // taken. The message loop then runs both while the new editor is open and after it has
        // closed, so that queued updates have a chance to touch the state before the comparison.
        editor.reset();
        const auto before = editortest::savedState (*processor);
        editor = editortest::createEditor (*processor);
        qltest::pumpMessages (50);
        editor.reset();
        qltest::pumpMessages (50);
        EXPECT_EQ (editortest::savedState (*processor), before);
    }

    TEST_F (EditorTest, DestructionCommitsAnOpenUndoTransaction)
    {
        // The undo history is reached through the manager, which outlives the editor, so the
        // reference stays valid after the reset.
        auto& undo = manager().getUndoHistory();
        undo.beginTransaction();
        editor.reset();
        EXPECT_FALSE (undo.isTransactionOpen());
    }

    TEST (EditorTooltips, EditorsOfTwoInstancesShareOneWindow)
    {
        // A SafePointer turns null when its component is deleted, so the test can watch the shared
        // window's lifetime without owning it. The window has to survive the first editor and go
        // with the last.
        juce::Component::SafePointer<QLTooltipWindow> shared;
        {
            QLProcessor first, second;
            auto a = editortest::createEditor (first);
            auto b = editortest::createEditor (second);
            shared = a->getTooltipWindow();
            ASSERT_NE (shared, nullptr);
            EXPECT_EQ (b->getTooltipWindow(), shared.getComponent());

            // The window follows the last switch of any instance.
            first.getManager().setToolTipsActive (false);
            EXPECT_FALSE (b->getTooltipWindow()->isActive());
            // Switching off and then on makes the second call a real change, whatever value this
            // instance started with.
            second.getManager().setToolTipsActive (false);
            second.getManager().setToolTipsActive (true);
            EXPECT_TRUE (a->getTooltipWindow()->isActive());

            a.reset();
            EXPECT_NE (shared, nullptr);
            b.reset();
            EXPECT_EQ (shared, nullptr);

            // The new window takes the setting of the instance that opens it. That is off for the
            // first processor, even though the last switch made before, on the second one, was on.
            auto c = editortest::createEditor (first);
            EXPECT_NE (c->getTooltipWindow(), nullptr);
            EXPECT_FALSE (c->getTooltipWindow()->isActive());
        }
        qltest::pumpMessages (5);
    }

    // Only its address matters: JUCE treats the process as a standalone application when
    // createInstance is not null.
    juce::JUCEApplicationBase* noApplication()
    {
        return nullptr;
    }

    TEST (EditorLook, StandaloneInstallsItsLookAsTheDefaultAndResetsItBeforeItGoes)
    {
        QLProcessor processor;
        // The pointer is global to the process, so it is saved here and put back below. The checks
        // in between use EXPECT, because a failed ASSERT would return early and leave later tests
        // running as standalone.
        const auto previous = juce::JUCEApplicationBase::createInstance;
        juce::JUCEApplicationBase::createInstance = noApplication;
        {
            // The inner scope makes the editor go while the process still counts as standalone, so
            // creation and destruction see the same mode.
            auto editor = editortest::createEditor (processor);
            EXPECT_NE (dynamic_cast<QLDefaultLAF*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
        }
        juce::JUCEApplicationBase::createInstance = previous;
        EXPECT_EQ (dynamic_cast<QLDefaultLAF*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);

        {
            auto editor = editortest::createEditor (processor);
            // As a plugin the editor must leave the process-wide default alone, since other code
            // in the host may share it, and carry the look only on itself.
            EXPECT_EQ (dynamic_cast<QLDefaultLAF*> (&juce::LookAndFeel::getDefaultLookAndFeel()), nullptr);
            EXPECT_NE (dynamic_cast<QLDefaultLAF*> (&editor->getLookAndFeel()), nullptr);
        }
    }
} // namespace
