#pragma once

/*  Flat function interface of the parallel drive engine: an 8x oversampled asymmetric clipper with an
    input shelving stage, a tone stage and a latency-matched dry path, processing one or two channels of
    32-bit float audio.

    The engine is reached through an opaque handle, always the last argument. Every function can be given
    a null handle. Only plain scalars and pointers cross this interface, so it can be linked from C; the
    functions never throw, lock or log. Calls on one handle must be serialised by the caller.
*/

#if defined(_WIN32)
#define BRENVOXA_PV1_API
#elif defined(__GNUC__) || defined(__clang__)
// Exported even when the rest of the code is built with hidden visibility.
#define BRENVOXA_PV1_API __attribute__ ((visibility ("default")))
#else
#define BRENVOXA_PV1_API
#endif

#ifdef __cplusplus
#define BRENVOXA_PV1_NOEXCEPT noexcept
extern "C"
{
#else
#define BRENVOXA_PV1_NOEXCEPT
#endif

    /** The opaque engine record. */
    typedef struct brenvoxa_PV1_parallel_engine brenvoxa_PV1_parallel_engine;

    /** Creates an engine for blocks of up to maxFrames frames at sampleRate (Hz).
        Returns null when maxFrames <= 0 or too large for the 8x buffers (above 2^27 - 1), when
        sampleRate is not a positive finite number, or when memory cannot be obtained. Allocates.
        [message thread] */
    BRENVOXA_PV1_API brenvoxa_PV1_parallel_engine*
    brenvoxa_PV1_parallel_create (int maxFrames, float sampleRate) BRENVOXA_PV1_NOEXCEPT;

    /** Sets the parameter vector: drive, tone, level, wet gain, dry gain and, when count >= 6, the mode
        (below 0.5: tone on the wet path only; 1.0 when absent). Each value is clamped to 0..1; values
        beyond index 5 are ignored. Returns 0, or -1 (changing nothing) when count < 5, params or the
        handle is null, or one of the values read is not finite. The first call after create or reset
        jumps the smoothed values to their targets; later calls glide at most 1.0 per 20 ms.
        [audio thread] */
    BRENVOXA_PV1_API int
    brenvoxa_PV1_parallel_set_parameters (const float* params, long count,
                                          brenvoxa_PV1_parallel_engine* engine) BRENVOXA_PV1_NOEXCEPT;

    /** Processes `frames` frames of `channels` (1 or 2) channels. inputs and outputs may be the same
        buffers (in place); a missing input channel reads as silence and a missing output channel is
        computed and discarded. Non-finite input samples are treated as silence. Returns 0, or -1
        (touching nothing) when frames <= 0 or above maxFrames, channels is not 1 or 2, the handle is
        null, or inputs and outputs are both null. [audio thread] */
    BRENVOXA_PV1_API int
    brenvoxa_PV1_parallel_process_channels (const float* const* inputs, float* const* outputs, long frames,
                                            int channels, brenvoxa_PV1_parallel_engine* engine) BRENVOXA_PV1_NOEXCEPT;

    /** Clears the audio history; the parameter values are kept, and the next set_parameters jumps to
        its targets. A null handle is ignored. [audio thread] */
    BRENVOXA_PV1_API void brenvoxa_PV1_parallel_reset (brenvoxa_PV1_parallel_engine* engine) BRENVOXA_PV1_NOEXCEPT;

    /** Frees the engine and everything it owns. A null handle is ignored. [message thread] */
    BRENVOXA_PV1_API void brenvoxa_PV1_parallel_destroy (brenvoxa_PV1_parallel_engine* engine) BRENVOXA_PV1_NOEXCEPT;

    /** The engine's fixed latency in frames (6), or 0 for a null handle. [any thread] */
    BRENVOXA_PV1_API int
    brenvoxa_PV1_parallel_get_latency_frames (const brenvoxa_PV1_parallel_engine* engine) BRENVOXA_PV1_NOEXCEPT;

#ifdef __cplusplus
}
#endif
