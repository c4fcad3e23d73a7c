// The "Drive" stage: engine lifecycle, block-rate parameters, the mixer fade and robustness.

#include "dsp/QLParallelDriveStage.h"
#include "dsp/QLParallelDriveKernel.h"

#include "QLTestSupport.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace
{
    struct EngineDeleter
    {
        void operator() (brenvoxa_PV1_parallel_engine* e) const noexcept { brenvoxa_PV1_parallel_destroy (e); }
    };

    std::vector<float> noise (size_t length, int seed, float level = 0.5f)
    {
        juce::Random random (seed);
        std::vector<float> x (length);

        for (auto& s : x)
            s = level * (2.0f * random.nextFloat() - 1.0f);

        return x;
    }

    // Runs a mono signal through the stage in blocks whose sizes repeat from `blocks`; `afterBlock` sees
    // the stage after each block.
    std::vector<float> render (QLParallelDriveStage& stage, const std::vector<float>& in,
                               const std::vector<int>& blocks, const std::function<void()>& afterBlock = {})
    {
        std::vector<float> out = in;
        size_t start = 0;

        for (size_t b = 0; start < out.size(); ++b)
        {
            const auto n = std::min ((size_t) blocks[b % blocks.size()], out.size() - start);
            float* channels[] = { out.data() + start };
            juce::AudioBuffer<float> buffer (channels, 1, (int) n);
            stage.process (buffer);
            start += n;

            if (afterBlock)
                afterBlock();
        }

        return out;
    }

    // A stage whose settings are in place before prepare, so nothing glides: mix 1, the given drive and tone.
    std::unique_ptr<QLParallelDriveStage> makeSteadyStage (float drive, float tone, double rate, int maxFrames = 512)
    {
        auto stage = std::make_unique<QLParallelDriveStage>();
        stage->setTone (tone);
        stage->setDrive (drive);
        stage->setMix (1.0f);
        stage->prepare (maxFrames, 1, rate);
        return stage;
    }

    // The engine alone, fed the vector the stage sends for constant settings.
    std::vector<float> renderEngine (float drive, float tone, double rate, const std::vector<float>& in)
    {
        std::unique_ptr<brenvoxa_PV1_parallel_engine, EngineDeleter> e (
            brenvoxa_PV1_parallel_create (512, (float) rate));
        const float params[6] = { drive, tone, 1.0f, 1.0f, 0.0f, 1.0f };
        std::vector<float> out (in.size());

        for (size_t start = 0; start < in.size(); start += 512)
        {
            const auto n = std::min ((size_t) 512, in.size() - start);
            brenvoxa_PV1_parallel_set_parameters (params, 6, e.get());
            const float* ins[] = { in.data() + start };
            float* outs[] = { out.data() + start };
            brenvoxa_PV1_parallel_process_channels (ins, outs, (long) n, 1, e.get());
        }

        return out;
    }
} // namespace

TEST (ParallelDriveStageTest, WithoutEngineDisabledOrEmptyTheBufferIsUntouched)
{
    const auto in = noise (256, 1);

    QLParallelDriveStage unprepared;
    EXPECT_EQ (unprepared.getEngine(), nullptr);
    EXPECT_EQ (render (unprepared, in, { 64 }), in);

    for (const auto& bad : { std::make_pair (0, 48000.0), std::make_pair (512, 0.0), std::make_pair (-4, -1.0) })
    {
        QLParallelDriveStage stage;
        stage.prepare (bad.first, 1, bad.second);
        EXPECT_EQ (stage.getEngine(), nullptr);
        EXPECT_EQ (brenvoxa_PV1_parallel_get_latency_frames (stage.getEngine()), 0);
        EXPECT_EQ (render (stage, in, { 64 }), in);
        stage.reset();
    }

    auto stage = makeSteadyStage (0.5f, 0.5f, 48000.0);
    EXPECT_EQ (brenvoxa_PV1_parallel_get_latency_frames (stage->getEngine()), 6);

    juce::AudioBuffer<float> empty (1, 0);
    stage->process (empty);
    EXPECT_EQ (stage->getEngine()->wetDelay.writePos[0], 0) << "an empty block reaches nothing";

    stage->setEnabled (false);
    EXPECT_EQ (render (*stage, in, { 64 }), in);
    stage->setEnabled (true);
    EXPECT_NE (render (*stage, in, { 64 }), in);
}

