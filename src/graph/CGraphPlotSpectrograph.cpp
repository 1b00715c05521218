// The spectrograph plots' set-up and their history of rows.

#include "graph/CGraphPlot.h"

#include "dsp/NumericHelpers.h"
#include "traces/CTraceImpulse.h"
#include "traces/CTraceSpectrum.h"

#include <juce_opengl/juce_opengl.h>

using namespace juce::gl;

// Keeps the minimum strictly below the maximum, and refuses NaN through the negated test. The
// order of calls matters when both move: to go from -80..-20 to -10..0 the maximum has to be set
// first, because -10 is refused while the maximum is still -20.
bool CGraphPlot::setSpectroMin (float levelDb)
{
    const juce::ScopedLock sl (lock);
    if (! (levelDb < spectroMax))
        return false;
    spectroMin = levelDb;
    return true;
}

// The counterpart of setSpectroMin: a range moving down has to lower the minimum first.
bool CGraphPlot::setSpectroMax (float levelDb)
{
    const juce::ScopedLock sl (lock);
    if (! (levelDb > spectroMin))
        return false;
    spectroMax = levelDb;
    return true;
}

float CGraphPlot::getSpectroMin() const { const juce::ScopedLock sl (lock); return spectroMin; }
float CGraphPlot::getSpectroMax() const { const juce::ScopedLock sl (lock); return spectroMax; }

bool CGraphPlot::setSliceHeight (int pixels)
{
    const juce::ScopedLock sl (lock);
    // The drawing divides by the slice height, so 0 must not get in.
    if (pixels < 1 || pixels > 20)
        return false;
    sliceHeight = pixels;
    return true;
}

int CGraphPlot::getSliceHeight() const { const juce::ScopedLock sl (lock); return sliceHeight; }

// Returns false for an unchanged depth as well as for one that is not positive, so false does not
// always mean a bad value.
bool CGraphPlot::setHistoryDepth (int rows)
{
    const juce::ScopedLock sl (lock);
    if (rows <= 0 || rows == historyDepth)
        return false;
    historyDepth = rows;
    // At least as many rows are kept as the tallest data area seen so far has units, enough to
    // fill it with slices one unit high.
    history.trim (juce::jmax (historyDepth, largestHeightSeen));
    return true;
}

void CGraphPlot::clearHistory()
{
    const juce::ScopedLock sl (lock);
    // Just the rows go. The time of the last data stays, so the next row comes with new data and
    // not with the next frame.
    history.clear();
}

// Adds a row at the front, as row 0; the older rows move up by one index. Used for live spectra
// and, slice by slice, for an impulse spectrogram.
void CGraphPlot::pushSpectrographRow (const double* levels, int count)
{
    const juce::ScopedLock sl (lock);
    if (levels == nullptr || count < 1)
        return;
    // Grows and never shrinks, so a plot made smaller for a while does not lose rows it needs when
    // it is enlarged again.
    largestHeightSeen = juce::jmax (largestHeightSeen, (int) innerHeight());
    history.push (levels, count, juce::jmax (historyDepth, largestHeightSeen));
    // Row indices count from the newest. Someone looking at row 10 finds it at 11 after the push,
    // so the offset follows to hold the picture still; at 0 the view keeps showing the newest row.
    if (scrollOffset > 0)
        ++scrollOffset;
}

int CGraphPlot::getHistorySize() const { const juce::ScopedLock sl (lock); return history.size(); }

// Row 0 is the newest. The values are copied under the lock, and a row that is not held gives an
// empty vector.
std::vector<double> CGraphPlot::getHistoryRow (int k) const
{
    const juce::ScopedLock sl (lock);
    const double* row = history.getRow (k);
    return row != nullptr ? std::vector<double> (row, row + history.getRowLength()) : std::vector<double>();
}

int CGraphPlot::getScrollOffset() const { const juce::ScopedLock sl (lock); return scrollOffset; }

int CGraphPlot::getHistoryDepth() const { const juce::ScopedLock sl (lock); return historyDepth; }

bool CGraphPlot::hasSpectrographRows() const { const juce::ScopedLock sl (lock); return spectroHasRows; }

// Levels beyond the range are plain white or black. Exactly spectroMin and spectroMax still go
// through the colour map.
CColorF CGraphPlot::spectrographColour (double level)
{
    if (level > spectroMax)
        return { 1.0f, 1.0f, 1.0f, 1.0f };
    if (level < spectroMin)
        return { 0.0f, 0.0f, 0.0f, 1.0f };
    return colourMap.colourAt (level, spectroMin, spectroMax);
}

