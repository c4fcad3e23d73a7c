// The flat interface: argument checks, parameter vector, ramps, lifecycle and channel handling.

#include "dsp/QLParallelDriveEngine.h"
#include "dsp/QLParallelDriveKernel.h"

#include "QLTestSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
    // Lets unique_ptr release the handle through the C function, so an engine is freed even when
    // an ASSERT leaves the test early. unique_ptr does not call the deleter for a null handle.
    struct EngineDeleter
    {
        void operator() (brenvoxa_PV1_parallel_engine* e) const noexcept { brenvoxa_PV1_parallel_destroy (e); }
    };

    using EnginePtr = std::unique_ptr<brenvoxa_PV1_parallel_engine, EngineDeleter>;

    // Ownership passes to the returned pointer, which is null if creation is refused.
    EnginePtr makeEngine (int maxFrames = 512, float sampleRate = 48000.0f)
    {
        return EnginePtr (brenvoxa_PV1_parallel_create (maxFrames, sampleRate));
    }

    // The count sent is the length of the vector, so a test shortens or lengthens its list to
    // probe how the engine treats missing and surplus values.
    int setParams (brenvoxa_PV1_parallel_engine* e, std::vector<float> values)
    {
        return brenvoxa_PV1_parallel_set_parameters (values.data(), (long) values.size(), e);
    }

    // nextFloat lies in [0, 1), so the samples lie in [-level, level): 0.75 at level 0.5 becomes
    // 0.25. The same seed gives the same signal again.
    std::vector<float> noise (int n, int seed, float level = 0.5f)
    {
        juce::Random random (seed);
        std::vector<float> x ((size_t) n);

        for (auto& s : x)
            s = level * (2.0f * random.nextFloat() - 1.0f);

        return x;
    }

    // Runs a mono signal through the engine in blocks of the given size.
    std::vector<float> renderMono (brenvoxa_PV1_parallel_engine* e, const std::vector<float>& in, int blockSize)
    {
        std::vector<float> out (in.size());

        for (size_t start = 0; start < in.size(); start += (size_t) blockSize)
        {
            const auto n = std::min ((size_t) blockSize, in.size() - start);
            const float* ins[] = { in.data() + start };
            float* outs[] = { out.data() + start };
            // EXPECT is needed here because the ASSERT macros return without a value and do not
            // compile in a function that returns a vector.
            EXPECT_EQ (brenvoxa_PV1_parallel_process_channels (ins, outs, (long) n, 1, e), 0);
        }

        return out;
    }

    // Negative zero counts as zero here, while a subnormal or NaN sample makes the result false.
    bool allZero (const std::vector<float>& x)
    {
        return std::all_of (x.begin(), x.end(), [] (float s) { return s == 0.0f; });
    }

    // Copies where the five ramps stand and where they are heading, so that a test can show that a
    // refused call left them alone. It holds neither the step nor toneOnWetOnly; the latter needs
    // its own check.
    struct RampSnapshot
    {
        float current[5], target[5];

        explicit RampSnapshot (const brenvoxa_PV1_parallel_engine& e)
        {
            const PV1Ramp* ramps[] = { &e.driveRamp, &e.toneRamp, &e.levelRamp, &e.wetRamp, &e.dryRamp };

            for (int i = 0; i < 5; ++i)
            {
                current[i] = ramps[i]->current;
                target[i] = ramps[i]->target;
            }
        }

        bool operator== (const RampSnapshot& other) const
        {
            // The comparison is exact, with no tolerance, because an untouched ramp must keep the
            // very same values.
            return std::equal (current, current + 5, other.current) && std::equal (target, target + 5, other.target);
        }
    };
} // namespace

