#include "platform/clap/QLClapStateGuard.h"

#include "core/QLConstants.h"
#include "core/QLXmlGuard.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace
{
    /** Empties the shared buffer on every way out, while the lock is still held, and gives its memory
        back: a refused stream may have been large. */
    struct BufferReset
    {
        explicit BufferReset (std::vector<char>& b) noexcept
            : buffer (b)
        {
            buffer.clear();
        }

        ~BufferReset() { std::vector<char>().swap (buffer); }

        std::vector<char>& buffer;
    };
} // namespace

bool QLClapStateGuard::load (juce::AudioProcessor* processor, juce::CriticalSection& lock, std::vector<char>& buffer,
                             const QLClapInputStream* stream, const Host& host, size_t maxBytes) noexcept
{
    if (processor == nullptr)
        return false;

    bool handedOver = false;

    // The host calls in through C: a growing buffer's bad_alloc, or anything the processor or a callback
    // throws, ends here.
    try
    {
        const juce::ScopedLock sl (lock);
        const BufferReset reset (buffer);

        maxBytes = std::min (maxBytes, maxStateBytes);

        if (stream == nullptr || stream->read == nullptr || ! readStream (*stream, buffer, maxBytes) || buffer.empty()
            || ! isAcceptable (buffer.data(), buffer.size()))
            return false;

        processor->setStateInformation (buffer.data(), (int) buffer.size());
        handedOver = true;
        requestRescan (host);
        return true;
    }
    catch (...)
    {
    }

    return handedOver;
}

bool QLClapStateGuard::isAcceptable (const void* data, size_t numBytes)
{
    static constexpr const char* sequencerTag = "sequencer";

    const auto state = QLXmlGuard::parseBinary (data, numBytes);

    if (state == nullptr || ! state->getTagName().equalsIgnoreCase (pluginStateTag))
        return false;

    for (auto* child : state->getChildIterator())
        if (child->getTagName().equalsIgnoreCase (sequencerTag))
            return true;

    return false;
}

bool QLClapStateGuard::readStream (const QLClapInputStream& stream, std::vector<char>& buffer, size_t maxBytes)
{
    std::array<char, readChunkBytes> chunk;

    for (;;)
    {
        const auto count = stream.read (&stream, chunk.data(), (uint64_t) chunk.size());

        if (count == 0)
            return true;

        // A negative count is the host's read error; a count beyond the chunk would be copied from past
        // its end.
        if (count < 0 || (uint64_t) count > (uint64_t) chunk.size())
            return false;

        if ((size_t) count > maxBytes - buffer.size())
            return false;

        buffer.insert (buffer.end(), chunk.data(), chunk.data() + count);
    }
}

void QLClapStateGuard::requestRescan (const Host& host)
{
    const auto* params = host.params;

    if (params == nullptr)
        return;

    if (params->rescan != nullptr && params->clear != nullptr && params->requestFlush != nullptr)
    {
        if (host.checkMainThread)
            host.checkMainThread ("params.rescan");

        params->rescan (host.host, QLClapValues::paramRescanValuesAndText);
        return;
    }

    if (host.log != nullptr && host.log->log != nullptr)
        host.log->log (host.host, QLClapValues::logHostMisbehaving, partialParamsMessage);
    else
        std::fprintf (stderr, "%s\n", partialParamsMessage);
}
