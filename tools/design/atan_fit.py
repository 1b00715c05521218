#!/usr/bin/env python3
"""Coefficients of the kit's branch-free atan2 (src/dsp/DspKit.h, fastAtan2).

atan(u) = u * Q(u^2) for |u| <= tan(pi/8). Q(z) = 1 + z R(z); R is the degree-11 polynomial that
interpolates (atan(sqrt z)/sqrt z - 1)/z at the Chebyshev nodes of [0, tan^2(pi/8)], which is
within a hair of the minimax polynomial. Worked in 60-digit arithmetic, printed as doubles, then
checked in double arithmetic against mpmath's atan.

Run: python3 tools/design/atan_fit.py   (needs python3-mpmath)
"""
import mpmath as mp

mp.mp.dps = 60
DEGREE = 11
zmax = mp.tan(mp.pi / 8) ** 2


def r(z):
    if z == 0:
        return mp.mpf(-1) / 3
    s = mp.sqrt(z)
    return (mp.atan(s) / s - 1) / z


nodes = [zmax / 2 * (1 - mp.cos(mp.pi * (2 * k + 1) / (2 * (DEGREE + 1)))) for k in range(DEGREE + 1)]
matrix = mp.matrix([[z ** j for j in range(DEGREE + 1)] for z in nodes])
coefficients = mp.lu_solve(matrix, mp.matrix([r(z) for z in nodes]))
q = [1.0] + [float(c) for c in coefficients]

for c in q:
    print(f"        {c!r},")

worst = 0.0
steps = 20000
for k in range(steps + 1):
    u = float(mp.tan(mp.pi / 8)) * k / steps
    z = u * u
    p = q[-1]
    for c in reversed(q[:-1]):
        p = p * z + c
    exact = mp.atan(mp.mpf(u))
    if exact != 0:
        worst = max(worst, abs((u * p - exact) / exact))
print(f"# worst relative error of atan on [0, tan(pi/8)]: {float(worst):.3g}")