TEST (ParallelDriveEngineTest, CreateRejectsNonPositiveOrNonFiniteSizesAndRates)
{
    struct Case
    {
        int frames;
        float rate;
    };

    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();

    // NaN has its own case because it compares false with everything, so a plain "rate <= 0" test
    // would let it through. The last case is one frame above the supported maximum.
    for (const auto& c : { Case { 0, 48000.0f }, Case { -1, 48000.0f }, Case { 512, 0.0f }, Case { 512, -1.0f },
                           Case { 512, nan }, Case { 512, inf }, Case { pv1::maxSupportedFrames + 1, 48000.0f } })
    {
        EXPECT_EQ (brenvoxa_PV1_parallel_create (c.frames, c.rate), nullptr) << c.frames << " " << c.rate;
    }

    // One frame is the smallest size accepted. The latency is the same 6 frames at each of these
    // rates, so it is a fixed number of frames and not a fixed time.
    for (const float rate : { 22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f })
    {
        auto e = makeEngine (1, rate);
        ASSERT_NE (e, nullptr);
        EXPECT_EQ (brenvoxa_PV1_parallel_get_latency_frames (e.get()), 6);
    }

    // A missing handle is harmless everywhere.
    const float params[6] = {};
    float buffer[4] = {};
    float* channels[] = { buffer };
    EXPECT_EQ (brenvoxa_PV1_parallel_get_latency_frames (nullptr), 0);
    EXPECT_EQ (brenvoxa_PV1_parallel_set_parameters (params, 6, nullptr), -1);
    EXPECT_EQ (brenvoxa_PV1_parallel_process_channels (channels, channels, 4, 1, nullptr), -1);
    brenvoxa_PV1_parallel_reset (nullptr);
    brenvoxa_PV1_parallel_destroy (nullptr);
}

