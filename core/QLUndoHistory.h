#pragma once

class QLProcessor;

/** Undo and redo of the editor's edits as before/after snapshots. This first form keeps only the
    transaction state the manager's timer needs. */
class QLUndoHistory
{
public:
    explicit QLUndoHistory (QLProcessor& processor);

    /** Opens a transaction. [message thread] */
    void beginTransaction();
    /** Closes the open transaction and ends the host gestures it kept open. [message thread] */
    void commitTransaction();
    /** True while a transaction is open. [message thread] */
    bool isTransactionOpen() const noexcept { return transactionOpen; }

    /** Completes undo and redo requested off the message thread. [message thread] */
    void handleQueuedRequests();

    /** Drops every entry and request and ends open host gestures. [message thread] */
    void reset();

private:
    void endOpenGestures();

    QLProcessor& processor;
    bool transactionOpen = false;
};
