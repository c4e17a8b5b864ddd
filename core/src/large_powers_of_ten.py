#!/usr/bin/env python3
"""Prints the table of 10^(8 * 2^j), j = 0..9, as double-extended bit patterns
(biased exponent, 64-bit significand), each the value nearest to the exact
power with ties to even. Exact integer arithmetic: no floating point involved."""


def nearest_extended(n):
    length = n.bit_length()
    shift = length - 64
    significand, rest = divmod(n, 1 << shift) if shift > 0 else (n << -shift, 0)
    half = 1 << (shift - 1) if shift > 0 else 0
    if shift > 0 and (rest > half or (rest == half and significand & 1)):
        significand += 1
        if significand == 1 << 64:
            significand >>= 1
            length += 1
    return length - 1 + 16383, significand


for j in range(10):
    power = 8 << j
    biased, significand = nearest_extended(10 ** power)
    print(f"    SoftExtended::FromBits(0x{biased:04X}, 0x{significand:016X}),  // 1e{power}")