TEST (ParallelDriveStageTest, SteadyOutputIsTheEngineOutputForAnyBlockSizes)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto in = noise (3000, (int) rate);
        const auto expected = renderEngine (0.7f, 0.3f, rate, in);

        for (const auto& blocks :
             { std::vector<int> { 512 }, std::vector<int> { 1 }, std::vector<int> { 7, 300, 1, 33, 512 } })
        {
            auto stage = makeSteadyStage (0.7f, 0.3f, rate);
            EXPECT_EQ (render (*stage, in, blocks), expected) << rate << " Hz, first block " << blocks[0];
        }

        // Blocks longer than the prepared size are run in prepared-size pieces.
        auto stage = makeSteadyStage (0.7f, 0.3f, rate, 512);
        EXPECT_EQ (render (*stage, in, { 3000 }), expected);
    }
}

TEST (ParallelDriveStageTest, FirstPrepareFadesFromTheInputToTheEngineOutput)
{
    // As its owner does: tone before prepare, mix 1 and the drive afterwards. Drive 0 keeps the engine's
    // parameters constant, so the engine output is known.
    const double rate = 44100.0;
    QLParallelDriveStage stage;
    stage.setTone (0.5f);
    stage.prepare (512, 1, rate);
    stage.setEnabled (true);
    stage.setMix (1.0f);
    stage.setDrive (0.0f);

    const auto in = noise (8000, 7);
    const auto engineOut = renderEngine (0.0f, 0.5f, rate, in);

    // The mix moves once per block, from one ramp step into the block, and arrives after 881 samples.
    std::vector<float> mixes;
    const auto out = render (stage, in, { 64 }, [&] { mixes.push_back (stage.getMix()); });

    for (size_t block = 0; block < 14; ++block)
        EXPECT_FLOAT_EQ (mixes[block], (float) (64 * block + 1) / 881.0f) << block;

    EXPECT_EQ (mixes[14], 1.0f) << "64 x 14 + 1 > 881";

    // It starts as the input, delayed like the engine's output so the two line up...
    for (size_t i = 0; i < 64; ++i)
        ASSERT_NEAR (out[i], i < 6 ? 0.0f : in[i - 6], 0.01f) << i;

    // ...and ends as the engine output, once the mixer's own 50 ms gain smoothing has followed.
    for (size_t i = 881 + 2205 + 64; i < out.size(); ++i)
        ASSERT_EQ (out[i], engineOut[i]) << i;

    // Later prepares start at mix 1: the output is the engine's from the first sample.
    stage.prepare (512, 1, rate);
    EXPECT_EQ (render (stage, in, { 64 }), engineOut);
}

TEST (ParallelDriveStageTest, DriveIsClampedWhenSentAndTargetsGlideOncePerBlock)
{
    auto stage = makeSteadyStage (0.0f, 0.5f, 48000.0);
    auto* engine = stage->getEngine();
    const auto in = noise (2048, 3);

    // The first block sends one ramp step (959 steps at 48 kHz), the next the arrived target, clamped.
    stage->setDrive (5.0f);
    render (*stage, in, { 1024 }, [&] { EXPECT_LE (engine->driveRamp.target, 1.0f); });
    EXPECT_EQ (stage->getDrive(), 5.0f);
    EXPECT_EQ (engine->driveRamp.target, 1.0f);

    stage->setDrive (-3.0f);
    render (*stage, in, { 1024 });
    EXPECT_EQ (stage->getDrive(), -3.0f);
    EXPECT_EQ (engine->driveRamp.target, 0.0f);

    // The tone ramp (960 steps at 48 kHz) is sent one step into each block.
    auto curve = [] (float v)
    {
        const float rest = 1.0f - v;
        return (1.0f - rest * rest * rest * rest) * 0.5f + v * v * v * v * 0.5f;
    };

    stage->setTone (1.0f);
    render (*stage, { in.begin(), in.begin() + 100 }, { 100 });
    EXPECT_FLOAT_EQ (engine->toneRamp.target, curve (0.5f + 0.5f / 960.0f));
    render (*stage, { in.begin(), in.begin() + 900 }, { 100 });
    EXPECT_LT (engine->toneRamp.target, 1.0f);
    render (*stage, { in.begin(), in.begin() + 100 }, { 100 });
    EXPECT_EQ (engine->toneRamp.target, 1.0f);

    // Non-finite settings fall back to defaults instead of sticking in the ramps.
    stage->setDrive (std::numeric_limits<float>::quiet_NaN());
    stage->setTone (std::numeric_limits<float>::infinity());
    stage->setMix (-std::numeric_limits<float>::infinity());
    EXPECT_EQ (stage->getDrive(), 0.0f);
    EXPECT_EQ (stage->getTone(), 0.5f);
    EXPECT_EQ (stage->getMix(), 1.0f);
    const auto out = render (*stage, in, { 256 });
    EXPECT_TRUE (std::all_of (out.begin(), out.end(), [] (float s) { return std::isfinite (s); }));
}

