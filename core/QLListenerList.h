#pragma once

#include <juce_events/juce_events.h>

#include <deque>
#include <functional>
#include <vector>

namespace kiv
{
    /** Listener registry of a model object.

        `call` made on the message thread (or by a thread holding the message-manager lock) reaches every
        listener at once, in registration order; made anywhere else it is queued under a spin lock and
        delivered on the message thread by an asynchronous update. Every call is delivered in the order the
        calls were made: a direct call first delivers the calls other threads queued before it. Removing a
        listener during a call is safe: a removed listener not yet reached is skipped.

        The queued path allocates, so the audio thread never notifies through it.
        add/remove: [message thread]; call: [any thread]. */
    template <typename ListenerType>
    class ListenerList : private juce::AsyncUpdater
    {
    public:
        ListenerList() = default;

        ~ListenerList() override
        {
            {
                const juce::SpinLock::ScopedLockType sl (queueLock);
                queue.clear();
            }
            cancelPendingUpdate();

            for (auto* it = activeIterators; it != nullptr; it = it->next)
                it->listGone = true;

            delivering.clear();
        }

        /** Registers a listener; registering one twice has no effect. [message thread] */
        void add (ListenerType* listener)
        {
            if (listener != nullptr)
                listeners.addIfNotAlreadyThere (listener);
        }

        /** Unregisters a listener, also from inside a callback. [message thread] */
        void remove (ListenerType* listener)
        {
            const auto index = listeners.indexOf (listener);

            if (index < 0)
                return;

            listeners.remove (index);

            // The listener now at the removed index is the next one to call.
            for (auto* it = activeIterators; it != nullptr; it = it->next)
                if (index <= it->index)
                    --it->index;
        }

        /** Number of registered listeners. [message thread] */
        int size() const noexcept { return listeners.size(); }

        /** True when the listener is registered. [message thread] */
        bool contains (ListenerType* listener) const noexcept { return listeners.contains (listener); }

        /** Applies f to every listener now on the message thread (after the calls other threads queued
            before it), else queues it for the message thread. [any thread] */
        template <typename Callback>
        void call (Callback&& f)
        {
            if (callsDirectly())
            {
                // A notice that carries its own value must not be overtaken by an older one still queued.
                if (deliverQueued())
                    callNow (f);

                return;
            }

            {
                const juce::SpinLock::ScopedLockType sl (queueLock);
                queue.emplace_back ([this, fn = std::forward<Callback> (f)]() mutable { callNow (fn); });
            }
            triggerAsyncUpdate();
        }

        /** True when a call made on this thread would reach the listeners at once. [any thread] */
        static bool callsDirectly()
        {
            auto* mm = juce::MessageManager::getInstanceWithoutCreating();
            return mm != nullptr && mm->currentThreadHasLockedMessageManager();
        }

    private:
        /** A delivery in progress on the stack: learns of the list's destruction, and (for a call) the next
            listener to reach, kept right by remove(). */
        struct Iterator
        {
            int index = 0;
            bool listGone = false;
            Iterator* next = nullptr;
        };

        /** Links an iterator for the length of a delivery; deliveries nest, so the links form a stack. */
        struct ActiveScope
        {
            ActiveScope (ListenerList& o, Iterator& i)
                : owner (o)
                , iter (i)
            {
                iter.next = owner.activeIterators;
#if defined(__GNUC__) && ! defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
                owner.activeIterators = &iter; // unlinked again by the destructor before 'iter' goes
#if defined(__GNUC__) && ! defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif
            }

            ~ActiveScope()
            {
                if (! iter.listGone)
                    owner.activeIterators = iter.next;
            }

            ListenerList& owner;
            Iterator& iter;

            JUCE_DECLARE_NON_COPYABLE (ActiveScope)
        };

        template <typename Callback>
        void callNow (Callback& f)
        {
            if (listeners.isEmpty())
                return;

            // Iterators of calls in progress are adjusted by remove(), so a listener may remove itself or
            // others from inside its callback.
            Iterator it;
            const ActiveScope scope (*this, it);

            for (; it.index < listeners.size(); ++it.index)
            {
                f (*listeners.getUnchecked (it.index));

                if (it.listGone)
                    return; // the owner was destroyed by the callback
            }
        }

        /** Runs the queued calls, oldest first, on a thread that may call listeners. Returns false when a
            callback destroyed the list.

            The queue is taken under the spin lock in one step and run outside it. Calls taken but not yet run
            wait in `delivering`, which only a thread holding the message manager touches (so the message thread
            and a thread holding its lock never meet there): a call made from inside a callback first runs the
            rest of them, so nesting keeps the order too. */
        bool deliverQueued()
        {
            {
                std::vector<std::function<void()>> taken;

                {
                    const juce::SpinLock::ScopedLockType sl (queueLock);
                    taken.swap (queue);
                }

                for (auto& fn : taken)
                    delivering.push_back (std::move (fn));
            }

            if (delivering.empty())
                return true;

            Iterator guard;
            guard.index = -1; // reaches no listener, so remove() leaves it as it is
            const ActiveScope scope (*this, guard);

            while (! delivering.empty())
            {
                // Taken off before it runs: a nested delivery must not run it again.
                auto fn = std::move (delivering.front());
                delivering.pop_front();
                fn();

                if (guard.listGone)
                    return false;
            }

            return true;
        }

        void handleAsyncUpdate() override
        {
            deliverQueued();
        }

        juce::Array<ListenerType*> listeners;
        Iterator* activeIterators = nullptr;
        std::vector<std::function<void()>> queue;
        juce::SpinLock queueLock;
        std::deque<std::function<void()>> delivering;

        JUCE_DECLARE_NON_COPYABLE (ListenerList)
    };
} // namespace kiv
