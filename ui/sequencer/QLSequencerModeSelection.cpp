/*
 * Turns a picked mode into changes on the sequencer. A pick that differs from the current mode
 * first settles pending draw edits, then sets the flow switch, mode and random mode within one
 * transaction, and only then refreshes the views. The Snake hooks come last, whether or not
 * anything changed.
 */
#include "ui/sequencer/QLSequencerModeSelection.h"

#include "core/QLManager.h"
#include "core/QLUndoHistory.h"
#include "sequencer/QLSequencer.h"
#include "ui/sequencer/QLSequencerModeComponent.h"

QLSequencerModeSelection::QLSequencerModeSelection (QLManager& m)
    : manager (m)
{
}

void QLSequencerModeSelection::select (QLSequencerMode c)
{
    using Mode = QLSequencer::Mode;
    auto& sequencer = manager.getSequencer();

    if (c != QLSequencerModeComponent::readMode (sequencer))
    {
        // Runs before the transaction opens, so those edits do not become part of this undo step.
        if (finishPendingDrawEdits)
            finishPendingDrawEdits();

        auto& history = manager.getUndoHistory();
        history.beginTransaction();

        // Binary plays gated; Draw and Snake keep the switch.
        if (c == QLSequencerMode::flow || c == QLSequencerMode::gated || c == QLSequencerMode::binary)
            sequencer.setFlowMode (c == QLSequencerMode::flow, false);

        // Leaving one special mode goes back to steps before the next is entered.
        if ((c == QLSequencerMode::draw) != (sequencer.getMode() == Mode::draw))
            sequencer.setSequencerMode (c == QLSequencerMode::draw ? Mode::draw : Mode::steps, false);
        // The mode is read afresh for each test: going from Draw to Snake, the test above sets
        // steps, this one does nothing and the last enters snake.
        if ((c == QLSequencerMode::binary) != (sequencer.getMode() == Mode::binary))
            sequencer.setSequencerMode (c == QLSequencerMode::binary ? Mode::binary : Mode::steps, false);
        if ((c == QLSequencerMode::snake) != (sequencer.getMode() == Mode::snake))
            sequencer.setSequencerMode (c == QLSequencerMode::snake ? Mode::snake : Mode::steps, false);

        sequencer.setRandomMode (QLRandomMode::random, false);
        history.commitTransaction();

        if (updateModeViews)
            updateModeViews();
    }

    if (c == QLSequencerMode::snake)
    {
        if (onSnakeModeSelected)
            onSnakeModeSelected();
        // The mode is read again, since the hook above may have changed it.
        if (sequencer.getMode() == Mode::snake && grabSnakeKeyboardFocus)
            grabSnakeKeyboardFocus();
    }
}