// Adds one row for each new data set of the trace, not for each frame: a row is pushed just when
// the trace's data time differs from the stored one. Traces other than spectra are ignored.
void CGraphPlot::takeSpectrographRow (ITrace& trace)
{
    auto* spectrum = dynamic_cast<CTraceSpectrum*> (&trace);
    if (spectrum == nullptr)
        return;
    const bool banded = spectrum->hasBanding();
    // Another trace, or a switch between bands and bins, starts an empty history, since rows of
    // different meaning and length cannot stand in one picture.
    if (trace.getId() != spectroTraceId || banded != spectroBanded)
    {
        spectroTraceId = trace.getId();
        spectroBanded = banded;
        // A time the next data will differ from, so that the new trace's present data is taken at
        // once.
        spectroDataTime = -1;
        history.clear();
        spectroX.clear();
    }
    if (banded)
    {
        // The trace stamps its data with the time of the data set it last converted.
        const auto* bands = spectrum->getBands (true);
        if (bands == nullptr || bands->size() < 1 || spectrum->getPlotDataTime() == spectroDataTime)
            return;
        const auto n = (size_t) bands->size();
        if (spectroX.size() != n || spectroBands.size() != n)
        {
            spectroX.resize (n);
            spectroBands.resize (n);
            for (size_t i = 0; i < n; ++i)
                spectroX[i] = toNormal (xAxis, (float) bands->getBand ((int) i)->exactCentre);
        }
        // Converts the band value to a level with factor 10: 0.01 gives -20.
        for (size_t i = 0; i < n; ++i)
            spectroBands[i] = 10.0 * log10AbsDouble (bands->getBand ((int) i)->value);
        pushSpectrographRow (spectroBands.data(), (int) n);
    }
    else
    {
        int count = 0, frequencyCount = 0;
        const double* levels = trace.getPlotData (ITrace::levelData, count, true);
        const float* frequencies = trace.getArray (ITrace::levelData, frequencyCount);
        // Levels and frequencies are matched by index, so lists of different length are not used.
        if (levels == nullptr || frequencies == nullptr || count < 1 || frequencyCount != count
            || spectrum->getPlotDataTime() == spectroDataTime)
            return;
        // The positions are computed when the number of bins changes, not for every row.
        if (spectroX.size() != (size_t) count)
        {
            spectroX.resize ((size_t) count);
            for (int i = 0; i < count; ++i)
                spectroX[(size_t) i] = toNormal (xAxis, frequencies[i]);
        }
        pushSpectrographRow (levels, count);
    }
    // Stored after the push. The returns above leave it untouched, so data that was not ready is
    // tried again in the next frame.
    spectroDataTime = spectrum->getPlotDataTime();
}

