// The application run whole in this process, through the framework's entry, with menus open when it
// is asked to quit. The framework's message loop runs only once a process: every case is its own
// ctest process.

#include "../QLStandaloneTestSupport.h"
#include "core/QLXmlGuard.h"
#include "ui/foundation/QLEditor.h"
#include "ui/panels/QLHeaderPanel.h"

#include <gtest/gtest.h>

namespace
{
    // Which menus or modal components a case opens before it asks to quit. openMenus() turns each
    // value into calls, and expectedModal() gives the number of modal components it must lead to.
    enum class Opened
    {
        nothing,
        popupMenu,
        comboBoxPopup,
        rightClickMenu,
        several
    };

    // The two ways to quit differ in what the test expects: with menus open, a system request
    // reaches shutdown later and with none left modal, while the close button reaches it at once
    // with them still counted.
    enum class Quit
    {
        systemRequest,
        closeButton
    };

    // One run of the application. The name also becomes the suffix of the test's name, so it must
    // be unique and hold only characters that GoogleTest accepts there.
    struct Case
    {
        Opened opened;
        Quit quit;
        const char* name;
    };

    // GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
    // Case.
    void PrintTo (const Case& c, std::ostream* os)
    {
        *os << c.name;
    }

    /** What the run saw, read by the test once the framework's entry has returned. */
    struct Record
    {
        // The counts start at -1, which no real count can be, so a run that never got as far as
        // asking to quit or shutting down can't pass for one with 0 open.
        int modalBeforeQuit = -1;
        int modalAtShutdown = -1;
        double requestedAtMs = 0.0;
        double shutdownAtMs = 0.0;
        bool focused = false;
        int reopened = 0;
    };

    // The framework builds the application through a plain function pointer that takes no
    // arguments, so the fixture and TestApp share their data through these variables. SetUp() must
    // fill them before main() runs.
    Record record;
    Case current;
    standalonetest::FakeMidiInputs* fakeInputs = nullptr;
    juce::File stateFile;
    // The editor only gets these as children; they are owned here, because they must outlive
    // openMenus(). They are destroyed on a retry or in TearDown().
    std::unique_ptr<juce::ComboBox> comboBox;
    std::unique_ptr<juce::Component> modalPanel;

    int expectedModal (Opened opened)
    {
        // For example, several gives 2 (the modal panel and the combo box's popup), and
        // rightClickMenu gives 1.
        return opened == Opened::nothing ? 0 : opened == Opened::several ? 2 : 1;
    }

    int numModal()
    {
        return juce::ModalComponentManager::getInstance()->getNumModalComponents();
    }

    double now()
    {
        return juce::Time::getMillisecondCounterHiRes();
    }

    void openPopupMenu (QLEditor& editor)
    {
        juce::PopupMenu menu;
        menu.addItem (1, "One");
        menu.addItem (2, "Two");
        // The callback runs when the menu is dismissed, which here is during the quit. The safe
        // pointer turns null if the editor is deleted first, so the check shows that the menu's
        // callback came while the editor still existed.
        juce::Component::SafePointer<QLEditor> safe (&editor);
        menu.showMenuAsync (
            juce::PopupMenu::Options().withParentComponent (&editor).withTargetComponent (editor.getHeaderPanel()),
            [safe] (int) { EXPECT_NE (safe.getComponent(), nullptr); });
    }

    void openComboBoxPopup (QLEditor& editor)
    {
        comboBox = std::make_unique<juce::ComboBox>();
        // Item ids count up from 1, because a ComboBox keeps 0 for "nothing selected".
        comboBox->addItemList ({ "First", "Second", "Third" }, 1);
        comboBox->setBounds (20, 20, 200, 30);
        editor.addAndMakeVisible (*comboBox);
        comboBox->showPopup();
    }

