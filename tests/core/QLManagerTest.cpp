/*
 * Tests what a processor's manager promises its editor, the host and other instances: a shared
 * worker pool, layout setters that notify on change, host notifications sent from the timer, and
 * state loads that race the editor's reads. Listeners turn their callbacks into short strings, so
 * a whole sequence is compared in one step. The timer callback is called directly rather than
 * waited for, while layout changes made on another thread need pumped messages before listeners
 * see them.
 */
#include "core/QLExposedParameter.h"
#include "core/QLProcessor.h"

#include "QLTestSupport.h"

#include <atomic>
#include <memory>
#include <thread>

namespace
{
    using ManagerTest = qltest::MessageThreadTest;

    struct LayoutRecorder : QLManager::Listener
    {
        void editorHeightChanged (int h) override { log.add ("height " + juce::String (h)); }
        void extraPanelChanged (QLExtraPanel p) override { log.add ("panel " + juce::String (p)); }
        void libraryVisibilityChanged (bool shown, bool saveMode) override
        {
            // The two flags become two digits: shown without save mode is "library 10".
            log.add ("library " + juce::String ((int) shown) + juce::String ((int) saveMode));
        }
        void toolTipsActiveChanged (bool a) override { log.add ("tooltips " + juce::String ((int) a)); }
        juce::StringArray log;
    };

    /** Records the gestures and values a host would see. */
    struct HostRecorder : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float v) override { log.add ("value " + juce::String (v)); }
        void parameterGestureChanged (int, bool starting) override { log.add (starting ? "begin" : "end"); }
        juce::StringArray log;
    };

    QLExposedParameter* addTestParameter (QLProcessor& p, float& model)
    {
        QLExposedParameter::Descriptor d;
        d.name = "Filter Position";
        // The callbacks hold a reference to the caller's float, so writing that float changes what
        // the parameter reports without going through the host.
        d.setValue = [&model] (float v) { model = v; };
        d.getValue = [&model] { return model; };
        d.valueToText = [] (float v, int) { return juce::String (v, 2); };
        d.textToValue = [] (const juce::String& t) { return t.getFloatValue(); };
        auto* param = new QLExposedParameter (d);
        p.addParameter (param);
        return param;
    }
} // namespace

TEST_F (ManagerTest, InstancesShareOneWorkerPoolThatGoesWithTheLast)
{
    std::weak_ptr<QLThreadPool> first;
    {
        QLProcessor a, b;
        EXPECT_EQ (a.getManager().getSharedThreadPool(), b.getManager().getSharedThreadPool());
        first = a.getManager().getSharedThreadPool();
        EXPECT_EQ (a.getManager().getThreadPool().getPool().getNumThreads(),
                   QLThreadPool::threadCountFor (juce::SystemStats::getNumCpus()));
    }
    EXPECT_TRUE (first.expired());

    EXPECT_EQ (QLThreadPool::threadCountFor (2), 2);
    EXPECT_EQ (QLThreadPool::threadCountFor (16), 4);
    EXPECT_EQ (QLThreadPool::threadCountFor (0), 1);
}

TEST_F (ManagerTest, LayoutSettersNotifyAsSpecified)
{
    QLProcessor p;
    auto& m = p.getManager();
    LayoutRecorder r;
    m.addListener (&r);

    m.setShowLibrary (true, false);
    // Opening a panel also hides the library, but no library notification is sent for that; the
    // log gains just "panel 2".
    m.setExtraPanel (2);
    EXPECT_FALSE (m.isLibraryShown());
    EXPECT_EQ (r.log, juce::StringArray ({ "library 10", "panel 2" }));

    r.log.clear();
    // Showing the library closes panel 2 first, hence "panel 0" before "library 11". The repeated
    // call is silent, and a changed save mode alone is enough to notify.
    m.setShowLibrary (true, true);
    m.setShowLibrary (true, true);
    m.setShowLibrary (true, false);
    EXPECT_EQ (r.log, juce::StringArray ({ "panel 0", "library 11", "library 10" }));

    r.log.clear();
    // Hiding clears the stored save mode, yet the notification carries the flag as passed, giving
    // "library 01".
    m.setShowLibrary (false, true);
    EXPECT_FALSE (m.isLibrarySaveMode());
    EXPECT_EQ (r.log, juce::StringArray ({ "library 01" }));

    r.log.clear();
    // The first call stores 900 silently, so the second finds no change and says nothing in spite
    // of its true flag. Tool tips are already on here, so just switching them off is logged.
    m.setEditorHeight (900, false);
    m.setEditorHeight (900, true);
    EXPECT_EQ (m.getEditorHeight(), 900);
    m.setEditorHeight (700, true);
    m.setToolTipsActive (true);
    m.setToolTipsActive (false);
    EXPECT_EQ (r.log, juce::StringArray ({ "height 700", "tooltips 0" }));

    // From another thread the calls arrive later, on the message thread.
    r.log.clear();
    std::thread ([&] { m.setEditorHeight (650, true); }).join();
    EXPECT_TRUE (r.log.isEmpty());
    qltest::pumpUntil ([&] { return ! r.log.isEmpty(); });
    EXPECT_EQ (r.log, juce::StringArray ({ "height 650" }));
    m.removeListener (&r);
}

