#pragma once

#include <cstdint>

// Our own declarations of the few CLAP types that the state guard touches, in the C layout the host
// uses, so that the wrapper hands its pointers over as they are. Own names, so that this header
// compiles beside the SDK's.

extern "C"
{
    /** The host. Opaque here: the guard only hands it back to the host's own callbacks. */
    struct QLClapHost;

    /** The host's input stream. read copies at most size bytes into buffer and returns how many, 0 at
        the end of the stream and -1 on an error. [host's main thread] */
    struct QLClapInputStream
    {
        void* context;
        int64_t (*read) (const QLClapInputStream* stream, void* buffer, uint64_t size);
    };

    /** The host's parameters extension; a host may leave any function null. [host's main thread] */
    struct QLClapHostParams
    {
        void (*rescan) (const QLClapHost* host, uint32_t flags);
        void (*clear) (const QLClapHost* host, uint32_t paramId, uint32_t flags);
        void (*requestFlush) (const QLClapHost* host);
    };

    /** The host's log extension. [any thread] */
    struct QLClapHostLog
    {
        void (*log) (const QLClapHost* host, int32_t severity, const char* message);
    };
}

/** Values of the CLAP flags and levels the guard passes to the host. */
struct QLClapValues
{
    /** Rescan flags: the parameters' values and their texts changed. */
    static constexpr uint32_t paramRescanValuesAndText = 3;
    /** Log severity: the host does not follow the CLAP rules. */
    static constexpr int32_t logHostMisbehaving = 5;
};
