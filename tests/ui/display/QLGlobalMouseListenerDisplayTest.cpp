#include "core/QLConstants.h"
#include "core/QLManager.h"
#include "core/QLMidiMappingsManager.h"
#include "core/QLProcessor.h"
#include "presets/QLLibraryManager.h"
#include "ui/foundation/QLDriveSlotButtons.h"
#include "ui/foundation/QLGlobalMouseListener.h"
#include "ui/foundation/QLTextButton.h"
#include "ui/sequencer/QLRangeBar.h"
#include "ui/sequencer/QLSequencerModeComponent.h"

#include "QLDisplayTestSupport.h"
#include "QLTestSupport.h"

#include <memory>
#include <vector>

// Xlib's event-type macro hides the framework's key class.
#undef KeyPress

namespace menutest
{
    using Mods = juce::ModifierKeys;

    /** Registers a listener with the desktop for the scope. */
    struct ScopedDesktopListener
    {
        // Keeps a reference, so the listener must outlive this object; declare it before the
        // registration.
        explicit ScopedDesktopListener (juce::MouseListener& l)
            : listener (l)
        {
            juce::Desktop::getInstance().addGlobalMouseListener (&listener);
        }
        ~ScopedDesktopListener() { juce::Desktop::getInstance().removeGlobalMouseListener (&listener); }

        juce::MouseListener& listener;
    };

    /** A plain child with a component ID. */
    std::unique_ptr<juce::Component> makeControl (const juce::String& id, juce::Rectangle<int> bounds)
    {
        auto c = std::make_unique<juce::Component>();
        c->setComponentID (id);
        c->setBounds (bounds);
        return c;
    }

    /** Stands in for a drive slot: a power text button, a toggling menu button and a value control. */
    struct DriveSlot : public juce::Component, public QLDriveSlotButtons
    {
        DriveSlot()
        {
            power.setComponentID (QLControlIDs::drive1State);
            menuButton.setComponentID ("driveMenu1");
            value.setComponentID (QLControlIDs::drive1Value);
            power.setBounds (0, 0, 40, 40);
            menuButton.setBounds (50, 0, 40, 40);
            value.setBounds (100, 0, 40, 40);
            addAndMakeVisible (power);
            addAndMakeVisible (menuButton);
            addAndMakeVisible (value);
            // Counts calls in place of opening a selector, so a test can tell whether the listener
            // ran the action.
            action = [this] { ++menuClicks; };
        }

        // The interface is const but returns a mutable component, hence the cast on a member of
        // this object.
        juce::Component* getPowerTextButton() const noexcept override { return const_cast<juce::TextButton*> (&power); }
        juce::Button* getMenuButton() const noexcept override { return const_cast<juce::TextButton*> (&menuButton); }
        const std::function<void()>& getMenuAction() const noexcept override { return action; }

        juce::TextButton power, menuButton;
        juce::Component value;
        std::function<void()> action;
        int menuClicks = 0;
    };

    /** The visible menu window inside an editor, or null. */
    juce::Component* findMenuWindow (juce::Component& editor)
    {
        for (auto* child : editor.getChildren())
            if (child->getName() == "menu" && child->isVisible())
                return child;
        return nullptr;
    }

    /** The header and item texts of a menu, in order. */
    juce::StringArray texts (const juce::PopupMenu* menu)
    {
        juce::StringArray result;
        if (menu == nullptr)
            return result;

        for (juce::PopupMenu::MenuItemIterator it (*menu); it.next();)
        {
            const auto& item = it.getItem();
            result.add (item.text);
            EXPECT_TRUE (item.isSectionHeader || (item.isEnabled && item.isTicked)) << item.text;
        }
        return result;
    }

    // Passed as the touch check so that injected mouse events are treated as touches.
    bool alwaysTouch (const juce::MouseEvent&)
    {
        return true;
    }

    /** A top-level stand-in editor on the desktop holding children with the real control IDs, and a
        processor for the manager. */
    class MenuTest : public displaytest::FocusedWindowTest
    {
    protected:
        void SetUp() override
        {
            parkPointer();
            displaytest::FocusedWindowTest::SetUp();
            for (auto& c : controls)
                window.addAndMakeVisible (*c);
            // Index 3 is the place of the range bar in the initialiser of `controls`; inserting an
            // entry before it there means changing this too.
            rangeBar = controls[3].get();
        }