void CGraphPlot::drawSpectrograph (ITrace& trace)
{
    // Render thread, under the plot's lock.
    followGreyOption();
    // The new row goes in before the history is measured, so that it shows in this same frame.
    takeSpectrographRow (trace);

    // y counts pixels from the bottom of the data area.
    const float height = innerHeight();
    visibleY = { 0.0f, height };
    applyDataProjection();
    // Comes after the projection is set, as the cursor's position is wanted in the pixel units of
    // this y range.
    if (cursorWanted)
        cursorToValues (cursorRecord.windowX, cursorRecord.windowY);

    const int held = history.size();
    const int length = history.getRowLength();
    // Rounded up so that a partly visible top row counts: a height of 101 with slices of 2 gives
    // 51 rows.
    const int visibleRows = (int) std::ceil (height / (float) sliceHeight);
    // Scrolling back stops where the oldest row reaches the top. With fewer rows than fit, the
    // offset is 0.
    scrollOffset = juce::jlimit (0, juce::jmax (0, held - visibleRows), scrollOffset);
    if (scrollOffset >= held)
        scrollOffset = juce::jmax (0, held - 1);
    const int last = juce::jmin (held, scrollOffset + visibleRows);
    // Every row is read by the indices of spectroX, so nothing is drawn unless the two lengths
    // agree.
    spectroHasRows = last > scrollOffset && (int) spectroX.size() == length;
    if (! spectroHasRows)
        return;

    // Must precede the drawing, which reads the column plan.
    planColumns();
    drawSpectrographRows (last);

    if (cursorWanted && cursorNormalY >= 0.0f && ! cursorRecord.isSet())
    {
        // The bin under the cursor in the row at its height (the top row reaches above).
        const int k = juce::jmin (last - 1, scrollOffset + (int) (cursorNormalY / (float) sliceHeight));
        const double* row = history.getRow (k);
        // The nearest bin, found by bisection in the ascending positions. With bins at 0.2 and 0.4
        // and the cursor at 0.25, the search gives the one at 0.4, which the next test corrects to
        // 0.2.
        const auto at = std::lower_bound (spectroX.begin(), spectroX.end(), cursorNormalX);
        int bin = (int) (at - spectroX.begin());
        // The test against length comes first, so that a cursor right of the last bin does not
        // read past the end.
        if (bin >= length || (bin > 0 && cursorNormalX - spectroX[(size_t) bin - 1] < spectroX[(size_t) bin] - cursorNormalX))
            --bin;
        // The calibration is added to the readout; the colours are made from the levels as stored.
        const bool calibrated = appliedOptions.test (calibratedLevelOption);
        fillRecord (cursorRecord, CursorRecord::cursor, trace.getId(), bin, spectroX[(size_t) bin], cursorNormalY, fromNormal (xAxis, spectroX[(size_t) bin]),
                        (float) row[bin] + (calibrated ? trace.getCalibrationOffset() : 0.0f));
    }
}

// Draws the rows from scrollOffset up to, but not including, last. Each row is a slice of the
// texture found again by its serial number, so usually just the newest slice has to be computed
// and uploaded.
void CGraphPlot::drawSpectrographRows (int last)
{
    const int columns = (int) spectroPlan.ends.size();
    const int width = (int) (innerWidth() * displayScale);   // the viewport's pixel columns
    // Colours are blended between two neighbouring columns, so a single one cannot be drawn.
    if (columns < 2 || width < 1)
        return;
    const int held = history.size();
    const int rows = last - scrollOffset;
    // The rows shown and one more: a new row takes the slot of the one that left the top.
    const int slots = (int) std::ceil (innerHeight() / (float) sliceHeight) + 1;
    // Texture rows for one slice, at least one: a slice of 3 units at scale 1.25 takes 4.
    const int rowsPerSlice = juce::jmax (1, juce::roundToInt ((float) sliceHeight * displayScale));
    // What changes the look of every slice at once: the columns, the width, the level range and
    // the grey mode.
    const TextureKey key { spectroPlan.version, width, spectroMin, spectroMax, colourMap.isGreyMode() };
    // Comes before planTexelColumns, which reads the texture's width.
    spectroTexture.prepare (width, rowsPerSlice, slots, key == spectroTextureKey);
    if (! (key == spectroTextureKey))
    {
        spectroTextureKey = key;
        planTexelColumns();
    }

    // A row keeps its serial while its index grows with every push, so the serial identifies its
    // slice.
    const long long newest = history.getNewestSerial();
    for (int k = scrollOffset; k < last; ++k)
    {
        // The oldest row has nothing above to blend with. The flag is looked up together with the
        // serial, so a slice made with the other state is not reused.
        const bool mixed = k + 1 < held;
        if (! spectroTexture.holds (newest - k, mixed))
        {
            fillSlice (k, mixed);
            spectroTexture.upload (newest - k, mixed, spectroTexels.data());
        }
    }

    // Limited to the columns present, so that the picture ends with the data and is not stretched
    // to the plot's edge.
    const float x0 = juce::jmax (visibleX.getStart(), spectroColumnX.front()), x1 = juce::jmin (visibleX.getEnd(), spectroColumnX.back());
    // With 0.2 to 0.6 visible and 800 texels, the position 0.3 is texel 200.
    const auto texelOf = [&] (float x) { return (x - visibleX.getStart()) / visibleX.getLength() * (float) spectroTexture.getWidth(); };
    spectroTexture.draw (newest - scrollOffset, rows, x0, x1, texelOf (x0), texelOf (x1), 0.0f, (float) (rows * sliceHeight));
}

