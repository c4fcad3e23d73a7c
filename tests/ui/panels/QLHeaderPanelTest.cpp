/*
 * Drives the header panel inside a complete editor and checks its effects on the manager, the
 * preset library and the side panels. Tests click a header control, then compare the model with
 * the toggle states and panel visibility that should follow from it. Library and extra panel share
 * the manager's state, so opening one has to close the other and switch its button off. Bypass
 * changes that come from undo, redo, MIDI or the sequencer reach the button through the message
 * loop, so those tests pump messages before they look at it.
 */
#include "../../presets/QLPresetsTestSupport.h"
#include "../QLEditorTestSupport.h"
#include "QLPanelTestSupport.h"

#include "core/QLMidiMappingsManager.h"
#include "sequencer/QLSequencer.h"
#include "ui/foundation/QLInfoPanel.h"
#include "ui/panels/QLHeaderPanel.h"
#include "ui/panels/QLLibraryPanel.h"
#include "ui/panels/QLPresetController.h"
#include "ui/panels/QLSettingsPanel.h"
#include "ui/panels/QLTransportComponent.h"

using namespace paneltest;

namespace
{
    /** The header inside an editor, so that the side panels it opens are there to see. */
    class HeaderTest : public editortest::EditorFixture
    {
    protected:
        QLManager& manager() { return processor->getManager(); }
        QLLibraryManager& library() { return manager().getLibraryManager(); }
        QLHeaderPanel& header() { return *editor->getHeaderPanel(); }
        QLPresetController& controller() { return header().getPresetController(); }
        int undoEntries() { return manager().getUndoHistory().getNumEntries(); }
        juce::String loaded() { return library().getLoadedPreset(); }
    };

    TEST_F (HeaderTest, LayoutAtTheEditorsDefaultSize)
    {
        // The coordinates below hold only for a header of 1035 by 60, so another size ends the
        // test at once instead of failing on each rectangle.
        ASSERT_EQ (header().getBounds().getWidth(), 1035);
        ASSERT_EQ (header().getHeight(), 60);
        EXPECT_EQ (header().getSettingsButton().getBounds(), juce::Rectangle<int> (990, 0, 31, 60));
        EXPECT_EQ (header().getBypassButton().getBounds(), juce::Rectangle<int> (897, 0, 88, 60));
        // The gaps between neighbours are part of the layout: the transport ends at 210 + 124 =
        // 334 and the controller starts at 339; the controller ends at 339 + 357 = 696 and Undo
        // starts at 706. Redo touches Undo at 706 + 31 = 737.
        EXPECT_EQ (controller().getBounds(), juce::Rectangle<int> (339, 0, 357, 60));
        EXPECT_EQ (header().getUndoButton().getBounds(), juce::Rectangle<int> (706, 0, 31, 60));
        EXPECT_EQ (header().getRedoButton().getBounds(), juce::Rectangle<int> (737, 0, 31, 60));
        EXPECT_EQ (header().getTransport().getBounds(), juce::Rectangle<int> (210, 0, 124, 60));
        const auto logo = header().getLogoButton().getBounds();
        EXPECT_EQ (logo.getPosition(), juce::Point<int> (19, 19));
        EXPECT_EQ (logo.getHeight(), 22);
        EXPECT_GT (logo.getWidth(), logo.getHeight());
        // Later children lie in front of earlier ones, so this pins Undo and Redo, in that order,
        // to the top of the stack.
        const auto last = header().getNumChildComponents() - 1;
        EXPECT_EQ (header().getChildComponent (last), &header().getRedoButton());
        EXPECT_EQ (header().getChildComponent (last - 1), &header().getUndoButton());

        // Inner area (1, 16) to (356, 44), icon buttons 37 wide.
        EXPECT_EQ (controller().getFavouriteButton().getBounds(), juce::Rectangle<int> (1, 16, 37, 28));
        EXPECT_EQ (controller().getPreviousButton().getBounds(), juce::Rectangle<int> (38, 16, 37, 28));
        // The name gets what the four icon buttons leave: 355 - 4 * 37 = 207.
        EXPECT_EQ (controller().getNameButton().getBounds(), juce::Rectangle<int> (75, 16, 207, 28));
        EXPECT_EQ (controller().getNextButton().getBounds(), juce::Rectangle<int> (282, 16, 37, 28));
        EXPECT_EQ (controller().getSaveButton().getBounds(), juce::Rectangle<int> (319, 16, 37, 28));
        EXPECT_GT (controller().getFavouriteButton().imageOffsetXPercent, 0);
        // The two outer icons are shifted by the same amount in opposite directions, which keeps
        // the strip symmetrical.
        EXPECT_EQ (controller().getSaveButton().imageOffsetXPercent,
                   -controller().getFavouriteButton().imageOffsetXPercent);
    }

