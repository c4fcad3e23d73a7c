/*
 * Runs the audio path of the drive engine: each channel is high-passed, shelved by the drive
 * value, raised to 8x rate through three half-band stages, clipped, brought back down, then
 * tone-filtered and mixed with a delayed copy of the dry signal. setup must run first, since it
 * sizes the buffers, designs the filters and derives the delays that align the two paths.
 * processBlock then takes its input from engine.dryCopy, which the caller fills beforehand, and
 * leaves the result in the work buffers. Filter states, delay lines and parameter ramps live in
 * the engine record and carry over from block to block until resetHistory clears them.
 */
#include "dsp/QLParallelDriveKernel.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <complex>
#include <cstddef>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define PV1_SIMD_SSE 1
#elif defined(__aarch64__) || defined(_M_ARM64)
#include <arm_neon.h>
#define PV1_SIMD_NEON 1
#endif

namespace
{
    constexpr double pi = 3.14159265358979323846;

    // Blocks are worked through in chunks so that the 8x buffers of a chunk stay in the first-level cache.
    // Every step is causal per sample, so the chunk size does not change the result.
    constexpr int chunkFrames = 256;

    // The processed path is limited to this level before it enters the input stage; it keeps the float
    // states of the shelving stage and the oversampler far from overflow. Real signals never reach it.
    constexpr float wetInputLimit = 1.0e5f;

    // Beyond this magnitude (2^16) the clipper's output is exactly 1 in single precision; the limit
    // keeps g^4 finite, which would otherwise overflow and turn very large inputs into 0.
    constexpr float clipperInputLimit = 65536.0f;

    // Time constants of the input shelving stage, in seconds.
    constexpr float tau2 = 0.0002209f;

    /** Flushes denormals to zero (and reads them as zero) while alive; filter tails would otherwise
        decay into the denormal range and slow the recursive loops down. */
    class FlushDenormals
    {
    public:
#if PV1_SIMD_SSE
        FlushDenormals() noexcept
            : saved (_mm_getcsr())
        {
            // Bit 15 of MXCSR flushes denormal results to zero and bit 6 treats denormal operands
            // as zero. The other bits, such as the rounding mode, keep the caller's setting.
            _mm_setcsr (saved | 0x8040u);
        }
        ~FlushDenormals() noexcept
        {
            // The control register belongs to the whole thread, so the caller's value has to be
            // put back when the block is done.
            _mm_setcsr (saved);
        }

    private:
        unsigned int saved;
#elif PV1_SIMD_NEON && (defined(__GNUC__) || defined(__clang__))
        FlushDenormals() noexcept
        {
            asm volatile("mrs %0, fpcr" : "=r"(saved));
            // Bit 24 of FPCR is the flush-to-zero bit; the remaining mode bits are carried over
            // unchanged.
            const unsigned long flushed = saved | (1ul << 24);
            asm volatile("msr fpcr, %0" : : "r"(flushed));
        }
        ~FlushDenormals() noexcept
        {
            asm volatile("msr fpcr, %0" : : "r"(saved));
        }

    private:
        unsigned long saved = 0;
#else
        FlushDenormals() noexcept
        {
        }
        ~FlushDenormals() noexcept
        {
        }
#endif

        FlushDenormals (const FlushDenormals&) = delete;
        FlushDenormals& operator= (const FlushDenormals&) = delete;
    };

    //==============================================================================
    // Allpass sections y = c x + s, s = x - c y. The state update is evaluated as s = (1 - c^2) x - c s,
    // the same in exact arithmetic, so that each state depends on its previous value through one multiply
    // and one subtraction instead of three operations: the recursion, not the arithmetic, bounds the speed
    // of these loops.

    inline float allpassSection (float c, float k, float& s, float x) noexcept
    {
        const float previous = s;
        s = k * x - c * previous;
        return c * x + previous;
    }

    // Feeds x through n sections in series, one state per section. With n = 0 the sample comes
    // back unchanged, which is what an empty path needs.
    inline float runPath (const float* c, float* s, std::size_t n, float x) noexcept
    {
        for (std::size_t i = 0; i < n; ++i)
            x = allpassSection (c[i], 1.0f - c[i] * c[i], s[i], x);

        return x;
    }

#if PV1_SIMD_SSE || PV1_SIMD_NEON
// The two paths of a stage run side by side in the two lanes of a vector (path A in lane 0, path B
// in lane 1), which halves the instruction count of the innermost loops; the lanes compute exactly
// what the scalar sections would. A path B that is one section shorter is padded with c = 1, an exact
// identity (y = x + s with s staying 0).
#if PV1_SIMD_SSE
    using Vec2 = __m128;
    inline Vec2 makeVec2 (float a, float b) noexcept
    {
        // The two upper lanes are zero, so coefficients and states built here keep the unused half
        // of every product at zero.
        return _mm_setr_ps (a, b, 0.0f, 0.0f);
    }
    inline Vec2 splat (float x) noexcept
    {
        return _mm_set1_ps (x);
    }
    inline Vec2 loadPair (const float* p) noexcept
    {
        // Reads exactly two floats and needs no 16-byte alignment, so the last pair of a buffer
        // can be loaded without touching memory behind it.
        return _mm_castsi128_ps (_mm_loadl_epi64 ((const __m128i*) p));
    }
    inline void storePair (float* p, Vec2 v) noexcept
    {
        // Writes only the lower two lanes. A full four-lane store would overwrite the next pair
        // and run past the end of the buffer on the last frame.
        _mm_storel_epi64 ((__m128i*) p, _mm_castps_si128 (v));
    }
    inline Vec2 mul (Vec2 a, Vec2 b) noexcept
    {
        return _mm_mul_ps (a, b);
    }
    inline Vec2 add (Vec2 a, Vec2 b) noexcept
    {
        return _mm_add_ps (a, b);
    }
    inline Vec2 sub (Vec2 a, Vec2 b) noexcept
    {
        return _mm_sub_ps (a, b);
    }
    inline float lane0 (Vec2 v) noexcept
    {
        return _mm_cvtss_f32 (v);
    }
    inline float lane1 (Vec2 v) noexcept
    {
        return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1)));
    }
