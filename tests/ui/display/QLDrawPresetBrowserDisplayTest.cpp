/*
 * Drives a shape browser with key presses and clicks in a focused window and checks keyboard
 * focus, scrolling, shown order, highlight, pins and closing. The fixture's callbacks write what
 * happens into its own fields: a pick is appended to `selections` and becomes `current`, which the
 * browser reads back through its getter. A test calls makeBrowser before the other helpers,
 * because they dereference `browser`. Tiles are addressed by shape index, which differs from their
 * position on screen once a shape is pinned.
 */
#include "ui/draw/QLDrawFactoryShapes.h"
#include "ui/draw/QLDrawPresetBrowser.h"

// After the framework's headers: the X11 headers define names such as KeyPress.
#include "QLDisplayTestSupport.h"

#include <memory>
#include <vector>

namespace
{
    /** A browser filling a focused window of its own, as the draw editor's overlay would hold it. */
    class DrawPresetBrowserDisplayTest : public displaytest::FocusedWindowTest
    {
    protected:
        void TearDown() override
        {
            // The browser's callbacks capture this fixture and it sits inside `window`, so it goes
            // before the base class tears down.
            browser.reset();
            // The lock's name is derived from the path of pinsFile and the lock can lie outside
            // the temporary folder, so both possible places are cleared. Deleting a file that does
            // not exist does no harm.
            for (const auto* temp : { "/var/tmp", "/tmp" })
                juce::File (temp).getChildFile (QLDrawShapePins::getLockName (pinsFile)).deleteFile();
            displaytest::FocusedWindowTest::TearDown();
        }

        // The reference stays valid until the next call or TearDown, since `browser` owns the
        // object. Passing false for countAlerts hands over an empty function, which leaves the
        // browser to show its own warning window.
        QLDrawPresetBrowser& makeBrowser (juce::File file = {}, bool countAlerts = true)
        {
            QLDrawShapePins::Alert alert;
            if (countAlerts)
                alert = [this] { ++alerts; };

            browser = std::make_unique<QLDrawPresetBrowser> (
                [this] (int k)
                {
                    selections.push_back (k);
                    current = k;
                },
                [this] { return current; }, file, std::move (alert));
            browser->onClose = [this] { ++closes; };
            browser->setBounds (window.getLocalBounds());
            window.addAndMakeVisible (*browser);
            return *browser;
        }

        /** The tile that holds the keyboard focus, or -1. */
        int focusedTile() const
        {
            // The false argument asks about the tile itself, so focus on a child such as its pin
            // button does not count.
            for (int k = 0; k < QLDraw::numFactoryShapes; ++k)
                if (browser->getTile (k).hasKeyboardFocus (false))
                    return k;
            return -1;
        }

        /** The point of the window at a child's centre. */
        juce::Point<int> centreOf (juce::Component& c) const
        {
            return window.getLocalPoint (&c, c.getLocalBounds().getCentre());
        }

        std::unique_ptr<QLDrawPresetBrowser> browser;
        std::vector<int> selections;
        // Starts outside the range of tile indices, so no shape is current.
        int current = -1;
        int closes = 0;
        int alerts = 0;
        const juce::File folder = qltest::makeTempFolder ("browserDisplay");
        // Built from `folder`, which must therefore be declared first. The Support folder is not
        // created here; a test that writes the file by hand creates it beforehand.
        const juce::File pinsFile = folder.getChildFile ("Support").getChildFile (QLDrawShapePins::fileName);
    };

    // Searches the desktop's top-level windows and returns the first alert, or null. The pointer
    // does not own the window and dangles once the alert is dismissed.
    juce::AlertWindow* findAlertWindow()
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
                return alert;
        return nullptr;
    }
} // namespace

