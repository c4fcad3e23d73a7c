/*
 * Runs one drive/effect slot on a single channel: five algorithms, each delayed to a common
 * latency and added to an equally delayed dry signal. The processor holds atomic settings and
 * hands a copy to its engine once per call, which sanitises them and works in sub-blocks no longer
 * than the prepared size. Within a sub-block the order is fixed: hold and algorithm changes, dry
 * delay, weights, then each running algorithm with its alignment and gain. The gain ramps do the
 * crossfading and the delayed dry signal passes unscaled. prepare must come first, since without
 * an engine process does nothing.
 */
#include "dsp/QLDriveProcessor.h"

#include "dsp/QLCrushStage.h"
#include "dsp/QLDensityStage.h"
#include "dsp/QLParallelDriveStage.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
    using Controls = std::array<float, QLDriveProcessor::numControls>;

    /** Fallbacks of the effect controls, also their construction values. */
    constexpr Controls controlDefaults { 0.5f, 0.65f, 0.65f, 0.65f, 0.0f, 0.5f, 0.7f };

    constexpr int numAlgorithms = 5;       // density .. lo-fi; none runs nothing
    constexpr int dryPath = numAlgorithms; // index of the dry alignment delay

    constexpr double fadeSeconds = 0.02;    // algorithm crossfade, wet mix, lo-fi ramps
    constexpr double releaseSeconds = 0.01; // held step gain back to the live one
    constexpr double combRampSeconds = 0.0015;

    constexpr float crushTrim = 0.35481337f;      // -9 dB behind the crush stage
    constexpr float combOutputGain = 0.25118864f; // -12 dB
    // Bound for the signals inside the comb and lo-fi loops. It lies far above full scale, so it
    // acts on runaway values and not on normal audio.
    constexpr float internalLimit = 8.0f;

    // NaN fails every comparison and infinity exceeds FLT_MAX, so one compare rejects both.
    inline bool isFiniteValue (float x) noexcept
    {
        return std::abs (x) <= FLT_MAX;
    }

    inline float finiteOrZero (float x) noexcept
    {
        return isFiniteValue (x) ? x : 0.0f;
    }

    /** -8..8, and 0 for a value that is not finite. */
    inline float limitOrZero (float x) noexcept
    {
        return isFiniteValue (x) ? std::max (-internalLimit, std::min (x, internalLimit)) : 0.0f;
    }

    /** -8..8 for values that are finite by construction. */
    inline float limit (float x) noexcept
    {
        return std::max (-internalLimit, std::min (x, internalLimit));
    }

    // Infinity counts as not finite here, so it takes the fallback and is not clamped to 1.
    inline float unitOr (float x, float fallback) noexcept
    {
        return std::isfinite (x) ? std::clamp (x, 0.0f, 1.0f) : fallback;
    }

    /** 2^y for |y| below 126: a polynomial on the fraction, the integer part added to the exponent. */
    inline float exp2Of (float y) noexcept
    {
        // Adding 1.5 x 2^23 rounds y to the nearest integer and leaves it in the low mantissa bits.
        constexpr float roundingShift = 12582912.0f;
        // Floats between 2^23 and 2^24 are spaced exactly 1 apart, so the sum itself does the
        // rounding. With y = 2.3 it becomes 12582914, which leaves f = 0.3.
        const float shifted = y + roundingShift;
        const float f = y - (shifted - roundingShift); // -0.5 .. 0.5

        float p = 1.535336188319500e-4f;
        p = p * f + 1.339887440266574e-3f;
        p = p * f + 9.618437357674640e-3f;
        p = p * f + 5.550332471162809e-2f;
        p = p * f + 2.402264791363012e-1f;
        p = p * f + 6.931472028550421e-1f;
        p = p * f + 1.0f;

        int32_t n, bits;
        std::memcpy (&n, &shifted, sizeof (n));
        std::memcpy (&bits, &p, sizeof (bits));
        // 0x4b400000 is the bit pattern of 12582912.0f, so the difference is the rounded integer,
        // and multiplying by 2^23 moves it into the exponent field. For y = 2.3 it is 2, which
        // turns p = 1.231 into 4.92. The multiplication also handles negative integers, where a
        // left shift would be doubtful.
        bits += (n - 0x4b400000) * (1 << 23);
        float result;
        std::memcpy (&result, &bits, sizeof (result));
        return result;
    }

    /** tanh within 1.4e-7 of the exact value, without library calls so that the comb's five evaluations per
        sample stay cheap; odd, exactly 0 at 0 and +-1 beyond +-9.1 (where tanh rounds to +-1). Small
        arguments take the series, which keeps the relative error small near 0. */
    inline float tanhOf (float x) noexcept
    {
        // The clamp also keeps the exponent within the range of exp2Of: 9.1 x 2.885 is about 26.3,
        // well below 126.
        const float c = std::max (-9.1f, std::min (x, 9.1f));
        const float e = exp2Of (c * 2.88539008f); // e^(2c)
        // At c = 9.1, e is about 8e7, where adding or subtracting 1 no longer changes a float, so
        // the quotient is exactly 1. Near 0 the term e - 1 loses nearly all its digits, which is
        // why the series takes over there.
        const float viaExp = (e - 1.0f) / (e + 1.0f);
        const float c2 = c * c;
        const float series =
            c * (1.0f + c2 * (-1.0f / 3.0f + c2 * (2.0f / 15.0f + c2 * (-17.0f / 315.0f + c2 * (62.0f / 2835.0f)))));
        return std::abs (c) < 0.25f ? series : viaExp;
    }

    // Ramp length in whole samples, 960 at 48 kHz.
    inline int fadeSteps (double rate) noexcept
    {
        return (int) std::floor (fadeSeconds * rate);
    }

    /** A delay of exactly its length in samples: the stored sample is read before the new one is written;
        length 0 passes the signal through. */
    struct AlignmentDelay
    {
        std::vector<float> buffer;
        int index = 0;

        // Allocates, so it belongs in prepare; clear empties the line without changing its length.
        void setLength (int length)
        {
            buffer.assign ((size_t) std::max (0, length), 0.0f);
            index = 0;
        }

        void clear() noexcept
        {
            std::fill (buffer.begin(), buffer.end(), 0.0f);
            index = 0;
        }

        // The input is read before the output is written at the same position, so in and out may
        // be the same buffer. With length 2, the input a, b, c gives 0, 0, a.
        void process (const float* in, float* out, int numSamples) noexcept
        {
            const auto length = (int) buffer.size();

            if (length == 0)
            {
                if (in != out)
                    std::copy (in, in + numSamples, out);

                return;
            }

            auto* data = buffer.data();
            auto i = index;

            for (int k = 0; k < numSamples; ++k)
            {
                const auto delayed = data[i];
                data[i] = in[k];
                out[k] = delayed;

                if (++i == length)
                    i = 0;
            }

            index = i;
        }
    };
} // namespace

