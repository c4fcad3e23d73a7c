#include "standalone/QLStandaloneApp.h"

#include <atomic>
#include <csignal>

namespace
{
    // Written by the signal handler, read by the message thread: a lock-free flag is all a handler may touch.
    std::atomic<bool> quitSignalled { false };
    static_assert (std::atomic<bool>::is_always_lock_free);

    extern "C" void handleQuitSignal (int)
    {
        quitSignalled.store (true);
    }
} // namespace

/** Catches SIGTERM and SIGINT (replacing the framework's SIGINT handler, which quits without closing
    modal components) and turns them into a quit request on the message thread. Restores the previous
    handlers when it goes. */
class QLStandaloneApp::QuitSignalWatcher : private juce::Timer
{
public:
    static constexpr int pollIntervalMs = 20;

    explicit QuitSignalWatcher (QLStandaloneApp& a)
        : app (a)
    {
        quitSignalled.store (false);

        struct sigaction action
        {
        };
        action.sa_handler = handleQuitSignal;
        sigemptyset (&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction (SIGTERM, &action, &previousTerm);
        sigaction (SIGINT, &action, &previousInt);

        startTimer (pollIntervalMs);
    }

    ~QuitSignalWatcher() override
    {
        stopTimer();
        sigaction (SIGTERM, &previousTerm, nullptr);
        sigaction (SIGINT, &previousInt, nullptr);
    }

private:
    void timerCallback() override
    {
        if (quitSignalled.exchange (false))
            app.systemRequestedQuit();
    }

    QLStandaloneApp& app;
    struct sigaction previousTerm
    {
    };
    struct sigaction previousInt
    {
    };
};

QLStandaloneApp::QLStandaloneApp()
    : QLStandaloneApp (QLStandaloneHolder::Options {})
{
}

QLStandaloneApp::QLStandaloneApp (QLStandaloneHolder::Options options)
    : holderOptions (std::move (options))
{
}

QLStandaloneApp::~QLStandaloneApp() = default;

juce::JUCEApplicationBase* QLStandaloneApp::create()
{
    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;
    return new QLStandaloneApp();
}

const juce::String QLStandaloneApp::getApplicationName()
{
    return "Veltrace 2";
}

const juce::String QLStandaloneApp::getApplicationVersion()
{
    return "2.0.0";
}

bool QLStandaloneApp::moreThanOneInstanceAllowed()
{
    return true;
}

void QLStandaloneApp::initialise (const juce::String&)
{
    // The framework installed its own SIGINT handler when the message manager started; this replaces it.
    quitSignals = std::make_unique<QuitSignalWatcher> (*this);

    auto newWindow = std::make_unique<QLStandaloneWindow> (getApplicationName());
    newWindow->setHolder (std::make_unique<QLStandaloneHolder> (holderOptions));
    window = std::move (newWindow);
    window->setVisible (true);
}

void QLStandaloneApp::shutdown()
{
    quitSignals.reset();

    if (window != nullptr)
        if (auto* holder = window->getHolder())
            holder->saveState();

    window.reset();
}

void QLStandaloneApp::systemRequestedQuit()
{
    auto* modal = juce::ModalComponentManager::getInstance();

    if (modal->getNumModalComponents() > 0)
    {
        for (int i = modal->getNumModalComponents(); --i >= 0;)
            if (auto* c = modal->getModalComponent (i))
                c->exitModalState (0);

        juce::Timer::callAfterDelay (quitRetryDelayMs,
                                     []
                                     {
                                         if (auto* app = juce::JUCEApplicationBase::getInstance())
                                             app->systemRequestedQuit();
                                     });
        return;
    }

    quit();
}

void QLStandaloneApp::suspended()
{
}

void QLStandaloneApp::resumed()
{
}