#else
    using Vec2 = float32x2_t;
    inline Vec2 makeVec2 (float a, float b) noexcept
    {
        return vset_lane_f32 (b, vdup_n_f32 (a), 1);
    }
    inline Vec2 splat (float x) noexcept
    {
        return vdup_n_f32 (x);
    }
    inline Vec2 loadPair (const float* p) noexcept
    {
        return vld1_f32 (p);
    }
    inline void storePair (float* p, Vec2 v) noexcept
    {
        vst1_f32 (p, v);
    }
    inline Vec2 mul (Vec2 a, Vec2 b) noexcept
    {
        return vmul_f32 (a, b);
    }
    inline Vec2 add (Vec2 a, Vec2 b) noexcept
    {
        return vadd_f32 (a, b);
    }
    inline Vec2 sub (Vec2 a, Vec2 b) noexcept
    {
        return vsub_f32 (a, b);
    }
    inline float lane0 (Vec2 v) noexcept
    {
        return vget_lane_f32 (v, 0);
    }
    inline float lane1 (Vec2 v) noexcept
    {
        return vget_lane_f32 (v, 1);
    }
#endif

    // Both paths of a list of `Sections` sections, held in registers for the length of a block.
    template <std::size_t Sections>
    struct PairedChain
    {
        // Path A gets the extra section when the count is odd: 7 sections split into na = 4 and nb
        // = 3. The coefficient and state lists hold path A first and path B from index na on, the
        // order designHalfBand produces.
        static constexpr std::size_t na = (Sections + 1) / 2, nb = Sections - na;

        // A chain with no sections still needs arrays of at least one element, because C++ has no
        // zero-length arrays; that element is never loaded or run.
        static constexpr std::size_t size = na > 0 ? na : 1;
        Vec2 c[size], k[size], s[size];

        void load (const float* coefficients, const float* states) noexcept
        {
            for (std::size_t i = 0; i < na; ++i)
            {
                // Where path B has no section left, c = 1 gives k = 0 below, so the lane passes x
                // through and its state remains 0.
                const float ca = coefficients[i], cb = i < nb ? coefficients[na + i] : 1.0f;
                c[i] = makeVec2 (ca, cb);
                k[i] = makeVec2 (1.0f - ca * ca, 1.0f - cb * cb);
                s[i] = makeVec2 (states[i], i < nb ? states[na + i] : 0.0f);
            }
        }

        void store (float* states) const noexcept
        {
            for (std::size_t i = 0; i < na; ++i)
            {
                states[i] = lane0 (s[i]);

                // The padded lane has no slot in the state list. Writing it would hit the next
                // channel's states or run off the end of the vector.
                if (i < nb)
                    states[na + i] = lane1 (s[i]);
            }
        }

        template <std::size_t I>
        inline Vec2 section (Vec2 x) noexcept
        {
            const Vec2 previous = s[I];
            s[I] = sub (mul (k[I], x), mul (c[I], previous));
            return add (mul (c[I], x), previous);
        }

        // The comma fold expands to one call per section, in index order, so each section receives
        // the output of the one before. The section count is a compile-time constant, which leaves
        // no loop inside the per-sample work.
        template <std::size_t... I>
        inline Vec2 run (Vec2 x, std::index_sequence<I...>) noexcept
        {
            ((x = section<I> (x)), ...);
            return x;
        }

        inline Vec2 process (Vec2 x) noexcept { return run (x, std::make_index_sequence<na>()); }
    };

    // Doubles the rate with a two-path half-band filter: both paths receive the same input sample,
    // path A gives the even output and path B the odd one. That matches inserting zeros and
    // filtering at the high rate with a gain of 2, but the sections run at the low rate. `frames`
    // counts input samples, so out must hold 2 * frames.
    template <std::size_t Sections>
    void upsampleFixed (const float* c, float* s, const float* in, float* out, int frames) noexcept
    {
        PairedChain<Sections> chain;
        chain.load (c, s);

        for (int j = 0; j < frames; ++j)
            storePair (out + 2 * j, chain.process (splat (in[j])));

        chain.store (s);
    }

    // Halves the rate: the mean of path A on the even sample and path B on the odd sample of the
    // pair before. `frames` counts output samples, so in must hold 2 * frames.
    template <std::size_t Sections>
    void downsampleFixed (const float* c, float* s, float& held, const float* in, float* out, int frames) noexcept
    {
        PairedChain<Sections> chain;
        chain.load (c, s);
        float h = held;

        for (int j = 0; j < frames; ++j)
        {
            const Vec2 y = chain.process (loadPair (in + 2 * j));
            // h is still path B's result from the previous pair here, which forms the one-sample
            // delay at the high rate that the half-band sum requires. Updating h before this line
            // would remove the delay and spoil the stopband.
            out[j] = 0.5f * (lane0 (y) + h);
            h = lane1 (y);
        }

        // The last odd result belongs to the first output of the next block; dropping it would
        // cause a click at each block boundary.
        held = h;
        chain.store (s);
    }