//==============================================================================
/** The algorithms of one slot channel, their alignment to the common latency, the crossfades between them
    and the dry/wet mix. Touched only by prepare and process of its processor. */
class QLDriveEngine
{
public:
    /** The processor's fields as read at the start of one process call. */
    struct Settings
    {
        int algorithm = 0;         // 0..5
        float amount = 0.0f;       // as stored
        float effectiveMix = 0.0f; // 0..1, 0 for an inactive slot
        Controls controls = controlDefaults;
    };

    QLDriveEngine() = default;
    ~QLDriveEngine() = default; // the stages destroy the parallel drive engine and their mixers

    void prepare (int maxBlockSize, const Settings& settings, int channelIndex, double newSampleRate);
    void resetAll() noexcept;
    void process (float* samples, int numSamples, const Settings& settings, juce::SmoothedValue<float>* stepGain,
                  bool hold) noexcept;

    int getLatency() const noexcept { return latency; }
    QLDriveProcessor::HeldStepGain getHeldStepGain() const noexcept;

private:
    /** Control values of one call, sanitised for the algorithms. */
    struct Derived
    {
        int algorithm = 0;
        float amount = 0.0f, effectiveMix = 0.0f;
        float densityHighPass = 0.0f, driveTone = 0.5f, loFiRate = 0.0f, loFiTone = 0.0f;
        float combCenter = 0.5f, combFeedback = 0.65f;
        QLCrushStage::Parameters crush;
    };

    // Three parallel feedback delay lines with a common write index, followed by one damping
    // low-pass. The values from damping down to detune are derived: some once in prepareComb, the
    // others whenever a ramp yields a new control value.
    struct CombState
    {
        static constexpr int numTaps = 3;
        std::array<std::vector<float>, numTaps> lines;
        int length = 0, writeIndex = 0;
        /** Tap i reads (1 - fraction) x the sample written whole[i] samples ago plus fraction x the one
            after it: a delay of whole - fraction samples. */
        std::array<int, numTaps> whole { 2, 2, 2 };
        std::array<float, numTaps> fraction {};
        juce::SmoothedValue<float> center, feedback;
        float damping = 1.0f, dampingState = 0.0f;
        // Control values the taps and feedback terms were last computed for. Controls lie in 0..1,
        // so -1 matches none and forces a fresh computation at the next sample.
        float lastCenter = -1.0f, lastFeedback = -1.0f;
        float fb = 0.0f, sat = 1.0f, invNorm = 1.0f, outDrive = 1.0f, invOutNorm = 1.0f;
        float invTanhOutput = 1.0f; // 1 / tanh (1.05)
        double detune = 1.0;
    };

    // Sample-and-hold driven by a phase accumulator, then a one-pole low-pass that is blended with
    // the held signal.
    struct LoFiState
    {
        juce::SmoothedValue<float> rateRamp, toneRamp;
        double phase = 1.0, increment = 1.0;
        float held = 0.0f, lowPass = 0.0f, coefficient = 1.0f, toneSquared = 0.0f;
        float lastRate = -1.0f, lastTone = -1.0f;
    };

    // Freezes the step gain while hold is on and glides back to the live gain afterwards. current
    // is the gain last applied, held the value frozen or released from, and initialised stays
    // false until the first processed sample has supplied a real gain.
    struct HeldState
    {
        float current = 0.0f, held = 0.0f;
        int releaseCountdown = 0;
        bool hold = false, initialised = false;
    };

    static Derived derive (const Settings& settings) noexcept;

    void processSubBlock (float* x, int n, const Derived& d, juce::SmoothedValue<float>* stepGain, bool hold) noexcept;
    bool computeWeights (int n, juce::SmoothedValue<float>* stepGain, float& steadyMix, float& steadyStep) noexcept;
    void accumulate (int algorithmIndex, int n, bool steady, float steadyMix, float steadyStep) noexcept;