TEST_F (DrawPresetBrowserDisplayTest, ArrowKeysMoveTheFocusAndScrollJustEnough)
{
    auto& b = makeBrowser();
    const int columns = b.getNumColumns();
    // With a single column a step right and a step down would land on the same tile, and the moves
    // below could not tell them apart.
    ASSERT_GE (columns, 2);
    auto& viewport = b.getViewport();

    b.getTile (0).grabKeyboardFocus();
    ASSERT_EQ (focusedTile(), 0);

    // With 4 columns the walk is 0, 1, 5, 4, 0; the last two keys would leave the grid and stay on
    // 0.
    const std::pair<KeySym, int> moves[] = {
        { XK_Right, 1 }, { XK_Down, 1 + columns }, { XK_Left, columns }, { XK_Up, 0 }, { XK_Up, 0 }, { XK_Left, 0 },
    };
    for (const auto& [key, expected] : moves)
    {
        displaytest::sendKey (key);
        EXPECT_EQ (focusedTile(), expected) << "key " << key;
        EXPECT_EQ (viewport.getViewPositionY(), 0) << "the first rows are in view";
    }

    // Down the whole list: each time the focused tile's bottom lands at the bottom of the view.
    int expected = 0;
    for (int i = 0; i < 40; ++i)
    {
        displaytest::sendKey (XK_Down);
        // With 4 columns this runs 4, 8, up to 96, and then 100 is clamped to 99. Forty steps
        // reach 99 when there are at least three columns.
        expected = std::min (expected + columns, 99);
        ASSERT_EQ (focusedTile(), expected);
        const auto& tile = b.getTile (expected);
        const int viewY = viewport.getViewPositionY();
        // A tile whose bottom is at 900 in a view 600 high needs a position of 300; one ending at
        // 500 gives -100, which becomes 0.
        EXPECT_EQ (viewY, std::max (0, tile.getBottom() - viewport.getHeight()));
        EXPECT_EQ (viewport.getViewPositionX(), 0);
    }
    EXPECT_GT (viewport.getViewPositionY(), 0);
    EXPECT_EQ (focusedTile(), 99) << "clamped to the last tile";

    // Back up: a tile above the view brings its top to the top of the view; one in view moves nothing.
    const int bottomViewY = viewport.getViewPositionY();
    displaytest::sendKey (XK_Left);
    EXPECT_EQ (focusedTile(), 98);
    EXPECT_EQ (viewport.getViewPositionY(), bottomViewY);

    for (int i = 0; i < 40; ++i)
        displaytest::sendKey (XK_Up);
    EXPECT_EQ (focusedTile(), 0) << "clamped to the first tile";
    EXPECT_EQ (viewport.getViewPositionY(), 0);
}

TEST_F (DrawPresetBrowserDisplayTest, ArrowKeysFollowTheShownOrder)
{
    auto& b = makeBrowser();
    b.togglePin (58);
    // Row 12 begins at shape (12 - 1) * 5 = 55. The pin moves 58 to the front within this family.
    b.getFamilyList().selectRow (12); // shapes 55..59, 58 pinned first
    ASSERT_EQ (b.getVisibleOrder(), (std::vector<int> { 58, 55, 56, 57, 59 }));

    // Without a focused tile the walk starts at the first shown one.
    b.grabKeyboardFocus();
    displaytest::sendKey (XK_Right);
    EXPECT_EQ (focusedTile(), 55);
    displaytest::sendKey (XK_Left);
    EXPECT_EQ (focusedTile(), 58);
    displaytest::sendKey (XK_Down);
    // Down starts from position 0 and moves by one row, clamped to the last position: 3 columns
    // give position 3, shape 57, and 4 or more give shape 59.
    EXPECT_EQ (focusedTile(), b.getVisibleOrder()[(size_t) std::min (b.getNumColumns(), 4)]);
}

TEST_F (DrawPresetBrowserDisplayTest, ArrowKeysAreLeftToTheFamilyListWhileItHasTheFocus)
{
    auto& b = makeBrowser();
    b.getFamilyList().grabKeyboardFocus();
    ASSERT_TRUE (b.getFamilyList().hasKeyboardFocus (true));

    displaytest::sendKey (XK_Down);
    displaytest::sendKey (XK_Down);
    // Two presses reach row 2, so the list starts from row 0, and the keys did not also move a
    // tile focus.
    EXPECT_EQ (b.getFamilyList().getSelectedRow(), 2);
    EXPECT_EQ (b.getSelectedFamily(), 2);
    EXPECT_EQ (focusedTile(), -1);
    EXPECT_EQ (b.getVisibleOrder(), (std::vector<int> { 5, 6, 7, 8, 9 }));

    // Escape still closes from there.
    displaytest::sendKey (XK_Escape);
    EXPECT_FALSE (b.isVisible());
    EXPECT_EQ (closes, 1);
}