    TEST_F (HeaderTest, SmallAndEmptySizesKeepEveryChildAtOrAboveZero)
    {
        // These sizes are smaller than the fixed widths and gaps need, so a subtraction without a
        // lower limit would give a child a negative size. The helper checks nested children too,
        // and paints at each size.
        for (auto [w, h] : { std::pair { 400, 24 }, std::pair { 37, 5 }, std::pair { 1, 1 }, std::pair { 0, 0 } })
            layOutAndPaint (header(), w, h);
        // This looks at the last size of the loop, 0 by 0, where no width is left for the name.
        EXPECT_EQ (controller().getNameButton().getWidth(), 0);
    }

    TEST_F (HeaderTest, PaintsOnlyTheControllersRoundedStrip)
    {
        const auto image = widgettest::render (header());
        widgettest::saveForInspection (image, "header");
        const auto c = controller().getBounds();
        EXPECT_EQ (image.getPixelAt (c.getX() + 3, c.getCentreY()), juce::Colour (0xff474757));
        // The strip starts at y = 16, so row 17 is just inside its top edge at the centre.
        EXPECT_EQ (image.getPixelAt (c.getCentreX(), 17), juce::Colour (0xff474757));
        // Outside the strip and off the controls the header is transparent.
        EXPECT_EQ (image.getPixelAt (c.getCentreX(), 10).getAlpha(), 0);
        // The same row is still empty one pixel from the left end, because the rounded corner cuts
        // it away. A square strip would fail here.
        EXPECT_EQ (image.getPixelAt (c.getX() + 1, 17).getAlpha(), 0);
        // x = 870 lies between the end of Redo, 737 + 31 = 768, and the start of Bypass at 897.
        EXPECT_EQ (image.getPixelAt (870, 30).getAlpha(), 0);
        // The name button's bounds are relative to the controller, while the image uses header
        // coordinates, so the controller's position is added.
        EXPECT_TRUE (
            contains (image, controller().getNameButton().getBounds() + c.getPosition(), juce::Colour (0xffe5e5e6)));
    }

    struct CycleCase
    {
        // Becomes the suffix of the generated test name, so it has to be unique and may hold only
        // letters, digits and underscores.
        const char* name;
        // The first two give the library's state before the click; clickSave picks the Save button
        // instead of the name button.
        bool shown, saveMode, clickSave;
        bool expectShown, expectSaveMode;
    };

    // HeaderTest already brings a gtest base class, so the parameter comes from
    // WithParamInterface; TestWithParam would add a second one.
    class HeaderNameSaveCycle : public HeaderTest, public ::testing::WithParamInterface<CycleCase>
    {
    };

    TEST_P (HeaderNameSaveCycle, OpensSwitchesAndClosesTheLibrary)
    {
        const auto& c = GetParam();
        // The starting state is set on the manager and not by clicks, so a case doesn't depend on
        // another transition working.
        manager().setShowLibrary (c.shown, c.saveMode);
        // The cast gives both branches the type juce::Component&, so the click reaches the chosen
        // button itself.
        click (c.clickSave ? (juce::Component&) controller().getSaveButton() : controller().getNameButton());
        EXPECT_EQ (manager().isLibraryShown(), c.expectShown);
        // Save mode counts only while the library is open. After "SaveClosesSave" expectShown is
        // false, so the mode and both buttons must be off.
        EXPECT_EQ (manager().isLibrarySaveMode(), c.expectShown && c.expectSaveMode);
        EXPECT_EQ (controller().getNameButton().getToggleState(), c.expectShown && ! c.expectSaveMode);
        EXPECT_EQ (controller().getSaveButton().getToggleState(), c.expectShown && c.expectSaveMode);
        EXPECT_EQ (editor->getLibraryPanel()->isVisible(), c.expectShown);
    }

