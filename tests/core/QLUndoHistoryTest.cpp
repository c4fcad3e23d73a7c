/*
 * Records edits as transactions and steps back and forth through them, checking the dry/wet value,
 * a step, the host parameter and the tempo. beginTransaction takes the before-snapshot and
 * commitTransaction adds an entry if something changed; undo and redo then move a position through
 * the entries. Requests made off the message thread or inside an audio callback wait in a queue
 * until the manager's timer callback, which these tests call by hand.
 */
#include "QLTestSupport.h"

#include "QLBareProcessor.h"
#include "core/QLExposedParameter.h"
#include "core/QLProcessor.h"
#include "core/QLUndoHistory.h"
#include "sequencer/QLSequencer.h"

#include <atomic>
#include <thread>

namespace
{
    class UndoHistoryTest : public qltest::MessageThreadTest
    {
    protected:
        QLSequencer& sequencer() { return processor.getManager().getSequencer(); }
        QLUndoHistory& history() { return processor.getManager().getUndoHistory(); }

        /** One recorded edit of the dry/wet control. */
        void edit (double dryWet)
        {
            history().beginTransaction();
            sequencer().setFilterDryWet (dryWet);
            history().commitTransaction();
        }

        qltest::BareProcessor processor;
    };
} // namespace

TEST_F (UndoHistoryTest, UndoAndRedoRestoreAStepEditAndTellTheHost)
{
    const auto before = sequencer().getStep (true, 2);

    history().beginTransaction();
    // Two changes inside one transaction make a single entry, so one undo has to bring both back.
    sequencer().setNormalizedCutOffFrequencyForSeqAndStep (true, 2, 0.875);
    sequencer().setFilterDryWet (0.25);
    history().commitTransaction();
    ASSERT_EQ (history().getNumEntries(), 1);

    auto* dryWetParameter = sequencer().getHostParameter (QLSequencer::HostParameter::dryWet);
    ASSERT_NE (dryWetParameter, nullptr);

    history().undo();
    EXPECT_EQ (sequencer().getStep (true, 2), before);
    EXPECT_EQ (sequencer().getDryWet(), 1.0);
    EXPECT_FLOAT_EQ (dryWetParameter->getValue(), 1.0f);

    history().redo();
    EXPECT_EQ (sequencer().getStep (true, 2).normalizedCutoff, 0.875);
    EXPECT_EQ (sequencer().getDryWet(), 0.25);
    EXPECT_EQ (history().getPosition(), 1);
}

TEST_F (UndoHistoryTest, TransactionsRecordOnlyRealChanges)
{
    history().beginTransaction();
    history().beginTransaction(); // ignored: the first before-snapshot stays
    sequencer().setFilterDryWet (0.5);
    history().commitTransaction();
    EXPECT_EQ (history().getNumEntries(), 1);

    history().beginTransaction();
    history().commitTransaction();
    EXPECT_EQ (history().getNumEntries(), 1);

    // Undo then undoes the previous edit.
    history().undo();
    EXPECT_EQ (sequencer().getDryWet(), 1.0);
}

TEST_F (UndoHistoryTest, KeepsTheLast40EditsAndDropsRedoOnANewEdit)
{
    for (int i = 1; i <= 41; ++i)
        edit (i / 100.0);

    // 41 edits leave entries 2 to 41, so the oldest state that undo can reach is the one after
    // edit 1, 0.01. The last 5 of the 45 undos find nothing left and do nothing.
    EXPECT_EQ (history().getNumEntries(), QLUndoHistory::maxEntries);

    for (int i = 0; i < 45; ++i)
        history().undo();

    // The first edit can no longer be undone.
    EXPECT_EQ (sequencer().getDryWet(), 0.01);
    EXPECT_EQ (history().getPosition(), 0);

    history().redo();
    history().redo();
    EXPECT_EQ (sequencer().getDryWet(), 0.03);

    // At position 2 of 40, the new edit replaces the 38 entries ahead of it, leaving 2 + 1 = 3.
    // The redo that follows has nothing to do.
    edit (0.9);
    EXPECT_EQ (history().getNumEntries(), 3);
    history().redo();
    EXPECT_EQ (sequencer().getDryWet(), 0.9);
}

