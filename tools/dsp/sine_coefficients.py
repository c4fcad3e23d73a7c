#!/usr/bin/env python3
"""Prints the polynomial coefficients of dsp/QLExtendedSine.h: near-minimax (Chebyshev) fits, in 50-digit
arithmetic, of (sin(x) / x - 1) / x^2 and (cos(x) - 1 + x^2 / 2) / x^4 as polynomials in z = x^2 over
0 <= x <= pi / 4, with the largest relative error of each approximation. Needs mpmath."""

import mpmath as mp

mp.mp.dps = 50
Z_MAX = (mp.pi / 4) ** 2 * (1 + mp.mpf("1e-6"))


def sine_part(z):
    if z == 0:
        return mp.mpf(-1) / 6
    x = mp.sqrt(z)
    return (mp.sin(x) / x - 1) / z


def cosine_part(z):
    if z == 0:
        return mp.mpf(1) / 24
    x = mp.sqrt(z)
    return (mp.cos(x) - 1 + z / 2) / (z * z)


def report(name, f, degree, whole):
    poly, _ = mp.chebyfit(f, [0, Z_MAX], degree + 1, error=True)
    worst = 0
    for i in range(1, 4001):
        x = mp.sqrt(Z_MAX) * i / 4000
        approx, exact = whole(x, mp.polyval(poly, x * x))
        worst = max(worst, abs(approx - exact) / abs(exact))
    print(f"{name}: degree {degree} in x^2, relative error {mp.nstr(worst, 3)}")
    for c in reversed(poly):  # lowest power first
        print(f"    {mp.nstr(c, 25, min_fixed=0, max_fixed=0)}L,")


report("sine", sine_part, 7, lambda x, p: (x + x ** 3 * p, mp.sin(x)))
report("cosine", cosine_part, 6, lambda x, p: (1 - x * x / 2 + x ** 4 * p, mp.cos(x)))
