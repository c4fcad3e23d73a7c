#include "core/QLListenerList.h"

#include "QLTestSupport.h"

#include <thread>
#include <vector>

namespace
{
    struct Probe
    {
        virtual ~Probe() = default;
        virtual void ping (int value) = 0;
    };

    struct Recorder : Probe
    {
        Recorder (std::vector<int>& target, int identifier)
            : log (target)
            , id (identifier)
        {
        }

        void ping (int value) override
        {
            log.push_back (id * 1000 + value);
            if (onPing)
                onPing();
        }

        std::vector<int>& log;
        int id;
        std::function<void()> onPing;
    };

    using ListenerListTest = qltest::MessageThreadTest;
} // namespace

TEST_F (ListenerListTest, CallsInRegistrationOrderAtOnceOnTheMessageThread)
{
    std::vector<int> log;
    Recorder a (log, 1), b (log, 2), c (log, 3);
    kiv::ListenerList<Probe> list;
    list.add (&a);
    list.add (&b);
    list.add (&c);
    list.add (&b);

    list.call ([] (Probe& p) { p.ping (7); });
    EXPECT_EQ (log, (std::vector<int> { 1007, 2007, 3007 }));
}

TEST_F (ListenerListTest, ListenersRemovedDuringACallAreSkippedAndTheRestStillCalled)
{
    struct Case
    {
        const char* name;
        int remover; // listener whose callback removes
        int removed; // listener it removes
        std::vector<int> expected;
    };

    const Case cases[] = {
        { "removes itself first", 1, 1, { 1001, 2001, 3001 } },
        { "removes itself in the middle", 2, 2, { 1001, 2001, 3001 } },
        { "removes a later one", 1, 3, { 1001, 2001 } },
        { "removes an earlier one", 2, 1, { 1001, 2001, 3001 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        std::vector<int> log;
        Recorder r1 (log, 1), r2 (log, 2), r3 (log, 3);
        Recorder* all[] = { &r1, &r2, &r3 };
        kiv::ListenerList<Probe> list;
        for (auto* r : all)
            list.add (r);

        all[c.remover - 1]->onPing = [&] { list.remove (all[c.removed - 1]); };
        list.call ([] (Probe& p) { p.ping (1); });
        EXPECT_EQ (log, c.expected);

        log.clear();
        list.call ([] (Probe& p) { p.ping (2); });
        EXPECT_EQ (int (log.size()), 2);
    }
}

TEST_F (ListenerListTest, CallsFromAnotherThreadArriveInOrderOnTheMessageThread)
{
    std::vector<int> log;
    Recorder a (log, 1);
    kiv::ListenerList<Probe> list;
    list.add (&a);

    std::thread::id deliveredOn;
    a.onPing = [&] { deliveredOn = std::this_thread::get_id(); };

    std::thread worker (
        [&]
        {
            for (int i = 0; i < 3; ++i)
                list.call ([i] (Probe& p) { p.ping (i); });
        });
    worker.join();

    EXPECT_TRUE (log.empty());
    qltest::pumpUntil ([&] { return log.size() == 3; });
    EXPECT_EQ (log, (std::vector<int> { 1000, 1001, 1002 }));
    EXPECT_EQ (deliveredOn, std::this_thread::get_id());
}

TEST_F (ListenerListTest, DestroyingTheListDropsQueuedCalls)
{
    std::vector<int> log;
    Recorder a (log, 1);

    {
        kiv::ListenerList<Probe> list;
        list.add (&a);
        std::thread worker ([&] { list.call ([] (Probe& p) { p.ping (5); }); });
        worker.join();
    }

    qltest::pumpMessages (30);
    EXPECT_TRUE (log.empty());
}

TEST_F (ListenerListTest, ACallWithNoListenersDoesNothing)
{
    kiv::ListenerList<Probe> list;
    int calls = 0;
    list.call ([&] (Probe&) { ++calls; });
    EXPECT_EQ (calls, 0);
}