    bool isRunning (int algorithmIndex) const noexcept;
    void resetAlgorithm (int algorithmIndex) noexcept;
    void runAlgorithm (int algorithmIndex, float* data, int n, const Derived& d) noexcept;

    void prepareComb (int channelIndex, float centerControl, float feedbackControl);
    void clearComb() noexcept;
    void updateCombTaps (float c) noexcept;
    void updateCombFeedback (float f) noexcept;
    void runComb (float* data, int n) noexcept;

    void prepareLoFi (float rateControl, float toneControl);
    void clearLoFi() noexcept;
    void runLoFi (float* data, int n) noexcept;

    QLDensityStage densityStage;
    QLParallelDriveStage driveStage;
    // Runs the crush stage at twice the rate. The stage's own oversampler stays unused because
    // derive always asks for factor 1.
    std::unique_ptr<juce::dsp::Oversampling<float>> crushOversampler;
    QLCrushStage crushStage;
    CombState comb;
    LoFiState loFi;

    std::array<AlignmentDelay, numAlgorithms + 1> alignment; // density, drive, crush, comb, lo-fi, dry
    std::array<juce::SmoothedValue<float>, numAlgorithms> algorithmGain;
    juce::SmoothedValue<float> mixRamp;
    HeldState heldStepGain;
    int releaseLength = 1;

    std::vector<float> work, accumulator, dryDelayed, weights; // weights: mix x step, then mix^2 x step
    int maxBlock = 1;
    int currentAlgorithm = 0;
    int latency = 0;
    // True while the last sub-block skipped the algorithms, so that their states are out of date.
    bool silent = false;
    double sampleRate = 44100.0;

    JUCE_DECLARE_NON_COPYABLE (QLDriveEngine)
};

//==============================================================================
void QLDriveEngine::prepare (int maxBlockSize, const Settings& settings, int channelIndex, double newSampleRate)
{
    sampleRate = (std::isfinite (newSampleRate) && newSampleRate > 0.0) ? newSampleRate : 44100.0;
    const auto d = derive (settings);

    maxBlock = std::max (maxBlockSize, 1);
    releaseLength = std::max (1, (int) std::lround (releaseSeconds * sampleRate));
    heldStepGain = {};
    // Set straight from the settings, without a fade: the gains below start settled at 1 for this
    // algorithm and 0 for the others. With none selected, all start at 0.
    currentAlgorithm = d.algorithm;
    silent = false;

    work.assign ((size_t) maxBlock, 0.0f);
    accumulator.assign ((size_t) maxBlock, 0.0f);
    dryDelayed.assign ((size_t) maxBlock, 0.0f);
    weights.assign ((size_t) (2 * maxBlock), 0.0f);

    densityStage.prepare (sampleRate, maxBlock, d.densityHighPass, d.amount);

    driveStage.setTone (d.driveTone);
    driveStage.prepare (maxBlock, 1, sampleRate);
    driveStage.setEnabled (true);
    driveStage.setMix (1.0f);
    driveStage.setDrive (d.amount);

    using Oversampling = juce::dsp::Oversampling<float>;
    // One channel and one stage, which doubles the rate. The last argument asks for a whole-sample
    // latency, so that an integer delay can line it up with the other paths.
    crushOversampler = std::make_unique<Oversampling> (1, 1, Oversampling::filterHalfBandPolyphaseIIR, true, true);
    crushOversampler->initProcessing ((size_t) maxBlock);
    const auto oversamplingLatency = (int) std::nearbyint (crushOversampler->getLatencyInSamples());
    const auto driveLatency = brenvoxa_PV1_parallel_get_latency_frames (driveStage.getEngine());

    // The slowest algorithm sets the latency of the whole slot, and each path is padded up to it.
    // If the drive took 20 samples and the oversampler 4, the latency would be 20, with delays of
    // 0 for drive, 16 for crush and 20 for the others and the dry path.
    latency = std::max (driveLatency, oversamplingLatency);

    alignment[(size_t) QLDriveAlgorithm::density].setLength (latency);
    alignment[(size_t) QLDriveAlgorithm::drive].setLength (latency - driveLatency);
    alignment[(size_t) QLDriveAlgorithm::crush].setLength (latency - oversamplingLatency);
    alignment[(size_t) QLDriveAlgorithm::comb].setLength (latency);
    alignment[(size_t) QLDriveAlgorithm::loFi].setLength (latency);
    alignment[(size_t) dryPath].setLength (latency);

    for (int k = 0; k < numAlgorithms; ++k)
    {
        auto& gain = algorithmGain[(size_t) k];
        gain.reset (fadeSteps (sampleRate));
        gain.setCurrentAndTargetValue (k == currentAlgorithm ? 1.0f : 0.0f);
    }

    mixRamp.reset (fadeSteps (sampleRate));
    mixRamp.setCurrentAndTargetValue (d.effectiveMix);

    // The stage sees the upsampled signal, so both rate and block size are doubled. With the plain
    // block size it would leave longer upsampled blocks untouched.
    crushStage.prepare ({ 2.0 * sampleRate, (juce::uint32) (2 * maxBlock), 1 });

    prepareComb (channelIndex, d.combCenter, d.combFeedback);
    prepareLoFi (d.loFiRate, d.loFiTone);
}