    // A button closes the library only if its own mode is showing; otherwise it opens it or
    // switches the mode. "NameSwitchesSaveToBrowse" starts open in save mode, and the name click
    // leaves it open in browse mode.
    INSTANTIATE_TEST_SUITE_P (
        Clicks, HeaderNameSaveCycle,
        ::testing::Values (CycleCase { "NameOpensBrowse", false, false, false, true, false },
                           CycleCase { "NameClosesBrowse", true, false, false, false, false },
                           CycleCase { "NameSwitchesSaveToBrowse", true, true, false, true, false },
                           CycleCase { "SaveOpensSave", false, false, true, true, true },
                           CycleCase { "SaveClosesSave", true, true, true, false, false },
                           CycleCase { "SaveSwitchesBrowseToSave", true, false, true, true, true }),
        [] (const auto& p) { return std::string (p.param.name); });

    TEST_F (HeaderTest, LogoAndSettingsOpenTheirPanelsAndFollowEachOther)
    {
        auto& logo = header().getLogoButton();
        auto& settings = header().getSettingsButton();

        click (settings);
        // One number holds the open extra panel: 0 for none, 1 for info, 2 for settings. Two of
        // them can't be open together.
        EXPECT_EQ (manager().getExtraPanel(), 2);
        EXPECT_TRUE (settings.getToggleState());
        EXPECT_TRUE (editor->getSettingsPanel()->isVisible());

        click (logo);
        EXPECT_EQ (manager().getExtraPanel(), 1);
        EXPECT_TRUE (logo.getToggleState());
        EXPECT_FALSE (settings.getToggleState());
        EXPECT_TRUE (editor->getInfoPanel()->isVisible());
        EXPECT_FALSE (editor->getSettingsPanel()->isVisible());

        // A second click on the button of the open panel closes it, so the number goes back to 0.
        click (logo);
        EXPECT_EQ (manager().getExtraPanel(), 0);
        EXPECT_FALSE (logo.getToggleState());
        EXPECT_FALSE (editor->getInfoPanel()->isVisible());

        // The name button closes the settings panel and opens the library.
        click (settings);
        click (controller().getNameButton());
        EXPECT_EQ (manager().getExtraPanel(), 0);
        EXPECT_FALSE (settings.getToggleState());
        EXPECT_TRUE (manager().isLibraryShown());
        EXPECT_TRUE (controller().getNameButton().getToggleState());

        // An extra panel closes the library: name and Save go off.
        click (logo);
        EXPECT_FALSE (manager().isLibraryShown());
        EXPECT_FALSE (controller().getNameButton().getToggleState());
        EXPECT_FALSE (controller().getSaveButton().getToggleState());
    }

    TEST_F (HeaderTest, NextAndPreviousWrapAroundTheList)
    {
        const auto list = library().getPresetList();
        // With three entries the first, second and last are different presets, so a wrong step
        // can't land on the expected name by chance.
        ASSERT_GE (list.size(), 3);
        // Starting on the last entry makes the very first Next click wrap.
        library().loadPresetWithName (list[list.size() - 1]);

        click (controller().getNextButton());
        EXPECT_EQ (loaded(), list[0]);
        EXPECT_EQ (controller().getNameButton().getButtonText(), list[0]);
        click (controller().getNextButton());
        EXPECT_EQ (loaded(), list[1]);
        click (controller().getPreviousButton());
        // The first click goes from index 1 to 0, and this one wraps from 0 to the last entry.
        click (controller().getPreviousButton());
        EXPECT_EQ (loaded(), list[list.size() - 1]);
    }

    TEST_F (HeaderTest, UnlistedNameStepsToTheFirstOrTheLastEntry)
    {
        const auto list = library().getPresetList();
        presettest::setLoadedName (library(), "Not In The List");
        click (controller().getNextButton());
        EXPECT_EQ (loaded(), list[0]);

        // The name is set again because the Next click loaded list[0]; without this, Previous
        // would only test the ordinary wrap.
        presettest::setLoadedName (library(), "Not In The List");
        click (controller().getPreviousButton());
        EXPECT_EQ (loaded(), list[list.size() - 1]);
    }

    TEST_F (HeaderTest, NextAndPreviousOnAnEmptyListLoadNothing)
    {
        juce::Array<juce::File> files;
        library().getPresetsFolder().findChildFiles (files, juce::File::findFiles, true);
        for (const auto& f : files)
            ASSERT_TRUE (f.deleteFile());
        // The files are gone from disk, but the list has to be rebuilt before it shows that.
        library().updatePresetList();
        ASSERT_TRUE (library().getPresetList().isEmpty());

        const auto before = loaded();
        // Comparing the whole saved state catches a click that changes a setting while leaving the
        // preset name alone.
        const auto state = editortest::savedState (*processor);
        click (controller().getNextButton());
        click (controller().getPreviousButton());
        EXPECT_EQ (loaded(), before);
        EXPECT_EQ (editortest::savedState (*processor), state);
        EXPECT_TRUE (manager().getPopupController().getMessages().empty());
    }

