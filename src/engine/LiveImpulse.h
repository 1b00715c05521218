#pragma once

class CFFT;

/** The live impulse response of a transfer function, as the live view's impulse plots draw it.

    H comes as the bins 0 .. n/2 of an n-point transform (n = fftSize, a power of two). The
    impulse has m = impulseLength samples: every (n / m)-th bin is brought back to the time
    domain, which is numpy's irfft (H[::n/m], m) with the DC and Nyquist bins taken as 0; bins without a
    value (the no-value marker, or not finite) count as 0. Fewer bins than n give a response
    that wraps around after m samples; negative lags (a measurement ahead of its reference)
    sit at its end.

    re and im are work arrays of m doubles; the impulse is left in re. The transform must be
    set up for the length first (initDftiDescriptor (m, false)); then nothing is allocated. False (re untouched) when m is not a
    power of two dividing n. */
bool computeLiveImpulse (const double* hRe, const double* hIm, int fftSize, int impulseLength, CFFT& fft,
                         double* re, double* im) noexcept;

/** The impulse length the live impulse-response setting gives for an n-point transform: the
    setting when it is a power of two up to n, else n. */
int liveImpulseLength (int fftSize, int setting) noexcept;