    // Feeds the events in at the window's peer, so they take the same path through the component
    // tree as those of a real mouse.
    void rightClick (juce::Component& window, juce::Component& target)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        // The peer takes positions relative to the window, so the target's centre is converted
        // from its own coordinates first.
        const auto pos = window.getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
        auto time = juce::Time::currentTimeMillis();
        // Three events make one click: a move with no button, the press of the right button and
        // its release. Each is stamped 10 ms after the one before, so time moves forward between
        // them.
        for (const int mods : std::initializer_list<int> { 0, juce::ModifierKeys::rightButtonModifier, 0 })
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, pos, juce::ModifierKeys (mods),
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    time += 10);
    }

    void openRightClickMenu (QLStandaloneWindow& window, QLEditor& editor)
    {
        // The menu comes from the control's own handling of the click. If the control isn't found,
        // the assertion returns from this helper only; the run goes on and still quits.
        auto* control = standalonetest::findById (editor, "Bypass");
        ASSERT_NE (control, nullptr);
        rightClick (window, *control);
    }

    void openModalPanel (QLEditor& editor)
    {
        modalPanel = std::make_unique<juce::Component>();
        modalPanel->setBounds (100, 100, 200, 100);
        editor.addAndMakeVisible (*modalPanel);
        // The panel becomes modal without taking the keyboard focus.
        modalPanel->enterModalState (false);
    }

    class TestApp : public QLStandaloneApp
    {
    public:
        TestApp()
            : QLStandaloneApp (standalonetest::fakeOptions (fakeInputs, stateFile))
        {
        }

        void initialise (const juce::String& commandLine) override
        {
            // The base class comes first, since waitForFocus() uses the window at once.
            QLStandaloneApp::initialise (commandLine);
            // 150 further attempts, 20 ms apart, give the window about 3 seconds to get the focus.
            waitForFocus (150);
        }

        void shutdown() override
        {
            // Both values are taken before the base class shuts down, so its own clean-up can't
            // alter them.
            record.shutdownAtMs = now();
            record.modalAtShutdown = numModal();
            QLStandaloneApp::shutdown();
        }

    private:
        /** Menus close when the process is in the background: bring the window to the front first. */
        void waitForFocus (int attemptsLeft)
        {
            auto* shown = getWindow();
            shown->toFront (true);
            auto* peer = shown->getPeer();
            record.focused = peer != nullptr && peer->isFocused() && juce::Process::isForegroundProcess();

            // When the attempts run out the run carries on without the focus, so that it still
            // ends; the test then fails on record.focused.
            if (! record.focused && attemptsLeft > 0)
            {
                juce::Timer::callAfterDelay (20, [this, attemptsLeft] { waitForFocus (attemptsLeft - 1); });
                return;
            }

            openMenus();
            // The menus open asynchronously, so they get 300 ms before they are counted.
            juce::Timer::callAfterDelay (300, [this] { quitOnceOpen (5); });
        }

        /** Asks to quit once every menu of the case is open. A popup in a desktop window of its own closes when
            the window loses the focus to another client of the display (tests of other programs share it): the
            window is then focused again and the menus opened again. */
        void quitOnceOpen (int attemptsLeft)
        {
            // With no attempts left it quits all the same, since otherwise main() would never
            // return. The wrong count then shows up in modalBeforeQuit. Starting from 5, the menus
            // are opened again at most 5 times.
            if (numModal() == expectedModal (current.opened) || attemptsLeft == 0)
            {
                askToQuit();
                return;
            }

            ++record.reopened;
            juce::PopupMenu::dismissAllActiveMenus();
            auto* modal = juce::ModalComponentManager::getInstance();
            // Counting down keeps the remaining indexes valid while components leave the modal
            // state: with two open, index 1 goes first and index 0 still exists.
            for (int i = modal->getNumModalComponents(); --i >= 0;)
                if (auto* c = modal->getModalComponent (i))
                    c->exitModalState (0);

            // Leaving the modal state is finished by later messages, so the components are deleted
            // only after a pause and not inside this call.
            juce::Timer::callAfterDelay (100,
                                         [this, attemptsLeft]
                                         {
                                             comboBox.reset();
                                             modalPanel.reset();
                                             getWindow()->toFront (true);
                                             openMenus();
                                             juce::Timer::callAfterDelay (300, [this, attemptsLeft]
                                                                          { quitOnceOpen (attemptsLeft - 1); });
                                         });
        }

        void openMenus()
        {
            auto& shown = *getWindow();
            auto& editor = *shown.getHolder()->getEditor();

            switch (current.opened)
            {
                case Opened::nothing: break;
                case Opened::popupMenu: openPopupMenu (editor); break;
                case Opened::comboBoxPopup: openComboBoxPopup (editor); break;
                case Opened::rightClickMenu: openRightClickMenu (shown, editor); break;
                case Opened::several:
                    // The panel goes first so that the popup becomes modal on top of it; both then
                    // count, which gives the 2 that expectedModal() returns.
                    openModalPanel (editor);
                    openComboBoxPopup (editor);
                    break;
            }
        }

        void askToQuit()
        {
            // Count and time are taken before the request, because closeButtonPressed() or
            // systemRequestedQuit() may act before it returns.
            record.modalBeforeQuit = numModal();
            record.requestedAtMs = now();

            if (current.quit == Quit::systemRequest)
                systemRequestedQuit();
            else
                getWindow()->closeButtonPressed();
        }
    };

    // Matches the signature of the framework's createInstance pointer. The framework takes
    // ownership of the returned application and deletes it before main() returns.
    juce::JUCEApplicationBase* createTestApp()
    {
        return new TestApp();
    }

    class QuitWithMenusOpen : public qltest::MessageThreadTest, public ::testing::WithParamInterface<Case>
    {
    protected:
        void SetUp() override
        {
            // Once the stop message has been sent, the message loop can't run again in this
            // process, so a second case would have nothing to test.
            if (juce::MessageManager::getInstance()->hasStopMessageBeenSent())
                GTEST_SKIP() << "the application runs once a process: run each case on its own";

            // The fake inputs, the state file and the case must be in place before main(), because
            // TestApp's constructor and initialise() read them. The one device plugged in here is
            // the one entry the test later looks for in the state file.
            QLMidiInputs::install (&inputs);
            inputs.plugIn ("a");
            fakeInputs = &inputs;
            stateFile = qltest::makeTempFolder ("quit").getChildFile ("state.qlx");
            current = GetParam();
            record = {};
        }

        void TearDown() override
        {
            // Covers the components left over from the last opening, then takes away the pointers
            // to the fixture's members before the fixture itself goes.
            comboBox.reset();
            modalPanel.reset();
            QLMidiInputs::install (nullptr);
            fakeInputs = nullptr;
            juce::JUCEApplicationBase::createInstance = nullptr;
        }

        standalonetest::FakeMidiInputs inputs;
    };

    TEST_P (QuitWithMenusOpen, ClosesThemWritesTheStateAndGoesCleanly)
    {
        juce::JUCEApplicationBase::createInstance = &createTestApp;
        const char* argv[] = { "veltrace2", nullptr };
        // Blocks until the application has quit: TestApp is built, run, shut down and deleted
        // inside this call, so everything below looks at what it left behind.
        const auto result = juce::JUCEApplicationBase::main (1, argv);

        EXPECT_EQ (result, 0);
        EXPECT_TRUE (record.focused);
        const auto opened = expectedModal (current.opened);
        EXPECT_EQ (record.modalBeforeQuit, opened) << "the menus opened (opened again " << record.reopened << " times)";

        const auto delay = record.shutdownAtMs - record.requestedAtMs;

        if (current.quit == Quit::systemRequest && opened > 0)
        {
            EXPECT_EQ (record.modalAtShutdown, 0) << "all closed before the retry";
            // Later than a quit at once; the framework's timers may fire early by the timer thread's last wait
            // (74 ms seen for the 100 ms retry).
            EXPECT_GE (delay, QLStandaloneApp::quitRetryDelayMs / 2);
            // Both bounds together: with a 100 ms retry the delay must be at least 50 ms and below
            // 1000 ms.
            EXPECT_LT (delay, 1000.0);
        }
        else
        {
            // The close button doesn't wait for the menus, so the count at shutdown is still the
            // one from before the request, such as 2 for several.
            EXPECT_EQ (record.modalAtShutdown, current.quit == Quit::closeButton ? opened : 0);
            // Staying 10 ms under the retry delay, so below 90 ms for a delay of 100 ms, shows
            // that no retry took place.
            EXPECT_LT (delay, QLStandaloneApp::quitRetryDelayMs - 10) << "quits at once";
        }

        // Whatever was still open at shutdown must be gone once main() has returned.
        EXPECT_EQ (numModal(), 0);
        auto root = QLXmlGuard::parseFile (stateFile);
        ASSERT_NE (root, nullptr) << "the state file is written";
        auto* settings = root->getChildByName ("Settings");
        ASSERT_NE (settings, nullptr);
        auto* midiInputs = settings->getChildByName ("MIDI-Inputs");
        ASSERT_NE (midiInputs, nullptr);
        EXPECT_EQ (midiInputs->getNumChildElements(), 1);
        // Each MIDI route the application set up has to be taken down again by the time it has
        // quit.
        EXPECT_EQ (inputs.countAllRoutes(), 0);
    }

    INSTANTIATE_TEST_SUITE_P (
        Cases, QuitWithMenusOpen,
        ::testing::Values (Case { Opened::nothing, Quit::systemRequest, "NothingBySystemRequest" },
                           Case { Opened::popupMenu, Quit::systemRequest, "PopupMenuBySystemRequest" },
                           Case { Opened::comboBoxPopup, Quit::systemRequest, "ComboBoxPopupBySystemRequest" },
                           Case { Opened::rightClickMenu, Quit::systemRequest, "RightClickMenuBySystemRequest" },
                           Case { Opened::several, Quit::systemRequest, "SeveralBySystemRequest" },
                           Case { Opened::popupMenu, Quit::closeButton, "PopupMenuByCloseButton" },
                           Case { Opened::comboBoxPopup, Quit::closeButton, "ComboBoxPopupByCloseButton" },
                           Case { Opened::rightClickMenu, Quit::closeButton, "RightClickMenuByCloseButton" },
                           Case { Opened::several, Quit::closeButton, "SeveralByCloseButton" }),
        [] (const ::testing::TestParamInfo<Case>& param) { return std::string (param.param.name); });
} // namespace
