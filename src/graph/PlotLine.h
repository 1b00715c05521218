#pragma once

#include <vector>

/** A curve of many points reduced to what a screen can show: within each pixel column only
    the highest and the lowest point are kept, so a frame draws at most two vertices per column
    whatever the number of points. Points are added in ascending x (normalised plot units);
    a point is emitted when its x lies more than one pixel beyond the last emitted x, or when
    the curve ends or breaks, as the column's maximum and (when it differs) minimum.

    The vertices are kept in arrays reused from frame to frame and drawn as line strips (or
    points) in one call per strip. Render thread only. */
class PlotLine
{
public:
    /** The point of a column's maximum: what readouts and peaks are taken from. */
    struct Point
    {
        int index = -1;
        float x = 0.0f;
        float y = 0.0f;
    };

    /** Starts a new curve with the width of one pixel in x units. */
    void begin (float pixelWidth);
    /** Adds a point; true when a column was emitted, its maximum in emitted. */
    bool add (int index, float x, float y, Point& emitted);
    /** Emits what is pending (true when something was). */
    bool flush (Point& emitted);
    /** Ends the current strip; the next point starts a new one. */
    void breakStrip();
    /** A vertex of its own (bars, reference lines): no reduction. */
    void addVertex (float x, float y);

    /** Draws every strip with the current colour and line width: GL_LINE_STRIP, GL_POINTS, ... */
    void draw (unsigned int mode) const;

    int getVertexCount() const { return (int) vertices.size() / 2; }
    bool isEmpty() const { return vertices.empty(); }

private:
    bool emit (Point& emitted);

    std::vector<float> vertices;     // x, y pairs
    std::vector<int> stripStarts;    // first vertex of every strip
    bool stripOpen = false;
    float pixel = 0.0f;
    float lastEmittedX = 0.0f;
    bool anyEmitted = false;
    bool pending = false;
    float pendingX = 0.0f, maxY = 0.0f, minY = 0.0f;
    int maxIndex = -1;
};

// Called for every point of a curve: inline.
inline bool PlotLine::add (int index, float x, float y, Point& emitted)
{
    if (! pending)
    {
        pending = true;
        maxY = minY = y;
        maxIndex = index;
    }
    else
    {
        if (y > maxY)
        {
            maxY = y;
            maxIndex = index;
        }
        if (y < minY)
            minY = y;
    }
    pendingX = x;
    if (anyEmitted && x <= lastEmittedX + pixel)
        return false;
    return emit (emitted);
}