        void TearDown() override
        {
            // The menus are dismissed and their callbacks run while the listener and the controls
            // still exist.
            juce::PopupMenu::dismissAllActiveMenus();
            qltest::pumpMessages (30);
            // The check is shared by the whole process, so one left in place would make mouse
            // presses in later tests count as touches.
            QLTouchAndHold::setTouchCheck (nullptr);
            displaytest::FocusedWindowTest::TearDown();
        }

        /** Moves the server's pointer away from every test window: its own motion events would
            release the presses the tests send. */
        static void parkPointer()
        {
            auto* display = XOpenDisplay (nullptr);
            ASSERT_NE (display, nullptr);
            XTestFakeMotionEvent (display, -1, 1500, 1100, CurrentTime);
            XFlush (display);
            XCloseDisplay (display);
            qltest::pumpMessages (20);
        }

        // Searches the direct children of the window; an empty ID finds the first child without
        // one. If none matches, the failure is recorded and the window is returned so that the
        // reference is still valid.
        juce::Component& control (const juce::String& id)
        {
            for (auto* child : window.getChildren())
                if (child->getComponentID() == id)
                    return *child;
            ADD_FAILURE() << id;
            return window;
        }

        /** One mouse event through the top-level's peer at a point of c. */
        void send (juce::Component& top, juce::Component& c, juce::Point<int> local, Mods mods)
        {
            auto* peer = top.getPeer();
            ASSERT_NE (peer, nullptr);
            // The point is given relative to c and converted to the top-level window, because the
            // peer takes window coordinates. The framework then decides which component is hit.
            const auto pos = top.getLocalPoint (&c, local).toFloat();
            // Each event is 5 ms later than the last, so the times rise whatever the real clock
            // does.
            time += 5;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pos, mods,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    time);
        }

        void send (juce::Component& c, juce::Point<int> local, Mods mods) { send (window, c, local, mods); }

        /** Move, press and release with a button and optional extra modifiers. */
        void clickWith (juce::Component& top, juce::Component& c, juce::Point<int> local, int button, int extra = 0)
        {
            // Events take their keyboard modifiers from the framework's current state.
            const auto keys = Mods::currentModifiers;
            // Set for the three events and restored afterwards, so a held shift does not leak into
            // the next click.
            Mods::currentModifiers = keys.withFlags (extra);
            // The first event moves the mouse onto the control, the second presses and the third
            // releases. The extra modifiers stay set throughout.
            send (top, c, local, Mods (extra));
            send (top, c, local, Mods (button | extra));
            send (top, c, local, Mods (extra));
            Mods::currentModifiers = keys;
            // Gives the menu time to open before the caller looks for it.
            qltest::pumpMessages (10);
        }

        void rightClick (juce::Component& c, juce::Point<int> local = { 5, 5 }, int extra = 0)
        {
            clickWith (window, c, local, Mods::rightButtonModifier, extra);
        }

        /** Picks a menu item by its text with the keyboard, then lets its result run. */
        void choose (const juce::String& text, bool runResult = true)
        {
            auto* menuWindow = findMenuWindow (window);
            ASSERT_NE (menuWindow, nullptr);
            auto items = texts (listener.getMenu());
            items.remove (0); // the header cannot be highlighted
            const auto index = items.indexOf (text);
            ASSERT_GE (index, 0) << text;

            // Nothing is highlighted at first, so index 0 takes one press. In a menu of header,
            // "Learn MIDI CC" and "CLEAR PRESET", the last has index 1 and takes two.
            for (int i = 0; i <= index; ++i)
                menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
            menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

            if (runResult)
                qltest::pumpMessages (30);
        }

        QLMidiMappingsManager& mappings() { return processor.getManager().getMidiMappingsManager(); }
        QLLibraryManager& library() { return processor.getManager().getLibraryManager(); }

        // Returns the mapping index of a control ID, or -1 when the mappings do not contain it.
        static int indexOf (const juce::String& id)
        {
            for (int i = 0; i < QLMidiMappingsManager::numMappings; ++i)
                if (QLMidiMappingsManager::getControlId (i) == id)
                    return i;
            return -1;
        }

        // Declaration order matters: the listener needs the processor, and the registration needs
        // the listener. Destruction runs in reverse, so the listener leaves the desktop before it
        // is destroyed.
        QLProcessor processor;
        QLGlobalMouseListener listener { processor.getManager(), window };
        ScopedDesktopListener registration { listener };
        juce::int64 time = juce::Time::currentTimeMillis();