#else
    // A path with its coefficients and states held in registers for the length of a block.
    template <std::size_t N>
    struct AllpassChain
    {
        std::array<float, N> c {}, k {}, s {};

        void load (const float* coefficients, const float* states) noexcept
        {
            for (std::size_t i = 0; i < N; ++i)
            {
                c[i] = coefficients[i];
                k[i] = 1.0f - coefficients[i] * coefficients[i];
                s[i] = states[i];
            }
        }

        void store (float* states) const noexcept
        {
            for (std::size_t i = 0; i < N; ++i)
                states[i] = s[i];
        }

        template <std::size_t I>
        inline float section (float x) noexcept
        {
            return allpassSection (c[I], k[I], s[I], x);
        }

        template <std::size_t... I>
        inline float run (float x, std::index_sequence<I...>) noexcept
        {
            ((x = section<I> (x)), ...);
            return x;
        }

        inline float process (float x) noexcept { return run (x, std::make_index_sequence<N>()); }
    };

    // Scalar counterpart of the paired version, with the same list layout: path A takes the first
    // na coefficients and states, path B the rest. Both chains see the same x.
    template <std::size_t Sections>
    void upsampleFixed (const float* c, float* s, const float* in, float* out, int frames) noexcept
    {
        constexpr std::size_t na = (Sections + 1) / 2;
        AllpassChain<na> a;
        AllpassChain<Sections - na> b;
        a.load (c, s);
        b.load (c + na, s + na);

        for (int j = 0; j < frames; ++j)
        {
            const float x = in[j];
            out[2 * j] = a.process (x);
            out[2 * j + 1] = b.process (x);
        }

        a.store (s);
        b.store (s + na);
    }

    // Scalar counterpart of the paired downsampler; ya is combined with the path B result of the
    // previous pair before h is replaced.
    template <std::size_t Sections>
    void downsampleFixed (const float* c, float* s, float& held, const float* in, float* out, int frames) noexcept
    {
        constexpr std::size_t na = (Sections + 1) / 2;
        AllpassChain<na> a;
        AllpassChain<Sections - na> b;
        a.load (c, s);
        b.load (c + na, s + na);
        float h = held;

        for (int j = 0; j < frames; ++j)
        {
            const float ya = a.process (in[2 * j]);
            const float yb = b.process (in[2 * j + 1]);
            out[j] = 0.5f * (ya + h);
            h = yb;
        }

        held = h;
        a.store (s);
        b.store (s + na);
    }
