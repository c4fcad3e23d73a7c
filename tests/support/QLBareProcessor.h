#pragma once

#include "core/QLManager.h"
#include "core/QLProcessor.h"
#include "sequencer/QLSequencer.h"

namespace qltest
{
    /** Gives the manager's sequencer the whole state of a newly built sequencer: every control at its
        default, all steps at 0. [message thread] */
    inline void loadBareSequencer (QLManager& manager)
    {
        juce::XmlElement state ("sequencer");
        {
            QLSequencer bare (manager);
            bare.saveStateToXml (&state);
        }
        manager.getSequencer().loadStateFromXml (&state);
    }

    /** A processor whose sequencer starts bare instead of on the start-up preset that every new processor
        loads, for tests that build on the sequencer's own defaults. */
    class BareProcessor : public QLProcessor
    {
    public:
        BareProcessor() { loadBareSequencer (getManager()); }
    };
} // namespace qltest