        // Filled by a lambda that is called at once, after `processor` exists, since the range bar
        // needs its manager. SetUp adds the children to the window later.
        std::vector<std::unique_ptr<juce::Component>> controls = [this]
        {
            std::vector<std::unique_ptr<juce::Component>> v;
            // A real range bar, where the others are plain components: the click position within
            // it decides between the start and the end menu.
            auto bar = std::make_unique<QLRangeBar> (processor.getManager(), juce::Range<juce::uint8> (0, 15), true);
            bar->setComponentID (QLControlIDs::sequenceRangeBar);
            bar->setBounds (10, 60, 200, 20);
            v.push_back (makeControl ({}, { 10, 10, 40, 40 }));
            v.push_back (makeControl ("Not_A_Control", { 60, 10, 40, 40 }));
            v.push_back (makeControl (QLControlIDs::dryWet, { 110, 10, 40, 40 }));
            v.push_back (std::move (bar));
            // The array index counts from 0 and the ID from 1, so index 2 is "Quick_Preset_3".
            v.push_back (makeControl (QLControlIDs::quickPreset[2], { 10, 100, 40, 40 }));
            v.push_back (makeControl (QLControlIDs::clearAllQuickPresets, { 60, 100, 40, 40 }));
            v.push_back (makeControl (QLControlIDs::drive1Value, { 110, 100, 40, 40 }));
            v.push_back (makeControl (QLControlIDs::drive2Value, { 160, 100, 40, 40 }));
            v.push_back (makeControl (QLControlIDs::effectControlIds[1][6], { 210, 100, 40, 40 }));
            v.push_back (makeControl (QLControlIDs::freeze, { 260, 100, 40, 40 }));
            v.push_back (makeControl (QLControlIDs::instant, { 310, 100, 40, 40 }));
            return v;
        }();
        // Points into `controls` and does not own the bar; it is null until SetUp has run.
        juce::Component* rangeBar = nullptr;
    };
} // namespace menutest

using menutest::MenuTest;
using Mods = juce::ModifierKeys;

