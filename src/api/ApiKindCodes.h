#pragma once

/** The codes the wire uses for the application's averaging, smoothing and banding kinds.

    Averaging codes: 0 none; 1 to 4 first-in-first-out over 2, 4, 8, 16 frames; 5 to 14 timed
    averages of 1 to 10 s; 15 exponential fast; 16 exponential slow; 17 infinite.
    Smoothing and banding codes: 0 none (narrow band), 1 octave, 2 1/3, 3 1/6, 4 1/12,
    5 1/24, 6 1/48 octave. */

/** Kinds 0 and 1 give 0, kinds 2 to 18 give kind - 1; callers treat a kind above 18 as -1. */
int averagingKindCode (int kind);

/** Kinds 2 to 7 give 1 to 6; any other kind (none included) gives -1. */
int smoothingKindCode (int kind);

/** Kinds 3 to 8 give 1 to 6; any other kind gives 0. */
int bandingKindCode (int kind);

/** The "Type" of a measurement kind: spectrum 1, transfer function 4, spectrum average 3,
    transfer-function average 12; 0 for any other kind. */
int measurementTypeCode (int measurementKind);