TEST_F (ManagerTest, TimerDeliversPendingHostNotificationsInGestures)
{
    QLProcessor p;
    float model = 0.25f;
    auto* param = addTestParameter (p, model);
    HostRecorder host;
    param->addListener (&host);
    auto& m = p.getManager();

    param->setNotifyPending();
    m.timerCallback();
    EXPECT_EQ (host.log, juce::StringArray ({ "begin", "value 0.25", "end" }));
    EXPECT_FALSE (param->isNotifyPending());

    host.log.clear();
    // An open transaction keeps the gesture open across ticks: one begin, a value for each tick,
    // and the end when the transaction commits. Without a transaction, as above, a single tick
    // sends the whole begin, value and end.
    m.getUndoHistory().beginTransaction();
    model = 0.5f;
    param->setNotifyPending();
    m.timerCallback();
    model = 0.75f;
    param->setNotifyPending();
    m.timerCallback();
    EXPECT_EQ (host.log, juce::StringArray ({ "begin", "value 0.5", "value 0.75" }));
    m.getUndoHistory().commitTransaction();
    EXPECT_EQ (host.log[3], "end");
    EXPECT_FALSE (param->isGestureOpen());
    param->removeListener (&host);
}

TEST_F (ManagerTest, AStateLoadOnAHostThreadRacesTheEditorsReadsOfTheLayout)
{
    QLProcessor p;
    auto& m = p.getManager();
    auto& history = m.getUndoHistory();

    // Built here: what a new processor loads plays no part.
    const auto makeState = [] (int panel, bool toolTips)
    {
        auto e = std::make_unique<juce::XmlElement> ("state");
        e->setAttribute ("editor-h", 700 + panel);
        e->setAttribute ("toolTipActive", toolTips ? 1 : 0);
        e->setAttribute ("currentExtraPanel", panel);
        return e;
    };
    // Loads alternate between these two. The last index is 199, which is odd, so the second state
    // wins: panel 0 and tool tips on.
    const std::unique_ptr<juce::XmlElement> states[] = { makeState (2, false), makeState (0, true) };
    constexpr int loads = 200;

    std::atomic<bool> done { false };
    std::thread host (
        [&]
        {
            for (int i = 0; i < loads; ++i)
                m.loadStateFromXml (states[i % 2].get(), false);
            done = true;
        });

    // The editor reads the layout and the history's counts as it lays out and paints, and edits meanwhile.
    int reads = 0;
    // The second condition guarantees one pass even if the host thread finishes before the loop
    // starts.
    while (! done.load() || reads == 0)
    {
        const auto panel = m.getExtraPanel();
        EXPECT_TRUE (panel == 0 || panel == 2) << panel;
        EXPECT_LE (history.getPosition(), history.getNumEntries());
        juce::ignoreUnused (m.areToolTipsActive(), m.isLibrarySaveMode());

        // This edit runs against the loads. Showing the library sets the panel to 0, so it can
        // neither disturb the final panel check nor produce a value other than 0 and 2.
        if (! m.isLibraryShown())
            m.setShowLibrary (true, (reads % 2) == 0);

        ++reads;
    }
    host.join();

    EXPECT_EQ (m.getExtraPanel(), 0);
    EXPECT_TRUE (m.areToolTipsActive());
    EXPECT_EQ (history.getNumEntries(), 0);
    EXPECT_EQ (history.getPosition(), 0);
    qltest::pumpMessages (20);
}