#endif

    // Fallback for section counts that have no unrolled version. It works on the state list
    // directly, so nothing has to be loaded or stored around the loop, and the layout is the same
    // as in the fixed versions.
    void upsampleGeneric (const float* c, float* s, std::size_t sections, const float* in, float* out,
                          int frames) noexcept
    {
        const auto na = (sections + 1) / 2;

        for (int j = 0; j < frames; ++j)
        {
            out[2 * j] = runPath (c, s, na, in[j]);
            out[2 * j + 1] = runPath (c + na, s + na, sections - na, in[j]);
        }
    }

    void downsampleGeneric (const float* c, float* s, std::size_t sections, float& held, const float* in, float* out,
                            int frames) noexcept
    {
        const auto na = (sections + 1) / 2;

        for (int j = 0; j < frames; ++j)
        {
            const float ya = runPath (c, s, na, in[2 * j]);
            const float yb = runPath (c + na, s + na, sections - na, in[2 * j + 1]);
            out[j] = 0.5f * (ya + held);
            held = yb;
        }
    }

    using UpsampleFn = void (*) (const float*, float*, const float*, float*, int) noexcept;
    using DownsampleFn = void (*) (const float*, float*, float&, const float*, float*, int) noexcept;

    // The index is the total number of sections, so entry i must be upsampleFixed<i>. A misplaced
    // entry would split coefficients and states at the wrong point.
    constexpr UpsampleFn upsampleTable[] = { upsampleFixed<0>, upsampleFixed<1>, upsampleFixed<2>,
                                             upsampleFixed<3>, upsampleFixed<4>, upsampleFixed<5>,
                                             upsampleFixed<6>, upsampleFixed<7>, upsampleFixed<8> };

    constexpr DownsampleFn downsampleTable[] = { downsampleFixed<0>, downsampleFixed<1>, downsampleFixed<2>,
                                                 downsampleFixed<3>, downsampleFixed<4>, downsampleFixed<5>,
                                                 downsampleFixed<6>, downsampleFixed<7>, downsampleFixed<8> };

    // Taken from the upsampling table but also used as the bound for the downsampling table, so
    // both must keep the same length. With nine entries, 0 to 8 sections use the unrolled code and
    // 9 or more the generic one.
    constexpr std::size_t numFixedChains = sizeof (upsampleTable) / sizeof (upsampleTable[0]);

    //==============================================================================
    inline float limitClipperInput (float x) noexcept
    {
        // The absolute value makes the two halves unequal: positive x is scaled by 1.25 * 0.625 =
        // 0.78125 and negative x by 1.25 * 1.375 = 1.71875. After the curve, x = 1 gives about
        // 0.722 and x = -1 about -0.973.
        const float g = 1.25f * (x - 0.375f * std::abs (x));
        return std::min (std::max (g, -clipperInputLimit), clipperInputLimit);
    }

    // g / (g^4 + 1)^(1/4), with the fourth root as two square roots. The vector paths use the same
    // correctly rounded operations in the same order, so they match the scalar path bit for bit.
    void clipBlock (float* x, int n) noexcept
    {
        int i = 0;

#if PV1_SIMD_SSE
        // Clearing the sign bit of each lane yields the absolute value.
        const __m128 absMask = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
        const __m128 k125 = _mm_set1_ps (1.25f), k0375 = _mm_set1_ps (0.375f), one = _mm_set1_ps (1.0f);
        const __m128 hi = _mm_set1_ps (clipperInputLimit), lo = _mm_set1_ps (-clipperInputLimit);

        for (; i + 4 <= n; i += 4)
        {
            const __m128 v = _mm_loadu_ps (x + i);
            __m128 g = _mm_mul_ps (k125, _mm_sub_ps (v, _mm_mul_ps (k0375, _mm_and_ps (v, absMask))));
            g = _mm_min_ps (_mm_max_ps (g, lo), hi);
            const __m128 g2 = _mm_mul_ps (g, g);
            const __m128 root = _mm_sqrt_ps (_mm_sqrt_ps (_mm_add_ps (_mm_mul_ps (g2, g2), one)));
            _mm_storeu_ps (x + i, _mm_div_ps (g, root));
        }
#elif PV1_SIMD_NEON
        const float32x4_t k125 = vdupq_n_f32 (1.25f), k0375 = vdupq_n_f32 (0.375f), one = vdupq_n_f32 (1.0f);
        const float32x4_t hi = vdupq_n_f32 (clipperInputLimit), lo = vdupq_n_f32 (-clipperInputLimit);

        for (; i + 4 <= n; i += 4)
        {
            const float32x4_t v = vld1q_f32 (x + i);
            float32x4_t g = vmulq_f32 (k125, vsubq_f32 (v, vmulq_f32 (k0375, vabsq_f32 (v))));
            g = vminq_f32 (vmaxq_f32 (g, lo), hi);
            const float32x4_t g2 = vmulq_f32 (g, g);
            const float32x4_t root = vsqrtq_f32 (vsqrtq_f32 (vaddq_f32 (vmulq_f32 (g2, g2), one)));
            vst1q_f32 (x + i, vdivq_f32 (g, root));
        }
#endif

        // Handles the samples left over after the groups of four, or the whole block when there is
        // no vector code. oversampledClipper passes 8 * frames samples, so on vector builds
        // nothing is left for it there.
        for (; i < n; ++i)
            x[i] = pv1::clipSample (x[i]);
    }

    //==============================================================================
    void fillRamp (PV1Ramp& ramp, float* out, int frames) noexcept
    {
        float current = ramp.current;
        const float target = ramp.target;

        if (current == target)
        {
            // A settled ramp leaves entries that already hold its value alone.
            if (ramp.filledFrames < frames || out[0] != current)
            {
                std::fill (out, out + frames, current);
                ramp.filledFrames = frames;
            }

            return;
        }

        const float step = ramp.step;

        for (int i = 0; i < frames; ++i)
        {
            if (current < target)
                current = std::min (current + step, target);
            else if (current > target)
                current = std::max (current - step, target);

            out[i] = current;
        }

        ramp.current = current;
        // The array now holds a glide, so the first settled block afterwards must refill it even
        // if its length is unchanged.
        ramp.filledFrames = 0;
    }

    // One channel of a delay line with its position held locally for the length of a block; the same
    // arithmetic as PV1DelayLine::process.
    class DelayCursor
    {
    public:
        // Copies the position and delay settings out of the line, so the line must not be resized,
        // cleared or given a new delay while the cursor exists. The channel is clamped to the
        // channels the line has.
        DelayCursor (PV1DelayLine& lineToUse, int channel) noexcept
            : line (lineToUse)
            , index (std::min (std::max (channel, 0), std::max (line.channels - 1, 0)))
            , buffer (line.buffer.data() + (std::size_t) index * (std::size_t) line.capacity)
            , capacity (line.capacity)
            , delayInt (line.delayInt)
            , delayFrac (line.delayFrac)
            , position (capacity > 0 ? line.writePos[index] : 0)
        {
        }

        // Hands the advanced position back to the line. Without this the next block would
        // overwrite the same slots and the delay would jump.
        ~DelayCursor()
        {
            if (capacity > 0)
                line.writePos[index] = position;
        }

        inline float process (float x) noexcept
        {
            if (capacity == 0)
                return x;

            // The sample is stored before the read, so a delay of 0 returns x itself.
            buffer[position] = x;
            int r = position - delayInt;

            if (r < 0)
                r += capacity;

            float y = buffer[r];

            if (delayFrac != 0.0f)
            {
                // The neighbour is one sample older. At r = 0 it lies in the last slot, so the
                // index wraps: with a capacity of 10 it is slot 9.
                const int r1 = r <= 0 ? r - 1 + capacity : r - 1;
                y = y + (buffer[r1] - y) * delayFrac;
            }

            position = position + 1 == capacity ? 0 : position + 1;
            return y;
        }

    private:
        PV1DelayLine& line;
        const int index;
        float* const buffer;
        const int capacity, delayInt;
        const float delayFrac;
        // Has to stay declared after index and capacity: members are initialised in declaration
        // order, and its initialiser reads both.
        int position;

        DelayCursor (const DelayCursor&) = delete;
        DelayCursor& operator= (const DelayCursor&) = delete;
    };

    // The input shelving prototype (tau1 s + 1) / (tau2 s + 1). Its bilinear second-order form shares a
    // factor (1 + z^-1) between numerator and denominator, which leaves a pole on z = -1 that float
    // rounding can push just outside the unit circle; the section is therefore run in its reduced
    // first-order form, which has the same response.
    inline void setInputCoefficients (PV1Section& section, float drive) noexcept
    {
        // tau1 grows linearly with drive, from about 0.00177 s at 0 to about 0.0488 s at 1. The
        // gain at DC stays 1, while the gain far above the shelf is tau1 / tau2, about 8 at drive
        // 0 and about 221 at drive 1.
        const float tau1 = (drive * 1000000.0f + 33000.0f) * 4.7e-8f + 0.0002209f;
        // With w half the sample period and w2 its square, these are the prototype's terms after
        // the bilinear substitution, multiplied through by w2 (1 + z^-1). n2 and d2 belong to z^-1
        // here, which is why they end up in b1 and a1.
        const float n0 = tau1 * section.w + section.w2;
        const float n2 = -(tau1 * section.w) + section.w2;
        const float d0 = tau2 * section.w + section.w2;
        const float d2 = -(tau2 * section.w) + section.w2;
        const float g = 1.0f / d0;
        section.b0 = n0 * g;
        section.b1 = n2 * g;
        section.a1 = d2 * g;
        // Remembers which drive value the coefficients belong to, so that inputStage recomputes
        // them only when the value changes.
        section.lastValue = drive;
    }

    inline void setToneCoefficients (PV1Section& section, float tone) noexcept
    {
        // Prototype (b2 s^2 + b1 s + b0) / (a2 s^2 + a1 s + a0) with b2 = 0, b1 = m1, b0 = P, a2 = 1,
        // a1 = Q, a0 = K, through s = (1 - z^-1) / (w (1 + z^-1)).
        const auto p = pv1::tonePrototype (tone);
        const float w = section.w, w2 = section.w2;
        // Multiplying through by w2 (1 + z^-1)^2 turns the s^2 term into 1, -2, 1; that is where
        // the -2 in d1 and the lone 1 in d0 and d2 come from. All five results are divided by d0
        // so that the recursion needs no a0.
        const float n0 = p.m1 * w + p.p * w2;
        const float n1 = 2.0f * (p.p * w2);
        const float n2 = -(p.m1 * w) + p.p * w2;
        const float d0 = (1.0f + p.q * w) + p.k * w2;
        const float d1 = 2.0f * (p.k * w2) - 2.0f;
        const float d2 = (1.0f - p.q * w) + p.k * w2;
        const float g = 1.0f / d0;
        section.b0 = n0 * g;
        section.b1 = n1 * g;
        section.b2 = n2 * g;
        section.a1 = d1 * g;
        section.a2 = d2 * g;
        section.lastValue = tone;
    }

    // Reads the dry copy and writes the filtered signal to `out`, so the earlier contents of the
    // work buffer don't matter. Needs at least one frame because drive[0] is read before the loop.
    void inputStage (brenvoxa_PV1_parallel_engine& engine, int channel, const float* in, float* out, const float* drive,
                     int frames) noexcept
    {
        auto& onePole = engine.inputLowPass[channel];
        auto& section = engine.inputSection[channel];

        const float d = onePole.d, oneMinusD = onePole.oneMinusD;
        float lp = onePole.state;
        double s1 = section.s1;

        if (drive[0] != section.lastValue)
            setInputCoefficients (section, drive[0]);

        // The coefficients are kept in locals and fetched again only after a change, so a settled
        // drive costs one comparison per sample. While drive glides they are recalculated on each
        // frame whose value differs.
        float lastDrive = section.lastValue;
        double b0 = section.b0, b1 = section.b1, a1 = section.a1;

        for (int i = 0; i < frames; ++i)
        {
            if (drive[i] != lastDrive)
            {
                setInputCoefficients (section, drive[i]);
                lastDrive = drive[i];
                b0 = section.b0;
                b1 = section.b1;
                a1 = section.a1;
            }

            const float x = std::min (std::max (in[i], -wetInputLimit), wetInputLimit);
            lp = oneMinusD * x + d * lp;
            // Subtracting the one-pole low-pass from its input leaves a high-pass, so DC and slow
            // drift are removed before the shelf can amplify them.
            const double hp = (double) (x - lp);
            // The shelf runs in double, with a single state that already holds the z^-1 terms for
            // the next sample.
            const double y = b0 * hp + s1;
            s1 = b1 * hp - a1 * y;
            out[i] = (float) y;
        }

        onePole.state = lp;
        section.s1 = s1;
    }

    // Each stage works at twice the rate of the one before, so 256 frames become 512, 1024 and
    // 2048 samples. On the way down the buffers of stages 2 and 1 are reused as outputs, since
    // their upsampled contents have been consumed by then.
    void oversampledClipper (PV1Oversampler& oversampler, int channel, float* io, int frames) noexcept
    {
        auto& s1 = oversampler.stages[0];
        auto& s2 = oversampler.stages[1];
        auto& s3 = oversampler.stages[2];

        pv1::upsample (s1, channel, io, s1.buffer[channel], frames);
        pv1::upsample (s2, channel, s1.buffer[channel], s2.buffer[channel], 2 * frames);
        pv1::upsample (s3, channel, s2.buffer[channel], s3.buffer[channel], 4 * frames);

        // Clipping creates new harmonics. Done at 8x, much of what would otherwise fold back into
        // the audio band lies where the downsampling filters can remove it.
        clipBlock (s3.buffer[channel], 8 * frames);

        pv1::downsample (s3, channel, s3.buffer[channel], s2.buffer[channel], 4 * frames);
        pv1::downsample (s2, channel, s2.buffer[channel], s1.buffer[channel], 2 * frames);
        pv1::downsample (s1, channel, s1.buffer[channel], io, frames);
    }

    // Tone, level and mixing in one pass, with the mode as a template argument so that the loop
    // doesn't test it per sample. When true, tone and level shape the wet signal only and dry is
    // added afterwards; when false, the weighted sum of both passes through tone and level.
    template <bool toneOnWetOnly>
    void outputMix (brenvoxa_PV1_parallel_engine& engine, int channel, float* io, const float* dryIn, int start,
                    int frames) noexcept
    {
        auto& tone = engine.toneSection[channel];
        const bool delayWet = engine.wetFraction > 0.0f && engine.wetDelay.capacity != 0;
        DelayCursor wetLine (engine.wetDelay, channel), dryLine (engine.dryDelay, channel);

        // The ramp arrays cover the whole block while io and dryIn already point at the chunk, so
        // only these need the start offset.
        const float* toneValues = engine.toneValues.data() + start;
        const float* levelValues = engine.levelValues.data() + start;
        const float* wetValues = engine.wetValues.data() + start;
        const float* dryValues = engine.dryValues.data() + start;

        double s1 = tone.s1, s2 = tone.s2;

        if (toneValues[0] != tone.lastValue)
            setToneCoefficients (tone, toneValues[0]);

        float lastTone = tone.lastValue;
        double b0 = tone.b0, b1 = tone.b1, b2 = tone.b2, a1 = tone.a1, a2 = tone.a2;

        for (int i = 0; i < frames; ++i)
        {
            if (toneValues[i] != lastTone)
            {
                setToneCoefficients (tone, toneValues[i]);
                lastTone = toneValues[i];
                b0 = tone.b0;
                b1 = tone.b1;
                b2 = tone.b2;
                a1 = tone.a1;
                a2 = tone.a2;
            }

            float wet = pv1::trimSample (io[i]);

            if (delayWet)
                wet = wetLine.process (wet);

            // The dry line advances on every frame, even when the dry gain is 0, so that its
            // history is right once the gain rises again.
            const float dry = dryLine.process (dryIn[i]);
            const float g = wetValues[i], d = dryValues[i], v = levelValues[i];
            const double x = toneOnWetOnly ? (double) wet : (double) (wet * g + dry * d);

            // Second-order section in transposed direct form II. s1 must be updated before s2
            // because it takes in the old s2.
            double y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            // Converting a double beyond the float range would not give a usable sample, so the
            // output is held to the largest finite float. The states above are computed from the
            // unlimited y.
            y = std::min (std::max (y, (double) -FLT_MAX), (double) FLT_MAX);

            if (toneOnWetOnly)
                io[i] = (float) y * v * g + dry * d;
            else
                io[i] = (float) y * v;
        }

        tone.s1 = s1;
        tone.s2 = s2;
    }
} // namespace

