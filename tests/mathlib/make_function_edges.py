#!/usr/bin/env python3
"""Writes function_edges.h: the built-in functions at the edges of their
domains with reference values computed in 40-digit arithmetic (mpmath).

Run from this folder: python3 make_function_edges.py > function_edges.h
(it needs mpmath, Debian's python3-mpmath, and takes about two minutes,
most of them in the Bessel recurrences of the large orders).
Each row is a function of the table, its arguments as the doubles the
program sees, and the true value at those doubles rounded to a double
(0 where it lies below the smallest real, an infinity beyond the largest).
"""
import math

import mpmath
from mpmath import mpf

mpmath.mp.dps = 40


def gauss(x, m, s):
    d = mpmath.fsub(x, m, exact=True)
    return mpmath.exp(-d ** 2 / (2 * mpf(s) ** 2))


def lorentz(x, m, w):
    d = mpmath.fsub(x, m, exact=True)
    return mpf(w) / (d * d + mpf(w) ** 2) / mpmath.pi


def gammaln(x):
    return mpmath.loggamma(mpf(x))


def beta(a, b):
    # a + b must keep the smaller argument whole.
    digits = abs(math.log10(a)) + abs(math.log10(b))
    with mpmath.workdps(40 + int(digits)):
        return +mpmath.beta(mpf(a), mpf(b))


def bern(y):
    """The Bernoulli function as the program defines it: 1 at 0, 0 above 80,
    -y below -80, y / (e^y - 1) between."""
    if y == 0:
        return mpf(1)
    if abs(y) > 80:
        return mpf(0) if y > 0 else -y
    return y / mpmath.expm1(y)


def dbern(x, h):
    """The five-point difference of bern at the exact points x + c h."""
    with mpmath.workdps(700):
        point = lambda c: mpmath.fadd(x, mpmath.fmul(c, h, exact=True), exact=True)
        num = bern(point(-2)) - 8 * bern(point(-1)) + 8 * bern(point(1)) - bern(point(2))
        return +(num / (12 * mpf(h)))