// Turns the raw settings into values the algorithms can use. It has no state, so the same settings
// give the same result in prepare and in process.
QLDriveEngine::Derived QLDriveEngine::derive (const Settings& s) noexcept
{
    Derived d;
    // An index outside the known range falls back to algorithm 0, not to none.
    d.algorithm = (s.algorithm >= 0 && s.algorithm <= (int) QLDriveAlgorithm::none) ? s.algorithm : 0;
    d.amount = unitOr (s.amount, 0.0f);
    d.effectiveMix = unitOr (s.effectiveMix, 0.0f);

    const auto& c = s.controls;
    d.combCenter = unitOr (c[QLDriveProcessor::CombCenter], controlDefaults[QLDriveProcessor::CombCenter]);
    d.combFeedback = unitOr (c[QLDriveProcessor::CombFeedback], controlDefaults[QLDriveProcessor::CombFeedback]);
    d.loFiRate = unitOr (c[QLDriveProcessor::RingFrequency], 0.0f);
    d.loFiTone = unitOr (c[QLDriveProcessor::RingShape], 0.0f);
    d.densityHighPass = unitOr (c[QLDriveProcessor::DensityHighPass], 0.0f);
    d.driveTone = unitOr (c[QLDriveProcessor::DriveTone], 0.5f);

    // The crush stage clamps (and replaces non-finite values) itself, so it gets the values as stored.
    auto& p = d.crush;
    // Maps the control range 0..1 to a depth of 0.02..0.80, so some bit reduction remains at 0.
    p.depth = c[QLDriveProcessor::CrushDepth] * 0.78f + 0.02f;
    // Amount 0..1 gives -3..36 dB, for example 16.5 dB at 0.5. The same amount also raises the
    // shape from 0.22 to 0.80 below.
    p.driveDb = s.amount * 39.0f - 3.0f;
    p.bias = 0.055f;
    p.outputDb = -3.0f;
    p.mix = 1.0f;
    p.bypass = false;
    p.oversamplingFactor = 1;
    p.oversamplingType = 0;
    p.shaper = 2;
    p.shape = 0.58f * s.amount + 0.22f;
    p.dcBlock = true;
    p.dcFrequency = 10.0f;
    p.filters = true;
    p.lowSplitFrequency = 73.0f;
    p.highCutFrequency = 13400.0f;
    p.tilt = 0.2f;
    p.autoGain = 0.52f;
    return d;
}

// Reads plain fields that process writes, so it must not run at the same time as process.
QLDriveProcessor::HeldStepGain QLDriveEngine::getHeldStepGain() const noexcept
{
    QLDriveProcessor::HeldStepGain h;
    h.initialised = heldStepGain.initialised;
    h.held = heldStepGain.held;
    h.holding = heldStepGain.hold;
    h.releasing = ! heldStepGain.hold && heldStepGain.releaseCountdown > 0;
    return h;
}

//==============================================================================
bool QLDriveEngine::isRunning (int k) const noexcept
{
    // An algorithm on its way out keeps running until its ramp has ended, and one on its way in
    // counts from the moment its target is set, although its gain is still 0.
    const auto& gain = algorithmGain[(size_t) k];
    return gain.isSmoothing() || gain.getCurrentValue() != 0.0f;
}

// Clears the signal state of one algorithm together with its alignment delay, as old samples left
// in the delay would still come out afterwards. The crossfade gain is left alone.
void QLDriveEngine::resetAlgorithm (int k) noexcept
{
    switch ((QLDriveAlgorithm) k)
    {
        case QLDriveAlgorithm::density: densityStage.reset(); break;
        case QLDriveAlgorithm::drive: driveStage.reset(); break;
        case QLDriveAlgorithm::crush:
            crushOversampler->reset();
            crushStage.reset();
            break;
        case QLDriveAlgorithm::comb: clearComb(); break;
        case QLDriveAlgorithm::loFi: clearLoFi(); break;
        case QLDriveAlgorithm::none:
        // Returns before the clear below: the index of none is also that of the dry delay, which
        // would be wiped.
        default: return;
    }

    alignment[(size_t) k].clear();
}

// Clears audio only. Crossfade gains, the mix ramp and the held step gain carry on, so a reset
// causes no new fade.
void QLDriveEngine::resetAll() noexcept
{
    for (int k = 0; k < numAlgorithms; ++k)
        resetAlgorithm (k);

    alignment[(size_t) dryPath].clear();
}

//==============================================================================
void QLDriveEngine::process (float* samples, int numSamples, const Settings& settings,
                             juce::SmoothedValue<float>* stepGain, bool hold) noexcept
{
    const auto d = derive (settings);

    // The work buffers hold maxBlock samples, so longer calls are cut up. Ramps and states run on
    // across the cuts.
    for (int start = 0; start < numSamples; start += maxBlock)
        processSubBlock (samples + start, std::min (maxBlock, numSamples - start), d, stepGain, hold);
}

