#include "traces/TraceAscii.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "app/Numbers.h"
#include "app/OutsideText.h"
#include "app/SafeFiles.h"
#include "dsp/CFFT.h"
#include "dsp/FftSizeLabels.h"
#include "dsp/NumericHelpers.h"
#include "engine/CMathModuleResponse.h"
#include "traces/CTraceResponse.h"
#include "traces/CTraceSpectrum.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <string>

namespace TraceAscii
{
namespace
{
const std::string crlf ("\r\n");
constexpr int addCalibrationBit = 11;
// A text of a million rows; anything larger is no trace.
constexpr juce::int64 maximumImportBytes = 64 * 1024 * 1024;

using vantor::Numbers::appendFixed;

double toDecibels (double power)
{
    powerToDecibels (&power, 1);
    return power;
}

/** One spectrum's rows: frequency, level and (when it has them) peak, in dB. */
struct SpectrumColumns
{
    std::vector<double> frequency, level, peak;
    bool hasPeak = false;
    bool banded = false;
};

SpectrumColumns spectrumColumns (CTraceSpectrum& trace, bool addCalibrationOffset)
{
    SpectrumColumns c;
    c.hasPeak = trace.hasPeakData();
    c.banded = trace.hasBanding();
    const double offset = addCalibrationOffset ? trace.getCalibrationOffset() : 0.0;
    if (c.banded)
    {
        const auto* bands = trace.getBands (false);
        for (int i = 0; bands != nullptr && i < bands->size(); ++i)
        {
            c.frequency.push_back (bands->getBand (i)->exactCentre);
            c.level.push_back (toDecibels (bands->getBand (i)->value) + offset);
        }
        const auto* peaks = c.hasPeak ? trace.getPeakBands (false) : nullptr;
        for (int i = 0; peaks != nullptr && i < peaks->size(); ++i)
            c.peak.push_back (toDecibels (peaks->getBand (i)->value) + offset);
        return c;
    }
    for (int i = 1; i < trace.getNumBins(); ++i)
    {
        c.frequency.push_back (trace.getXValue (ITrace::levelData, i));
        c.level.push_back (trace.getValue (ITrace::levelData, i, false) + offset);
        if (c.hasPeak)
            c.peak.push_back (trace.getValue (ITrace::peakData, i, false) + offset);
    }
    return c;
}

/** Reserves room for that many rows as long as the one written after the header's bytes, with a
    quarter to spare, so that a long text is copied once rather than at each doubling. */
void reserveLikeFirstRow (std::string& text, size_t headerBytes, size_t rows)
{
    text.reserve (headerBytes + (text.size() - headerBytes) * rows * 5 / 4);
}

/** A copy of the trace's curve of that kind as plotted; empty when it has none. */
std::vector<double> plotCurve (ITrace& trace, int kind)
{
    int count = 0;
    const auto* values = trace.getPlotData (kind, count, false);
    return values != nullptr ? std::vector<double> (values, values + count) : std::vector<double>();
}

// Both texts are built in a byte string that grows geometrically: a 32k transfer function
// is a few megabytes, appended in time linear in its length.
juce::String spectrumText (const Traces& traces, bool addCalibrationOffset)
{
    std::vector<SpectrumColumns> columns;
    for (const auto& trace : traces)
    {
        auto* spectrum = dynamic_cast<CTraceSpectrum*> (trace.get());
        if (spectrum == nullptr || ! ITrace::isSpectrumFamily (trace->getKind()))
            return {};
        columns.push_back (spectrumColumns (*spectrum, addCalibrationOffset));
        const auto& first = columns.front();
        const auto& last = columns.back();
        if (last.banded != first.banded || last.level.size() != first.level.size()
            || (last.hasPeak && last.peak.size() != last.level.size()))
            return {};
    }

    std::string text ("Trace Name");
    for (size_t t = 0; t < traces.size(); ++t)
        text += "\t" + traces[t]->getName().toStdString() + (columns[t].hasPeak ? "\t" : "");
    text += crlf;
    text += "Frequency (Hz)";
    for (size_t t = 0; t < traces.size(); ++t)
        text += columns[t].hasPeak ? "\tLevel (dB)\tPeak (dB)" : "\tLevel (dB)";
    text += crlf;

    const auto headerBytes = text.size();
    for (size_t row = 0; row < columns.front().level.size(); ++row)
    {
        if (row == 1)
            reserveLikeFirstRow (text, headerBytes, columns.front().level.size());
        text += crlf;
        appendFixed (text, columns.front().frequency[row], 6);
        for (const auto& c : columns)
        {
            text += '\t';
            appendFixed (text, c.level[row], 2);
            if (c.hasPeak)
            {
                text += '\t';
                appendFixed (text, c.peak[row], 2);
            }
        }
    }
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}

juce::String responseText (const Traces& traces)
{
    std::vector<CTraceResponse*> responses;
    for (const auto& trace : traces)
    {
        auto* response = dynamic_cast<CTraceResponse*> (trace.get());
        if (response == nullptr || ! ITrace::isResponseFamily (trace->getKind())
            || response->getNumBins() != dynamic_cast<CTraceResponse&> (*traces.front()).getNumBins())
            return {};
        responses.push_back (response);
    }

    std::string text;
    for (auto* r : responses)
        text += "\t" + r->getName().toStdString() + "\t\t";
    text += crlf;
    text += "Frequency (Hz)";
    for (size_t i = 0; i < responses.size(); ++i)
        text += "\tMagnitude (dB)\tPhase (degrees)\tCoherence";
    text += crlf;
    const auto headerBytes = text.size();

    // Each curve is taken once: a response trace works out its whole magnitude curve (weighting,
    // smoothing) whenever it is asked for one bin of it.
    std::vector<std::array<std::vector<double>, 3>> curves;
    for (auto* r : responses)
        curves.push_back ({ plotCurve (*r, ITrace::magnitudeData), plotCurve (*r, ITrace::phaseData),
                            plotCurve (*r, ITrace::coherenceData) });

    for (int bin = 1; bin < responses.front()->getNumBins(); ++bin)
    {
        appendFixed (text, responses.front()->getXValue (ITrace::magnitudeData, bin), 6);
        for (size_t t = 0; t < responses.size(); ++t)
        {
            if (! responses[t]->isBinValid (ITrace::magnitudeData, bin, false))
            {
                text += "\t*\t*\t*";
                continue;
            }
            for (const auto& curve : curves[t])
            {
                text += '\t';
                appendFixed (text, (size_t) bin < curve.size() ? curve[(size_t) bin] : 0.0, 2);
            }
        }
        text += crlf;
        if (bin == 1)
            reserveLikeFirstRow (text, headerBytes, (size_t) responses.front()->getNumBins() - 1);
    }
    return juce::String::fromUTF8 (text.data(), (int) text.size());
}
}

juce::String buildExportText (const Traces& traces, bool addCalibrationOffset)
{
    if (traces.empty() || traces.front() == nullptr)
        return {};
    const int kind = traces.front()->getKind();
    if (ITrace::isSpectrumFamily (kind))
        return spectrumText (traces, addCalibrationOffset);
    if (ITrace::isResponseFamily (kind))
        return responseText (traces);
    return {};
}

bool exportTracesToFile (const juce::File& file, const Traces& traces, bool addCalibrationOffset)
{
    const auto text = buildExportText (traces, addCalibrationOffset);
    if (text.isEmpty())
    {
        file.deleteFile();
        return false;
    }
    return vantor::SafeFiles::writeTextAtomically (file, text);
}

bool exportToFile (const juce::File& file, const std::shared_ptr<ITrace>& trace, bool addCalibrationOffset)
{
    return exportTracesToFile (file, { trace }, addCalibrationOffset);
}

bool exportTracesToClipboard (const Traces& traces, bool addCalibrationOffset)
{
    const auto text = buildExportText (traces, addCalibrationOffset);
    if (text.isEmpty())
        return false;
    juce::SystemClipboard::copyTextToClipboard (text);
    return true;
}

bool exportToClipboard (const std::shared_ptr<ITrace>& trace, bool addCalibrationOffset)
{
    return exportTracesToClipboard ({ trace }, addCalibrationOffset);
}

bool exportAddsCalibrationOffset()
{
    juce::String bits;
    ConfigStore::getInstance()->getValue ({ ConfigKeys::SettingsSpec::section }, ConfigKeys::SettingsSpec::specPlotProperties, bits, "0");
    return ((vantor::Numbers::parseLeadingInt64 (bits) >> addCalibrationBit) & 1) != 0;
}

//==============================================================================
namespace
{
/** Usable rows as three columns, the form the interpolation takes. */
struct Columns
{
    std::vector<double> frequency, first, second;
};

/** The rows of the UTF-8 text from next up to end, sorted by rising frequency, the first of a
    repeated frequency kept. The text is walked in place, a field at a time, into columns: a
    String per line and per field and a copy of every row made a long import spend most of
    its time allocating and copying. */
Columns parseColumns (const char* next, const char* const end)
{
    // Room for a row a line, but no more than one per 8 bytes of text (a usual row has 20 or
    // more), so that a file of empty lines does not reserve 24 bytes for each of its bytes.
    const auto isLineBreak = [] (char c) { return c == '\n' || c == '\r'; };
    const auto lines = std::min ((size_t) std::count_if (next, end, isLineBreak) + 1, (size_t) (end - next) / 8 + 1);
    Columns c;
    c.frequency.reserve (lines);
    c.first.reserve (lines);
    c.second.reserve (lines);
    while (next != end)
    {
        // A line ends at "\r\n", "\n" or "\r".
        const char* const line = next;
        const char* lineEnd = std::find_if (line, end, isLineBreak);
        next = lineEnd;
        if (next != end && *next++ == '\r' && next != end && *next == '\n')
            ++next;
        if (line == lineEnd || *line == ';' || *line == '*')
            continue;

        // Fields are separated by tabs and commas; a missing third field reads as 0.
        std::array<std::pair<const char*, const char*>, 3> fields {};
        size_t count = 0;
        for (const char* field = line;; ++count)
        {
            const char* const fieldEnd = std::find_if (field, lineEnd, [] (char ch) { return ch == '\t' || ch == ','; });
            if (count < fields.size())
                fields[count] = { field, fieldEnd };
            if (fieldEnd == lineEnd)
                break;
            field = fieldEnd + 1;
        }
        const auto blank = [] (std::pair<const char*, const char*> field)
        {
            for (juce::CharPointer_UTF8 ch (field.first); ch.getAddress() < field.second;)
                if (! juce::CharacterFunctions::isWhitespace (ch.getAndAdvance()))
                    return false;
            return true;
        };
        if (count < 1 || blank (fields[0]) || blank (fields[1]))
            continue;

        // A number beyond range ("1e400") would become an infinite level: the row is refused.
        const auto frequency = vantor::Numbers::parseFiniteLeadingDouble (fields[0].first, fields[0].second);
        const auto first = vantor::Numbers::parseFiniteLeadingDouble (fields[1].first, fields[1].second);
        const auto second = vantor::Numbers::parseFiniteLeadingDouble (fields[2].first, fields[2].second);
        if (! frequency || ! first || ! second || *frequency < 0.0)
            continue;
        c.frequency.push_back (*frequency);
        c.first.push_back (*first);
        c.second.push_back (*second);
    }

    // Files are usually written in rising frequency: they need no sort. The sort keeps the
    // file's order among equal frequencies, so that the first row of a repeated one is kept.
    const auto n = c.frequency.size();
    if (! std::is_sorted (c.frequency.begin(), c.frequency.end()))
    {
        std::vector<size_t> order (n);
        std::iota (order.begin(), order.end(), size_t (0));
        std::stable_sort (order.begin(), order.end(), [&c] (size_t a, size_t b) { return c.frequency[a] < c.frequency[b]; });
        const auto inOrder = [&order] (const std::vector<double>& column)
        {
            std::vector<double> sorted;
            sorted.reserve (column.size());
            for (const auto i : order)
                sorted.push_back (column[i]);
            return sorted;
        };
        c = { inOrder (c.frequency), inOrder (c.first), inOrder (c.second) };
    }
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i)
    {
        if (kept > 0 && c.frequency[i] == c.frequency[kept - 1])
            continue;
        c.frequency[kept] = c.frequency[i];
        c.first[kept] = c.first[i];
        c.second[kept] = c.second[i];
        ++kept;
    }
    for (auto* column : { &c.frequency, &c.first, &c.second })
        column->resize (kept);
    return c;
}
}

