#pragma once

#include "ui/spl/OpenGLPath.h"
#include "ui/spl/SPLHistoryDataSource.h"

namespace SPLHistory
{
/** One source's line in a plot, drawn with what its pixels need: a frame costs what its pixels
    cost, not the length of the log.

    Points are converted once, as they arrive, into the pixel column they land in. A column with
    one or two points draws them as they are, as a line from the previous column's last point,
    so a log with fewer points than columns is drawn point by point. A column with more points
    draws one vertical span instead, through the column's centre from its lowest to its highest
    point and half the line's width beyond either (a line of that width swept through the
    column); it reaches the previous column's last point when that column is a span too, else
    a line joins them. Spans are drawn without smoothing (a software renderer rasterises them
    natively, and a column-wide vertical line has no edge to smooth), lines as the plot sets
    them: a dense log so costs one plain line a column.

    Only the last column's shapes change when a point joins it. Of the points left of the view
    only the last is kept, of those right of it only the first: the lines into and out of the
    view. */
class CoalescedPath : public OpenGL::IRenderer
{
public:
    /** Maps a point into the plot's 0..1 square (x right, y up). */
    class Delegate
    {
    public:
        virtual ~Delegate() = default;
        virtual juce::Point<float> mapToPlot (juce::int64 time, float value) = 0;
    };

    explicit CoalescedPath (Delegate& delegate);

    void newOpenGLContextCreated() override {}
    /** Render thread: the lines, then the spans (unsmoothed; opaque ones without blending). */
    void renderOpenGL() override;
    void openGLContextClosing() override;
    void setShader (OpenGL::IShader* shader) override;
    void setScale (float newScale) override { scale = newScale; }
    void releaseBuffers() override;

    void setColour (juce::Colour colour);
    /** The line's width and one pixel, in plot units along a column: spans reach half the
        width beyond their points. A change redraws the converted columns (the source is not
        read again). The caller holds the plot's path lock. */
    void setLineWidth (float width, float pixel);
    /** Converts the source's points from the first one not converted yet, into a plot of that
        many pixel columns. The caller holds the plot's path lock. */
    void fill (const IDataSource& source, int columns);
    /** Empties the line (the next fill starts from the first point). */
    void reset();
    /** The points already converted. */
    int getNumPoints() const { return converted; }
    int getNumVertices() const { return path.getNumVertices() + spans.getNumVertices(); }
    /** The lines between points, and the dense columns' vertical spans (a line each). */
    OpenGL::Path& getPath() { return path; }
    OpenGL::Path& getSpans() { return spans; }

private:
    struct Column
    {
        int index;
        juce::Point<float> first, last, lowest, highest;
        int count;
        /** More points than a line shows point by point: drawn as a span. */
        bool isBand() const { return count > 2; }
    };

    void add (juce::Point<float> point);
    /** Draws the column after previous (null for the first). */
    void emitColumn (const Column* previous, const Column& column);
    /** A line to the point from where the previous column or the point left of the view ends. */
    void joinTo (const Column* previous, juce::Point<float> point);
    /** Draws every converted column again. */
    void rebuild();

    Delegate& delegate;
    OpenGL::Path path, spans;
    float scale = 1.0f;
    float lineWidth = 0.0f, pixelHeight = 0.0f;
    int numColumns = 1;
    int converted = 0;
    bool hasBefore = false, hasAfter = false;
    juce::Point<float> before, after;
    std::vector<Column> columns;
    // The vertex counts of both paths before the last column's shapes.
    int lastColumnStart = 0, lastColumnSpansStart = 0;
};
}
