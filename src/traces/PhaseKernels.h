#pragma once

/** The numeric kernels of the transfer-function trace: phase unwrapping and group delay.
    Plain functions over arrays, no allocation; a bin holding the no-value marker 1234.5678
    carries no value and stays a marker. */

/** Unwraps n wrapped phase values (degrees) into out (which must not alias in). Bin 0 is
    copied; marker bins stay markers and neither move the offset nor count as neighbours. A
    full turn is taken off (added) where the phase jumped by more than +270 (-270) degrees
    between the last two valued bins and the next valued bin falls (rises) on. */
void unwrapPhase (const double* in, double* out, int n) noexcept;

/** Group delay in ms from an unwrapped phase (degrees) over the bin frequencies (Hz):
    -(phase[i+1] - phase[i-1]) / ((f[i+1] - f[i-1]) x 360) x 1000, one-sided at both ends. A
    bin whose neighbours hold a marker or share one frequency gets the marker. */
void groupDelayMs (const double* unwrappedDegrees, const float* frequencies, double* out, int n) noexcept;