TEST (ParallelDriveStageTest, OneChannelBlocksLeaveTheEngineSecondChannelUnused)
{
    auto stage = makeSteadyStage (0.8f, 0.4f, 44100.0);
    render (*stage, noise (1000, 4), { 128 });
    const auto* engine = stage->getEngine();
    EXPECT_NE (engine->inputLowPass[0].state, 0.0f);
    EXPECT_EQ (engine->inputLowPass[1].state, 0.0f);
    EXPECT_EQ (engine->toneSection[1].s1, 0.0);
    EXPECT_EQ (engine->dryDelay.writePos[1], 0);

    // A stage prepared for two channels runs both.
    QLParallelDriveStage stereo;
    stereo.setMix (1.0f);
    stereo.prepare (256, 2, 44100.0);
    juce::AudioBuffer<float> buffer (2, 256);
    const auto left = noise (256, 5), right = noise (256, 6);
    buffer.copyFrom (0, 0, left.data(), 256);
    buffer.copyFrom (1, 0, right.data(), 256);
    stereo.process (buffer);
    EXPECT_NE (stereo.getEngine()->inputLowPass[1].state, 0.0f);
    EXPECT_NE (buffer.getSample (1, 100), right[100]);
}

TEST (ParallelDriveStageTest, ResetSilenceAndNonFiniteInput)
{
    const auto in = noise (4000, 9, 2.0f);
    auto fresh = makeSteadyStage (0.9f, 0.7f, 96000.0);
    const auto expected = render (*fresh, in, { 512 });

    // reset clears the history: the same input gives the fresh stage's output again.
    auto stage = makeSteadyStage (0.9f, 0.7f, 96000.0);
    render (*stage, noise (3000, 10, 3.0f), { 333 });
    stage->reset();
    EXPECT_EQ (render (*stage, in, { 512 }), expected);

    // Silence in, exact silence out, from a fresh or a reset stage.
    const std::vector<float> silence (3000, 0.0f);
    stage->reset();
    EXPECT_EQ (render (*stage, silence, { 100 }), silence);

    // NaN and infinity are silence to the stage and never reach its output.
    auto dirty = in;
    auto clean = in;

    for (const size_t i : { (size_t) 0, (size_t) 17, (size_t) 18, (size_t) 2000 })
    {
        dirty[i] = i % 2 == 0 ? std::numeric_limits<float>::quiet_NaN() : -std::numeric_limits<float>::infinity();
        clean[i] = 0.0f;
    }

    stage->reset();
    fresh->reset();
    EXPECT_EQ (render (*stage, dirty, { 512 }), render (*fresh, clean, { 512 }));
}

TEST (ParallelDriveStageTest, ProcessAndResetNeitherAllocateNorLock)
{
    QLParallelDriveStage stage;
    stage.setTone (0.2f);
    stage.prepare (512, 1, 44100.0);
    stage.setMix (1.0f);
    auto in = noise (512, 11);
    float* channels[] = { in.data() };
    juce::AudioBuffer<float> buffer (channels, 1, 512);

    qltest::RealtimeCounter counter;

    for (int block = 0; block < 40; ++block)
    {
        stage.setDrive ((float) block / 40.0f);
        stage.setTone (1.0f - (float) block / 40.0f);
        stage.process (buffer);
    }

    stage.reset();
    stage.process (buffer);

    EXPECT_EQ (counter.allocations(), 0);
    EXPECT_EQ (counter.locks(), 0);
}
