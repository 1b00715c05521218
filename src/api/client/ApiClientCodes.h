#pragma once

/** How a client turns the measurement engine's kinds into the codes a server speaks and back.
    Kinds are the engine's averaging, smoothing and banding kinds; codes those of the wire
    (averaging 0 to 17; smoothing and banding 0 none, 1 to 6 octave to 1/48 octave). */
namespace ApiClientCodes
{
/** Kinds 2 to 18 give code kind - 1; any other kind 0. */
int averagingCodeOfKind (int kind);
/** Codes 1 to 17 give kind code + 1; code 0 kind 1 (none); any other code 0. */
int averagingKindOfCode (int code);
/** Kinds 2 to 7 (1/1 to 1/48 octave) give codes 1 to 6; any other kind 0. */
int smoothingCodeOfKind (int kind);
/** Codes 1 to 6 give kinds 2 to 7; any other code kind 1 (none). */
int smoothingKindOfCode (int code);
/** Kinds 3 to 8 (1/1 to 1/48 octave bands) give codes 1 to 6; any other kind 0. */
int bandingCodeOfKind (int kind);
/** Codes 1 to 6 give kinds 3 to 8; any other code 0. */
int bandingKindOfCode (int code);
/** A server's measurement "Type": 1 spectrum (0), 4 transfer function (1), 3 averaged
    spectrum (2), 12 averaged transfer function (3); any other value -1. */
int measurementKindOfType (int type);
}
