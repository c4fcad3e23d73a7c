#pragma once

#include "ui/sequencer/QLSequencerMode.h"

#include <functional>

class QLManager;

/** What picking a mode in the chooser does: the sequencer's flow switch and mode follow the pick as one
    undo step (nothing when the pick is the current mode), and a Snake pick always tells the panel and
    gives the board the focus. What it needs of its panel goes through the hooks, each optional.
    [message thread] */
class QLSequencerModeSelection
{
public:
    explicit QLSequencerModeSelection (QLManager& manager);

    /** Ends pending draw edits (committing them) before the mode changes. */
    std::function<void()> finishPendingDrawEdits;
    /** Refreshes the panel's mode views after a change. */
    std::function<void()> updateModeViews;
    /** Called for every Snake pick, changed or not. */
    std::function<void()> onSnakeModeSelected;
    /** Called after a Snake pick while the sequencer is in snake mode: the board takes the focus. */
    std::function<void()> grabSnakeKeyboardFocus;

    /** Applies the picked mode. */
    void select (QLSequencerMode mode);

private:
    QLManager& manager;
};