TEST (ParallelDriveEngineTest, SetParametersMapsClampsAndRejects)
{
    auto e = makeEngine();

    // Curves: cubes for drive, level, wet and dry; the tone curve maps 0.5 to exactly 0.5.
    ASSERT_EQ (setParams (e.get(), { 0.5f, 0.5f, 0.2f, 0.9f, 1.0f }), 0);
    // 0.5 cubed is 0.125, which a float holds exactly, so equality is fair. The cubes of 0.2 and
    // 0.9 are rounded, hence the tolerant comparison for level and wet.
    EXPECT_EQ (e->driveRamp.target, 0.125f);
    EXPECT_EQ (e->toneRamp.target, 0.5f);
    EXPECT_FLOAT_EQ (e->levelRamp.target, 0.008f);
    EXPECT_FLOAT_EQ (e->wetRamp.target, 0.729f);
    EXPECT_EQ (e->dryRamp.target, 1.0f);

    ASSERT_EQ (setParams (e.get(), { 0.0f, 0.25f, 0.0f, 0.0f, 0.0f, 0.3f }), 0);
    // The curve is the mean of 1 - (1 - x)^4 and x^4. For 0.25 that is (0.68359375 + 0.00390625) /
    // 2 = 0.34375, exact in binary.
    EXPECT_EQ (e->toneRamp.target, 0.34375f);
    EXPECT_TRUE (e->toneOnWetOnly);

    // Out-of-range values are clamped to 0..1, which keeps the tone stage stable.
    ASSERT_EQ (setParams (e.get(), { 7.0f, 5.0f, -2.0f, 1.5f, -0.1f, 9.0f }), 0);
    EXPECT_EQ (e->driveRamp.target, 1.0f);
    EXPECT_EQ (e->toneRamp.target, 1.0f);
    // Clamping has to come before the cube: -2 would otherwise give a target of -8 and a wet value
    // of 1.5 would give 3.375.
    EXPECT_EQ (e->levelRamp.target, 0.0f);
    EXPECT_EQ (e->wetRamp.target, 1.0f);
    EXPECT_EQ (e->dryRamp.target, 0.0f);
    EXPECT_FALSE (e->toneOnWetOnly);
    // This leaves all five targets at 0 and the mode on wet only. The refused vectors below are
    // filled with ones, so even a partly applied one would show up against this state.
    ASSERT_EQ (setParams (e.get(), { 0.0f, -3.0f, 0.0f, 0.0f, 0.0f, -1.0f }), 0);
    EXPECT_EQ (e->toneRamp.target, 0.0f);
    EXPECT_TRUE (e->toneOnWetOnly);

    // Rejected calls change nothing: short vectors, null vectors and non-finite values that are read.
    const RampSnapshot before (*e);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ (setParams (e.get(), { 1.0f, 1.0f, 1.0f, 1.0f }), -1);
    EXPECT_EQ (brenvoxa_PV1_parallel_set_parameters (nullptr, 6, e.get()), -1);

    // The bad value visits each position, the mode at index 5 included. With it in a late
    // position, an engine that stored values while still checking them would already have changed
    // the earlier ramps.
    for (int index = 0; index < 6; ++index)
    {
        for (const float bad : { nan, inf, -inf })
        {
            std::vector<float> params { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
            params[(size_t) index] = bad;
            EXPECT_EQ (setParams (e.get(), params), -1) << "index " << index;
        }
    }

    EXPECT_TRUE (RampSnapshot (*e) == before);
    EXPECT_TRUE (e->toneOnWetOnly);

    // Without a mode value (count 5) the mode is 1.0; values beyond index 5 are not read.
    EXPECT_EQ (setParams (e.get(), { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f }), 0);
    EXPECT_FALSE (e->toneOnWetOnly);
    EXPECT_EQ (setParams (e.get(), { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, nan }), 0);
}

TEST (ParallelDriveEngineTest, RampsJumpOnFirstCallThenGlideAtOnePer20ms)
{
    for (const float rate : { 44100.0f, 48000.0f })
    {
        const int maxFrames = 4096;
        auto e = makeEngine (maxFrames, rate);
        // A full travel of 1 takes 20 ms, which is 960 frames at 48 kHz and 882 at 44.1 kHz, so
        // the step is 1/960 or 1/882 per frame. The expression is evaluated in float because the
        // next check asks for exact equality.
        const float step = 1000.0f / (20.0f * rate);
        EXPECT_EQ (e->driveRamp.step, step);

        ASSERT_EQ (setParams (e.get(), { 0.0f, 0.5f, 1.0f, 1.0f, 0.0f, 1.0f }), 0);
        EXPECT_EQ (e->driveRamp.current, 0.0f);
        EXPECT_EQ (e->toneRamp.current, 0.5f) << "the first call jumps";

        // Only the drive changes. As this is the second call since creation, it sets a target and
        // leaves the current value to glide.
        ASSERT_EQ (setParams (e.get(), { 1.0f, 0.5f, 1.0f, 1.0f, 0.0f, 1.0f }), 0);
        std::vector<float> in ((size_t) maxFrames, 0.0f);
        // The whole signal goes through as one block so that driveValues holds the complete glide.
        // Smaller blocks would overwrite its start.
        renderMono (e.get(), in, maxFrames);

        // drive^3 rises from 0 to 1 by one step per frame and arrives after 20 ms.
        const auto& drive = e->driveValues;
        const int twentyMs = (int) std::lround (0.02 * rate);
        // The ramp moves before it stores a value, so frame 0 already holds one step and not the
        // old value 0.
        EXPECT_EQ (drive[0], step);

        for (int i = 1; i < twentyMs - 2; ++i)
            ASSERT_NEAR (drive[(size_t) i] - drive[(size_t) i - 1], step, 1e-6f) << i;

        // In exact arithmetic 960 steps end at index 959 for 48 kHz. Rounding in the repeated
        // float additions can shift the arrival by a frame, which the window from 958 to 960
        // allows. The search also needs the ramp to land on exactly 1.
        const auto arrival = std::find (drive.begin(), drive.end(), 1.0f) - drive.begin();
        EXPECT_GE (arrival, twentyMs - 2);
        EXPECT_LE (arrival, twentyMs);
        EXPECT_EQ (drive.back(), 1.0f);

        // A change of 0.25 (level^3 from 1 to 0.75) takes proportionally less time: 5 ms.
        const float from = e->levelRamp.current;
        ASSERT_EQ (setParams (e.get(), { 1.0f, 0.5f, std::cbrt (0.75f), 1.0f, 0.0f, 1.0f }), 0);
        renderMono (e.get(), in, maxFrames);
        // The distance of 0.25 at 1/960 per frame takes 240 frames at 48 kHz, and about 220 at
        // 44.1 kHz. The speed is constant, so the duration follows the distance.
        const auto settled =
            std::find (e->levelValues.begin(), e->levelValues.end(), e->levelRamp.target) - e->levelValues.begin();
        EXPECT_EQ (from, 1.0f);
        EXPECT_NEAR ((double) settled, 0.005 * rate, 2.0);
    }
}

TEST (ParallelDriveEngineTest, ProcessRejectsBadCallsAndTouchesNothing)
{
    auto e = makeEngine (64);
    ASSERT_EQ (setParams (e.get(), { 0.5f, 0.5f, 1.0f, 1.0f, 1.0f }), 0);

    // The buffers have one frame more than the engine's limit of 64, so the oversized call would
    // still stay inside them if it were carried out. The value 7 marks outputs that nobody has
    // written.
    std::vector<float> inL (65, 0.25f), inR (65, -0.25f), outL (65, 7.0f), outR (65, 7.0f);
    const float* ins[] = { inL.data(), inR.data() };
    float* outs[] = { outL.data(), outR.data() };

    struct Case
    {
        long frames;
        int channels;
        bool nullInputs, nullOutputs;
    };

    // These are zero and negative frame counts, one frame too many, no channel, three channels,
    // and both pointer arrays missing. One missing array is a valid call, as the later checks
    // show.
    for (const auto& c : { Case { 0, 1, false, false }, Case { -3, 2, false, false }, Case { 65, 1, false, false },
                           Case { 16, 0, false, false }, Case { 16, 3, false, false }, Case { 16, 1, true, true } })
    {
        EXPECT_EQ (brenvoxa_PV1_parallel_process_channels (c.nullInputs ? nullptr : ins, c.nullOutputs ? nullptr : outs,
                                                           c.frames, c.channels, e.get()),
                   -1)
            << c.frames << " frames, " << c.channels << " channels";
    }

    EXPECT_TRUE (std::all_of (outL.begin(), outL.end(), [] (float s) { return s == 7.0f; }));
    EXPECT_TRUE (std::all_of (outR.begin(), outR.end(), [] (float s) { return s == 7.0f; }));
    EXPECT_EQ (e->wetDelay.writePos[0], 0) << "nothing was processed";

    // Exactly maxFrames is accepted; null inputs are silence.
    EXPECT_EQ (brenvoxa_PV1_parallel_process_channels (nullptr, outs, 64, 2, e.get()), 0);
    // Exact zeros can be expected because the refused calls left no audio in the history.
    // Otherwise its tail would come out here.
    EXPECT_TRUE (std::all_of (outL.begin(), outL.begin() + 64, [] (float s) { return s == 0.0f; }));
    EXPECT_TRUE (std::all_of (outR.begin(), outR.begin() + 64, [] (float s) { return s == 0.0f; }));

    // One channel leaves a given second output alone; missing outputs are computed and discarded.
    std::fill (outR.begin(), outR.end(), 7.0f);
    EXPECT_EQ (brenvoxa_PV1_parallel_process_channels (ins, outs, 64, 1, e.get()), 0);
    EXPECT_TRUE (std::all_of (outR.begin(), outR.end(), [] (float s) { return s == 7.0f; }));
    EXPECT_EQ (brenvoxa_PV1_parallel_process_channels (ins, nullptr, 64, 2, e.get()), 0);
    float* missing[] = { nullptr, nullptr };
    EXPECT_EQ (brenvoxa_PV1_parallel_process_channels (ins, missing, 64, 2, e.get()), 0);
}

TEST (ParallelDriveEngineTest, InPlaceAndCrossedBuffersMatchSeparateBuffers)
{
    const int n = 300;
    const auto left = noise (n, 1), right = noise (n, 2);
    const std::vector<float> params { 0.7f, 0.3f, 0.8f, 0.9f, 0.4f, 1.0f };

    // Each layout gets a fresh engine with the same parameters. Filter and delay history carries
    // over between calls, so a shared engine would give different output for the second layout.
    auto reference = makeEngine (n);
    setParams (reference.get(), params);
    std::vector<float> refL ((size_t) n), refR ((size_t) n);
    const float* ins[] = { left.data(), right.data() };
    float* refOuts[] = { refL.data(), refR.data() };
    ASSERT_EQ (brenvoxa_PV1_parallel_process_channels (ins, refOuts, n, 2, reference.get()), 0);

    // In place.
    auto inPlace = makeEngine (n);
    setParams (inPlace.get(), params);
    auto bufL = left, bufR = right;
    float* io[] = { bufL.data(), bufR.data() };
    ASSERT_EQ (brenvoxa_PV1_parallel_process_channels (io, io, n, 2, inPlace.get()), 0);
    EXPECT_EQ (bufL, refL);
    EXPECT_EQ (bufR, refR);

    // Each input channel is also the other channel's output.
    auto crossed = makeEngine (n);
    setParams (crossed.get(), params);
    bufL = left;
    bufR = right;
    const float* crossedIns[] = { bufL.data(), bufR.data() };
    float* crossedOuts[] = { bufR.data(), bufL.data() };
    // Writing the left result into bufR destroys the right input. The engine therefore has to take
    // in both channels before it writes either output, which processing one channel from start to
    // end would not do.
    ASSERT_EQ (brenvoxa_PV1_parallel_process_channels (crossedIns, crossedOuts, n, 2, crossed.get()), 0);
    EXPECT_EQ (bufR, refL);
    EXPECT_EQ (bufL, refR);
}

TEST (ParallelDriveEngineTest, SilenceBeforeParametersAndResetKeepsRampValues)
{
    const int n = 2048;
    const auto in = noise (n, 3);

    // Level, wet and dry start at 0: nothing comes out before the first set_parameters.
    auto e = makeEngine (n);
    EXPECT_TRUE (allZero (renderMono (e.get(), in, 256)));

    // reset empties the history (which silent processing still filled) but keeps the ramps: the same
    // input after each reset gives the same output.
    ASSERT_EQ (setParams (e.get(), { 0.8f, 0.6f, 1.0f, 1.0f, 1.0f, 0.0f }), 0);
    // The parameter call above was the first one, so the ramps already stand at their targets.
    // That is why the renders after each reset can be compared for exact equality, with no glide
    // in the first of them.
    brenvoxa_PV1_parallel_reset (e.get());
    EXPECT_FALSE (e->rampsInitialised);
    const auto first = renderMono (e.get(), in, 256);
    EXPECT_FALSE (allZero (first));
    // The dry signal comes out six frames late and the wet one also passes a delay line, so the
    // first frame comes from the emptied history.
    EXPECT_EQ (first[0], 0.0f);

    brenvoxa_PV1_parallel_reset (e.get());
    EXPECT_EQ (renderMono (e.get(), in, 256), first);

    // After reset, set_parameters jumps instead of gliding.
    brenvoxa_PV1_parallel_reset (e.get());
    ASSERT_EQ (setParams (e.get(), { 0.1f, 0.6f, 1.0f, 1.0f, 1.0f, 0.0f }), 0);
    EXPECT_EQ (e->driveRamp.current, e->driveRamp.target);
    // One block of n frames rewrites the entire driveValues array. Blocks of 256 would leave older
    // values behind it and the check below would read them.
    renderMono (e.get(), in, n);
    EXPECT_TRUE (
        std::all_of (e->driveValues.begin(), e->driveValues.end(), [&] (float v) { return v == e->driveRamp.target; }));
    EXPECT_EQ (brenvoxa_PV1_parallel_get_latency_frames (e.get()), 6);
}

TEST (ParallelDriveEngineTest, AudioThreadCallsNeitherAllocateNorLock)
{
    const int n = 512;
    auto e = makeEngine (n, 44100.0f);
    std::vector<float> left = noise (n, 4), right = noise (n, 5);
    float* io[] = { left.data(), right.data() };
    const float params[6] = { 0.9f, 0.2f, 1.0f, 1.0f, 0.5f, 0.0f };

    // The engine and the buffers are built before the counter, so their allocations stay out of
    // the count. The parameters are a plain array because the setParams helper would itself
    // allocate a vector.
    qltest::RealtimeCounter counter;

    for (int block = 0; block < 8; ++block)
    {
        brenvoxa_PV1_parallel_set_parameters (params, 6, e.get());
        brenvoxa_PV1_parallel_process_channels (io, io, n, 2, e.get());
        // A short mono call between full stereo blocks makes the engine switch channel count and
        // block length, which must not cause a buffer to be resized.
        brenvoxa_PV1_parallel_process_channels (io, io, 17, 1, e.get());
        brenvoxa_PV1_parallel_get_latency_frames (e.get());
    }

    brenvoxa_PV1_parallel_reset (e.get());

    EXPECT_EQ (counter.allocations(), 0);
    EXPECT_EQ (counter.locks(), 0);
}
