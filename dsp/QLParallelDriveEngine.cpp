/*
 * Wraps a one- or two-channel drive engine in C functions that check their arguments and leave the
 * signal processing to the pv1 kernel. Create hands the caller an engine to be freed with destroy.
 * Setting parameters only moves ramp targets and the tone routing flag in the engine, which
 * processing then uses. Each process call first copies cleaned input into the engine's dry
 * buffers, then runs the kernel into the outputs or into scratch buffers.
 */
#include "dsp/QLParallelDriveEngine.h"

#include "dsp/QLParallelDriveKernel.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <new>

namespace
{
    // NaN passes through unchanged because both comparisons are false for it, so callers must
    // reject it beforehand.
    inline float clampUnit (float value) noexcept
    {
        return std::min (std::max (value, 0.0f), 1.0f);
    }

    inline void setRamp (PV1Ramp& ramp, float target, bool jump) noexcept
    {
        if (jump)
            ramp.current = target;

        ramp.target = target;
    }

    // Copies one input channel into the dry copy; a missing channel reads as silence and non-finite
    // samples become 0 so that they cannot reach the recursive filter states.
    void copyInput (const float* in, float* dryCopy, int frames) noexcept
    {
        if (in == nullptr)
        {
            std::fill (dryCopy, dryCopy + frames, 0.0f);
            return;
        }

        for (int i = 0; i < frames; ++i)
        {
            const float x = in[i];
            // The comparison is false for NaN and both infinities, so one test catches all three.
            dryCopy[i] = std::abs (x) <= FLT_MAX ? x : 0.0f;
        }
    }
} // namespace

extern "C"
{
    brenvoxa_PV1_parallel_engine* brenvoxa_PV1_parallel_create (int maxFrames, float sampleRate) noexcept
    {
        // Written as a negated comparison so that a NaN rate is refused too.
        if (maxFrames <= 0 || maxFrames > pv1::maxSupportedFrames || ! (sampleRate > 0.0f)
            || ! std::isfinite (sampleRate))
            return nullptr;

        // The function is noexcept, so an exception leaving it would end the program; a throw in
        // setup also frees the half-built engine through the unique_ptr.
        try
        {
            auto engine = std::make_unique<brenvoxa_PV1_parallel_engine>();
            pv1::setup (*engine, maxFrames, sampleRate);
            return engine.release();
        }
        catch (...)
        {
            return nullptr;
        }
    }

    int brenvoxa_PV1_parallel_set_parameters (const float* params, long count,
                                              brenvoxa_PV1_parallel_engine* engine) noexcept
    {
        if (engine == nullptr || params == nullptr || count < 5)
            return -1;

        const long numRead = count >= 6 ? 6 : 5;

        // All values are checked before any is stored, so a rejected call leaves the engine's
        // settings as they were.
        for (long i = 0; i < numRead; ++i)
            if (! std::isfinite (params[i]))
                return -1;

        const float drive = clampUnit (params[0]);
        const float tone = clampUnit (params[1]);
        const float level = clampUnit (params[2]);
        const float wet = clampUnit (params[3]);
        const float dry = clampUnit (params[4]);
        // Callers passing five values get mode 1, which leaves toneOnWetOnly false.
        const float mode = numRead >= 6 ? clampUnit (params[5]) : 1.0f;

        // Flat at both ends and steep in the middle: 0 -> 0, 0.5 -> 0.5, 1 -> 1.
        const float rest = 1.0f - tone;
        // Changes fastest near the ends and slowest around the centre: 0.25 gives 0.34375 and 0.75
        // gives 0.65625.
        const float toneTarget = (1.0f - rest * rest * rest * rest) * 0.5f + tone * tone * tone * tone * 0.5f;

        // The first accepted settings take effect at once; later ones move only the targets. The
        // cubed controls turn 0.5 into 0.125.
        const bool jump = ! engine->rampsInitialised;
        setRamp (engine->driveRamp, drive * drive * drive, jump);
        setRamp (engine->toneRamp, toneTarget, jump);
        setRamp (engine->levelRamp, level * level * level, jump);
        setRamp (engine->wetRamp, wet * wet * wet, jump);
        setRamp (engine->dryRamp, dry * dry * dry, jump);
        engine->rampsInitialised = true;
        engine->toneOnWetOnly = mode < 0.5f;
        return 0;
    }

    int brenvoxa_PV1_parallel_process_channels (const float* const* inputs, float* const* outputs, long frames,
                                                int channels, brenvoxa_PV1_parallel_engine* engine) noexcept
    {
        if (frames <= 0 || engine == nullptr || (inputs == nullptr && outputs == nullptr)
            || (channels != 1 && channels != 2) || frames > (long) engine->maxFrames)
            return -1;

        const int n = (int) frames;

        float* work[2];
        // A channel without an output is still rendered, into scratch, so the kernel always gets
        // valid pointers.
        work[0] = outputs != nullptr && outputs[0] != nullptr ? outputs[0] : engine->scratch[0];
        work[1] = channels == 2 && outputs != nullptr && outputs[1] != nullptr ? outputs[1] : engine->scratch[1];

        // The input goes to the dry copy first, so any aliasing between input and output channels is safe.
        for (int ch = 0; ch < channels; ++ch)
            copyInput (inputs != nullptr ? inputs[ch] : nullptr, engine->dryCopy[ch], n);

        pv1::processBlock (*engine, work, channels, n);
        return 0;
    }

    void brenvoxa_PV1_parallel_reset (brenvoxa_PV1_parallel_engine* engine) noexcept
    {
        if (engine != nullptr)
            pv1::resetHistory (*engine);
    }

    void brenvoxa_PV1_parallel_destroy (brenvoxa_PV1_parallel_engine* engine) noexcept
    {
        delete engine;
    }

    int brenvoxa_PV1_parallel_get_latency_frames (const brenvoxa_PV1_parallel_engine* engine) noexcept
    {
        return engine != nullptr ? engine->latencyFrames : 0;
    }
}