void QLDriveEngine::processSubBlock (float* x, int n, const Derived& d, juce::SmoothedValue<float>* stepGain,
                                     bool hold) noexcept
{
    auto& held = heldStepGain;

    if (hold != held.hold)
    {
        held.hold = hold;
        // Starts from the gain last applied, not from the live one, so nothing jumps. If hold
        // returns halfway through a release, the blended value reached at that point is frozen.
        held.held = held.current;
        held.releaseCountdown = hold ? 0 : releaseLength;
    }

    if (d.algorithm != currentAlgorithm)
    {
        // An algorithm coming back from silence starts clean.
        if (d.algorithm < numAlgorithms && ! isRunning (d.algorithm))
            resetAlgorithm (d.algorithm);

        // An algorithm still fading out is not reset when chosen again; its gain turns round from
        // the value it has reached. Gains whose target does not change keep the ramp they are on.
        currentAlgorithm = d.algorithm;

        for (int k = 0; k < numAlgorithms; ++k)
            algorithmGain[(size_t) k].setTargetValue (k == currentAlgorithm ? 1.0f : 0.0f);
    }

    mixRamp.setTargetValue (d.effectiveMix);

    // A non-finite sample would stay in the dry delay and in the filter states of the algorithms.
    for (int i = 0; i < n; ++i)
        x[i] = finiteOrZero (x[i]);

    float* dry = dryDelayed.data();
    // Runs for every sub-block, audible or not, so the slot's delay stays constant and the line
    // always holds recent input.
    alignment[(size_t) dryPath].process (x, dry, n);

    float steadyMix = 0.0f, steadyStep = 0.0f;
    const bool steady = computeWeights (n, stepGain, steadyMix, steadyStep);
    // One positive weight is enough to run the algorithms. A mix of 0 or a step gain of 0 both
    // count as silence, whatever the other value is.
    const bool audible = steady ? steadyMix * steadyStep > 0.0f
                                : std::any_of (weights.begin(), weights.begin() + n, [] (float w) { return w > 0.0f; });

    if (! audible)
    {
        // Moves the crossfades on by the time that passes, so a switch made during silence does
        // not start fading only once the slot is heard again. The mix ramp has already advanced in
        // computeWeights.
        for (auto& gain : algorithmGain)
            gain.skip (n);

        std::copy (dry, dry + n, x);
        silent = true;
        return;
    }

    if (silent)
    {
        // The filters and delay lines still hold audio from before the gap, which would otherwise
        // be heard now. Algorithms that are not running are reset when they are next selected.
        for (int k = 0; k < numAlgorithms; ++k)
            if (isRunning (k))
                resetAlgorithm (k);

        silent = false;
    }

    std::fill (accumulator.begin(), accumulator.begin() + n, 0.0f);

    for (int k = 0; k < numAlgorithms; ++k)
    {
        if (! isRunning (k))
            continue;

        // Algorithms work in place, so each gets its own copy and x keeps the input until the loop
        // is over.
        std::copy (x, x + n, work.data());
        runAlgorithm (k, work.data(), n, d);
        alignment[(size_t) k].process (work.data(), work.data(), n);
        accumulate (k, n, steady, steadyMix, steadyStep);
    }

    const float* acc = accumulator.data();

    // The accumulator holds weighted differences between wet and dry. With dry 0.2, wet 0.6, gain
    // 1, mix 0.5 and step 1 the result is 0.2 + 0.4 x 0.5 = 0.4; density squares the mix and gives
    // 0.3. With all weights at 0 the delayed input comes out unchanged.
    for (int i = 0; i < n; ++i)
        x[i] = dry[i] + acc[i];
}

bool QLDriveEngine::computeWeights (int n, juce::SmoothedValue<float>* stepGain, float& steadyMix,
                                    float& steadyStep) noexcept
{
    auto& held = heldStepGain;
    const bool stepSteady = stepGain == nullptr || ! stepGain->isSmoothing();

    // Settled ramps and no hold or release: one weight for the whole sub-block.
    if (held.initialised && ! held.hold && held.releaseCountdown == 0 && stepSteady && ! mixRamp.isSmoothing())
    {
        // A settled ramp already stands at its target, so it needs no advancing here. current must
        // still be kept up to date, as a hold in the next sub-block freezes it.
        steadyStep = stepGain != nullptr ? stepGain->getTargetValue() : 1.0f;
        steadyMix = mixRamp.getTargetValue();
        held.current = steadyStep;
        return true;
    }

    float* mixStep = weights.data();
    float* densityMixStep = weights.data() + maxBlock;

    for (int i = 0; i < n; ++i)
    {
        const float m = mixRamp.getNextValue();
        // The caller's ramp also advances during a hold, so the live gain is at its proper place
        // when the release begins.
        float step = stepGain != nullptr ? stepGain->getNextValue() : 1.0f;

        if (! held.initialised)
        {
            held.initialised = true;
            held.held = step;
            held.current = step;
        }

        if (held.hold)
        {
            step = held.held;
        }
        else if (held.releaseCountdown > 0)
        {
            // The blend is exactly 1 on the first released sample, which therefore equals the held
            // gain, and it falls linearly from there. With held 0.2, live 1.0 and a quarter of the
            // release left, the step is 1.0 - 0.8 x 0.25 = 0.8.
            const float blend = (float) held.releaseCountdown / (float) releaseLength;
            --held.releaseCountdown;
            step += (held.held - step) * blend;
        }

        held.current = step;
        mixStep[i] = m * step;
        densityMixStep[i] = m * m * step;
    }

    return false;
}