std::vector<Row> parseRows (const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    const auto c = parseColumns (utf8, utf8 + text.getNumBytesAsUTF8());
    std::vector<Row> rows;
    for (size_t i = 0; i < c.frequency.size(); ++i)
        rows.push_back ({ c.frequency[i], c.first[i], c.second[i] });
    return rows;
}

std::shared_ptr<ITrace> importAsciiTrace (const juce::File& file, bool spectrum, int fftSize, int sampleRate, bool linear,
                                          const std::function<juce::String (int)>& makeTraceId)
{
    // The multi-time window (FFT size 1) is for transfer functions at 44.1 and 48 kHz only.
    const bool multiTimeWindow = fftSize == 1;
    const bool sizeAccepted = multiTimeWindow ? ! spectrum && (sampleRate == 44100 || sampleRate == 48000)
                                              : fftSize >= 2 && fftSize <= 32768;
    if (! sizeAccepted || sampleRate < 1 || sampleRate > 96000 || ! file.existsAsFile())
        return nullptr;
    // A UTF-8 file (the usual one) is read where it lies; other bytes are Latin-1 text.
    juce::MemoryBlock bytes;
    if (! vantor::OutsideText::readBytes (file, maximumImportBytes, bytes))
        return nullptr;
    const char* begin = nullptr;
    const char* end = nullptr;
    Columns rows;
    if (vantor::OutsideText::findUtf8Text (bytes.getData(), bytes.getSize(), begin, end))
    {
        rows = parseColumns (begin, end);
    }
    else
    {
        const auto latin1 = vantor::OutsideText::fromUtf8OrLatin1 (bytes.getData(), bytes.getSize());
        rows = parseColumns (latin1.toRawUTF8(), latin1.toRawUTF8() + latin1.getNumBytesAsUTF8());
    }
    bytes.reset();
    if (rows.frequency.empty())
        return nullptr;
    const auto& x = rows.frequency;
    const auto& first = rows.first;
    const auto& second = rows.second;

    // The grid the measurements make: the merged axis of the fixed ranges, or uniform bins.
    std::vector<double> grid;
    if (multiTimeWindow)
        for (const auto f : CMathModuleResponse::getMTWAxis (CMathModuleResponse::getStandardMTWWindows(), (float) sampleRate))
            grid.push_back ((double) f);
    else
        for (int i = 0; i <= fftSize / 2; ++i)
            grid.push_back ((double) sampleRate / fftSize * i);
    const int n = (int) grid.size();
    if (n < 2)
        return nullptr;
    // Bins beyond the rows keep the nearest row's value.
    std::vector<double> values ((size_t) n), phases ((size_t) n);
    for (int i = 0; i < n; ++i)
    {
        const bool below = grid[(size_t) i] < x.front();
        values[(size_t) i] = below ? first.front() : first.back();
        phases[(size_t) i] = below ? second.front() : second.back();
    }
    const auto interpolate = [&] (const std::vector<double>& y, std::vector<double>& out, bool phase)
    {
        return linear ? interpolateLinear (x.data(), y.data(), (int) x.size(), grid.data(), out.data(), n, phase)
                      : interpolateCubic (x.data(), y.data(), (int) x.size(), grid.data(), out.data(), n, phase);
    };
    if (! interpolate (first, values, false) || (! spectrum && ! interpolate (second, phases, true)))
        return nullptr;

    const auto frame = [&] (CDataSet& set)
    {
        set.fftSize = fftSize;
        set.bitDepth = 16;
        set.sampleRate = (float) sampleRate;
        set.time = juce::Time::currentTimeMillis();
        set.fftSizeLabel = fftSizeToString (fftSize);
        for (int i = 1; i < n; ++i)
            set.getFrequencies()[i] = (float) grid[(size_t) i];
    };
    const int kind = spectrum ? ITrace::spectrumKind : ITrace::responseKind;
    const auto id = makeTraceId ? makeTraceId (kind) : juce::String();
    std::shared_ptr<ITrace> trace;
    if (spectrum)
    {
        auto set = std::make_shared<CDataSetSpectrum> ("Import", -1, n);
        auto* levels = set->getLevelBuffer (false);
        if (levels == nullptr || set->getFrequencies() == nullptr)
            return nullptr;
        frame (*set);
        std::copy (values.begin(), values.end(), levels);
        decibelsToPower (levels, n);
        auto result = std::make_shared<CTraceSpectrum> (id, "Import");
        result->setDataSet (set);
        trace = result;
    }
    else
    {
        auto set = std::make_shared<CDataSetResponse> ("Import", -1, "Import", -1, n);
        auto* magnitude = set->getMagnitudeBuffer (false, false);
        auto* real = set->getRealBuffer (false, false);
        auto* imag = set->getImagBuffer (false, false);
        if (magnitude == nullptr || real == nullptr || imag == nullptr || set->getFrequencies() == nullptr)
            return nullptr;
        frame (*set);
        std::copy (values.begin(), values.end(), magnitude);
        std::vector<double> amplitude (values);
        for (auto& a : amplitude)
            a = std::pow (10.0, a / 20.0);
        polarToCartesian (amplitude.data(), phases.data(), real, imag, n);
        auto result = std::make_shared<CTraceResponse> (id, "Import");
        result->setDataSet (set);
        trace = result;
    }
    trace->setOrigin (ITrace::loaded);
    return trace;
}
}
