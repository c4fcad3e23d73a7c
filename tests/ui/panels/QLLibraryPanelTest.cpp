/*
 * Checks the library panel's layout and its ways of saving a preset, using real files to see what
 * was written. Most of the tests build the panel directly on a test library; the last one uses a
 * complete editor, so that the panel can disappear while a question is open. A save starts from
 * the name field through SAVE or return, and a name that exists raises a popup whose answer
 * decides whether the file is replaced. Comparing file bytes before and after shows whether a save
 * took place.
 */
#include "ui/panels/QLLibraryPanel.h"

#include "../../presets/QLPresetsTestSupport.h"
#include "../QLEditorTestSupport.h"
#include "../QLUiTestSupport.h"
#include "../widgets/QLWidgetTestSupport.h"

#include <gtest/gtest.h>

namespace
{
    class LibraryPanelTest : public presettest::LibraryTest
    {
    protected:
        // User presets are written before the list is updated, since the panel should find them
        // there from the start. The fixture owns the panel, so a second call destroys the one
        // returned earlier.
        QLLibraryPanel& makePanel (const juce::StringArray& userNames = {})
        {
            for (const auto& n : userNames)
                presettest::writeUserPreset (userFile (n), n);

            auto& lib = makeLibrary (group.get());
            lib.updatePresetList();
            panel = std::make_unique<QLLibraryPanel> (manager(), lib);
            panel->setBounds (0, 0, 1067, 708);
            return *panel;
        }

        void TearDown() override
        {
            // The panel was built on the manager and library, so it goes before the base class
            // tears down.
            panel.reset();
            presettest::LibraryTest::TearDown();
        }

        void typeAndSave (const juce::String& text)
        {
            // Passing false sets the text without a change notification, so only the click can
            // trigger a save.
            panel->getNameEditor().setText (text, false);
            widgettest::click (panel->getSaveButton(), widgettest::leftButton);
        }

        std::unique_ptr<QLLibraryPanel> panel;
    };
} // namespace

TEST_F (LibraryPanelTest, BoundsInBrowseAndSaveModeAndWhenNarrow)
{
    auto& p = makePanel();
    EXPECT_FALSE (p.getNameEditor().isVisible());
    EXPECT_FALSE (p.getSaveButton().isVisible());
    EXPECT_FALSE (p.getSaveButton().isEnabled());
    EXPECT_FALSE (p.getDiceButton().isVisible());

    EXPECT_EQ (p.getImportButton().getBounds(), juce::Rectangle<int> (301, 647, 232, 50));
    EXPECT_EQ (p.getExportButton().getBounds(), juce::Rectangle<int> (533, 647, 232, 50));
    // The area ends at 11 + 625 = 636, which leaves 11 px above the buttons at 647.
    EXPECT_EQ (p.getBackgroundArea(), juce::Rectangle<int> (53, 11, 961, 625));
    EXPECT_EQ (p.getPresetsList().getBounds(), juce::Rectangle<int> (59, 22, 939, 603));
    EXPECT_EQ (p.getPresetsList().scrollbarGap, 16);
    EXPECT_FLOAT_EQ (p.getPresetsList().rowFontHeight, 17.25f);

    // The list area is painted, nothing outside it.
    const auto image = uitest::render (p);
    uitest::saveIfAsked (image, "library-browse");
    // x = 56 lies between the area's left edge at 53 and the list's at 59, so this reads the
    // panel's own background and not a row. x = 20 is outside both.
    EXPECT_EQ (image.getPixelAt (56, 300), juce::Colour (0xFF373743));
    EXPECT_EQ (image.getPixelAt (20, 300).getAlpha(), 0);

    presettest::setLoadedName (*library, "003 Analog Mids");
    p.showSaveControls (true);
    EXPECT_TRUE (p.getNameEditor().isVisible());
    EXPECT_TRUE (p.getSaveButton().isEnabled());
    EXPECT_EQ (p.getNameEditor().getText(), "003 Analog Mids");
    EXPECT_EQ (p.getNameEditor().getBounds(), juce::Rectangle<int> (307, 11, 453, 33));
    // The dice sits inside the name field, 3 px from its right end: 307 + 453 - 33 - 3 = 724.
    EXPECT_EQ (p.getDiceButton().getBounds(), juce::Rectangle<int> (307 + 453 - 33 - 3, 11, 33, 33));
    EXPECT_EQ (p.getSaveButton().getBounds(), juce::Rectangle<int> (304, 50, 459, 43));
    // The save controls take 93 px from the top only: 11 + 93 = 104 and 625 - 93 = 532, so the
    // bottom stays at 636.
    EXPECT_EQ (p.getBackgroundArea(), juce::Rectangle<int> (53, 104, 961, 532));
    uitest::saveIfAsked (uitest::render (p), "library-save");

    // Narrow: Import above Export, each as wide as the wider text plus 24.
    p.setBounds (0, 0, 200, 500);
    const auto import = p.getImportButton().getBounds(), exportB = p.getExportButton().getBounds();
    EXPECT_EQ (import.getX(), exportB.getX());
    EXPECT_EQ (import.getWidth(), exportB.getWidth());
    EXPECT_EQ (exportB.getY(), import.getBottom());
    EXPECT_EQ (import.getHeight(), 48);
    EXPECT_LE (import.getWidth(), 180);

    for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (3, 2), juce::Point<int> (40, 30) })
    {
        p.setBounds (0, 0, size.x, size.y);
        for (auto* c : p.getChildren())
        {
            EXPECT_GE (c->getWidth(), 0);
            EXPECT_GE (c->getHeight(), 0);
        }
    }
}