// Adds one algorithm's weighted difference to the accumulator and advances its crossfade gain by
// n. It must therefore run once per sub-block for each running algorithm. All four loops multiply
// in the same order, which keeps their rounding identical.
void QLDriveEngine::accumulate (int k, int n, bool steady, float steadyMix, float steadyStep) noexcept
{
    const float* wet = work.data();
    const float* dry = dryDelayed.data();
    float* acc = accumulator.data();
    auto& gain = algorithmGain[(size_t) k];

    // Density is mixed by the square of the wet mix. A steady weight is formed exactly as the per-sample
    // ones are, so the output does not depend on where the sub-blocks begin.
    const bool isDensity = k == (int) QLDriveAlgorithm::density;

    if (steady)
    {
        const float w = isDensity ? steadyMix * steadyMix * steadyStep : steadyMix * steadyStep;

        if (! gain.isSmoothing())
        {
            const float g = gain.getCurrentValue();

            for (int i = 0; i < n; ++i)
                acc[i] += (wet[i] - dry[i]) * g * w;
        }
        else
        {
            for (int i = 0; i < n; ++i)
                acc[i] += (wet[i] - dry[i]) * gain.getNextValue() * w;
        }

        return;
    }

    const float* w = isDensity ? weights.data() + maxBlock : weights.data();

    if (! gain.isSmoothing())
    {
        const float g = gain.getCurrentValue();

        for (int i = 0; i < n; ++i)
            acc[i] += (wet[i] - dry[i]) * g * w[i];
    }
    else
    {
        for (int i = 0; i < n; ++i)
            acc[i] += (wet[i] - dry[i]) * gain.getNextValue() * w[i];
    }
}

void QLDriveEngine::runAlgorithm (int k, float* data, int n, const Derived& d) noexcept
{
    float* channels[] = { data };

    switch ((QLDriveAlgorithm) k)
    {
        case QLDriveAlgorithm::density:
        {
            densityStage.drive = d.amount;
            // The stage glides to the new drive on its own ramp. The high-pass control is a plain
            // field that the stage reads again for each piece and smooths inside its kernel.
            densityStage.driveRamp.setTargetValue (d.amount);
            densityStage.highPass = d.densityHighPass;
            juce::AudioBuffer<float> buffer (channels, 1, n);
            densityStage.process (buffer);
            break;
        }

        case QLDriveAlgorithm::drive:
        {
            driveStage.setDrive (d.amount);
            driveStage.setTone (d.driveTone);
            juce::AudioBuffer<float> buffer (channels, 1, n);
            driveStage.process (buffer);
            break;
        }

        case QLDriveAlgorithm::crush:
        {
            juce::dsp::AudioBlock<float> block (channels, 1, (size_t) n);
            auto up = crushOversampler->processSamplesUp (block);
            // The stage expects its parameters before process. An unchanged record starts no ramp
            // there, so sending it for every sub-block does no harm.
            crushStage.setParameters (d.crush);
            crushStage.process (up);
            // up refers to the oversampler's internal buffer, which processSamplesDown reads next,
            // so the trim has to be applied before that call.
            up.multiplyBy (crushTrim);
            crushOversampler->processSamplesDown (block);
            break;
        }

        case QLDriveAlgorithm::comb:
            comb.center.setTargetValue (d.combCenter);
            comb.feedback.setTargetValue (d.combFeedback);
            runComb (data, n);
            break;

        case QLDriveAlgorithm::loFi:
            loFi.rateRamp.setTargetValue (d.loFiRate);
            loFi.toneRamp.setTargetValue (d.loFiTone);
            runLoFi (data, n);
            break;

        case QLDriveAlgorithm::none:
        default: break;
    }
}

//==============================================================================
void QLDriveEngine::prepareComb (int channelIndex, float centerControl, float feedbackControl)
{
    // Shifts the tap frequencies of channel 0 down and those of other channels up by 1.5 %, so the
    // two sides of a stereo pair get different comb delays.
    comb.detune = channelIndex == 0 ? 0.985 : 1.015;
    // Room for the longest delay, that of the 18 Hz floor in updateCombTaps, plus a margin. At
    // 44.1 kHz this is 2450 + 8 = 2458 samples.
    comb.length = (int) std::ceil (sampleRate / 18.0) + 8;

    for (auto& line : comb.lines)
        line.assign ((size_t) comb.length, 0.0f);

    const auto rampLength = (int) std::floor (sampleRate * combRampSeconds);
    comb.center.reset (rampLength);
    comb.center.setCurrentAndTargetValue (centerControl);
    comb.feedback.reset (rampLength);
    comb.feedback.setCurrentAndTargetValue (feedbackControl);

    const auto cutoff = std::min (0.45 * sampleRate, 14000.006);
    // One-pole coefficient for the cutoff. At 44.1 kHz, 14 kHz gives 1 - exp (-1.995), about
    // 0.864. The cap at 0.45 of the rate matters only at low sample rates.
    comb.damping = (float) (1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * cutoff / sampleRate));
    comb.invTanhOutput = 1.0f / std::tanh (1.05f);
    clearComb();
}

// Leaves the ramps as they are. The cached control values become invalid, so the next sample
// computes taps and feedback again.
void QLDriveEngine::clearComb() noexcept
{
    // Zeroed lines read 0 wherever nothing has been written since the reset.
    for (auto& line : comb.lines)
        std::fill (line.begin(), line.end(), 0.0f);

    comb.writeIndex = 0;
    comb.dampingState = 0.0f;
    comb.lastCenter = -1.0f;
    comb.lastFeedback = -1.0f;
}