TEST_F (DrawPresetBrowserDisplayTest, EscapeFromAFocusedTileCloses)
{
    auto& b = makeBrowser();
    b.getTile (3).grabKeyboardFocus();
    displaytest::sendKey (XK_Escape);
    EXPECT_FALSE (b.isVisible());
    EXPECT_EQ (closes, 1);
    EXPECT_TRUE (selections.empty());
}

TEST_F (DrawPresetBrowserDisplayTest, TheHighlightFollowsTheCurrentShapeWhileShowing)
{
    auto& b = makeBrowser();
    current = 33;
    // The change of `current` is not announced to the browser, so the test waits for it to read
    // the getter again.
    EXPECT_TRUE (qltest::pumpUntil ([&] { return b.getTile (33).getToggleState(); }, 2000));

    b.setVisible (false);
    current = 34;
    // Nothing is expected to happen, so there is no condition to wait for and a fixed time has to
    // pass instead.
    qltest::pumpMessages (600);
    EXPECT_TRUE (b.getTile (33).getToggleState()) << "hidden: not refreshed";

    b.setVisible (true);
    EXPECT_TRUE (qltest::pumpUntil ([&] { return b.getTile (34).getToggleState(); }, 2000));
    EXPECT_FALSE (b.getTile (33).getToggleState());
}

TEST_F (DrawPresetBrowserDisplayTest, RealClicksPickPinAndClose)
{
    auto& b = makeBrowser (pinsFile);

    click (centreOf (b.getTile (4)));
    EXPECT_EQ (selections, std::vector<int> { 4 });
    EXPECT_TRUE (b.getTile (4).getToggleState());

    // The pin button takes its own click: pinned, moved to the front, nothing applied.
    click (centreOf (b.getTile (6).pinButton));
    EXPECT_EQ (selections, std::vector<int> { 4 });
    EXPECT_TRUE (b.getTile (6).pinButton.getToggleState());
    EXPECT_EQ (b.getVisibleOrder().front(), 6);
    juce::StringArray inFile;
    ASSERT_TRUE (QLDrawPresetBrowser::loadPins (pinsFile, inFile));
    // Pins are stored by shape id, not by index.
    EXPECT_EQ (inFile, juce::StringArray (QLDraw::factoryShapes()[6].id));

    // A double-click on the current tile: its clicks pick it, the double-click closes.
    const auto tile = centreOf (b.getTile (4));
    click (tile);
    click (tile);
    EXPECT_FALSE (b.isVisible());
    EXPECT_EQ (closes, 1);
    // Accepts whatever number of picks the two clicks cause, as long as each is shape 4.
    for (const int k : selections)
        EXPECT_EQ (k, 4);
    EXPECT_EQ (alerts, 0);
}

TEST_F (DrawPresetBrowserDisplayTest, AFailedPinShowsTheWarningOverTheBrowser)
{
    ASSERT_TRUE (pinsFile.getParentDirectory().createDirectory().wasOk());
    // Content that the pin code must refuse and leave unchanged, as the last check confirms.
    const juce::String unusable = "<VeltraceDrawShapePins version=\"2\"/>";
    ASSERT_TRUE (pinsFile.replaceWithText (unusable));
    auto& b = makeBrowser (pinsFile, false);

    click (centreOf (b.getTile (0).pinButton));
    juce::AlertWindow* alert = nullptr;
    // The warning opens asynchronously; the assignment inside the condition keeps the pointer for
    // the checks that follow.
    ASSERT_TRUE (qltest::pumpUntil ([&] { return (alert = findAlertWindow()) != nullptr; }, 3000));

    EXPECT_EQ (alert->getName(), "Shape pins");
    // Two pixels allow for rounding when the two centres are computed.
    EXPECT_LE (alert->getScreenBounds().getCentre().getDistanceFrom (b.getScreenBounds().getCentre()), 2)
        << "shown over the browser";

    alert->exitModalState (0);
    // The alert goes away through the message loop, so `alert` must not be used after this point.
    EXPECT_TRUE (qltest::pumpUntil ([] { return findAlertWindow() == nullptr; }, 3000));
    EXPECT_FALSE (b.getTile (0).pinButton.getToggleState());
    EXPECT_EQ (pinsFile.loadFileAsString(), unusable);
}
