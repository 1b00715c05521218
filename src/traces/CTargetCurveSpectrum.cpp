/*
 * Turns a text curve file into a target curve and back. Loading checks and reads the whole file,
 * resets the settings, then sends each line either to a header setting or to the row reader. The
 * points are collected apart and copied into the curve at the end, so a load that fails while
 * parsing has reset the settings but not touched the earlier points. Saving writes the same header
 * keys and rows that loading understands.
 */
#include "traces/CTargetCurveSpectrum.h"

#include "app/Numbers.h"
#include "app/SafeFiles.h"
#include "dsp/CurvePointReader.h"

#include <cstring>
#include <limits>
#include <utility>

namespace
{
bool isValidBand (int band)
{
    return band == 1 || band == 3 || band == 6 || band == 12 || band == 24 || band == 48;
}

// Every hexadecimal digit counts, in order; other characters are ignored and only the last
// eight digits remain, so "0xff00ff00" is 0xff00ff00 and "ff00" is 0x0000ff00.
juce::uint32 parseHexDigits (const juce::String& text)
{
    juce::uint32 value = 0;
    for (auto c : text)
    {
        // A character that is no hexadecimal digit gives -1 and is passed over. In "0xff00ff00"
        // the x drops out and the leading 0 only shifts in a zero.
        const int digit = juce::CharacterFunctions::getHexDigitValue (c);
        if (digit >= 0)
            value = (value << 4) | (juce::uint32) digit;
    }
    return value;
}

/** Splits raw bytes at LF, CR LF and CR alone. */
juce::Array<juce::MemoryBlock> splitLines (const juce::MemoryBlock& bytes)
{
    juce::Array<juce::MemoryBlock> lines;
    const auto* data = static_cast<const char*> (bytes.getData());
    const size_t size = bytes.getSize();
    size_t start = 0;
    // Runs one step past the last byte so that a last line without a line end is still added.
    for (size_t i = 0; i <= size; ++i)
    {
        if (i < size && data[i] != '\n' && data[i] != '\r')
            continue;
        // An empty line counts only when a line end closes it: "a\n" gives one line, "a\n\nb"
        // gives three, the middle one empty.
        if (i < size || i > start)
            lines.add (juce::MemoryBlock (data + start, i - start));
        // Steps over the LF of a CR LF pair before start is set; otherwise each pair would add an
        // extra empty line.
        if (i + 1 < size && data[i] == '\r' && data[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    return lines;
}
}

bool CTargetCurveSpectrum::load (const juce::String& path)
{
    if (! juce::File::isAbsolutePath (path))
        return false;
    const juce::File file (path);
    if (! file.existsAsFile() || file.getSize() > CurvePointReader::maximumFileBytes)
        return false;
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes))
        return false;

    setColour ({ -1.0f, -1.0f, -1.0f, -1.0f });
    setLineWidth (-1.0f);
    setShown (true);
    band = 0;

    CurvePointReader reader;
    bool firstLine = true;
    for (const auto& lineBytes : splitLines (bytes))
    {
        const auto* data = static_cast<const char*> (lineBytes.getData());
        const int length = (int) lineBytes.getSize();
        // A binary file is not a curve, whatever valid rows came before.
        if (! juce::CharPointer_UTF8::isValidString (data, length))
            return false;

        auto line = juce::String::fromUTF8 (data, length);
        if (std::exchange (firstLine, false) && line.startsWithChar ((juce::juce_wchar) 0xfeff))
            line = line.substring (1);   // a byte-order mark
        line = line.trim();
        if (CurvePointReader::isBlankOrComment (line))
            continue;

        auto valueAfter = [&line] (const char* key) { return line.substring ((int) std::strlen (key)).trim(); };
        if (line.startsWithIgnoreCase ("Band:"))
        {
            const int value = vantor::Numbers::parseLeadingInt (valueAfter ("Band:"));
            // The last "Band:" line decides: "Band:3" followed by "Band:5" ends at 0, and the load
            // fails below.
            band = isValidBand (value) ? value : 0;
        }
        else if (line.startsWithIgnoreCase ("Line:"))
            setLineWidth ((float) vantor::Numbers::parseLeadingInt (valueAfter ("Line:")));
        else if (line.startsWithIgnoreCase ("Color:"))
        {
            CColorF colour;
            colour.setFromColour (juce::Colour (parseHexDigits (valueAfter ("Color:"))));
            setColour (colour);
        }
        else if (line.startsWithIgnoreCase ("Show:"))
            setShown (vantor::Numbers::parseLeadingInt (valueAfter ("Show:")) > 0);
        else
            reader.addRow (line);
    }

    // Without a band the rows are dropped, so the file fails by the same check as one without
    // points.
    if (band == 0)
        reader.clear();
    const auto points = reader.sortedPoints();
    if (points.empty() || ! allocatePoints ((int) points.size()))
        return false;

    auto* f = getFrequencyData();
    auto* l = getLevelData();
    for (size_t i = 0; i < points.size(); ++i)
    {
        f[i] = points[i].frequency;
        l[i] = points[i].level;
    }
    return true;
}

std::unique_ptr<ITargetCurve> CTargetCurveSpectrum::clone() const
{
    // The copy constructor is private, so std::make_unique could not reach it.
    return std::unique_ptr<ITargetCurve> (new CTargetCurveSpectrum (*this));
}

bool CTargetCurveSpectrum::save (const juce::String& path)
{
    // A curve without points is not written, as load would refuse the file.
    const int count = getPointCount();
    if (count == 0 || ! juce::File::isAbsolutePath (path))
        return false;

    // The width is read as a whole number; as a float the largest ones round past the int range.
    const auto lineWidth = juce::jlimit ((double) std::numeric_limits<int>::min(), (double) std::numeric_limits<int>::max(),
                                         (double) getLineWidth());
    juce::String text;
    // toHexString drops leading zeros, so 0x0000ff00 is written as "ff00"; parseHexDigits reads
    // that back as the same value.
    text << "Line:" << juce::String ((int) lineWidth) << "\r\n"
         << "Color:" << juce::String::toHexString (getColour().toPixelARGB().getARGB()) << "\r\n"
         << "Show:" << (isShown() ? "1" : "0") << "\r\n"
         << "Band:" << juce::String (band) << "\r\n";
    const auto* f = getFrequencies();
    const auto* l = getLevels();
    for (int i = 0; i < count; ++i)
        text << vantor::Numbers::formatFixed (f[i], 6) << "\t" << vantor::Numbers::formatFixed (l[i], 6) << "\r\n";

    return vantor::SafeFiles::writeTextAtomically (juce::File (path), text);
}