//==============================================================================
void PV1DelayLine::setSize (int numChannels, int newCapacity)
{
    channels = numChannels;
    capacity = std::max (newCapacity, 0);
    buffer.assign ((std::size_t) channels * (std::size_t) capacity, 0.0f);
    writePos[0] = writePos[1] = 0;
}

void PV1DelayLine::setDelay (float delaySamples) noexcept
{
    float v = std::max (delaySamples, 0.0f);

    // The largest delay is capacity - 2 because interpolation also reads the slot one sample
    // older; at a delay of capacity - 1 that read would wrap round to the sample just written.
    if (capacity > 0)
        v = std::min (v, (float) (capacity - 2));

    const float whole = std::floor (v);
    delayInt = std::min (capacity - 2, (int) whole);
    delayFrac = v - whole;
}

// Per-sample form that loads and saves the position on every call. DelayCursor repeats this
// arithmetic for whole blocks, so a change to one has to be made in the other. A line without
// capacity passes the sample through.
float PV1DelayLine::process (int channel, float x) noexcept
{
    if (capacity == 0)
        return x;

    channel = std::min (std::max (channel, 0), channels - 1);
    float* buf = buffer.data() + (std::size_t) channel * (std::size_t) capacity;
    const int p = writePos[channel];
    buf[p] = x;

    int r = p - delayInt;

    if (r < 0)
        r += capacity;

    float y = buf[r];

    // A whole-sample delay returns the stored sample exactly (no 0 x difference that could turn into NaN).
    if (delayFrac != 0.0f)
    {
        const int r1 = r <= 0 ? r - 1 + capacity : r - 1;
        y = y + (buf[r1] - y) * delayFrac;
    }

    writePos[channel] = p + 1 == capacity ? 0 : p + 1;
    return y;
}