// Converts the centre control into one fractional delay per line. The frequency scale is
// exponential, so equal control steps are equal musical intervals.
void QLDriveEngine::updateCombTaps (float c) noexcept
{
    static constexpr double tapRatios[CombState::numTaps] = { 1.0, 1.4465, 1.7055 };

    comb.lastCenter = c;
    const double frequency = std::exp ((double) c * 4.264243 + 3.8066626); // 45 Hz at 0, 3200 Hz at 1
    const double highest = 0.38 * sampleRate;

    for (int t = 0; t < CombState::numTaps; ++t)
    {
        const double tapFrequency = std::clamp (frequency * tapRatios[t] * comb.detune, 18.0, highest);
        // The limits keep each tap inside its line: whole is at least 2, so the newer of the two
        // samples read has already been written, and at most length - 2, so the older one has not
        // been overwritten yet.
        const double delay = std::clamp (sampleRate / tapFrequency, 2.0, (double) (comb.length - 2));
        const double whole = std::ceil (delay);
        comb.whole[(size_t) t] = (int) whole;
        // For control 0.5 the frequency is about 379.5 Hz. The first tap of channel 0 lies at
        // 373.8 Hz, a delay of 117.98 samples at 44.1 kHz, stored as whole 118 and fraction 0.02.
        comb.fraction[(size_t) t] = (float) (whole - delay);
    }
}

// Stronger feedback of either sign also saturates harder. sat is at least 1 and outDrive at least
// 1.2, so neither division can meet a zero.
void QLDriveEngine::updateCombFeedback (float f) noexcept
{
    comb.lastFeedback = f;
    comb.fb = f * 1.54f - 0.72f; // -0.72 .. +0.82
    comb.sat = std::abs (comb.fb) * 1.8f + 1.0f;
    // Scales the saturator so that an input of 1 comes out as 1. The control 0.65 gives fb 0.281
    // and sat 1.506.
    comb.invNorm = 1.0f / std::tanh (comb.sat);
    comb.outDrive = 2.0f * f + 1.2f;
    comb.invOutNorm = 1.0f / std::tanh (comb.outDrive);
}

void QLDriveEngine::runComb (float* data, int n) noexcept
{
    auto& cb = comb;
    const float invTanhOutput = cb.invTanhOutput;
    // The pointers, write index and filter state are kept in locals during the loop. The two
    // update methods change only tap and feedback values, so the locals stay valid.
    float* lines[CombState::numTaps] = { cb.lines[0].data(), cb.lines[1].data(), cb.lines[2].data() };
    const int length = cb.length;
    int w = cb.writeIndex;
    float state = cb.dampingState;

    for (int i = 0; i < n; ++i)
    {
        const float c = cb.center.getNextValue();

        if (c != cb.lastCenter)
            updateCombTaps (c);

        const float f = cb.feedback.getNextValue();

        if (f != cb.lastFeedback)
            updateCombFeedback (f);

        const float x = limitOrZero (data[i]);
        float y[CombState::numTaps];

        for (int t = 0; t < CombState::numTaps; ++t)
        {
            float* line = lines[t];
            // Index of the older sample, wrapped once: with length 2458, w = 5 and whole = 118 it
            // is -113 + 2458 = 2345. One wrap suffices because whole is smaller than the length.
            int r0 = w - cb.whole[(size_t) t];

            if (r0 < 0)
                r0 += length;

            const int r1 = r0 + 1 == length ? 0 : r0 + 1;
            const float older = line[r0];
            y[t] = limitOrZero (older + cb.fraction[(size_t) t] * (line[r1] - older));
            // Each line is fed by its own tap plus the input. The tanh bounds what is stored to
            // about 1.3, so the feedback cannot build up without limit.
            line[w] = limit (tanhOf (cb.sat * limit (cb.fb * y[t] + x)) * cb.invNorm);
        }

        // Mixes the three taps with a little direct input; the low-pass and two more saturators
        // follow. Damping acts on the output only, as the lines have been written by now.
        const float m = limit ((0.62f * y[0] + 0.38f * y[1] + 0.38f * y[2]) * 0.78f + 0.18f * x);
        state = limit (state + (m - state) * cb.damping);

        const float v = limit (tanhOf (state * cb.outDrive) * cb.invOutNorm);
        // Normalised like the other saturators: v = 1 gives u = 1, which leaves the comb at its
        // output gain of about 0.25.
        const float u = tanhOf (v * 1.05f) * invTanhOutput;
        data[i] = limitOrZero (u) * combOutputGain;

        if (++w == length)
            w = 0;
    }

    cb.writeIndex = w;
    cb.dampingState = state;
}

//==============================================================================
void QLDriveEngine::prepareLoFi (float rateControl, float toneControl)
{
    loFi.rateRamp.reset (fadeSteps (sampleRate));
    loFi.rateRamp.setCurrentAndTargetValue (rateControl);
    loFi.toneRamp.reset (fadeSteps (sampleRate));
    loFi.toneRamp.setCurrentAndTargetValue (toneControl);
    clearLoFi();
}

// Clears the hold and the filter but not the ramps. The two cached controls are made invalid, so
// the increment and the coefficient are computed at the next sample.
void QLDriveEngine::clearLoFi() noexcept
{
    loFi.phase = 1.0; // the first sample takes a new hold
    loFi.held = 0.0f;
    loFi.lowPass = 0.0f;
    loFi.lastRate = -1.0f;
    loFi.lastTone = -1.0f;
}