// Works out once, for each texel, the column to its left and how far it lies towards the next one.
// fillSlice then needs no search for its rows.
void CGraphPlot::planTexelColumns()
{
    // Each texel column's centre between the two strip columns around it.
    const int width = spectroTexture.getWidth(), columns = (int) spectroColumnX.size();
    spectroTexelColumn.resize ((size_t) width);
    spectroTexelWeight.resize ((size_t) width);
    spectroRowColours.resize ((size_t) columns);
    spectroAboveColours.resize ((size_t) columns);
    for (int p = 0; p < width; ++p)
    {
        const float x = visibleX.getStart() + ((float) p + 0.5f) * visibleX.getLength() / (float) width;
        const auto after = std::upper_bound (spectroColumnX.begin(), spectroColumnX.end(), x);
        // upper_bound finds the first column beyond x, and one less is the column at its left. The
        // limit of columns - 2 keeps c + 1 valid, which is why at least two columns are required.
        const int c = juce::jlimit (0, columns - 2, (int) (after - spectroColumnX.begin()) - 1);
        const float span = spectroColumnX[(size_t) c + 1] - spectroColumnX[(size_t) c];
        spectroTexelColumn[(size_t) p] = c;
        // Between columns at 0.2 and 0.4, a centre at 0.25 gets the weight 0.25. Texels outside
        // the columns take the edge colour, and coinciding columns avoid a division by zero.
        spectroTexelWeight[(size_t) p] = span > 0.0f ? juce::jlimit (0.0f, 1.0f, (x - spectroColumnX[(size_t) c]) / span) : 0.0f;
    }
}

void CGraphPlot::fillSlice (int k, bool mixedWithOlder)
{
    // Row k's strip: its columns' colours at the bottom edge, the older row's (its own when
    // none is held) at the top, each quad between two columns shaded as its two triangles are,
    // split along the diagonal from its bottom left to its top right.
    const double* below = history.getReducedRow (k, spectroPlan);
    // Both pointers are read after the second call, so getReducedRow must keep the first result
    // intact while it makes the second.
    const double* above = mixedWithOlder ? history.getReducedRow (k + 1, spectroPlan) : below;
    for (size_t c = 0; c < spectroRowColours.size(); ++c)
    {
        spectroRowColours[c] = spectrographColour (below[c]);
        spectroAboveColours[c] = spectrographColour (above[c]);
    }
    // Rounds to the nearest step and limits the result: 0.5 becomes 128, and anything above 1
    // becomes 255.
    const auto toByte = [] (float v) { return (juce::uint8) juce::jlimit (0, 255, (int) (v * 255.0f + 0.5f)); };
    const int rowsPerSlice = spectroTexture.getRowsPerSlice();
    const size_t width = spectroTexelColumn.size();
    spectroTexels.resize (width * (size_t) rowsPerSlice * 4);   // the slice height may have changed alone
    for (int r = 0; r < rowsPerSlice; ++r)
    {
        // The height of the texel's centre within the slice, from the bottom: two rows give 0.25
        // and 0.75.
        const float v = ((float) r + 0.5f) / (float) rowsPerSlice;
        auto* texel = spectroTexels.data() + (size_t) r * width * 4;
        for (size_t p = 0; p < width; ++p, texel += 4)
        {
            const auto c = (size_t) spectroTexelColumn[p];
            const float u = spectroTexelWeight[p];
            const auto& b0 = spectroRowColours[c];
            const auto& b1 = spectroRowColours[c + 1];
            const auto& t0 = spectroAboveColours[c];
            const auto& t1 = spectroAboveColours[c + 1];
            // Takes the channel as a member pointer, so that one formula serves red, green and
            // blue. On the diagonal, where u equals v, both branches give b0 + u * (t1 - b0), so
            // no seam shows between the triangles.
            const auto mix = [&] (float CColorF::*channel)
            {
                // Upper left triangle: b0, t0, t1; lower right: b0, t1, b1.
                return v > u ? b0.*channel + u * (t1.*channel - t0.*channel) + v * (t0.*channel - b0.*channel)
                             : b0.*channel + u * (b1.*channel - b0.*channel) + v * (t1.*channel - b1.*channel);
            };
            texel[0] = toByte (mix (&CColorF::red));
            texel[1] = toByte (mix (&CColorF::green));
            texel[2] = toByte (mix (&CColorF::blue));
            texel[3] = 255;
        }
    }
}

