#include "core/QLUndoHistory.h"

#include "core/QLExposedParameter.h"
#include "core/QLProcessor.h"

QLUndoHistory::QLUndoHistory (QLProcessor& p)
    : processor (p)
{
}

void QLUndoHistory::beginTransaction()
{
    transactionOpen = true;
}

void QLUndoHistory::commitTransaction()
{
    transactionOpen = false;
    endOpenGestures();
}

void QLUndoHistory::handleQueuedRequests()
{
}

void QLUndoHistory::reset()
{
    transactionOpen = false;
    endOpenGestures();
}

void QLUndoHistory::endOpenGestures()
{
    for (auto* parameter : processor.getParameters())
        if (auto* exposed = dynamic_cast<QLExposedParameter*> (parameter))
            exposed->endOpenGesture();
}
