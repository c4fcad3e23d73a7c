#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

namespace kiv
{
    /** Listener registry of a model object.

        `call` made on the message thread (or by a thread holding the message-manager lock) reaches every
        listener at once, in registration order; made anywhere else it is queued under a spin lock and
        delivered on the message thread by an asynchronous update. Removing a listener during a call is safe:
        a removed listener not yet reached is skipped.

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

        /** Applies f to every listener now on the message thread, else queues it for the message thread.
            [any thread] */
        template <typename Callback>
        void call (Callback&& f)
        {
            if (callsDirectly())
            {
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
        struct Iterator
        {
            int index = 0;
            bool listGone = false;
            Iterator* next = nullptr;
        };

        template <typename Callback>
        void callNow (Callback& f)
        {
            if (listeners.isEmpty())
                return;

            // Iterators of calls in progress live on the stack and are adjusted by remove(), so a
            // listener may remove itself or others from inside its callback.
            Iterator it;
            it.next = activeIterators;
#if defined(__GNUC__) && ! defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdangling-pointer"
#endif
            activeIterators = &it; // unlinked again by the guard below before 'it' goes
#if defined(__GNUC__) && ! defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic pop
#endif

            struct Unlink
            {
                ListenerList& owner;
                Iterator& iter;
                ~Unlink()
                {
                    if (! iter.listGone)
                        owner.activeIterators = iter.next;
                }
            } unlink { *this, it };

            for (; it.index < listeners.size(); ++it.index)
            {
                f (*listeners.getUnchecked (it.index));

                if (it.listGone)
                    return; // the owner was destroyed by the callback
            }
        }

        void handleAsyncUpdate() override
        {
            std::vector<std::function<void()>> local;

            {
                // The length is read and the queue taken under the lock in one step.
                const juce::SpinLock::ScopedLockType sl (queueLock);
                local.swap (queue);
            }

            for (auto& fn : local)
                fn();
        }

        juce::Array<ListenerType*> listeners;
        Iterator* activeIterators = nullptr;
        std::vector<std::function<void()>> queue;
        juce::SpinLock queueLock;

        JUCE_DECLARE_NON_COPYABLE (ListenerList)
    };
} // namespace kiv