// Silences the history and rewinds both positions; the capacity and the delay setting stay as they
// are.
void PV1DelayLine::clear() noexcept
{
    std::fill (buffer.begin(), buffer.end(), 0.0f);
    writePos[0] = writePos[1] = 0;
}

//==============================================================================
namespace pv1
{
    // Designs an elliptic half-band filter as two allpass paths. transitionWidth is a fraction of
    // the high sample rate and attenuationDb is negative. The returned list has path A's
    // coefficients first and then path B's, as the resampling loops expect.
    std::vector<float> designHalfBand (double transitionWidth, double attenuationDb)
    {
        const double bigA = std::pow (10.0, std::max (-300.0, attenuationDb) / 20.0);
        const double a = bigA * bigA / (1.0 - bigA * bigA);
        // k is the selectivity set by the transition width, and q is the elliptic nome computed
        // from it by a truncated series. A narrower transition brings k and q closer to 1, which
        // raises the order.
        const double k = std::pow (std::tan ((pi - 2.0 * pi * transitionWidth) / 4.0), 2.0);
        const double r = std::sqrt (std::sqrt (1.0 - k * k));
        const double e = 0.5 * (1.0 - r) / (1.0 + r);
        const double q = 2.0 * std::pow (e, 5.0) + e + 15.0 * std::pow (e, 9.0) + 150.0 * std::pow (e, 13.0);

        int order = (int) std::ceil (std::log (a * a / 16.0) / std::log (q));
        // The two-path structure needs an odd order of at least 3, so an even result is raised by
        // one: 8 becomes 9. A width of 0.05 with -90 dB gives 15 and hence n = 7 sections.
        order = order < 2 ? 3 : (order | 1);
        const int n = (order - 1) / 2;

        std::vector<double> c ((std::size_t) n);

        for (int i = 1; i <= n; ++i)
        {
            double num = 0.0;

            for (int p = 0;; ++p)
            {
                const double term = ((p & 1) != 0 ? -1.0 : 1.0) * std::pow (q, (double) (p * (p + 1)))
                                    * std::sin ((2.0 * p + 1.0) * pi * i / order);
                num += term;

                // The series shrinks very quickly because q is raised to a growing power. Written
                // as a negated comparison, the test also ends the loop when a term is NaN, where a
                // plain less-than would loop forever.
                if (! (std::abs (term) > 1e-100))
                    break;
            }

            double den = 0.0;

            for (int p = 1;; ++p)
            {
                const double term =
                    ((p & 1) != 0 ? -1.0 : 1.0) * std::pow (q, (double) (p * p)) * std::cos (2.0 * pi * p * i / order);
                den += term;

                if (! (std::abs (term) > 1e-100))
                    break;
            }

            const double root = 2.0 * std::pow (q, 0.25) * num / (2.0 * den + 1.0);
            const double ww = root * root;
            const double x = std::sqrt ((1.0 - ww * k) * (1.0 - ww / k)) / (1.0 + ww);
            c[(std::size_t) i - 1] = (1.0 - x) / (1.0 + x);
        }

        std::vector<float> list;
        list.reserve (c.size());

        // Coefficients alternate between the paths. Seven of them are stored as c0 c2 c4 c6 and
        // then c1 c3 c5, so path A starts at index 0 and path B at (7 + 1) / 2 = 4.
        for (std::size_t i = 0; i < c.size(); i += 2)
            list.push_back ((float) c[i]);

        for (std::size_t i = 1; i < c.size(); i += 2)
            list.push_back ((float) c[i]);

        return list;
    }