    TEST_F (HeaderTest, FavouriteWithNoPresetLoadedStaysOff)
    {
        // An empty name stands for no loaded preset. The button then shows a fixed text, which
        // must not be taken for a preset to mark.
        presettest::setLoadedName (library(), {});
        EXPECT_EQ (controller().getNameButton().getButtonText(), "No Preset Loaded");
        click (controller().getFavouriteButton());
        EXPECT_FALSE (controller().getFavouriteButton().getToggleState());
        EXPECT_TRUE (manager().getPopupController().getMessages().empty());
    }

    TEST_F (HeaderTest, FavouriteTogglesTheLoadedPresetsMark)
    {
        const auto file = library().getPresetFile ("Header Fav");
        presettest::writeUserPreset (file, "Header Fav");
        // The file was written behind the library's back, so the list is refreshed before the
        // preset is loaded by name.
        library().updatePresetList();
        library().loadPresetWithName ("Header Fav");
        ASSERT_EQ (loaded(), "Header Fav");
        EXPECT_FALSE (controller().getFavouriteButton().getToggleState());

        click (controller().getFavouriteButton());
        EXPECT_TRUE (controller().getFavouriteButton().getToggleState());
        EXPECT_TRUE (library().isPresetFavorite ("Header Fav"));
        click (controller().getFavouriteButton());
        EXPECT_FALSE (controller().getFavouriteButton().getToggleState());
        EXPECT_FALSE (library().isPresetFavorite ("Header Fav"));
    }

    TEST_F (HeaderTest, BypassClickIsOneUndoStep)
    {
        auto& sequencer = manager().getSequencer();
        ASSERT_FALSE (sequencer.isBypassed());
        // Counts are compared with this baseline, so entries recorded during set-up don't matter.
        const auto before = undoEntries();

        click (header().getBypassButton());
        EXPECT_TRUE (sequencer.isBypassed());
        EXPECT_TRUE (header().getBypassButton().getToggleState());
        EXPECT_EQ (undoEntries(), before + 1);

        click (header().getUndoButton());
        EXPECT_FALSE (sequencer.isBypassed());
        // Undo changes the sequencer at once, but the button follows later, so messages are pumped
        // until it does.
        EXPECT_TRUE (qltest::pumpUntil ([this] { return ! header().getBypassButton().getToggleState(); }));

        click (header().getRedoButton());
        EXPECT_TRUE (sequencer.isBypassed());
        EXPECT_TRUE (qltest::pumpUntil ([this] { return header().getBypassButton().getToggleState(); }));
    }

    TEST_F (HeaderTest, BypassFollowsMidiWithoutAnUndoStep)
    {
        const auto before = undoEntries();
        // Action 0 drives bypass: the value 127 switches it on and 0 switches it off. Neither may
        // add an undo entry, unlike a click on the button.
        manager().getMidiMappingsManager().performRealtimeAction (0, 127, true);
        EXPECT_TRUE (manager().getSequencer().isBypassed());
        EXPECT_TRUE (qltest::pumpUntil ([this] { return header().getBypassButton().getToggleState(); }));
        manager().getMidiMappingsManager().performRealtimeAction (0, 0, true);
        EXPECT_TRUE (qltest::pumpUntil ([this] { return ! header().getBypassButton().getToggleState(); }));
        EXPECT_EQ (undoEntries(), before);
    }

    TEST_F (HeaderTest, BypassIsDrawnInItsOnColour)
    {
        const auto area = header().getBypassButton().getBounds();
        // The on colour must be absent first, or finding it after the change would prove nothing.
        EXPECT_FALSE (contains (widgettest::render (header()), area, juce::Colour (0xffffb1b1)));
        EXPECT_TRUE (contains (widgettest::render (header()), area, juce::Colour (0xffb7c0ce)));
        manager().getSequencer().setBypass (true, true);
        // Rendering before the button has followed the sequencer could still paint the off state.
        ASSERT_TRUE (qltest::pumpUntil ([this] { return header().getBypassButton().getToggleState(); }));
        EXPECT_TRUE (contains (widgettest::render (header()), area, juce::Colour (0xffffb1b1)));
    }
} // namespace