// Chooses which bins form a column, so that columns closer than a pixel are merged.
// spectroPlan.ends holds the index after each column's last bin, and spectroColumnX its position;
// the two grow together.
void CGraphPlot::planColumns()
{
    const int length = (int) spectroX.size();
    const float pixel = pixelWidthInUnits();
    // The address of the positions and the axis version are included, so that other bins or
    // another axis give a new plan even if their number is the same.
    const PlanKey key { length, pixel, visibleX.getStart(), visibleX.getEnd(), spectroX.data(), axisVersion };
    if (key == spectroPlanKey && ! spectroPlan.ends.empty())
        return;
    spectroPlanKey = key;
    spectroPlan.ends.clear();
    spectroColumnX.clear();
    // The version is part of the texture key, so a new plan makes every slice be filled again. 0
    // is skipped when the counter wraps.
    ++spectroPlan.version;
    if (spectroPlan.version == 0)
        spectroPlan.version = 1;
    if (length < 1)
        return;
    // The bins in view and one beyond each side; a bin within a pixel of the last column
    // drawn joins the next column.
    const auto first = std::lower_bound (spectroX.begin(), spectroX.end(), visibleX.getStart() - pixel);
    const auto end = std::upper_bound (first, spectroX.end(), visibleX.getEnd() + pixel);
    // One bin before the view, so that the colour blend reaches the left edge; at the first bin
    // there is none to add.
    spectroPlan.first = juce::jmax (0, (int) (first - spectroX.begin()) - 1);
    // An exclusive end with one bin beyond the view, limited to the bins present.
    const int stop = juce::jmin (length, (int) (end - spectroX.begin()) + 1);
    float lastX = -1.0e9f;
    for (int i = spectroPlan.first; i < stop; ++i)
    {
        const float x = spectroX[(size_t) i];
        // The last bin always closes a column, or the skipped ones before it would be lost. With a
        // pixel of 0.01 and bins at 0.100, 0.104, 0.108 and 0.115, the first is a column of its
        // own and the other three form one at 0.115.
        if (x <= lastX + pixel && i < stop - 1)
            continue;
        spectroPlan.ends.push_back (i + 1);
        spectroColumnX.push_back (x);
        lastX = x;
    }
}

//==============================================================================
void CGraphPlot::takeImpulseSpectrogram (CTraceImpulse& trace)
{
    // The history is filled anew when the spectrogram or the trace changes. A stored time of -1
    // forces it.
    const auto time = trace.getSpectrogramTime();
    if (time == spectroDataTime && trace.getId() == spectroTraceId)
        return;
    trace.visitSpectrogram ([&] (const ImpulseBufferSet& set)
    {
        const int slices = (int) set.frames.size();
        const int bins = (int) set.frequencies.size();
        // Id and time are stored inside the visit, so if the visit does not happen, the next frame
        // tries again.
        spectroTraceId = trace.getId();
        spectroDataTime = time;
        spectrogramHighest = -9999.0;
        history.clear();
        // Set before the pushes, so that a smaller depth from before does not cut the slices off.
        historyDepth = slices;
        // The last slice first, so that the first one ends at the front (row 0).
        for (int k = slices - 1; k >= 0; --k)
        {
            const auto& frame = set.frames[(size_t) k];
            // A frame of another length would not match the frequencies and is left out.
            if ((int) frame.size() != bins)
                continue;
            // The highest level of the whole spectrogram becomes the reference: the colours show
            // levels relative to it, so the peak counts as 0.
            for (const double level : frame)
                spectrogramHighest = juce::jmax (spectrogramHighest, level);
            pushSpectrographRow (frame.data(), bins);
        }
        spectroX.resize ((size_t) bins);
        // Frequency runs upwards in this plot, so spectroX holds positions on the y axis here,
        // unlike in the live spectrograph.
        for (int i = 0; i < bins; ++i)
            spectroX[(size_t) i] = toNormal (yAxis, set.frequencies[(size_t) i]);
    });
}