// Holds input samples at the reduced rate, then filters them. Both controls are checked per
// sample, but the costly pow and exp run only when a ramp has moved.
void QLDriveEngine::runLoFi (float* data, int n) noexcept
{
    auto& lf = loFi;
    double phase = lf.phase;
    float heldSample = lf.held, lowPass = lf.lowPass;

    for (int i = 0; i < n; ++i)
    {
        const float r = lf.rateRamp.getNextValue();

        if (r != lf.lastRate)
        {
            lf.lastRate = r;
            const double rate = std::isfinite (r) ? std::clamp ((double) r, 0.0, 1.0) : 0.65;
            // Fraction of a hold period that passes per sample. Control 0.5 gives 3795 Hz, or
            // 0.086 at 44.1 kHz, so a new sample is taken about every 11.6 samples. The cap at 1
            // means each sample is taken and nothing is held.
            lf.increment = std::min (std::pow (160.0, rate) * 300.0 / sampleRate, 1.0); // 300 Hz .. 48 kHz
        }

        const float t = lf.toneRamp.getNextValue();

        if (t != lf.lastTone)
        {
            lf.lastTone = t;
            // Runs from 300 Hz at 0 to 18 kHz at 1, with about 2.3 kHz at 0.5, where the limit
            // from the sample rate does not apply.
            const double cutoff = std::min (300.0 * std::pow (60.0, (double) t), 0.45 * sampleRate);
            lf.coefficient = (float) (1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * cutoff / sampleRate));
            lf.toneSquared = t * t;
        }

        float x = limitOrZero (data[i]);
        phase += lf.increment;

        if (phase >= 1.0)
        {
            // Keeps the fractional part, so hold lengths alternate, for example between 11 and 12
            // samples, and the average rate stays exact. floor also handles the start after a
            // clear, where the phase can reach 2.
            phase -= std::floor (phase);
            heldSample = x;
        }
        else
        {
            x = heldSample;
        }

        lowPass += (x - lowPass) * lf.coefficient;
        // Tone also blends the filter away: at 0 the output is the low-pass alone, at 0.5 a
        // quarter of the removed part returns, and at 1 the held signal passes unfiltered.
        data[i] = lowPass + (x - lowPass) * lf.toneSquared;
    }

    lf.phase = phase;
    lf.held = heldSample;
    lf.lowPass = lowPass;
}

//==============================================================================
namespace
{
    /** The fields, each read once. */
    QLDriveEngine::Settings readSettings (const QLDriveProcessor& p) noexcept
    {
        QLDriveEngine::Settings s;
        s.algorithm = p.getAlgorithm();
        s.amount = p.getAmount();
        // Switching a slot off becomes a mix of 0, so it fades out over the mix ramp while its
        // latency remains.
        s.effectiveMix = p.isActive() ? p.getMix() : 0.0f;

        // Each value is loaded separately. A change made during this loop may reach one control in
        // this call and another in the next.
        for (int i = 0; i < QLDriveProcessor::numControls; ++i)
            s.controls[(size_t) i] = p.getControl (i);

        return s;
    }
} // namespace

QLDriveProcessor::QLDriveProcessor (int channelIndexToUse)
    : channelIndex (channelIndexToUse)
{
    for (size_t i = 0; i < controls.size(); ++i)
        controls[i].store (controlDefaults[i]);
}

QLDriveProcessor::~QLDriveProcessor() = default;

// Builds a complete new engine before replacing the old one, so a failed allocation leaves the old
// engine in place. The swap destroys the previous engine and must not overlap process. The second
// argument is ignored.
void QLDriveProcessor::prepare (int maxBlockSize, int, double sampleRate)
{
    auto fresh = std::make_unique<QLDriveEngine>();
    fresh->prepare (maxBlockSize, readSettings (*this), channelIndex, sampleRate);
    engine = std::move (fresh);
    // A new engine has nothing to clear, so a request left over from before is dropped.
    resetRequest.store (false);
}

// Clears at once on the calling thread, so it must not overlap process. A pending request stays
// set and is carried out at the next process call.
void QLDriveProcessor::reset() noexcept
{
    if (engine != nullptr)
        engine->resetAll();
}

void QLDriveProcessor::process (const juce::dsp::AudioBlock<float>& block, juce::SmoothedValue<float>* stepGain,
                                bool hold) noexcept
{
    if (engine == nullptr || block.getNumChannels() == 0 || block.getNumSamples() == 0)
        return;

    const juce::ScopedNoDenormals noDenormals;

    // The exchange takes the request and clears it in one step, so a request arriving later is
    // kept for the next call.
    if (resetRequest.exchange (false))
        engine->resetAll();

    // Only the first channel of the block is processed; any others are left as they are.
    engine->process (block.getChannelPointer (0), (int) block.getNumSamples(), readSettings (*this), stepGain, hold);
}

// The value changes only with prepare and is the same for every algorithm, so switching never
// alters it. Before the first prepare it is 0.
int QLDriveProcessor::getLatencySamples() const noexcept
{
    return engine != nullptr ? engine->getLatency() : 0;
}

QLDriveProcessor::HeldStepGain QLDriveProcessor::getHeldStepGain() const noexcept
{
    return engine != nullptr ? engine->getHeldStepGain() : HeldStepGain {};
}

// Stores the value as given, even outside 0..1 or not finite; derive cleans it up when the engine
// uses it. Unknown indices are ignored here and read as 0 in getControl.
void QLDriveProcessor::setControl (int index, float value) noexcept
{
    if (index >= 0 && index < numControls)
        controls[(size_t) index].store (value);
}

float QLDriveProcessor::getControl (int index) const noexcept
{
    return index >= 0 && index < numControls ? controls[(size_t) index].load() : 0.0f;
}
