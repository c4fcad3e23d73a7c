/*
 * Tests a listener list that may be called from several threads, while delivery is confined to the
 * message thread or a thread holding its lock. Recorders share one log and write a number for each
 * ping, so one vector comparison checks who was called, with what and in which order. Worker
 * threads are joined first; their calls are then delivered by pumping messages or by a direct
 * call, which must flush the queue ahead of itself. Removal and destruction from inside a callback
 * are covered too.
 */
#include "core/QLListenerList.h"

#include "QLTestSupport.h"

#include <atomic>
#include <memory>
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
            // Listener and value go into one number, so listener 2 pinged with 7 writes 2007. The
            // entry is written before onPing runs, because callbacks below read log.back() to see
            // which ping they are in.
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
    // Adding b a second time must change nothing: the expected log holds 2007 once, at b's first
    // position.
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

    // The expected values are for the first call. Listener 1 removing 3 gives 1001 and 2001, since
    // 3 has not been reached yet; removing a listener that was already called leaves three
    // entries.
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

        // The hook stays set for the second call, so in some rows it removes a listener that is
        // already gone. That must have no effect for the count of two below to hold.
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

    // The test body runs on the message thread, so nothing can be delivered until it pumps, even
    // though the worker has finished.
    EXPECT_TRUE (log.empty());
    qltest::pumpUntil ([&] { return log.size() == 3; });
    EXPECT_EQ (log, (std::vector<int> { 1000, 1001, 1002 }));
    EXPECT_EQ (deliveredOn, std::this_thread::get_id());
}

TEST_F (ListenerListTest, DestroyingTheListDropsQueuedCalls)
{
    std::vector<int> log;
    // The recorder outlives the list, so a late delivery would show up as 1005 in the log.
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

TEST_F (ListenerListTest, CallsArriveInTheOrderTheyWereMadeWhereverTheyAreDelivered)
{
    // A worker queues 1, 2 and 3; then something delivers them along with a call made on a thread that may
    // call listeners. Listener 1's callback for value 1 may itself call (value 8) from inside the delivery.
    struct Case
    {
        const char* name;
        bool nestedCallOnFirst;
        std::function<void (kiv::ListenerList<Probe>&, const std::function<void()>& queueFromWorker)> run;
        std::vector<int> expected;
    };

    const auto callNine = [] (kiv::ListenerList<Probe>& list) { list.call ([] (Probe& p) { p.ping (9); }); };
    const auto pumpUntilDelivered = [] (const std::vector<int>& log, size_t n)
    { qltest::pumpUntil ([&] { return log.size() >= n; }); };
    std::vector<int> log;

    const Case cases[] = {
        { "a message-thread call after queued ones",
          false,
          [&] (auto& list, auto& queue)
          {
              queue();
              callNine (list);
          },
          { 1001, 1002, 1003, 1009 } },
        { "a call from inside a queued callback, delivered by a message-thread call",
          true,
          [&] (auto& list, auto& queue)
          {
              queue();
              callNine (list);
          },
          { 1001, 1002, 1003, 1008, 1009 } },
        { "a call from inside a queued callback, delivered by the update",
          true,
          [&] (auto&, auto& queue)
          {
              queue();
              pumpUntilDelivered (log, 4);
          },
          { 1001, 1002, 1003, 1008 } },
        { "a thread holding the message-manager lock calls after the queue filled",
          false,
          [&] (auto& list, auto& queue)
          {
              // The lock is granted while the message thread dispatches, so this thread must pump
              // before it joins; joining first would deadlock. The flag is set after the last
              // call, which is when pumping may stop.
              std::atomic<bool> done { false };
              std::thread locker (
                  [&]
                  {
                      const juce::MessageManagerLock mml;
                      queue(); // queued while the message thread waits for the lock
                      callNine (list);
                      done = true;
                  });
              qltest::pumpUntil ([&] { return done.load(); });
              locker.join();
          },
          { 1001, 1002, 1003, 1009 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        log.clear();
        Recorder a (log, 1);
        kiv::ListenerList<Probe> list;
        list.add (&a);

        bool nested = false;
        a.onPing = [&]
        {
            // Value 8 is called while 2 and 3 still wait, so it belongs behind them: 1001, 1002,
            // 1003, 1008. The flag limits the nested call to one per case.
            if (c.nestedCallOnFirst && ! nested && log.back() == 1001)
            {
                nested = true;
                list.call ([] (Probe& p) { p.ping (8); });
            }
        };

        const std::function<void()> queueFromWorker = [&]
        {
            std::thread worker (
                [&]
                {
                    for (int i = 1; i <= 3; ++i)
                        list.call ([i] (Probe& p) { p.ping (i); });
                });
            worker.join();
        };

        c.run (list, queueFromWorker);
        EXPECT_EQ (log, c.expected);

        // An update posted for the worker's calls may still be pending after a direct call has
        // emptied the queue; it must then find nothing to deliver.
        qltest::pumpMessages (5);
        EXPECT_EQ (log, c.expected) << "nothing delivered twice";
    }
}

TEST_F (ListenerListTest, AQueuedCallbackThatDestroysTheListEndsTheDelivery)
{
    std::vector<int> log;
    Recorder a (log, 1);
    auto list = std::make_unique<kiv::ListenerList<Probe>>();
    list->add (&a);
    a.onPing = [&]
    {
        // The list is destroyed while its own delivery is on the stack. Value 3 is still queued
        // then, so 1003 must not appear, and the delivery may not touch the list afterwards.
        if (log.back() == 1002)
            list.reset();
    };

    std::thread worker (
        [&]
        {
            for (int i = 1; i <= 3; ++i)
                list->call ([i] (Probe& p) { p.ping (i); });
        });
    worker.join();

    qltest::pumpUntil ([&] { return list == nullptr; });
    qltest::pumpMessages (5);
    EXPECT_EQ (log, (std::vector<int> { 1001, 1002 }));
}