    // Evaluates the filter at a frequency close to DC and divides the phase by that frequency,
    // giving the delay in samples of the stage's high rate. So close to DC the angle is small and
    // atan2 does not wrap.
    double phaseDelay (const std::vector<float>& coefficients)
    {
        if (coefficients.empty())
            return 0.0;

        const double omega = 2.0 * pi * 0.0001;
        const auto z1 = std::polar (1.0, -omega);
        const auto z2 = std::polar (1.0, -2.0 * omega);
        const auto na = (coefficients.size() + 1) / 2;

        std::complex<double> pathA (1.0), pathB (1.0);

        for (std::size_t i = 0; i < coefficients.size(); ++i)
        {
            const double c = coefficients[i];
            // A section's delay is one low-rate sample, which is two samples at the high rate,
            // hence z2. Path B gets the extra z1 below for its odd position.
            const auto section = (c + z2) / (1.0 + c * z2);

            if (i < na)
                pathA *= section;
            else
                pathB *= section;
        }

        const auto h = 0.5 * (pathA + pathB * z1);
        return std::atan2 (h.imag(), h.real()) / -omega;
    }

    // Scalar reference for clipBlock. Both must keep the same operations in the same order to give
    // equal results.
    float clipSample (float x) noexcept
    {
        const float g = limitClipperInput (x);
        const float g2 = g * g;
        return g / std::sqrt (std::sqrt (g2 * g2 + 1.0f));
    }

    // Computes the s-domain coefficients of the tone stage for a value in 0..1. r1 is at least 220
    // there, so the divisions by r1 and s are well defined. The DC gain p / k comes to 1 / 1.1,
    // about 0.91, for any tone value.
    TonePrototype tonePrototype (float toneValue) noexcept
    {
        constexpr float ct = 2.2e-7f;
        const float t = toneValue;
        const float u = 1.0f - t;
        const float sum = t + u;
        const float r1 = t * u / sum + 220.0f;
        const float s = sum * r1;
        const float v1 = 1000.0f * t + s;
        const float w = (u / sum) / r1 * s;
        const float m0 = 1.0f / (r1 * ct);
        // Tone acts mainly through this term: at both ends r1 is 220, so v1 goes from 220 at tone
        // 0 to 1220 at tone 1, and m1, which sets the treble level, rises by a factor of about
        // 5.5.
        const float m1 = v1 / (1000.0f * s * ct);

        TonePrototype result;
        result.m1 = m1;
        result.p = (s / v1) * m1 * m0;
        result.q = m0 + 5000.0f + w;
        result.k = 5000.0f * m0;
        return result;
    }

    void upsample (PV1HalfBandStage& stage, int channel, const float* in, float* out, int frames) noexcept
    {
        const auto sections = stage.upCoefficients.size();
        const float* c = stage.upCoefficients.data();
        // States of both channels lie one after the other in a single vector, `sections` entries
        // each, so channel must be 0 or 1.
        float* s = stage.upStates.data() + (std::size_t) channel * sections;

        if (sections < numFixedChains)
            upsampleTable[sections](c, s, in, out, frames);
        else
            upsampleGeneric (c, s, sections, in, out, frames);
    }

    // Mirrors upsample, with `frames` counting output samples. The held odd sample is kept per
    // channel, since sharing it would mix one channel into the other.
    void downsample (PV1HalfBandStage& stage, int channel, const float* in, float* out, int frames) noexcept
    {
        const auto sections = stage.downCoefficients.size();
        const float* c = stage.downCoefficients.data();
        float* s = stage.downStates.data() + (std::size_t) channel * sections;

        if (sections < numFixedChains)
            downsampleTable[sections](c, s, stage.heldSample[channel], in, out, frames);
        else
            downsampleGeneric (c, s, sections, stage.heldSample[channel], in, out, frames);
    }

