#pragma once

/** Sine and cosine in extended precision (64-bit significand) for the density stage's arguments,
    0 <= m <= pi / 2 + 3.2e-9, within 2 units in the last place of the library's sinl and cosl there.

    The argument is folded once around pi / 4 (pi / 2 - m is exact above pi / 4, with pi / 2 in two parts);
    the folded value goes into near-minimax polynomials in x^2 (tools/dsp/sine_coefficients.py), evaluated
    by Estrin's scheme so that the chain of dependent operations stays short and two calls overlap.
    Outside the range the results are not meaningful. [any thread] */
class QLExtendedSine
{
public:
    /** sin (m) for 0 <= m <= pi / 2 + 3.2e-9. */
    static inline long double sine (long double m) noexcept
    {
        return m <= quarterPi ? sinOfReduced (m) : cosOfReduced ((halfPiHigh - m) + halfPiLow);
    }

    /** cos (m) for 0 <= m <= pi / 2 + 3.2e-9. */
    static inline long double cosine (long double m) noexcept
    {
        return m <= quarterPi ? cosOfReduced (m) : sinOfReduced ((halfPiHigh - m) + halfPiLow);
    }

    /** sin (x) for |x| <= pi / 4: x + x^3 P (x^2), P of degree 7. */
    static inline long double sinOfReduced (long double x) noexcept
    {
        const long double z = x * x, z2 = z * z, z4 = z2 * z2;
        const long double p01 = s0 + s1 * z, p23 = s2 + s3 * z, p45 = s4 + s5 * z, p67 = s6 + s7 * z;
        const long double p = (p01 + p23 * z2) + (p45 + p67 * z2) * z4;
        return x + (x * z) * p;
    }

    /** cos (x) for |x| <= pi / 4: 1 - (x^2 / 2 - x^4 Q (x^2)), Q of degree 6; one rounding at the scale of the result.
     */
    static inline long double cosOfReduced (long double x) noexcept
    {
        const long double z = x * x, z2 = z * z, z4 = z2 * z2;
        const long double q01 = c0 + c1 * z, q23 = c2 + c3 * z, q45 = c4 + c5 * z;
        const long double q = (q01 + q23 * z2) + (q45 + c6 * z2) * z4;
        return 1.0L - (0.5L * z - z2 * q);
    }

    /** pi / 2 in two parts (the first exact in extended precision) and pi / 4 rounded down. */
    static constexpr long double halfPiHigh = 0x1.921fb54442d1846ap+0L;
    static constexpr long double halfPiLow = -2.5082788063341660117786635e-20L;
    static constexpr long double quarterPi = 0x1.921fb54442d18468p-1L;

private:
    static constexpr long double s0 = -1.666666666666666666666614e-1L;
    static constexpr long double s1 = 8.333333333333333332248457e-3L;
    static constexpr long double s2 = -1.984126984126983757628427e-4L;
    static constexpr long double s3 = 2.755731922398109989713023e-6L;
    static constexpr long double s4 = -2.50521083823900234905623e-8L;
    static constexpr long double s5 = 1.605904278108289408218671e-10L;
    static constexpr long double s6 = -7.646961351690500908226824e-13L;
    static constexpr long double s7 = 2.791244223204621566666333e-15L;

    static constexpr long double c0 = 4.16666666666666666660224e-2L;
    static constexpr long double c1 = -1.388888888888888786532246e-3L;
    static constexpr long double c2 = 2.480158730158464641491917e-5L;
    static constexpr long double c3 = -2.755731922140281407590711e-7L;
    static constexpr long double c4 = 2.087675579107683955888153e-9L;
    static constexpr long double c5 = -1.14704608870418404862467e-11L;
    static constexpr long double c6 = 4.74587186855366384036796e-14L;
};