TEST_F (LibraryPanelTest, SaveTrimsAsksBeforeOverwritingAndIgnoresFactoryAndEmptyNames)
{
    auto& p = makePanel ({ "Existing" });
    p.showSaveControls (true);

    typeAndSave ("  Fresh one  ");
    EXPECT_TRUE (userFile ("Fresh one").existsAsFile());
    EXPECT_TRUE (presettest::popupTypes (popups()).empty());

    // Factory names (any case) and empty names: nothing, no popup.
    for (const auto* name : { "001 VUVOZE VADIRARE", "   " })
    {
        typeAndSave (name);
        EXPECT_TRUE (presettest::popupTypes (popups()).empty()) << name;
    }
    EXPECT_FALSE (userFile ("001 VUVOZE VADIRARE").existsAsFile());

    // An existing name in another case asks; NO saves nothing, YES saves.
    const auto before = presettest::readBytes (userFile ("Existing"));
    // Changes the sound so that a save would write different bytes. Without this, a refused and an
    // accepted overwrite could leave identical files.
    manager().getSequencer().setFilterResonance (11.0f, false);
    typeAndSave ("EXISTING");
    ASSERT_EQ (presettest::popupTypes (popups()), std::vector<QLPopupType> { QLPopupType::presetNameExists });
    // The second argument is the answer: 0 for NO, 1 for YES.
    popups().removePopupMessage (QLPopupType::presetNameExists, 0);
    EXPECT_EQ (presettest::readBytes (userFile ("Existing")), before);

    typeAndSave ("EXISTING");
    popups().removePopupMessage (QLPopupType::presetNameExists, 1);
    qltest::pumpMessages (5);
    // Compared without case, because the loaded name may be spelled as typed or as stored.
    EXPECT_EQ (library->getLoadedPreset().compareIgnoreCase ("Existing"), 0);
    EXPECT_NE (presettest::readBytes (library->getPresetFile ("EXISTING")), before);

    // Device names: the library's save-failure popup, no file.
    for (const auto* name : { "CON", "com1" })
    {
        // Each name must raise exactly one popup, so the one left by the previous name is removed
        // first. Windows reserves these names in any case, hence one in capitals and one in small
        // letters.
        presettest::clearPopups (popups());
        typeAndSave (name);
        qltest::pumpMessages (5);
        EXPECT_EQ (presettest::popupTypes (popups()), std::vector<QLPopupType> { QLPopupType::presetSaveFailed })
            << name;
        EXPECT_FALSE (userFile (name).existsAsFile()) << name;
    }
}

TEST_F (LibraryPanelTest, ReturnSavesDiceProposesAndBrowseModeIgnoresBoth)
{
    auto& p = makePanel();
    p.showSaveControls (true);
    p.getNameEditor().setText ("By return", false);
    p.getNameEditor().keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    // The text editor passes return on through a posted message, so the save happens only once
    // messages are pumped.
    qltest::pumpMessages (20);
    EXPECT_TRUE (userFile ("By return").existsAsFile());

    p.getNameEditor().setText ({}, false);
    widgettest::click (p.getDiceButton(), widgettest::leftButton);
    const auto proposed = p.getNameEditor().getText();
    EXPECT_TRUE (proposed.isNotEmpty());
    // A proposal that is already taken would lead straight to the overwrite question.
    EXPECT_FALSE (library->getAllPresetNames().contains (proposed));

    // Browse mode: SAVE hidden and disabled; a click that arrives anyway saves nothing.
    p.showSaveControls (false);
    p.getNameEditor().setText ("Sneaky", false);
    // The handler is called directly because a hidden, disabled button gets no mouse clicks; the
    // panel itself has to check the mode.
    p.buttonClicked (&p.getSaveButton());
    p.buttonClicked (&p.getDiceButton());
    EXPECT_FALSE (userFile ("Sneaky").existsAsFile());
    // The unchanged text shows that the dice was ignored as well, since it would have replaced the
    // name.
    EXPECT_EQ (p.getNameEditor().getText(), "Sneaky");
}

class LibraryPanelEditorTest : public editortest::EditorFixture
{
};

TEST_F (LibraryPanelEditorTest, AnAnswerAfterTheEditorClosedSavesNothing)
{
    auto& manager = processor->getManager();
    auto& library = manager.getLibraryManager();
    library.savePreset ("Taken");
    const auto file = library.getPresetFile ("Taken");
    const auto before = presettest::readBytes (file);

    auto* panel = editor->getLibraryPanel();
    ASSERT_NE (panel, nullptr);
    panel->showSaveControls (true);
    // Differs from the stored name only in case, which is enough to raise the question.
    panel->getNameEditor().setText ("taken", false);
    widgettest::click (panel->getSaveButton(), widgettest::leftButton);
    ASSERT_EQ (presettest::popupTypes (manager.getPopupController()),
               std::vector<QLPopupType> { QLPopupType::presetNameExists });

    // Makes a late save visible: it would write the new resonance and change the bytes.
    manager.getSequencer().setFilterResonance (12.5f, false);
    // Destroys the panel while its question is still open in the manager, which lives on in the
    // processor. From here on the panel pointer must not be used, and the YES below must reach
    // nothing that saves.
    editor.reset();
    manager.getPopupController().removePopupMessage (QLPopupType::presetNameExists, 1);
    qltest::pumpMessages (5);
    EXPECT_EQ (presettest::readBytes (file), before);
}
