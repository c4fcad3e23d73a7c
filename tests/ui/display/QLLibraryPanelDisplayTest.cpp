/*
 * Opens the library of a complete editor in save mode and then in browse mode, and checks which
 * child takes the keyboard focus. The manager is told to show the library, and the messages must
 * be pumped before the panel is examined. The processor has to exist before the editor and outlive
 * it.
 */
#include "../QLEditorTestSupport.h"
#include "QLTestSupport.h"
#include "core/QLProcessor.h"
#include "ui/foundation/QLEditor.h"
#include "ui/panels/QLLibraryPanel.h"

#include <gtest/gtest.h>

// Last: Xlib's macros must not reach the framework's headers.
#include "QLDisplayTestSupport.h"

namespace
{
    class LibraryFocus : public displaytest::FocusedWindowTest
    {
    protected:
        void SetUp() override
        {
            displaytest::FocusedWindowTest::SetUp();
            processor = std::make_unique<QLProcessor>();
            editor = editortest::createEditor (*processor);
            ASSERT_NE (editor, nullptr);
            window.setSize (editor->getWidth(), editor->getHeight());
            window.addAndMakeVisible (*editor);
            ASSERT_TRUE (focus (window));
        }

        void TearDown() override
        {
            // The editor was created from the processor, so it is destroyed first, while the
            // window of the base fixture still exists.
            editor.reset();
            processor.reset();
            displaytest::FocusedWindowTest::TearDown();
        }

        std::unique_ptr<QLProcessor> processor;
        std::unique_ptr<QLEditor> editor;
    };
} // namespace

TEST_F (LibraryFocus, SaveModeFocusesTheNameFieldAndBrowseModeTheList)
{
    auto& manager = processor->getManager();
    auto* panel = editor->getLibraryPanel();
    ASSERT_NE (panel, nullptr);

    manager.setShowLibrary (true, true);
    qltest::pumpMessages (20);
    ASSERT_TRUE (panel->isShowing());
    EXPECT_TRUE (panel->getNameEditor().hasKeyboardFocus (false));
    EXPECT_EQ (panel->getNameEditor().getText(), manager.getLibraryManager().getLoadedPreset());

    // Closed first, so that browse mode is entered by a fresh opening and not by a switch within
    // the open panel.
    manager.setShowLibrary (false, false);
    manager.setShowLibrary (true, false);
    qltest::pumpMessages (20);
    EXPECT_FALSE (panel->getNameEditor().isVisible());
    // True also accepts focus on a child of the list, whereas the name field above had to hold it
    // itself.
    EXPECT_TRUE (panel->getPresetsList().hasKeyboardFocus (true));
}