void CGraphPlot::drawImpulseSpectrograph (CTraceImpulse& trace)
{
    // Render thread, under the plot's lock.
    spectroHasRows = false;
    if (trace.getSpectrogramTime() == 0)
        return;
    const float length = trace.getLengthMs();
    // The time axis takes over the trace's length before the slices are placed on it.
    if (length > 0.0f && length != timeSpan)
    {
        setTimeAxisLocked (timeStep, length);
        spectroDataTime = -1;   // the cells' positions move with the axis
    }
    followGreyOption();
    takeImpulseSpectrogram (trace);
    applyDataProjection();

    const int slices = history.size();
    const int bins = history.getRowLength();
    if (slices < 1 || (int) spectroX.size() != bins)
        return;
    spectroMaxima.resize ((size_t) bins);
    const float pixel = pixelWidthInUnits(), pixelY = pixelHeightInUnits();
    // Time at which slice k starts: four slices over 200 ms begin at 0, 50, 100 and 150.
    const auto sliceX = [&] (int k) { return toNormal (xAxis, (float) k * length / (float) slices); };
    // Pixel columns are counted from position 0 and not from the visible edge, so the grouping of
    // slices stays the same while the view is moved.
    const auto columnOf = [pixel] (float x) { return (int) std::floor (x / pixel); };

    // Smooth shading blends the colours between the strip's vertices, so between neighbouring
    // frequencies.
    glShadeModel (GL_SMOOTH);
    for (int k = 0; k < slices;)
    {
        // The slices of one pixel column merged bin by bin; the column reaches to the next one.
        const int column = columnOf (sliceX (k));
        std::fill (spectroMaxima.begin(), spectroMaxima.end(), -9999.0);
        int next = k;
        // Takes at least slice k itself, so the outer loop always advances.
        for (; next < slices && columnOf (sliceX (next)) == column; ++next)
        {
            const double* row = history.getRow (next);
            for (int i = 0; i < bins; ++i)
                spectroMaxima[(size_t) i] = juce::jmax (spectroMaxima[(size_t) i], row[i]);
        }
        const float left = (float) column * pixel;
        // The last column reaches to the end of the trace.
        const float right = next < slices ? (float) columnOf (sliceX (next)) * pixel : toNormal (xAxis, length);
        // Has to stand before the continue below, or a column outside the view would be repeated
        // forever.
        k = next;
        if (right < visibleX.getStart() || left > visibleX.getEnd())
            continue;
        // Becomes true with the first column in view, so an impulse scrolled out of sight counts
        // as having no rows.
        spectroHasRows = true;

        glBegin (GL_QUAD_STRIP);
        float lastY = -1.0e9f;
        double merged = -1.0e9;
        for (int i = 0; i < bins; ++i)
        {
            // Bins within a pixel row of the last one drawn raise the next row's level.
            merged = juce::jmax (merged, spectroMaxima[(size_t) i]);
            const float y = spectroX[(size_t) i];
            // Drawn bins stay more than a pixel apart. The last one is drawn regardless, to close
            // the strip at the top.
            if (y <= lastY + pixelY && i < bins - 1)
                continue;
            const auto colour = spectrographColour (merged - spectrogramHighest);
            glColor4f (colour.red, colour.green, colour.blue, 1.0f);
            glVertex2f (left, y);
            glVertex2f (right, y);
            lastY = y;
            // Starts the maximum afresh, so that a loud bin does not colour the rows above it.
            merged = -1.0e9;
        }
        glEnd();

        // The right edge is excluded, so that a cursor on a shared edge belongs to one column.
        if (cursorWanted && cursorNormalX >= left && cursorNormalX < right)
        {
            const auto nearest = std::min_element (spectroX.begin(), spectroX.end(), [this] (float a, float b)
                                                   { return std::abs (a - cursorNormalY) < std::abs (b - cursorNormalY); });
            const int bin = (int) (nearest - spectroX.begin());
            // The readout gives the time at the column's middle and the column's highest level at
            // that frequency, relative to the peak.
            fillRecord (cursorRecord, CursorRecord::cursor, trace.getId(), bin, cursorNormalX, *nearest, fromNormal (xAxis, (left + right) * 0.5f),
                            (float) (spectroMaxima[(size_t) bin] - spectrogramHighest));
            cursorRecord.cellFrequency = fromNormal (yAxis, *nearest);
        }
    }
    // Shade mode is global state; flat shading is set again for what is drawn next.
    glShadeModel (GL_FLAT);
}

// Rebuilds the colour table just when the option differs from the map's mode. It has to run before
// any colour is looked up in the frame; the grey mode in the texture key then makes the kept
// slices be filled again.
void CGraphPlot::followGreyOption()
{
    if (colourMap.isGreyMode() != appliedOptions.test (greySpectrographOption))
    {
        colourMap.setGreyMode (appliedOptions.test (greySpectrographOption));
        colourMap.buildLookupTable();
    }
}