    // Allocates every buffer and may throw, so it belongs outside the audio thread. The order
    // matters: the filter designs give the latencies, these give the group delay, and that gives
    // the sizes and settings of the delay lines.
    void setup (brenvoxa_PV1_parallel_engine& engine, int maxFrames, float sampleRate)
    {
        engine.sampleRate = sampleRate;
        engine.maxFrames = maxFrames;

        // Step per frame for a full-range glide in 20 ms: at 48000 Hz it is about 0.00104, so
        // moving from 0 to 1 takes 960 frames.
        const float step = 1000.0f / (20.0f * sampleRate);

        for (auto* ramp : { &engine.driveRamp, &engine.toneRamp, &engine.levelRamp, &engine.wetRamp, &engine.dryRamp })
            ramp->step = step;

        // Pole of the one-pole low-pass for a corner of about 555.6 rad/s, roughly 88 Hz; at 48000
        // Hz it is about 0.9885.
        const float d = std::exp (-555.55554f / sampleRate);
        const float period = 1.0f / sampleRate;

        for (int ch = 0; ch < 2; ++ch)
        {
            engine.inputLowPass[ch].d = d;
            engine.inputLowPass[ch].oneMinusD = 1.0f - d;

            for (auto* section : { &engine.inputSection[ch], &engine.toneSection[ch] })
            {
                section->w = period * 0.5f;
                section->w2 = period * period * 0.25f;
            }
        }

        struct Design
        {
            float upWidth, upAttenuation, downWidth, downAttenuation;
        };

        static constexpr Design designs[3] = { { 0.05f, -90.0f, 0.06f, -75.0f },
                                               { 0.1f, -80.0f, 0.12f, -65.0f },
                                               { 0.1f, -70.0f, 0.12f, -55.0f } };

        auto& oversampler = engine.oversampler;
        oversampler.channels = 2;
        oversampler.maxFrames = maxFrames;

        for (int i = 0; i < 3; ++i)
        {
            auto& stage = oversampler.stages[i];
            stage.channels = 2;
            // Low-rate length of stage i, so maxFrames, 2x and 4x for the three stages, and twice
            // that for its buffer. The limit on maxFrames stated in the interface keeps these
            // products within int.
            stage.maxLowFrames = maxFrames << i;
            stage.bufferLength = 2 * stage.maxLowFrames;
            stage.bufferData.assign ((std::size_t) stage.channels * (std::size_t) stage.bufferLength, 0.0f);
            // Plain pointers into the vector just assigned; resizing or reassigning bufferData
            // later would leave them dangling.
            stage.buffer[0] = stage.bufferData.data();
            stage.buffer[1] = stage.bufferData.data() + stage.bufferLength;

            stage.upCoefficients = designHalfBand (designs[i].upWidth, designs[i].upAttenuation);
            stage.downCoefficients = designHalfBand (designs[i].downWidth, designs[i].downAttenuation);
            stage.upStates.assign (2 * stage.upCoefficients.size(), 0.0f);
            stage.downStates.assign (2 * stage.downCoefficients.size(), 0.0f);
            stage.heldSample[0] = stage.heldSample[1] = 0.0f;
            stage.latency = phaseDelay (stage.upCoefficients) + phaseDelay (stage.downCoefficients);
        }

        double h = 0.0;
        // Each latency is counted in samples of its stage's high rate, which is 2x, 4x and 8x, so
        // the weights convert them to frames at the base rate.
        h += 0.5 * oversampler.stages[0].latency;
        h += 0.25 * oversampler.stages[1].latency;
        h += 0.125 * oversampler.stages[2].latency;
        engine.groupDelay = (float) h;

        const float groupDelay = engine.groupDelay;
        // Extra wet delay that brings the group delay up to a whole number of frames, so the dry
        // path can use an exact integer delay. A group delay of 4.7 gives l = 0.3, which is below
        // 0.618 and becomes 1.3, for a latency of 6.
        float l = std::floor (groupDelay) - groupDelay + 1.0f;

        // l close to 1 means the group delay is already whole, so no extra delay is needed and
        // outputMix skips the wet line.
        if (std::abs (l - 1.0f) < 1e-6f)
            l = 0.0f;
        else if (l < 0.618f)
            l += 1.0f;

        engine.wetFraction = l;
        engine.latencyFrames = (int) std::lround (groupDelay + l);

        // Leaves room for the longer of the two delays plus the neighbour that interpolation
        // reads, so the limit in setDelay doesn't shorten either of them.
        const int capacity = std::max ((int) std::ceil (groupDelay + l + 2.0f), 0) + 2;

        engine.wetDelay.setSize (2, capacity);
        engine.wetDelay.setDelay (l);
        engine.dryDelay.setSize (2, capacity);
        engine.dryDelay.setDelay ((float) engine.latencyFrames);

        const auto frames = (std::size_t) maxFrames;

        for (auto* values :
             { &engine.driveValues, &engine.toneValues, &engine.levelValues, &engine.wetValues, &engine.dryValues })
            values->assign (frames, 0.0f);

        engine.dryCopyData.assign (2 * frames, 0.0f);
        engine.dryCopy[0] = engine.dryCopyData.data();
        engine.dryCopy[1] = engine.dryCopyData.data() + frames;

        engine.scratchData.assign (2 * frames, 0.0f);
        engine.scratch[0] = engine.scratchData.data();
        engine.scratch[1] = engine.scratchData.data() + frames;
    }

    // Must run once per block, not once per channel: both channels read the same arrays, and a
    // second call would move the glides on twice.
    void advanceRamps (brenvoxa_PV1_parallel_engine& engine, int frames) noexcept
    {
        fillRamp (engine.driveRamp, engine.driveValues.data(), frames);
        fillRamp (engine.toneRamp, engine.toneValues.data(), frames);
        fillRamp (engine.levelRamp, engine.levelValues.data(), frames);
        fillRamp (engine.wetRamp, engine.wetValues.data(), frames);
        fillRamp (engine.dryRamp, engine.dryValues.data(), frames);
    }

    // Processes up to maxFrames frames in place in `work`, with the input taken from
    // engine.dryCopy. Arguments out of range make it return without touching anything, ramps
    // included.
    void processBlock (brenvoxa_PV1_parallel_engine& engine, float* const* work, int numChannels, int frames) noexcept
    {
        if (frames < 1 || frames > engine.maxFrames || numChannels < 1 || numChannels > 2)
            return;

        // Has to be a named object, so that the mode lasts until the function returns.
        const FlushDenormals flushDenormals;

        advanceRamps (engine, frames);

        for (int start = 0; start < frames; start += chunkFrames)
        {
            // The last chunk takes what is left: 600 frames run as 256, 256 and 88. n is at least
            // 1, as the stages that read their first ramp value before looping require.
            const int n = std::min (chunkFrames, frames - start);

            for (int ch = 0; ch < numChannels; ++ch)
            {
                float* io = work[ch] + start;
                const float* dryIn = engine.dryCopy[ch] + start;

                inputStage (engine, ch, dryIn, io, engine.driveValues.data() + start, n);
                oversampledClipper (engine.oversampler, ch, io, n);

                if (engine.toneOnWetOnly)
                    outputMix<true> (engine, ch, io, dryIn, start, n);
                else
                    outputMix<false> (engine, ch, io, dryIn, start, n);
            }
        }
    }

    // Clears what carries sound from one block to the next. Coefficients and their lastValue stay,
    // so they still match each other, and the work buffers need no clearing because they are
    // written before they are read.
    void resetHistory (brenvoxa_PV1_parallel_engine& engine) noexcept
    {
        for (int ch = 0; ch < 2; ++ch)
        {
            engine.inputLowPass[ch].state = 0.0f;

            for (auto* section : { &engine.inputSection[ch], &engine.toneSection[ch] })
                section->s1 = section->s2 = 0.0;
        }

        for (auto& stage : engine.oversampler.stages)
        {
            std::fill (stage.upStates.begin(), stage.upStates.end(), 0.0f);
            std::fill (stage.downStates.begin(), stage.downStates.end(), 0.0f);
            stage.heldSample[0] = stage.heldSample[1] = 0.0f;
        }

        engine.wetDelay.clear();
        engine.dryDelay.clear();
        // Marks the ramps as not yet started, so the next parameter update sets the values
        // directly instead of gliding from the old ones.
        engine.rampsInitialised = false;
    }
} // namespace pv1
