#pragma once

/** The linear-phase low-pass FIR tables of the multi-time-window decimators, unity gain at DC:
    factor 2: 114 taps, pass band (ripple under 0.1 dB) to 0.203 fs, 100 dB down from 0.2615 fs;
    factor 3: 132 taps, 0.1265 fs / 0.177 fs; factor 4: 226 taps, 0.1015 fs / 0.131 fs.
    Returns the table and its length, or null and 0 for any other factor. */
const double* decimationTaps (int factor, int& count) noexcept;
