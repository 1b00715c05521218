/*
 * Runs command-line X tools as child processes and turns what they print or write into window ids,
 * rectangles and images, then compares or counts pixels in those images. Each tool goes through
 * runProgram, which keeps the message loop running, so windows of this process can still repaint
 * while the tool works. An id from the find functions feeds windowGeometry and the screenshot
 * functions. A failed step shows as an empty id, an empty rectangle or an invalid image, and no
 * state is kept between calls.
 */
#include "XScreen.h"

#include "TestSupport.h"

#include <cstring>

namespace vantor::test
{
bool runProgram (const juce::StringArray& command, int timeoutMs, juce::String* output)
{
    juce::ChildProcess process;
    if (! process.start (command, output != nullptr ? juce::ChildProcess::wantStdOut : juce::ChildProcess::wantStdErr))
        return false;
    if (! runMessageLoopUntil ([&] { return ! process.isRunning(); }, timeoutMs))
    {
        process.kill();
        return false;
    }
    // Read before the exit code is judged: a tool that ends with an error still hands over its
    // text, while a failed start or a timeout leaves output as it was.
    if (output != nullptr)
        *output = process.readAllProcessOutput();
    return process.getExitCode() == 0;
}

juce::String findShownWindowTitled (const juce::String& title)
{
    juce::String ids;
    // The title becomes a regular expression anchored at both ends: "Main" does not match "Main
    // 2", but a "." in it matches any character. Without a match ids stays empty, and index 0 of
    // the empty list gives an empty string.
    runProgram ({ "xdotool", "search", "--onlyvisible", "--name", "^" + title + "$" }, 10000, &ids);
    return juce::StringArray::fromLines (ids.trim())[0].trim();
}

juce::String findWindowTitled (const juce::String& title)
{
    if (auto shown = findShownWindowTitled (title); shown.isNotEmpty())
        return shown;
    juce::String ids;
    runProgram ({ "xdotool", "search", "--name", "^" + title + "$" }, 10000, &ids);
    return juce::StringArray::fromLines (ids.trim())[0].trim();
}

juce::Rectangle<int> windowGeometry (const juce::String& xWindowId)
{
    juce::String info;
    if (! runProgram ({ "xwininfo", "-id", xWindowId }, 10000, &info))
        return {};
    // Takes the number after the key: "Width: 900" gives 900, a key that is not found gives 0.
    const auto value = [&] (const char* key) { return info.fromFirstOccurrenceOf (key, false, false).trim().getIntValue(); };
    return { value ("Absolute upper-left X:"), value ("Absolute upper-left Y:"), value ("Width:"), value ("Height:") };
}

juce::Image screenshotOfWindow (const juce::String& xWindowId, const juce::File& folder, const juce::String& name)
{
    if (! folder.createDirectory())
        return {};
    // Tests of one suite run side by side and may give a shot the same name: each takes its shot
    // into a file of its own and then replaces the artefact whole.
    juce::TemporaryFile shot (folder.getChildFile (name + ".png"));
    if (! runProgram ({ "import", "-window", xWindowId, shot.getFile().getFullPathName() }, 20000))
        return {};
    // Load before the overwrite, which moves the temporary file away.
    auto image = juce::ImageFileFormat::loadFrom (shot.getFile());
    shot.overwriteTargetFileWithTemporary();
    return image;
}

bool sameImages (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;
    if (a.getFormat() == b.getFormat())
    {
        // Row by row: a screen's worth of single pixel reads takes a good part of a second.
        const juce::Image::BitmapData first (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData second (b, juce::Image::BitmapData::readOnly);
        // Only the pixels of a row count; padding up to the line stride may differ.
        const auto rowBytes = (size_t) (first.width * first.pixelStride);
        for (int y = 0; y < first.height; ++y)
            if (std::memcmp (first.getLinePointer (y), second.getLinePointer (y), rowBytes) != 0)
                return false;
        return true;
    }
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

juce::Image settledScreenshotOfWindow (const juce::String& xWindowId, const juce::File& folder, const juce::String& name,
                                       int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    auto shot = screenshotOfWindow (xWindowId, folder, name);
    while (juce::Time::getMillisecondCounter() < end)
    {
        auto next = screenshotOfWindow (xWindowId, folder, name);
        // Invalid images never compare equal, so two failed shots in a row do not pass as settled.
        if (sameImages (shot, next))
            return next;
        shot = next;
    }
    return shot;
}

int countPixelsOfColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
{
    int count = 0;
    // Clipping keeps the reads inside the image; an area wholly outside counts 0.
    area = area.getIntersection (image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += image.getPixelAt (x, y).getARGB() == colour.getARGB() ? 1 : 0;
    return count;
}

int countPlotAreas (const juce::Image& shot, juce::String& detail)
{
    int most = 0;
    // Five columns, x = 430, 437, 444, 451 and 458; an invalid or too narrow shot gives 0.
    for (int x = 430; x <= 458 && shot.isValid() && x < shot.getWidth(); x += 7)
    {
        int runs = 0, runStart = -1, gap = 0;
        juce::String column;
        const auto endRun = [&] (int end)
        {
            // Dark stretches of 25 rows or less are dropped.
            if (runStart >= 0 && end - runStart > 25)
            {
                ++runs;
                column << runStart << "-" << end << " ";
            }
            runStart = -1;
        };
        for (int y = 100; y < juce::jmin (560, shot.getHeight()); ++y)
        {
            const auto p = shot.getPixelAt (x, y);
            const bool dark = p.getRed() < 20 && p.getGreen() < 20 && p.getBlue() < 20;
            if (dark)
            {
                if (runStart < 0)
                    runStart = y;
                gap = 0;
            }
            else if (runStart >= 0 && ++gap > 4)
            {
                // Up to four lighter rows are bridged, the fifth ends the run at its last dark
                // row: dark from 100 to 200, light from 201, ends at y = 205 with 205 - 5 = 200.
                endRun (y - gap);
                gap = 0;
            }
        }
        // Closes a run that is still open at the bottom of the scanned range.
        endRun (juce::jmin (560, shot.getHeight()));
        detail << "x " << x << ": " << column << "; ";
        most = juce::jmax (most, runs);
    }
    return most;
}
}
