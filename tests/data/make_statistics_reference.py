#!/usr/bin/env python3
"""Writes statistics-reference.txt: columns of reals and the true value of
each statistics field, computed in exact rational arithmetic on the very
doubles of the column and rounded once at the end.

Run from this folder: python3 make_statistics_reference.py > statistics-reference.txt

One line per column:
  name n v1 .. vn sum mean median rms variance deviation variation skewness kurtosis skewscale
where skewscale is sqrt(n) * sum |x|^3 / m2^1.5 (x the deviations from the
exact mean), the size of the terms the skewness is made of, against which
its rounding errors are measured.
"""
import math
import random
import sys
from decimal import Decimal, Context
from fractions import Fraction

sys.set_int_max_str_digits(0)
CTX = Context(prec=50, Emax=10**7, Emin=-10**7)


def dec(q):
    """A rational as a 50-digit decimal."""
    return CTX.divide(Decimal(q.numerator), Decimal(q.denominator))


def real(d):
    """A rational (exactly) or a decimal as the nearest double, infinite
    beyond the largest."""
    if isinstance(d, Decimal):
        return float(d)
    try:
        return d.numerator / d.denominator
    except OverflowError:
        return math.inf if d > 0 else -math.inf


def text(x):
    return repr(float(x))


def reference(values):
    n = len(values)
    q = [Fraction(v) for v in values]
    s = sum(q)
    mean = s / n
    x = [v - mean for v in q]
    m2 = sum(d * d for d in x)
    m3 = sum(d * d * d for d in x)
    m4 = sum(d * d * d * d for d in x)
    absm3 = sum(abs(d) ** 3 for d in x)
    ordered = sorted(q)
    median = ordered[n // 2] if n % 2 else (ordered[n // 2 - 1] + ordered[n // 2]) / 2
    rms = CTX.sqrt(dec(sum(v * v for v in q) / n))
    variance = m2 / (n - 1) if n > 1 else Fraction(0)
    deviation = CTX.sqrt(dec(variance))
    variation = CTX.divide(deviation, dec(mean)) if mean != 0 else Decimal(0)
    if n > 2 and m2 != 0:
        root = CTX.sqrt(dec(m2))
        cube = CTX.multiply(dec(m2), root)
        rn = CTX.sqrt(Decimal(n))
        skewness = CTX.divide(CTX.multiply(rn, dec(m3)), cube)
        kurtosis = n * m4 / (m2 * m2) - 3
        skewscale = CTX.divide(CTX.multiply(rn, dec(absm3)), cube)
    else:
        skewness = kurtosis = skewscale = Decimal(0)
    fields = [s, mean, median, rms, variance, deviation, variation, skewness, kurtosis, skewscale]
    return [real(f) for f in fields]


def log_uniform(rng, lo, hi):
    return rng.choice((-1, 1)) * 10.0 ** rng.uniform(lo, hi)


def columns(rng):
    yield "cancelling_with_one", [1e300, -1e300, 1.0]
    yield "cancelling_with_1e60", [1e80, -1e80, 1e60]
    yield "cancelling_with_1e-300", [1e300, -1e300, 1e-300]
    yield "equal_3.3", [3.3, 3.3, 3.3]
    yield "equal_0.1", [0.1] * 7
    yield "equal_subnormal", [1e-310] * 5
    yield "equal_near_largest", [-1.7e308] * 4
    yield "offset_1e8_1e-4", [1e8 + rng.uniform(-1e-4, 1e-4) for _ in range(40)]
    yield "offset_skewed_1e8", [1e8 + 1e-4 * rng.expovariate(1.0) for _ in range(25)]
    yield "nearly_symmetric", [1e-9, 2.5e-9, 3e-9, 1.5e-9, 2e-9]
    yield "two_values", [0.1, 0.7]
    yield "two_near_largest", [1.5e308, 1.6e308]
    for k in range(8):
        n = rng.randint(3, 60)
        yield f"spread_{k}", [log_uniform(rng, -20, 20) for _ in range(n)]
    for k in range(6):
        n = rng.randint(3, 40)
        yield f"wide_{k}", [log_uniform(rng, -320, 308.2) for _ in range(n)]
    for k in range(8):
        half = [log_uniform(rng, -5, 300) for _ in range(rng.randint(1, 15))]
        small = [log_uniform(rng, -310, -100 + 50 * k) for _ in range(rng.randint(1, 4))]
        v = half + [-h for h in half] + small
        rng.shuffle(v)
        yield f"cancelling_{k}", v
    for k in range(10):
        n = rng.randint(3, 80)
        c = log_uniform(rng, -300 if k == 0 else 0, 300 if k == 1 else 15)
        width = abs(c) * 10.0 ** rng.uniform(-15.5, -5)
        if k % 2:
            v = [c + width * rng.uniform(-1, 1) for _ in range(n)]
        else:
            v = [c + width * rng.expovariate(1.0) for _ in range(n)]
        yield f"offset_{k}", v
    for k in range(3):
        n = rng.randint(3, 30)
        yield f"near_largest_{k}", [rng.choice((-1, 1)) * rng.uniform(1.0, 1.7976931348623157) * 2.0**1023
                                    for _ in range(n)]
    for k in range(2):
        n = rng.randint(3, 30)
        yield f"subnormal_{k}", [rng.choice((-1, 1)) * rng.randint(1, 2**40) * 5e-324 for _ in range(n)]
    yield "integers", [float(rng.randint(-1000, 1000)) for _ in range(512)]
    yield "offset_512", [1e12 + rng.gauss(0, 1e-3) for _ in range(512)]
    # Kurtosis near 0: the excess is what is left of n m4 / m2^2 after 3 is
    # taken away, far below the rounding of 3.
    yield "near_zero_excess_six", [-0.9, 0.1, 0.1, 0.1, 0.1, 1.1]
    yield "zero_excess_six", [-1.0, 0.0, 0.0, 0.0, 0.0, 1.0]
    yield "near_zero_excess_offset", [1e6 - 0.9, 1e6 + 0.1, 1e6 + 0.1, 1e6 + 0.1, 1e6 + 0.1, 1e6 + 1.1]
    for k in range(12):
        n = rng.randint(20, 200)
        yield f"ordinary_{k}", [rng.gauss(0, 1) if k % 3 else rng.uniform(-1, 1) for _ in range(n)]
    for k in range(8):
        n = rng.choice((50, 100, 150))
        while True:
            v = [rng.gauss(10.0 * k, 1 + k) for _ in range(n)]
            mean = sum(v) / n
            m2 = sum((x - mean) ** 2 for x in v)
            m4 = sum((x - mean) ** 4 for x in v)
            if abs(n * m4 / (m2 * m2) - 3) < 0.02:
                break
        yield f"near_zero_excess_{k}", v
    # Symmetric columns at a large offset: pairs about a double, which round
    # alike on either side, so that the skewness is 0.
    for k in range(10):
        c = (1e6, 1e8, 1e10, 1e12, -1e9, 3e14)[k % 6] * (1 + rng.random())
        width = abs(c) * 10.0 ** rng.uniform(-12, -4)
        v = []
        for _ in range(rng.randint(4, 60)):
            d = width * rng.random()
            v += [c + d, c - d]
        if k % 2:
            v.append(c)
        rng.shuffle(v)
        yield f"offset_symmetric_{k}", v
    # Near-symmetric ones: pairs about a centre between two doubles, each
    # rounded to the doubles beside the offset, whose skewness is what the
    # rounding leaves; of many such columns, those whose skewness lies
    # farthest below the size of its terms, where the rounding of the
    # deviations shows most.
    drawn = []
    for k in range(1500):
        c = (1e6, 1e8, 1e12, -1e9)[k % 4] * (1 + rng.random())
        width = abs(c) * 10.0 ** rng.uniform(-12, -6)
        e = math.ulp(c) * rng.random()  # a centre between two doubles
        v = []
        for _ in range(rng.randint(3, 12)):
            d = width * rng.random()
            v += [c + (e + d), c + (e - d)]
        q = [Fraction(x) for x in v]
        mean = sum(q) / len(q)
        m3 = sum((x - mean) ** 3 for x in q)
        absm3 = sum(abs(x - mean) ** 3 for x in q)
        if m3 != 0:
            drawn.append((abs(m3) / absm3, k, v))
    drawn.sort(key=lambda t: t[0])
    for _, k, v in drawn[:8]:
        yield f"offset_near_symmetric_{k}", v


def main():
    rng = random.Random(20261217)
    print("# Columns and the true value of their statistics; made by make_statistics_reference.py.")
    print("# name n values... sum mean median rms variance deviation variation skewness kurtosis skewscale")
    for name, values in columns(rng):
        values = [float(v) for v in values]
        assert all(math.isfinite(v) for v in values), name
        print(name, len(values), " ".join(text(v) for v in values + reference(values)))


if __name__ == "__main__":
    main()
