#pragma once

#include "traces/ITrace.h"

#include <functional>
#include <memory>
#include <vector>

/** Traces as tab-separated text, and text rows read back as a new trace.

    Export (UTF-8, CRLF line ends, numbers with a dot whatever the locale): spectra as
    "Trace Name" / "Frequency (Hz)" headers, an empty line, then one row per bin from bin 1 (or
    per band when banded) with level and, where a trace has them, peak values; transfer
    functions as name / "Frequency (Hz)" headers and one row per bin from bin 1 with magnitude,
    phase and coherence, "*" for a blanked bin. Several traces share the rows; they must be of
    the first one's family and match in rows.

    Import: rows "frequency<tab or comma>value[<tab or comma>phase]"; lines beginning with ";"
    or "*" are skipped, a repeated frequency keeps its first row, rows are sorted; the values
    are laid onto the grid of the FFT size and rate (linearly or with cubic segments). */
namespace TraceAscii
{
using Traces = std::vector<std::shared_ptr<ITrace>>;

/** Empty when the list is empty, the first trace is of neither family or the traces do not
    match. With addCalibrationOffset each level and peak gets its trace's calibration offset. */
juce::String buildExportText (const Traces& traces, bool addCalibrationOffset);
/** Writes the text (replacing the file safely); an empty text deletes the file and fails. */
bool exportTracesToFile (const juce::File& file, const Traces& traces, bool addCalibrationOffset);
bool exportToFile (const juce::File& file, const std::shared_ptr<ITrace>& trace, bool addCalibrationOffset);
/** Puts the text on the system clipboard; false (clipboard untouched) for an empty text. */
bool exportTracesToClipboard (const Traces& traces, bool addCalibrationOffset);
bool exportToClipboard (const std::shared_ptr<ITrace>& trace, bool addCalibrationOffset);
/** Bit 11 of "SettingsSpec" / "SpecPlotProperties": exports add the calibration offset. */
bool exportAddsCalibrationOffset();

struct Row
{
    double frequency = 0.0;
    double first = 0.0;
    double second = 0.0;
};
/** The usable rows of the text, sorted by rising frequency. */
std::vector<Row> parseRows (const juce::String& text);

/** A new stored trace named "Import" (origin 3) from the file: a spectrum (levels in dB) or a
    transfer function (magnitude in dB and phase in degrees), on the grid of fftSize (2 to
    32768) and sampleRate (1 to 96000 Hz), or for fftSize 1 ("MTW", transfer functions at
    44100 or 48000 Hz only) on the merged axis a multi-time-window measurement publishes at
    that rate. Null when the file has no rows, the settings are out of range or an
    interpolation fails. */
std::shared_ptr<ITrace> importAsciiTrace (const juce::File& file, bool spectrum, int fftSize, int sampleRate, bool linear,
                                          const std::function<juce::String (int)>& makeTraceId);
}