TEST_F (MenuTest, RightClickOpensTheMenuOfTheClickedControl)
{
    struct Case
    {
        const char* id; // null: the editor's own background
        juce::Point<int> at;
        int button;
        juce::StringArray expected; // empty: no menu
    };

    // Titles are the IDs in capitals with spaces for underscores. The bar is 200 pixels wide and
    // changes over at its middle: x = 99 belongs to the start and x = 100 to the end.
    const Case cases[] = {
        { nullptr, { 400, 400 }, Mods::rightButtonModifier, {} },
        { "", { 5, 5 }, Mods::rightButtonModifier, {} },
        { "Not_A_Control", { 5, 5 }, Mods::rightButtonModifier, {} },
        { "Dry_Wet", { 5, 5 }, Mods::leftButtonModifier, {} },
        { "Dry_Wet", { 5, 5 }, Mods::rightButtonModifier, { "DRY WET", "Learn MIDI CC" } },
        { "Sequence_Range_Bar", { 10, 5 }, Mods::rightButtonModifier, { "SEQUENCE START", "Learn MIDI CC" } },
        { "Sequence_Range_Bar", { 99, 5 }, Mods::rightButtonModifier, { "SEQUENCE START", "Learn MIDI CC" } },
        { "Sequence_Range_Bar", { 100, 5 }, Mods::rightButtonModifier, { "SEQUENCE END", "Learn MIDI CC" } },
        { "Sequence_Range_Bar", { 190, 5 }, Mods::rightButtonModifier, { "SEQUENCE END", "Learn MIDI CC" } },
        { "Quick_Preset_3", { 5, 5 }, Mods::rightButtonModifier, { "QUICK PRESET 3", "Learn MIDI CC" } },
        { "Clear_All_Quick_Presets",
          { 5, 5 },
          Mods::rightButtonModifier,
          { "CLEAR ALL QUICK PRESETS", "Learn MIDI CC" } },
        { "Effect2_Crush_Depth", { 5, 5 }, Mods::rightButtonModifier, { "EFFECT2 CRUSH DEPTH", "Learn MIDI CC" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id == nullptr ? "background" : c.id);
        auto& target = c.id == nullptr ? window : control (c.id);
        // A refused click must leave the listener's menu object untouched. Comparing with the
        // pointer from before works even when an earlier case has already created a menu.
        const auto* before = listener.getMenu();

        clickWith (window, target, c.at, c.button);

        if (c.expected.isEmpty())
        {
            EXPECT_EQ (menutest::findMenuWindow (window), nullptr);
            EXPECT_EQ (listener.getMenu(), before);
        }
        else
        {
            EXPECT_NE (menutest::findMenuWindow (window), nullptr);
            EXPECT_EQ (menutest::texts (listener.getMenu()), c.expected);
        }

        // Closed after each case, or the next one would find this menu still showing.
        juce::PopupMenu::dismissAllActiveMenus();
        qltest::pumpMessages (30);
    }
}

TEST_F (MenuTest, MappedControlOffersRemovalAndRemoves)
{
    const auto index = indexOf (QLControlIDs::dryWet);
    // With a controller assigned, the menu offers removal in place of learning.
    mappings().setControllerCC (index, 20);

    rightClick (control (QLControlIDs::dryWet));
    EXPECT_EQ (menutest::texts (listener.getMenu()), juce::StringArray ({ "DRY WET", "Remove MIDI CC" }));

    choose ("Remove MIDI CC");
    EXPECT_EQ (mappings().getMapping (index).cc, QLMidiMapping::unassigned);
    EXPECT_FALSE (mappings().isLearning());
}

// The learn item is offered for each of these controls; what differs is whether choosing it starts
// a learn.
TEST_F (MenuTest, LearnStartsOnlyForLearnableControls)
{
    struct Case
    {
        juce::String id;
        bool learns;
    };

    const Case cases[] = {
        { QLControlIDs::drive1Value, true },
        { QLControlIDs::drive2Value, false },
        { QLControlIDs::effectControlIds[1][6], false },
        { QLControlIDs::dryWet, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        // Without this, a learn started by the previous case would still be running and hide a
        // control that starts none.
        mappings().clearMidiAssignment (0); // ends any learn
        rightClick (control (c.id));
        choose ("Learn MIDI CC");

        EXPECT_EQ (mappings().isLearning(), c.learns);
        if (c.learns)
        {
            // Learning must also aim at the clicked control, not merely be active.
            EXPECT_EQ (mappings().getLearnControlIndex(), indexOf (c.id));
        }
    }
}

TEST_F (MenuTest, ClearPresetOnOccupiedSlotIsOneUndoStep)
{
    // Clicking an empty slot fills it, which is what makes the menu offer to clear it.
    library().quickPresetClicked (2);
    ASSERT_TRUE (library().getQuickPresetStates()[2].occupied);
    auto& history = processor.getManager().getUndoHistory();
    // Counted after the slot was filled, so the check below sees the entries added by the clearing
    // alone.
    const auto entries = history.getNumEntries();

    rightClick (control (QLControlIDs::quickPreset[2]));
    EXPECT_EQ (menutest::texts (listener.getMenu()),
               juce::StringArray ({ "QUICK PRESET 3", "Learn MIDI CC", "CLEAR PRESET" }));

    choose ("CLEAR PRESET");
    EXPECT_FALSE (library().getQuickPresetStates()[2].occupied);
    EXPECT_FALSE (mappings().isLearning());
    EXPECT_EQ (history.getNumEntries(), entries + 1);

    // A single undo has to bring the preset back, which confirms that the clearing was recorded as
    // one step.
    history.undo();
    EXPECT_TRUE (library().getQuickPresetStates()[2].occupied);
}

TEST_F (MenuTest, ResultAfterItsControlIsGoneDoesNothing)
{
    library().quickPresetClicked (2);
    auto& slot = control (QLControlIDs::quickPreset[2]);

    rightClick (slot);
    // The choice is made but its result is not delivered yet.
    choose ("CLEAR PRESET", false);

    // The result is delivered later; the control goes first.
    for (auto& c : controls)
        if (c.get() == &slot)
            c.reset();
    qltest::pumpMessages (40);

    // The slot is still filled: the result arrived after its control had gone and was dropped.
    EXPECT_TRUE (library().getQuickPresetStates()[2].occupied);
}

TEST_F (MenuTest, ResultAfterItsEditorIsGoneDoesNothing)
{
    // Held by pointer so that it can be deleted in the middle of the test, while its child, its
    // listener and the registration live on until the end.
    auto other = std::make_unique<juce::Component>();
    auto slot = menutest::makeControl (QLControlIDs::drive1Value, { 10, 10, 40, 40 });
    other->addAndMakeVisible (*slot);
    other->setBounds (150, 150, 300, 200);
    other->addToDesktop (0);
    other->setVisible (true);
    QLGlobalMouseListener otherListener (processor.getManager(), *other);
    menutest::ScopedDesktopListener otherRegistration (otherListener);

    clickWith (*other, *slot, { 5, 5 }, Mods::rightButtonModifier);
    auto* menuWindow = menutest::findMenuWindow (*other);
    ASSERT_NE (menuWindow, nullptr);
    // One press skips the header and lands on the learn item.
    menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menuWindow->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    // Deleted between the choice and its delivery. The control used here is a learnable one, so a
    // result that still ran would show up as an active learn.
    other.reset();
    qltest::pumpMessages (40);

    EXPECT_FALSE (mappings().isLearning());
}

TEST_F (MenuTest, OnlyTheEditorThatWasClickedOpensAMenu)
{
    juce::Component other;
    // This local hides the fixture's function of the same name, which is why the click below goes
    // through `this`.
    auto control = menutest::makeControl (QLControlIDs::dryWet, { 10, 10, 40, 40 });
    other.addAndMakeVisible (*control);
    other.setBounds (950, 100, 300, 200);
    other.addToDesktop (0);
    other.setVisible (true);
    // Both listeners are registered with the desktop and hear the same clicks, so each has to
    // ignore a click outside its own editor.
    QLGlobalMouseListener otherListener (processor.getManager(), other);
    menutest::ScopedDesktopListener otherRegistration (otherListener);

    rightClick (this->control (QLControlIDs::dryWet));

    EXPECT_NE (menutest::findMenuWindow (window), nullptr);
    EXPECT_EQ (menutest::findMenuWindow (other), nullptr);
    EXPECT_NE (listener.getMenu(), nullptr);
    // No menu was even built for the other editor, not just none shown.
    EXPECT_EQ (otherListener.getMenu(), nullptr);

    juce::PopupMenu::dismissAllActiveMenus();
    qltest::pumpMessages (30);
    other.removeFromDesktop();
}

TEST_F (MenuTest, ModeChooserOpensItsOwnPopupUnlessShiftIsHeld)
{
    QLSequencerModeComponent chooser (processor.getManager().getSequencer());
    chooser.setBounds (400, 10, 80, 80);
    window.addAndMakeVisible (chooser);
    int picks = 0;
    chooser.onModeSelected = [&picks] (QLSequencerMode) { ++picks; };

    // On the arrow button and on the icon below it.
    for (const auto at : { juce::Point<int> (40, 20), juce::Point<int> (40, 60) })
    {
        SCOPED_TRACE (at.toString());
        rightClick (chooser, at);
        EXPECT_TRUE (chooser.isPopupShowing());
        EXPECT_EQ (menutest::findMenuWindow (window), nullptr);
        // Null holds because no menu has been built in this test yet. The loop with plain clicks
        // therefore has to come before the loop with shift.
        EXPECT_EQ (listener.getMenu(), nullptr);

        // Calling this while the popup is open closes it, leaving the chooser ready for the next
        // position.
        chooser.showPopup();
        EXPECT_FALSE (chooser.isPopupShowing());
        qltest::pumpMessages (20);
    }

    for (const auto at : { juce::Point<int> (40, 20), juce::Point<int> (40, 60) })
    {
        SCOPED_TRACE (at.toString());
        // Shift bypasses the chooser's own popup and gives the MIDI menu.
        rightClick (chooser, at, Mods::shiftModifier);
        EXPECT_FALSE (chooser.isPopupShowing());
        EXPECT_NE (menutest::findMenuWindow (window), nullptr);
        EXPECT_EQ (menutest::texts (listener.getMenu()), juce::StringArray ({ "FLOW MODE", "Learn MIDI CC" }));
        juce::PopupMenu::dismissAllActiveMenus();
        qltest::pumpMessages (30);
    }
    EXPECT_EQ (picks, 0);
}

TEST_F (MenuTest, RightClickOnTheRangeBarOpensNoUndoStep)
{
    auto& history = processor.getManager().getUndoHistory();
    const auto position = history.getPosition();
    const auto range = processor.getManager().getSequencer().getSequenceRange();

    // x = 150 is in the right half, the end handle's side. The bar itself also receives this press
    // and must not treat it as the start of a drag, which would open a transaction or move the
    // range.
    rightClick (*rangeBar, { 150, 10 });
    EXPECT_FALSE (history.isTransactionOpen());
    EXPECT_EQ (history.getPosition(), position);
    EXPECT_EQ (processor.getManager().getSequencer().getSequenceRange(), range);
    EXPECT_EQ (menutest::texts (listener.getMenu()), juce::StringArray ({ "SEQUENCE END", "Learn MIDI CC" }));
}

TEST_F (MenuTest, DrivePowerButtonOpensTheSelector)
{
    // A local child of the window; its destructor removes it from the window when the test ends.
    menutest::DriveSlot slot;
    slot.setBounds (400, 200, 150, 40);
    window.addAndMakeVisible (slot);

    struct Case
    {
        juce::Component* target;
        bool selectorOpen;
        int extra;
        int menuClicks;
        const char* header; // null: no menu
    };

    // A plain right-click on the power button runs the slot's menu action once, or does nothing if
    // the selector is already open. With shift, or on the value control, the MIDI menu opens
    // instead.
    const Case cases[] = {
        { &slot.power, false, 0, 1, nullptr },
        { &slot.power, true, 0, 0, nullptr },
        { &slot.power, false, Mods::shiftModifier, 0, "DRIVE1 STATE" },
        { &slot.value, false, 0, 0, "DRIVE1 VALUE" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.target->getComponentID() + (c.selectorOpen ? " open" : "") + (c.extra != 0 ? " shift" : ""));
        slot.menuClicks = 0;
        // The toggle state of the menu button is what marks the selector as open. It is set
        // without notification so that no click handler runs.
        slot.menuButton.setToggleState (c.selectorOpen, juce::dontSendNotification);
        const auto* before = listener.getMenu();

        rightClick (*c.target, { 5, 5 }, c.extra);

        EXPECT_EQ (slot.menuClicks, c.menuClicks);
        if (c.header == nullptr)
        {
            EXPECT_EQ (menutest::findMenuWindow (window), nullptr);
            EXPECT_EQ (listener.getMenu(), before);
        }
        else
        {
            EXPECT_NE (menutest::findMenuWindow (window), nullptr);
            EXPECT_EQ (menutest::texts (listener.getMenu()), juce::StringArray ({ c.header, "Learn MIDI CC" }));
        }

        juce::PopupMenu::dismissAllActiveMenus();
        qltest::pumpMessages (30);
    }
}

// The time is bounded from both sides: no menu well before the hold time, and a menu within two
// seconds after the first pump.
TEST_F (MenuTest, LongTouchPressOpensTheMenuAfterTheHoldTime)
{
    QLTouchAndHold::setTouchCheck (menutest::alwaysTouch);
    auto& target = control (QLControlIDs::dryWet);

    send (target, { 5, 5 }, Mods());
    // Taken before the press: the hold timer starts inside it, however long the delivery takes.
    const auto start = juce::Time::getMillisecondCounter();
    send (target, { 5, 5 }, Mods (Mods::leftButtonModifier));

    // The press alone must start the timer, before messages are pumped.
    EXPECT_TRUE (listener.getTouchAndHold().isTimerRunning());
    qltest::pumpMessages (600);

    // A loaded machine may return from the pump late; the menu is only required to be absent well before
    // the hold time. The framework's timers may fire early by the timer thread's last wait (it counts the
    // time since its previous round), so the bounds allow a margin.
    const auto menuSeen = menutest::findMenuWindow (window) != nullptr;
    constexpr int timerMargin = 100;
    // If the pump returned too late, the menu may rightly be open already, so the check is skipped
    // instead of failing.
    if ((int) (juce::Time::getMillisecondCounter() - start) < QLTouchAndHold::defaultHoldTime - timerMargin)
    {
        EXPECT_FALSE (menuSeen) << "not before the hold time";
    }

    EXPECT_TRUE (qltest::pumpUntil ([&] { return menutest::findMenuWindow (window) != nullptr; }, 2000));
    EXPECT_GE ((int) (juce::Time::getMillisecondCounter() - start), QLTouchAndHold::defaultHoldTime - timerMargin);
    EXPECT_EQ (menutest::texts (listener.getMenu()), juce::StringArray ({ "DRY WET", "Learn MIDI CC" }));

    // Ends the press, so that the mouse is not left held down for the next test.
    send (target, { 5, 5 }, Mods());
}

TEST_F (MenuTest, LongPressIsDroppedOrRefused)
{
    struct Case
    {
        const char* name;
        juce::String id;
        bool touch;
        int drag;         // pixels moved while held
        int releaseAfter; // ms, 0: held on
        bool opens;
    };

    // The press survives a move of 8 pixels and is dropped at 9. A release after 300 ms comes
    // before the hold time, and the two last controls refuse the long press altogether.
    const Case cases[] = {
        { "held", QLControlIDs::dryWet, true, 0, 0, true },
        { "mouse", QLControlIDs::dryWet, false, 0, 0, false },
        { "8 pixel drag", QLControlIDs::dryWet, true, 8, 0, true },
        { "9 pixel drag", QLControlIDs::dryWet, true, 9, 0, false },
        { "early release", QLControlIDs::dryWet, true, 0, 300, false },
        { "Freeze", QLControlIDs::freeze, true, 0, 0, false },
        { "Instant", QLControlIDs::instant, true, 0, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Null puts the default check back, under which an injected mouse press is not a touch.
        QLTouchAndHold::setTouchCheck (c.touch ? menutest::alwaysTouch : nullptr);
        auto& target = control (c.id);

        send (target, { 5, 5 }, Mods());
        send (target, { 5, 5 }, Mods (Mods::leftButtonModifier));
        if (c.drag > 0)
            send (target, { 5, 5 + c.drag }, Mods (Mods::leftButtonModifier));
        if (c.releaseAfter > 0)
        {
            qltest::pumpMessages (c.releaseAfter);
            send (target, { 5, 5 }, Mods());
        }

        // Longer than the hold time, since the "held" case must have its menu by the end and the
        // refused cases must have had the full chance to open one.
        qltest::pumpMessages (1300);
        EXPECT_EQ (menutest::findMenuWindow (window) != nullptr, c.opens);

        // Releases at the point where the press ended up. After an early release this is just a
        // move without a button.
        send (target, { 5, 5 + c.drag }, Mods());
        juce::PopupMenu::dismissAllActiveMenus();
        qltest::pumpMessages (30);
    }
}

TEST_F (MenuTest, TextButtonWithItsOwnLongPressKeepsIt)
{
    QLTouchAndHold::setTouchCheck (menutest::alwaysTouch);
    QLTextButton button;
    // An ID that has a menu, so without the button's own long press the listener would open one
    // here.
    button.setComponentID (QLControlIDs::quickPreset[0]);
    button.longPressEnabled = true;
    int ownLongPresses = 0;
    button.onLongPress = [&] (const juce::MouseEvent*) { ++ownLongPresses; };
    button.setBounds (400, 300, 60, 30);
    window.addAndMakeVisible (button);

    send (button, { 5, 5 }, Mods());
    send (button, { 5, 5 }, Mods (Mods::leftButtonModifier));
    qltest::pumpMessages (1300);

    // One hold gives one call to the button's handler and leaves the listener out.
    EXPECT_EQ (ownLongPresses, 1);
    EXPECT_EQ (menutest::findMenuWindow (window), nullptr);
    // Sent while the button still exists, so the press ends before its destructor runs.
    send (button, { 5, 5 }, Mods());
}

TEST_F (MenuTest, PressedControlDeletedDuringTheHoldIsDropped)
{
    QLTouchAndHold::setTouchCheck (menutest::alwaysTouch);
    auto pressed = menutest::makeControl (QLControlIDs::dryWet, { 400, 300, 40, 40 });
    window.addAndMakeVisible (*pressed);

    send (*pressed, { 5, 5 }, Mods());
    send (*pressed, { 5, 5 }, Mods (Mods::leftButtonModifier));
    // Part of the hold has passed and the timer is still running when the control is deleted.
    qltest::pumpMessages (200);
    pressed.reset();

    qltest::pumpMessages (1300);
    EXPECT_EQ (menutest::findMenuWindow (window), nullptr);
    // The stored press refers to the deleted control, so it has to be discarded as well as not
    // acted on.
    EXPECT_EQ (listener.getTouchAndHold().getStoredEvent(), nullptr);
    // The control can no longer convert coordinates, so the release is sent through the window at
    // (420, 320), inside the area the control had covered.
    send (window, { 420, 320 }, Mods());
}