TEST_F (UndoHistoryTest, UndoDuringAnOpenTransactionRecordsItFirst)
{
    history().beginTransaction();
    sequencer().setFilterDryWet (0.3);
    // The undo commits the open transaction before it steps back; without that, the 0.3 would have
    // no entry and the redo could not bring it back.
    history().undo();

    EXPECT_FALSE (history().isTransactionOpen());
    EXPECT_EQ (sequencer().getDryWet(), 1.0);
    history().redo();
    EXPECT_EQ (sequencer().getDryWet(), 0.3);
}

TEST_F (UndoHistoryTest, TempoIsRestoredOnlyWhileTheInstanceKeepsItsOwn)
{
    auto& playhead = processor.getPlayhead();
    playhead.setSync (false);
    playhead.setBpm (100.0);

    history().beginTransaction();
    playhead.setBpm (140.0);
    history().commitTransaction();

    // With sync on, the undo still moves the position back but leaves the tempo at 140. The redo
    // and undo after it repeat the step with sync off, and this time 100 returns.
    playhead.setSync (true);
    history().undo();
    EXPECT_EQ (playhead.getBpm(), 140.0);

    playhead.setSync (false);
    history().redo();
    history().undo();
    EXPECT_EQ (playhead.getBpm(), 100.0);

    // A snapshot taken while following the host never touches the tempo.
    playhead.setSync (true);
    edit (0.4);
    playhead.setSync (false);
    playhead.setBpm (90.0);
    history().undo();
    EXPECT_EQ (playhead.getBpm(), 90.0);
}

TEST_F (UndoHistoryTest, OffThreadRequestsWaitForTheTimerAndAFullQueueDrops)
{
    for (int i = 1; i <= 40; ++i)
        edit (i / 100.0);

    // 63 undos fill the queue; the 7 redos after them are dropped.
    std::thread (
        [this]
        {
            // The redos come last so that they would show if kept: after the undos reach position
            // 0, seven redos would end at 0.07 rather than 1.0.
            for (int i = 0; i < 70; ++i)
            {
                if (i < 63)
                    history().undo();
                else
                    history().redo();
            }
        })
        .join();

    EXPECT_EQ (history().getNumQueuedRequests(), QLUndoHistory::requestQueueSize - 1);
    EXPECT_EQ (sequencer().getDryWet(), 0.40);

    // Of the 63 queued undos, 40 have an entry to undo and the other 23 do nothing.
    processor.getManager().timerCallback();
    EXPECT_EQ (history().getNumQueuedRequests(), 0);
    EXPECT_EQ (history().getPosition(), 0);
    EXPECT_EQ (sequencer().getDryWet(), 1.0);
}

TEST_F (UndoHistoryTest, UndoInsideProcessBlockIsQueuedEvenOnTheMessageThread)
{
    edit (0.6);

    // The raised depth makes the history act as if it were called from the audio callback. The
    // three requests run later in their order: 0.6 to 1.0, to 0.6, to 1.0.
    ++processBlockDepth;
    history().undo();
    history().redo();
    history().undo();
    --processBlockDepth;

    EXPECT_EQ (sequencer().getDryWet(), 0.6);
    processor.getManager().timerCallback();
    EXPECT_EQ (sequencer().getDryWet(), 1.0);
    EXPECT_EQ (history().getPosition(), 0);
}

TEST_F (UndoHistoryTest, ACommitWaitingForAStateLoadOnAHostThreadRecordsNothing)
{
    auto& manager = processor.getManager();

    // The state the host loads, built here: dry/wet 0.6.
    sequencer().setFilterDryWet (0.6);
    juce::XmlElement state ("state");
    manager.saveStateToXml (&state, false);
    sequencer().setFilterDryWet (1.0);

    history().beginTransaction();
    sequencer().setFilterDryWet (0.3);

    std::atomic<bool> locked { false };
    std::thread host (
        [&]
        {
            const juce::ScopedLock sl (manager.getLock());
            // The flag is set only once the lock is held, so the commit below cannot get in before
            // the load.
            locked = true;
            // Long enough for the commit below to be waiting for the lock.
            juce::Thread::sleep (100);
            manager.loadStateFromXml (&state, false);
        });

    while (! locked.load())
        std::this_thread::yield();

    history().commitTransaction();
    host.join();

    EXPECT_EQ (history().getNumEntries(), 0) << "the edit's before-snapshot is of the state the load replaced";
    EXPECT_FALSE (history().isTransactionOpen());

    history().undo();
    EXPECT_EQ (sequencer().getDryWet(), 0.6) << "undo keeps the loaded state";
    qltest::pumpMessages (20);
}