def bessel_pair(n, x):
    """J_n(x) and Y_n(x) for an order n >= 0 and x > 0: Miller's backward
    recurrence normalised by J0 + 2 (J2 + J4 + ...) = 1, Y0 by Neumann's
    series, Y1 by the Wronskian, then Y's forward recurrence."""
    x = mpf(x)
    top = max(n, int(x)) + int(40 * max(n, float(x)) ** (1 / 3.0)) + 60
    top += top % 2
    j = [mpf(0)] * (top + 2)
    j[top] = mpf(10) ** -30
    two_over_x = 2 / x
    for k in range(top, 0, -1):
        j[k - 1] = k * two_over_x * j[k] - j[k + 1]
    norm = j[0] + 2 * mpmath.fsum(j[2:top + 1:2])
    s = mpmath.fsum((-1) ** k * j[2 * k] / k for k in range(1, top // 2 + 1))
    y0 = (2 / mpmath.pi) * ((mpmath.log(x / 2) + mpmath.euler) * j[0] - 2 * s) / norm
    y1 = (j[1] / norm * y0 - 2 / (mpmath.pi * x)) / (j[0] / norm)
    a, b = y0, y1
    for k in range(1, n):
        a, b = b, k * two_over_x * b - a
    return j[n] / norm, (y0 if n == 0 else b)


def bessel(kind, n, x):
    """J or Y of the order cut to an integer; the recurrence where the
    hypergeometric series of the library does not converge."""
    n = int(n)
    sign = -1 if (n < 0 and n % 2) else 1
    n = abs(n)
    if kind == "jn" and x < 0:
        return bessel(kind, n, -x) * (-1 if n % 2 else 1) * sign
    if n > 10**6 and x < n:
        return sign * debye_beyond_range(kind, n, x)
    if n * n < 1e-4 * x:
        return sign * hankel(kind, n, x)
    try:
        f = mpmath.besselj if kind == "jn" else mpmath.bessely
        return sign * f(n, mpf(x))
    except mpmath.libmp.NoConvergence:
        j, y = bessel_pair(n, x)
        return sign * (j if kind == "jn" else y)


def hankel(kind, n, x):
    """Hankel's expansion for x far beyond n^2, summed until its terms fall
    below 1e-45 (they fall as (n^2 / (2 x))^k / k!), with the precision
    raised for the reduction of x."""
    with mpmath.workdps(60 + int(max(0, math.log10(x)))):
        x = mpf(x)
        mu = 4 * mpf(n) ** 2
        p, q, term, k = mpf(1), mpf(0), mpf(1), 1
        while True:
            term *= (mu - (2 * k - 1) ** 2) / (k * 8 * x)
            signed = term if k % 4 in (0, 1) else -term
            if k % 2:
                q += signed
            else:
                p += signed
            if abs(term) < mpf(10) ** -45:
                break
            k += 1
        w = x - (2 * n + 1) * mpmath.pi / 4
        envelope = mpmath.sqrt(2 / (mpmath.pi * x))
        if kind == "jn":
            return +(envelope * (p * mpmath.cos(w) - q * mpmath.sin(w)))
        return +(envelope * (p * mpmath.sin(w) + q * mpmath.cos(w)))


def debye_beyond_range(kind, n, x):
    """0 for J, -infinity for Y, where Debye's leading term for x = n sech(a)
    below the turning point puts the value past the reals by far:
    J ~ e^(-n (a - tanh a)) / sqrt(2 pi n tanh a), Y ~ -2 J e^(2 n (a - tanh a))."""
    a = mpmath.acosh(mpf(n) / mpf(x))
    exponent = n * (a - mpmath.tanh(a))
    assert exponent > 2000, (kind, n, x)
    return mpf(0) if kind == "jn" else -mpmath.inf


def rounded(v):
    """The double nearest a real, with the infinities beyond the range."""
    if abs(v) > mpf(2) ** 1024 * (1 - mpf(2) ** -54):
        return "HUGE_VAL" if v > 0 else "-HUGE_VAL"
    return repr(float(v))


ROWS = []


def row(name, f, *args):
    ROWS.append((name, args, f(*args)))


# gauss(x, m, s): squares that leave the range, a difference that overflows.
for args in [(0.0, 0.0, 1e-200), (0.0, 1e200, 1e200), (1e308, -1e308, 1e308), (3e154, 0.0, 1e154),
             (1e-300, 3e-300, 1e-300), (5e-324, 0.0, 5e-324), (1e-160, 0.0, 1e-160), (0.0, 1e-170, 1e200),
             (1.0, 0.0, 1e-200), (1e-5, 0.0, 1e-6), (2.0, 0.0, 1.0), (10.0, 3.0, 1.5), (-7.25, 1.5, 0.75)]:
    row("gauss", gauss, *args)
# lorentz(x, m, w): a denominator that overflows or underflows.
for args in [(0.0, 0.0, 1e-200), (-3.5e179, 0.0, 8.5e181), (0.0, 0.0, 2e-309), (1e300, -1e300, 1e300),
             (1e-160, 0.0, 1e-160), (1e-300, 0.0, 5e-300), (1e200, 0.0, 1.0), (1e-10, 0.0, 1e-320),
             (3e200, 1e200, 1e201), (3.0, 1.0, 0.5), (0.0, 0.0, 1.0), (1e5, 0.0, 2.0)]:
    row("lorentz", lorentz, *args)
# gammaln(x): 1/x beyond the range near 0, x ln x beyond it near the top.
for x in [5e-324, 1e-310, 1e-306, 1e-300, 1e-100, 1e-10, 0.5, 1.5, 2.5, 10.0, 100.0, 1e10, 1e100,
          1e300, 2.5e305, 2.553e305]:
    row("gammaln", gammaln, x)
# beta(a, b): one argument so large that the log-gammas round the value away.
for args in [(1e15, 1.0), (1e16, 1.0), (1e20, 1.0), (1e300, 1.0), (1.0, 1e15), (1e5, 0.5), (1e6, 3.0),
             (1e10, 2.5), (3e4, 10.0), (2.5, 1e4), (1e8, 1e-300), (1e20, 1e-10), (1e4, 1e4),
             (1e-200, 1e-200), (2.0, 3.0), (0.5, 0.5), (10.0, 30.0)]:
    row("beta", beta, *args)
# dbern(x, h): a step or points near the largest real.
for args in [(0.0, 1e308), (5e307, 5e307), (-1e308, 1.0), (-1e308, 1e-300), (1e308, 1.0), (-3e307, 2e307),
             (100.0, -1.6e307), (-1e300, 1e300)]:
    row("dbern", dbern, *args)
# jn and yn of orders above 100,000: where the value leaves the range, and
# around the turning point x = n and beyond it.
for name in ["jn", "yn"]:
    for args in [(100001.0, 1.5), (-100001.0, 1.5), (2147483647.0, 1e9), (1e300, 1.0),
                 (100001.0, 100001.0), (-150000.0, 225000.0), (200000.0, 198000.0), (200000.0, 3e5),
                 (1000000.0, 1e6), (100000.0, 2e5)]:
        row(name, lambda n, x, k=name: bessel(k, n, x), *args)
    row(name, lambda n, x, k=name: bessel(k, n, x), 2e5, 1.96e5)
    # Far beyond n^2, where Hankel's expansion holds.
    for args in [(200000.0, 1e15), (-3e9, 5e23), (1e10, 1e30), (1e100, 1e250)]:
        row(name, lambda n, x, k=name: bessel(k, n, x), *args)
row("jn", lambda n, x: bessel("jn", n, x), 100001.0, -100001.0)

print("// Written by make_function_edges.py beside this file; do not edit by hand.")
print("#pragma once")
print("#include <cmath>")
print("")
print("// A function of the table, its arguments, and the true value at those")
print("// doubles rounded to a double.")
print("struct FunctionEdge {")
print("  const wchar_t* name;")
print("  double a, b, c;")
print("  double expected;")
print("};")
print("")
print("const FunctionEdge kFunctionEdges[] = {")
for name, args, value in ROWS:
    args = list(args) + [0.0] * (3 - len(args))
    print("    {L\"%s\", %s, %s, %s, %s}," % (name, repr(args[0]), repr(args[1]), repr(args[2]), rounded(value)))
print("};")
