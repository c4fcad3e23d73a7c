#pragma once

#include "standalone/QLStandaloneHolder.h"
#include "standalone/QLStandaloneWindow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The standalone application: one window with the processor's editor on the computer's devices. The
    state file is written at shutdown. SIGTERM and SIGINT ask it to quit as the desktop would.
    [message thread] */
class QLStandaloneApp : public juce::JUCEApplication
{
public:
    /** Delay in ms between closing open modal components and asking to quit again. */
    static constexpr int quitRetryDelayMs = 100;

    QLStandaloneApp();
    /** As above with the holder's outside pieces (tests). */
    explicit QLStandaloneApp (QLStandaloneHolder::Options holderOptions);
    ~QLStandaloneApp() override;

    /** The application factory of the entry point: a new application, with the framework's wrapper type
        set to Standalone. */
    static juce::JUCEApplicationBase* create();

    /** "Veltrace 2". */
    const juce::String getApplicationName() override;
    /** "2.0.0". */
    const juce::String getApplicationVersion() override;
    /** True: every start is an instance of its own; the last to quit writes the state file. */
    bool moreThanOneInstanceAllowed() override;
    /** Builds and shows the window; the command line is ignored. */
    void initialise (const juce::String& commandLine) override;
    /** Saves the state file, then deletes the window and with it the holder. */
    void shutdown() override;
    /** Quits, or first closes every open modal component and asks again 100 ms later. */
    void systemRequestedQuit() override;
    /** Nothing to do. */
    void suspended() override;
    /** Nothing to do. */
    void resumed() override;

    /** The window, or null outside initialise and shutdown. */
    QLStandaloneWindow* getWindow() const noexcept { return window.get(); }

private:
    class QuitSignalWatcher;

    QLStandaloneHolder::Options holderOptions;
    std::unique_ptr<QuitSignalWatcher> quitSignals;
    std::unique_ptr<QLStandaloneWindow> window;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QLStandaloneApp)
};
