/*
 * Draws measured levels against time with OpenGL: one line per data source over a grid, with alarm
 * lines, event markers, a crosshair and a draggable time window. Source notifications and view
 * changes rebuild geometry scaled to a unit square, then ask for a repaint; the render thread
 * draws that geometry and frees the OpenGL objects. The paths are kept in the order of the
 * sources, index 0 being the front. Locks are taken in the order source, path, then alarm, pending
 * or time window. Work that must wait for a notification to finish, or belongs on the message
 * thread, goes through one-shot timers.
 */
#include "ui/spl/SPLHistoryPlotComponent.h"

#include "ui/widgets/BubbleMessages.h"

#include <locale>
#include <sstream>

using namespace juce::gl;

namespace SPLHistory
{
namespace
{
// Colours of the look-and-feel (the dark scheme's where the look-and-feel has none).
constexpr int backgroundColourId = 0x1720, gridColourId = 0x1721, crosshairColourId = 0x1723;

// In pixels. placeButton repeats this size in its offsets (110 - 10 = 100 and 25 - 10 = 15), so
// both places change together.
constexpr int buttonWidth = 100, buttonHeight = 15;
// In pixels. The height is twice the 8.5 that rebuildAlarmLines puts above and below an alarm
// line.
constexpr int alarmLabelWidth = 50, alarmLabelHeight = 17;
constexpr int bubbleMilliseconds = 2000;

// 103, 85.5: the shortest general form, with a dot whatever the locale says.
juce::String generalNumber (float value)
{
    std::ostringstream out;
    // Without the classic locale a global locale with a decimal comma would turn 85.5 into "85,5",
    // or group the digits of large values.
    out.imbue (std::locale::classic());
    out << value;
    return out.str();
}
}

PlotComponent::PlotComponent (DataSourceArray& sourceArray) : sources (sourceArray)
{
    setName ("Plot Component");
    background = colourOf (backgroundColourId, 0xff0a0a0a);
    gridColour = colourOf (gridColourId, 0xbf393a3c);
    crosshairColour = colourOf (crosshairColourId, 0xff7f7f7f);
    grid.setColour (gridColour);
    crosshair.setColour (crosshairColour);
    overloads.setColour (juce::Colour (0xffff0000));
    leqResets.setColour (getLookAndFeel().findColour (juce::Label::textColourId));

    button.setSize (buttonWidth, buttonHeight);
    button.setJustification (juce::Justification::centredRight);
    button.setColour (background.contrasting (1.0f));
    // The label is measured and drawn with the same font as the alarm labels.
    button.getLabel().setFont (labelFont);
    button.setListener (this);
    button.attachTo (this);

    sources.addListener (this);

    context.setRenderer (this);
    context.setComponentPaintingEnabled (false);
    // A frame is drawn on request only, so a method that changes something visible has to end in
    // triggerRepaint.
    context.setContinuousRepainting (false);
    // Attached last: from here on the render thread may call back into this object, which needs
    // the colours and renderers set up above.
    context.attachTo (*this);
}

// Detaching comes first because the render callbacks use the members torn down after it. The
// timers go next, so that none fires into a half-destroyed plot.
PlotComponent::~PlotComponent()
{
    // The render thread stops here and frees every OpenGL object it made.
    context.detach();
    stopTimer (crosshairTimer);
    stopTimer (bubbleTimer);
    stopTimer (axisLabelsTimer);
    stopTimer (displayScaleTimer);
    stopTimer (alarmLinesTimer);
    removeBubble();
    // The pointer turns null by itself when the window has been deleted earlier, so there may be
    // nothing left to unregister from.
    if (topLevel != nullptr)
        topLevel->removeComponentListener (this);
    sources.removeListener (this);
    for (int i = 0; i < sources.size(); ++i)
        sources[i]->removeListener (this);
    button.attachTo (nullptr);
}

// Asks whether the colour exists before looking it up, since findColour asserts and returns black
// for an id nobody has set.
juce::Colour PlotComponent::colourOf (int colourId, juce::uint32 fallback) const
{
    auto& lookAndFeel = juce::LookAndFeel::getDefaultLookAndFeel();
    return lookAndFeel.isColourSpecified (colourId) ? lookAndFeel.findColour (colourId) : juce::Colour (fallback);
}

//==============================================================================
TimeRange PlotComponent::getTimeRange() const
{
    const juce::ScopedLock sl (pathLock);
    return timeRange;
}

LevelRange PlotComponent::getLevelRange() const
{
    const juce::ScopedLock sl (pathLock);
    return levelRange;
}

// Returns a copy, so the caller can walk the labels without a lock while rebuildGrid replaces
// them.
std::vector<PlotComponent::LevelLabel> PlotComponent::getLevelLabels() const
{
    const juce::ScopedLock sl (pathLock);
    return levelLabels;
}

std::vector<PlotComponent::TimeLabel> PlotComponent::getTimeLabels() const
{
    const juce::ScopedLock sl (pathLock);
    return timeLabels;
}

juce::String PlotComponent::getBubbleText() const
{
    // The bubble pointer goes null when the bubble is deleted elsewhere, while bubbleText stays;
    // testing the pointer keeps an old text from being reported.
    return bubble != nullptr ? bubbleText : juce::String();
}

// Takes the index in source order, 0 being the front; an index out of range gives 0.
int PlotComponent::getNumLineVertices (int index) const
{
    const juce::ScopedLock sl (pathLock);
    return index >= 0 && index < (int) paths.size() ? paths[(size_t) index]->getNumVertices() : 0;
}

int PlotComponent::getNumColumns() const
{
    // Counts physical pixel columns: a width of 600 at a display scale of 1.5 gives 900. At least
    // 1, so a plot without a size still has a column to fill.
    return juce::jmax (1, juce::roundToInt ((float) width.load() * displayScale.load()));
}

// Maps the lower left corner of the view to (0, 0) and the upper right to (1, 1); rows outside the
// view land outside that square. Times are subtracted as integers first, because a float cannot
// hold a millisecond clock time exactly. With levels from 35 to 135, a value of 85 gives y = 0.5.
juce::Point<float> PlotComponent::mapToPlot (juce::int64 time, float value)
{
    // The caller holds the path lock (the ranges are read without taking it again).
    return { (float) ((double) (time - timeRange.start) / (double) (timeRange.end - timeRange.start)),
             (float) (((double) value - levelRange.minimum) / ((double) levelRange.maximum - levelRange.minimum)) };
}

//==============================================================================
void PlotComponent::setView (TimeRange time, LevelRange level)
{
    {
        // The ranges, grid and lines change under one hold of the lock, so no frame shows new
        // lines over an old grid. An unchanged view returns before any timer is started.
        const juce::ScopedLock sl (pathLock);
        if (time == timeRange && level == levelRange)
            return;
        timeRange = time;
        levelRange = level;
        rebuildGrid();
        refillPaths();
    }
    updateIndicators (sources[0], true);
    rebuildAlarmLines();
    // The bubble and crosshair still stand where their row was in the old view: the bubble is
    // taken away and the crosshair is placed again shortly after.
    startTimer (bubbleTimer, 3);
    startTimer (crosshairTimer, 10);
    context.triggerRepaint();
}

void PlotComponent::setLineWidths (float front, float other)
{
    // Both exchanges run before the test; joined in one condition with ||, a changed front width
    // would skip storing the other one.
    const bool frontChanged = frontWidth.exchange (front) != front;
    const bool otherChanged = otherWidth.exchange (other) != other;
    if (frontChanged || otherChanged)
    {
        {
            const juce::ScopedLock sl (pathLock);
            applyLineWidths();
        }
        context.triggerRepaint();
    }
}

void PlotComponent::setContinuousRepainting (bool continuous)
{
    context.setContinuousRepainting (continuous);
    context.triggerRepaint();
}

void PlotComponent::setAlarmLevelsVisible (bool visible)
{
    {
        // Released before rebuildAlarmLines, which takes the path lock first; holding the alarm
        // lock across that call would reverse the lock order.
        const juce::ScopedLock sl (alarmLock);
        alarmLevelsVisible = visible;
    }
    rebuildAlarmLines();
    context.triggerRepaint();
}

// Call with the path lock held, and again after any change to the order of the paths, since the
// width depends on being at index 0. Widths are passed as a share of the height: 2 pixels in a
// plot 200 high is 0.01, and one physical pixel at scale 2 is 0.0025.
void PlotComponent::applyLineWidths()
{
    // Dense columns are spans that reach half their line's width beyond their points.
    const float h = (float) juce::jmax (1, height.load()), pixel = 1.0f / (h * displayScale.load());
    for (size_t i = 0; i < paths.size(); ++i)
        paths[i]->setLineWidth ((i == 0 ? frontWidth.load() : otherWidth.load()) / h, pixel);
}

// Rebuilds each line from its source's rows, for when the view or the number of pixel columns has
// changed and the old points no longer fit. Needs the path lock. A source with fewer than two rows
// has no line to draw and its path stays empty.
void PlotComponent::refillPaths()
{
    const int columns = getNumColumns();
    for (size_t i = 0; i < paths.size(); ++i)
        paths[i]->reset();
    applyLineWidths();
    for (size_t i = 0; i < paths.size(); ++i)
    {
        if (auto* source = sources[(int) i]; source != nullptr && source->getNumPoints() >= 2)
            paths[i]->fill (*source, columns);
    }
}

// Needs the path lock. Everything is cleared before the checks, so an empty view or size leaves no
// lines or labels; sourceAdded sees such a grid as empty and tries again.
void PlotComponent::rebuildGrid()
{
    grid.clear();
    levelLabels.clear();
    timeLabels.clear();
    const int w = width.load(), h = height.load();
    const double span = (double) levelRange.maximum - levelRange.minimum;
    const auto duration = timeRange.end - timeRange.start;
    if (duration <= 0 || span <= 0.0 || w <= 0 || h <= 0)
        return;

    // Level lines: the step is the whole dB in 60 pixels, or in 80, 100, ... when that is 0.
    const double dBPerPixel = span / (double) h;
    // A span of 100 dB over 400 pixels is 0.25 dB per pixel, so 60 pixels give a step of 15. With
    // 12 dB over 1000 pixels, 60 and 80 pixels truncate to 0 and 100 pixels give 1. The loop ends
    // because the span is above zero.
    int step = 0;
    for (int pixels = 60; step == 0; pixels += 20)
        step = (int) (pixels * dBPerPixel);
    const int truncatedMinimum = (int) levelRange.minimum;
    // Starts one step past the truncated multiple, so no line lies on the lower edge: a minimum of
    // 35 with step 15 gives 35 - 5 + 15 = 45, and a minimum of 30 gives 45 too. The maximum itself
    // gets no line.
    for (int level = truncatedMinimum - truncatedMinimum % step + step; level < levelRange.maximum; level += step)
    {
        const auto y = (float) (((double) level - levelRange.minimum) / span);
        grid.startNewSubPath (0.0f, y);
        grid.lineTo (1.0f, y);
        // Label positions are pixels counted from the top, unlike the grid's y, which grows
        // upwards: level 45 in a view from 35 at 0.25 dB per pixel and height 400 gives 400 - 40 =
        // 360.
        levelLabels.push_back ({ level, h - (int) (((double) level - levelRange.minimum) / dBPerPixel) });
    }

    // Time lines: the front source's row interval, doubled until it spans 60 pixels; the first
    // lies on the left edge.
    const int interval = sources[0] != nullptr && sources[0]->getInterval() > 0 ? sources[0]->getInterval() : 3;
    // For 600 seconds over 600 pixels and a 3 second interval, the step starts at 3 pixels and
    // doubles through 6, 12, 24 and 48 to 96, so lines stand 96 seconds apart.
    juce::int64 timeStep = (juce::int64) interval * 1000;
    const double pixelsPerMs = (double) w / (double) duration;
    while ((double) timeStep * pixelsPerMs < 60.0)
        timeStep *= 2;
    for (auto time = timeRange.start; time < timeRange.end; time += timeStep)
    {
        const auto x = (float) ((double) (time - timeRange.start) / (double) duration);
        grid.startNewSubPath (x, 0.0f);
        grid.lineTo (x, 1.0f);
        timeLabels.push_back ({ time, (juce::int64) ((double) (time - timeRange.start) * pixelsPerMs) });
    }

    // The listener is told from the timer, without the path lock held, and can then fetch the
    // labels through the getters.
    if (plotListener != nullptr)
        startTimer (axisLabelsTimer, 10);
}

// Adds a marker for each event of the front source that has none yet. Restart whenever the front,
// the view or the size changes, because stored positions depend on all three; without restart only
// new events are appended.
void PlotComponent::updateIndicators (IDataSource* front, bool restart)
{
    if (restart)
    {
        overloads.clear();
        leqResets.clear();
    }
    if (front == nullptr)
        return;
    const auto range = getTimeRange();
    const auto duration = (double) (range.end - range.start);
    if (duration <= 0.0)
        return;
    const int w = width.load(), h = height.load();
    // The number of markers doubles as the index of the next event: with 3 markers and 5
    // overloads, events 3 and 4 are added. Events outside the view get a marker too, otherwise the
    // count would fall out of step.
    for (int i = overloads.getNumMarkers(); i < front->getNumOverloads(); ++i)
        overloads.add ((float) ((double) (front->getOverloadTime (i) - range.start) / duration), w, h);
    for (int i = leqResets.getNumMarkers(); i < front->getNumLeqResets(); ++i)
        leqResets.add ((float) ((double) (front->getLeqResetTime (i) - range.start) / duration), w, h);
}

// Reuses the records from one call to the next and makes new ones only when the sources have more
// alarm levels than before. Surplus records stay hidden with an empty path.
void PlotComponent::rebuildAlarmLines()
{
    const auto level = getLevelRange();
    const float w = (float) juce::jmax (1, width.load()), h = (float) juce::jmax (1, height.load());
    const double span = (double) level.maximum - level.minimum;
    // Fetched before the alarm lock is taken, because the path lock comes first in the lock order.
    // Null until the context exists; newOpenGLContextCreated then hands the shader to the records.
    auto* currentShader = [this] { const juce::ScopedLock sl (pathLock); return shader; }();

    const juce::ScopedLock sl (alarmLock);
    for (auto& record : alarmRecords)
    {
        record->label.setVisible (false);
        record->path.clear();
    }
    if (! alarmLevelsVisible || span <= 0.0)
        return;

    // Runs on across the sources, so the levels of the second source continue where those of the
    // first ended.
    size_t used = 0;
    for (int s = 0; s < sources.size(); ++s)
    {
        auto* source = sources[s];
        for (int a = 0; a < source->getNumAlarmLevels(); ++a, ++used)
        {
            if (used == alarmRecords.size())
            {
                auto record = std::make_unique<AlarmRecord>();
                record->path.setShader (currentShader);
                record->label.setShader (currentShader);
                record->label.setFont (labelFont);
                record->label.setSize (alarmLabelWidth, alarmLabelHeight);
                record->label.setScale (displayScale.load());
                record->label.setVisible (false);
                alarmRecords.push_back (std::move (record));
                startTimer (displayScaleTimer, 10);
            }
            auto& record = *alarmRecords[used];
            record.level = source->getAlarmLevel (a);
            record.colour = source->getColour();
            record.path.setColour (record.colour);
            record.label.setColour (record.colour);
            const auto y = (float) (((double) record.level - level.minimum) / span);
            // The line begins where the label ends, so it does not run through the number.
            record.path.startNewSubPath ((float) alarmLabelWidth / w, y);
            record.path.lineTo (1.0f, y);
            record.label.setText (generalNumber (record.level));
            // Centres the label on its line: at a height of 200, y = 0.5 gives a top of 0.5425 and
            // a bottom of 0.4575, which is 17 pixels.
            record.label.setBounds (0.0f, y + 8.5f / h, (float) alarmLabelWidth / w, y - 8.5f / h);
            record.label.setVisible (true);
        }
    }
}

//==============================================================================
void PlotComponent::setButtonText (IDataSource* source)
{
    // The suffix is wrapped as UTF-8 because a juce::String made from a plain char pointer expects
    // ASCII. A null source leaves the old text.
    if (source != nullptr)
        button.setText (source->getName() + " " + juce::String (juce::CharPointer_UTF8 ("\xe2\x96\xbc")));
}

// Puts the new source's path at the front and makes the markers and button follow it. The grid is
// built here only if it is still empty, as it is after the last source has gone.
void PlotComponent::sourceAdded (IDataSource* source)
{
    source->addListener (this);
    auto path = std::make_unique<CoalescedPath> (*this);
    path->setColour (source->getColour());
    path->setScale (displayScale.load());
    bool gridEmpty = false;
    {
        const juce::ScopedLock sl (pathLock);
        // Null before the context exists; the path then gets its shader in
        // newOpenGLContextCreated.
        path->setShader (shader);
        if (source->getNumPoints() >= 2)
            path->fill (*source, getNumColumns());
        paths.insert (paths.begin(), std::move (path));
        applyLineWidths();
        gridEmpty = grid.isEmpty();
        if (gridEmpty)
            rebuildGrid();
    }
    updateIndicators (source, true);
    rebuildAlarmLines();
    updateCrosshair();
    setButtonText (source);
    context.triggerRepaint();
    if (source->getNumAlarmLevels() > 0)
        startTimer (alarmLinesTimer, 10);
}

// Runs while the array still holds the source: its index finds the matching path, and sources[1]
// is the one that will follow a removed front.
void PlotComponent::sourceRemoved (IDataSource* source)
{
    source->removeListener (this);
    const int index = sources.indexOf (source);
    bool noneLeft = false;
    {
        const juce::ScopedLock sl (pathLock);
        if (index >= 0 && index < (int) paths.size())
        {
            auto path = std::move (paths[(size_t) index]);
            paths.erase (paths.begin() + index);
            path->reset();
            const juce::ScopedLock pending (pendingLock);
            // The path may own OpenGL objects, which can be freed only with the context active, so
            // it is parked here for the render thread. The repaint requested at the end gets it
            // collected.
            pendingDeletions.push_back (std::move (path));
        }
        applyLineWidths();
        noneLeft = paths.empty();
        if (noneLeft)
        {
            grid.clear();
            levelLabels.clear();
            timeLabels.clear();
        }
    }
    if (noneLeft)
    {
        // With no line left there is nothing to hover over or mark. The listener is called after
        // the path lock is released and finds the label lists empty.
        removeBubble();
        crosshair.clear();
        updateIndicators (nullptr, true);
        if (plotListener != nullptr)
            plotListener->axisLabelsChanged();
    }
    else if (index == 0)
    {
        // The next source comes to the front: its markers and its name.
        updateIndicators (sources[1], true);
        setButtonText (sources[1]);
    }
    // Postponed, since a rebuild at this point would still find the leaving source in the array
    // and draw its alarm levels.
    if (source->getNumAlarmLevels() > 0)
        startTimer (alarmLinesTimer, 10);
    context.triggerRepaint();
}

// Must be told before the array itself is reordered, because the old index is needed to find the
// path. Index 2 of A, B, C gives C, A, B; a source already in front moves nothing.
void PlotComponent::sourceBroughtToFront (IDataSource* source)
{
    const int index = sources.indexOf (source);
    {
        const juce::ScopedLock sl (pathLock);
        if (index > 0 && index < (int) paths.size())
        {
            auto path = std::move (paths[(size_t) index]);
            paths.erase (paths.begin() + index);
            paths.insert (paths.begin(), std::move (path));
        }
        applyLineWidths();
    }
    updateIndicators (source, true);
    setButtonText (source);
    if (source->getNumAlarmLevels() > 0)
        startTimer (alarmLinesTimer, 10);
    context.triggerRepaint();
}

// Also comes before the array is rotated: A, B, C becomes B, C, A here, while sources[1] is still
// B, the coming front.
void PlotComponent::sourcesRotated()
{
    {
        const juce::ScopedLock sl (pathLock);
        if (paths.size() < 2)
            return;
        std::rotate (paths.begin(), paths.begin() + 1, paths.end());
        applyLineWidths();
    }
    updateIndicators (sources[1], true);
    setButtonText (sources[1]);
    if (sources[0]->getNumAlarmLevels() > 0)
        startTimer (alarmLinesTimer, 10);
    context.triggerRepaint();
}

// Rows of a live log arrive on the parser's thread, so the crosshair is left to a timer instead of
// being updated here.
void PlotComponent::dataSourceChanged (IDataSource* source)
{
    if (source->getNumPoints() < 2)
        return;
    {
        const juce::ScopedLock sl (pathLock);
        const int index = sources.indexOf (source);
        if (index < 0 || index >= (int) paths.size())
            return;
        // The view has not changed, so the path is not reset first as it is in refillPaths.
        paths[(size_t) index]->fill (*source, getNumColumns());
    }
    // Only the front source has markers. No restart is needed, since new rows do not move the
    // existing ones.
    if (source == sources[0])
        updateIndicators (source, false);
    startTimer (crosshairTimer, 3);
    context.triggerRepaint();
}

//==============================================================================
void PlotComponent::updateCrosshair()
{
    auto* front = sources[0];
    const int w = getWidth();
    // The mouse test keeps a timer that was already running from bringing the crosshair back after
    // mouseExit.
    if (! mouseInside || front == nullptr || front->getNumPoints() < 2 || w <= 0)
        return;

    juce::Point<float> point;
    int index = 0;
    {
        const juce::ScopedLock sl (pathLock);
        const auto duration = timeRange.end - timeRange.start;
        // The mouse position as a time: x = 150 of 600 pixels in a view of 60000 ms is 15000 ms
        // after its start.
        const auto time = timeRange.start + (juce::int64) ((double) duration * mouse.x / (double) w);
        const int count = front->getNumPoints();
        index = front->findIndex (time);
        // Right of the last row the crosshair stays on that row. Between rows at 1000 and 2000 ms
        // with the index on the later one, 1400 steps back (400 is less than 600), while 1500
        // stays.
        if (index >= count)
            index = count - 1;
        else if (index > 0 && time - front->getTime (index - 1) < front->getTime (index) - time)
            --index;   // the nearer of the two; the later one on a tie
        point = mapToPlot (front->getTime (index), front->getValue (index));
    }

    if (plotListener != nullptr)
        plotListener->hoverIndexChanged (index);
    crosshair.clear();
    crosshair.startNewSubPath (0.0f, point.y);
    crosshair.lineTo (1.0f, point.y);
    crosshair.startNewSubPath (point.x, 0.0f);
    crosshair.lineTo (point.x, 1.0f);
    context.triggerRepaint();

    const float pointX = point.x * (float) w;
    // A bubble needs the mouse within the top 8 pixels and less than 4 pixels from the row. One is
    // shown at a time, so moving along an event does not stack them.
    if (bubble == nullptr && mouse.y < 8.0f && (front->getNumOverloads() > 0 || front->getNumLeqResets() > 0)
        && std::abs (pointX - mouse.x) < 4.0f)
    {
        const auto time = front->getTime (index);
        const auto clock = juce::Time (time).formatted (": %H:%M:%S");
        // An overload wins when both events fall on the same row.
        if (front->hasOverloadAt (time))
            showBubble ("Overload" + clock, pointX);
        else if (front->hasLeqResetAt (time))
            showBubble ("Leq Reset" + clock, pointX);
    }
}

void PlotComponent::showBubble (const juce::String& text, float pointX)
{
    // A 4 by 4 pixel target around the point, in screen coordinates: a point at x = 100 gives an
    // area starting at 98.
    const auto area = localAreaToGlobal (juce::Rectangle<int> (juce::roundToInt (pointX) - 2, 0, 4, 4));
    bubbleText = text;
    bubble = createBubbleMessage (text, bubbleMilliseconds, juce::BubbleComponent::above, false, area);
    startTimer (bubbleTimer, bubbleMilliseconds);
}

void PlotComponent::removeBubble()
{
    // Stopped so that a timer left from this bubble cannot remove the next one early.
    stopTimer (bubbleTimer);
    if (auto* shown = bubble.getComponent())
        delete shown;
    bubble = nullptr;
    bubbleText = {};
}

void PlotComponent::mouseMove (const juce::MouseEvent& event)
{
    // Taken before anything else, as updateCrosshair reads the front source and then takes the
    // path lock.
    const juce::ScopedLock sl (*sourceLock);
    mouse = event.position;
    mouseInside = true;
    updateCrosshair();
}

void PlotComponent::mouseExit (const juce::MouseEvent&)
{
    mouseInside = false;
    // An index of -1 means that no row is under the mouse.
    if (plotListener != nullptr)
        plotListener->hoverIndexChanged (-1);
    crosshair.clear();
    context.triggerRepaint();
}

void PlotComponent::buttonClicked (OpenGL::ITextButton*)
{
    if (plotListener != nullptr)
        plotListener->legendRequested ({ getWidth() - 110, 25 });
}

//==============================================================================
void PlotComponent::timerCallback (int timerId)
{
    // Makes each timer fire once. Stopping before the work means a timer started by that work
    // keeps running; starting one that is already pending restarts its countdown, so a burst of
    // changes ends in one update.
    stopTimer (timerId);
    switch (timerId)
    {
        case crosshairTimer:    { const juce::ScopedLock sl (*sourceLock); updateCrosshair(); break; }
        case bubbleTimer:       removeBubble(); break;
        case axisLabelsTimer:   if (plotListener != nullptr) plotListener->axisLabelsChanged(); break;
        case displayScaleTimer: { const juce::ScopedLock sl (*sourceLock); applyDisplayScale(); break; }
        case alarmLinesTimer:   { const juce::ScopedLock sl (*sourceLock); rebuildAlarmLines(); context.triggerRepaint(); break; }
        default: break;
    }
}

void PlotComponent::applyDisplayScale()
{
    // No display is found when the centre lies on none or there are no displays; the scale is then
    // 1.
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (getScreenBounds().getCentre());
    const float scale = display != nullptr ? (float) display->scale : 1.0f;
    const bool changed = displayScale.exchange (scale) != scale;
    button.setScale (scale);
    {
        // This block ends before the path lock is taken below, which keeps the alarm lock from
        // being held while waiting for it.
        const juce::ScopedLock sl (alarmLock);
        for (auto& record : alarmRecords)
            record->label.setScale (scale);
    }
    if (changed)
    {
        // Lines are reduced to the display's pixel columns.
        const juce::ScopedLock sl (pathLock);
        refillPaths();
    }
    context.triggerRepaint();
}

// Moving the window to another display does not move the plot within its parent, so the window
// itself is watched. A plot that is its own top level is not registered with itself.
void PlotComponent::watchTopLevel()
{
    auto* newTopLevel = getTopLevelComponent();
    if (newTopLevel == topLevel.getComponent())
        return;
    if (topLevel != nullptr)
        topLevel->removeComponentListener (this);
    topLevel = newTopLevel;
    if (topLevel != nullptr && topLevel != this)
        topLevel->addComponentListener (this);
}

void PlotComponent::parentHierarchyChanged()
{
    watchTopLevel();
    startTimer (displayScaleTimer, 100);
}

void PlotComponent::componentMovedOrResized (juce::Component&, bool, bool)
{
    // While the window is being dragged each move restarts the countdown, so the scale is read
    // once the movement pauses.
    startTimer (displayScaleTimer, 10);
}

void PlotComponent::placeButton()
{
    const float w = (float) juce::jmax (1, getWidth()), h = (float) juce::jmax (1, getHeight());
    // The edges are left, top, right and bottom as shares of the size, y growing upwards. At 400
    // by 200 they are 0.725, 0.95, 0.975 and 0.875: a box of 100 by 15 pixels, 10 from the right
    // and top.
    button.setBounds ((w - 110.0f) / w, (h - 10.0f) / h, (w - 10.0f) / w, (h - 25.0f) / h);
    const juce::ScopedLock sl (timeWindowLock);
    if (timeWindow != nullptr)
        timeWindow->setHandleSize (16.0f / w, 16.0f / h);
}

// A listener creates the time window or takes over the existing one; null removes it.
void PlotComponent::setTimeWindowListener (ITimeWindow::Listener* listener)
{
    {
        // The shader is read under the path lock, which comes before the time-window lock.
        const juce::ScopedLock pl (pathLock);
        const juce::ScopedLock sl (timeWindowLock);
        if (listener == nullptr)
        {
            if (timeWindow != nullptr)
            {
                timeWindow->attachTo (nullptr);
                // Kept alive for the render thread, which frees its OpenGL objects on the next
                // frame or when the context closes.
                retiredTimeWindow = std::move (timeWindow);
            }
        }
        else if (timeWindow != nullptr)
        {
            timeWindow->setListener (listener);
        }
        else
        {
            // A new window uploads its geometry and handle textures on its first frame.
            timeWindow = std::make_unique<TimeWindow>();
            timeWindow->setListener (listener);
            timeWindow->attachTo (this);
            timeWindow->setShader (shader);
        }
    }
    placeButton();
    context.triggerRepaint();
}

// Both ends are 0 when there is no time window.
std::pair<float, float> PlotComponent::getTimeWindowRange() const
{
    const juce::ScopedLock sl (timeWindowLock);
    return timeWindow != nullptr ? timeWindow->getRange() : std::pair<float, float> { 0.0f, 0.0f };
}

void PlotComponent::setTimeWindowRange (float start, float end)
{
    {
        const juce::ScopedLock sl (timeWindowLock);
        if (timeWindow == nullptr)
            return;
        timeWindow->setRange (start, end);
    }
    context.triggerRepaint();
}

TimeWindow* PlotComponent::getTimeWindow() const
{
    const juce::ScopedLock sl (timeWindowLock);
    return timeWindow.get();
}

void PlotComponent::resized()
{
    // Stored in atomics because the render thread reads the size without a lock.
    width = getWidth();
    height = getHeight();
    placeButton();
    // Before the path lock, since refilling the lines and rebuilding the markers read the sources.
    const juce::ScopedLock sourcesLocked (*sourceLock);
    {
        // The grid's label positions and the lines' pixel columns follow the size.
        const juce::ScopedLock sl (pathLock);
        rebuildGrid();
        refillPaths();
    }
    updateIndicators (sources[0], true);
    rebuildAlarmLines();
    context.triggerRepaint();
}

void PlotComponent::paint (juce::Graphics& g)
{
    // Until the context draws, the plot shows its background.
    if (! contextCreated.load())
        g.fillAll (background);
}

//==============================================================================
void PlotComponent::newOpenGLContextCreated()
{
    // Render thread.
    auto made = std::make_unique<OpenGL::Shader> (context);
    // The shader is made before the lock is taken, so threads waiting for the paths are not held
    // up by its creation.
    const juce::ScopedLock sl (pathLock);
    shader = made.release();
    for (auto& path : paths)
    {
        path->setShader (shader);
        path->newOpenGLContextCreated();
    }
    for (auto* renderer : std::initializer_list<OpenGL::IRenderer*> { &button, &crosshair, &grid })
    {
        renderer->setShader (shader);
        renderer->newOpenGLContextCreated();
    }
    for (auto* indicators : { &overloads, &leqResets })
    {
        indicators->setShader (shader);
        indicators->newOpenGLContextCreated();
    }
    {
        const juce::ScopedLock al (alarmLock);
        for (auto& record : alarmRecords)
        {
            record->path.setShader (shader);
            record->label.setShader (shader);
            record->label.newOpenGLContextCreated();
        }
    }
    {
        const juce::ScopedLock tl (timeWindowLock);
        if (timeWindow != nullptr)
        {
            timeWindow->setShader (shader);
            timeWindow->newOpenGLContextCreated();
        }
    }
    // Set last, after the renderers have their shader; from now on paint leaves the background to
    // OpenGL.
    contextCreated = true;
    // What changed before the context existed is drawn now.
    context.triggerRepaint();
}

// Releases OpenGL objects while the context is still active, but keeps the paths, records and time
// window: a context created later gives them a new shader and they can be drawn again.
void PlotComponent::openGLContextClosing()
{
    // Render thread.
    const juce::ScopedLock sl (pathLock);
    for (auto& path : paths)
    {
        path->openGLContextClosing();
        path->setShader (nullptr);
    }
    {
        const juce::ScopedLock pending (pendingLock);
        for (auto& path : pendingDeletions)
            path->openGLContextClosing();
        pendingDeletions.clear();
    }
    for (auto* renderer : std::initializer_list<OpenGL::IRenderer*> { &button, &crosshair, &grid })
    {
        renderer->openGLContextClosing();
        renderer->setShader (nullptr);
    }
    for (auto* indicators : { &overloads, &leqResets })
    {
        indicators->openGLContextClosing();
        indicators->setShader (nullptr);
    }
    {
        const juce::ScopedLock al (alarmLock);
        for (auto& record : alarmRecords)
        {
            record->path.openGLContextClosing();
            record->label.openGLContextClosing();
            record->path.setShader (nullptr);
            record->label.setShader (nullptr);
        }
    }
    {
        const juce::ScopedLock tl (timeWindowLock);
        for (auto* window : { timeWindow.get(), retiredTimeWindow.get() })
            if (window != nullptr)
            {
                window->openGLContextClosing();
                window->setShader (nullptr);
            }
        retiredTimeWindow.reset();
    }
    // Deleted only after the renderers above have dropped their pointers to it, and set to null so
    // that paths and records made from now on do not pick it up.
    delete shader;
    shader = nullptr;
    contextCreated = false;
}

void PlotComponent::renderOpenGL()
{
    // Render thread.
    const auto scale = (float) context.getRenderingScale();
    // The viewport is in physical pixels: 600 by 200 at a rendering scale of 2 is 1200 by 400.
    glViewport (0, 0, juce::roundToInt (scale * (float) width.load()), juce::roundToInt (scale * (float) height.load()));
    glClearColor (background.getFloatRed(), background.getFloatGreen(), background.getFloatBlue(), 1.0f);
    glClear (GL_COLOR_BUFFER_BIT);
    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Without depth testing, what is drawn later covers what came before, so the order of the
    // calls below is the stacking order.
    glDisable (GL_DEPTH_TEST);
    glDepthMask (GL_FALSE);
    glEnable (GL_LINE_SMOOTH);

    OpenGL::Shader* current = nullptr;
    bool anySource = false;
    {
        const juce::ScopedLock sl (pathLock);
        current = shader;
        if (current == nullptr)
            return;
        current->use();
        current->setModelMatrix (OpenGL::Shader::unitSquareToViewport);
        current->setReadTexture (false);

        glLineWidth (scale);
        grid.renderOpenGL();

        // Runs from the back to index 0, so the front source's line lies on top of the others.
        for (auto i = (int) paths.size(); --i >= 0;)
        {
            glLineWidth ((i == 0 ? frontWidth.load() : otherWidth.load()) * scale);
            paths[(size_t) i]->renderOpenGL();
        }
        anySource = ! paths.empty();

        const juce::ScopedLock pending (pendingLock);
        for (auto& path : pendingDeletions)
        {
            // The context is active here, so the objects of removed lines can be released before
            // the paths are destroyed.
            path->openGLContextClosing();
            path->setShader (nullptr);
        }
        pendingDeletions.clear();
    }

    glLineWidth (otherWidth.load() * scale);
    {
        const juce::ScopedLock sl (alarmLock);
        for (auto& record : alarmRecords)
        {
            if (! record->path.isEmpty())
                record->path.renderOpenGL();
            record->label.renderOpenGL();
        }
    }
    leqResets.renderOpenGL();
    overloads.renderOpenGL();
    if (! crosshair.isEmpty())
        crosshair.renderOpenGL();
    {
        const juce::ScopedLock sl (timeWindowLock);
        if (retiredTimeWindow != nullptr)
        {
            retiredTimeWindow->openGLContextClosing();
            retiredTimeWindow.reset();
        }
        if (timeWindow != nullptr)
            timeWindow->renderOpenGL();
    }
    // The button names the front source, so it is left out when there is none.
    if (anySource)
        button.renderOpenGL();
}
}
