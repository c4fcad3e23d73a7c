#pragma once

#include "platform/clap/QLClapTypes.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <functional>
#include <limits>
#include <vector>

/** The CLAP wrapper's state load: accepts a state from the host only when it is this program's own
    processor state holding a "sequencer" element, hands it to the processor and asks the host to rescan
    the parameters. The wrapper passes its lock, the byte buffer it shares with its state save, and the
    host extensions it obtained. Nothing thrown inside reaches the host's C call. The buffer is a vector
    because a failed growth keeps its bytes (juce::MemoryBlock loses its block when realloc fails). */
class QLClapStateGuard
{
public:
    /** The host's side of one load, as the wrapper obtained it. */
    struct Host
    {
        /** Handed back to the host's callbacks, never read. */
        const QLClapHost* host = nullptr;
        /** The host's parameters extension; null when the host offers none. */
        const QLClapHostParams* params = nullptr;
        /** The host's log extension; null when the host offers none. */
        const QLClapHostLog* log = nullptr;
        /** The wrapper's main-thread check, given the name of the host call about to be made ("params.rescan"). */
        std::function<void (const char* call)> checkMainThread;
    };

    /** The stream is read in chunks of this many bytes. */
    static constexpr size_t readChunkBytes = 4096;

    /** Longest stream accepted: the processor takes the state's size as an int. */
    static constexpr size_t maxStateBytes = (size_t) std::numeric_limits<int>::max();

    /** Reported when the host's parameters extension lacks rescan, clear or request_flush. */
    static constexpr const char* partialParamsMessage = "clap_host_params is partially implemented";

    /** Reads the whole stream into the buffer under the lock and, when it is this program's state, hands
        it to the processor's setStateInformation; then asks the host to rescan the parameters' values and
        texts, or logs partialParamsMessage (to standard error without a log extension) when the host's
        parameters extension is incomplete. Accepted: the framework's binary XML state whose root tag is
        the processor-state tag and which has a direct "sequencer" child, both tags in any letter case.
        False, with the processor untouched, for no processor or stream, a read error, a read reporting
        more bytes than asked for, an empty stream, a stream longer than maxBytes (never more than
        maxStateBytes), a failed allocation, or any other data. Once the state has been handed over the
        answer is true, also when a later host call throws. The buffer is empty and the lock free on
        return. [main thread] */
    static bool load (juce::AudioProcessor* processor, juce::CriticalSection& lock, std::vector<char>& buffer,
                      const QLClapInputStream* stream, const Host& host, size_t maxBytes = maxStateBytes) noexcept;

private:
    // The framework's binary XML state whose root tag is the processor-state tag and which has a direct
    // "sequencer" child; both tags compared ignoring letter case.
    static bool isAcceptable (const void* data, size_t numBytes);
    static bool readStream (const QLClapInputStream& stream, std::vector<char>& buffer, size_t maxBytes);
    static void requestRescan (const Host& host);
};
