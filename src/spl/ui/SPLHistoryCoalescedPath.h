#pragma once

#include "spl/ui/OpenGLPath.h"
#include "spl/ui/SPLHistoryDataSource.h"

namespace SPLHistory
{
/** One source's line in a plot, drawn with at most two vertices per pixel column: a frame costs
    what its pixels cost, not the length of the log.

    Points are converted once, as they arrive: each new point lands in its pixel column; a column
    with one point draws that point, a column with more draws its lowest and its highest point
    in the order they came (two points of a column are both drawn, so a log with fewer points
    than columns is drawn point by point). Only the last column's vertices change when a point
    joins it. Of the points left of the view only the last is kept, of those right of it only
    the first: the lines into and out of the view. */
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

    void newOpenGLContextCreated() override { path.newOpenGLContextCreated(); }
    void renderOpenGL() override { path.renderOpenGL(); }
    void openGLContextClosing() override { path.openGLContextClosing(); }
    void setShader (OpenGL::IShader* shader) override { path.setShader (shader); }
    void setScale (float newScale) override { scale = newScale; }
    void releaseBuffers() override { path.releaseBuffers(); }

    void setColour (juce::Colour colour) { path.setColour (colour); }
    /** Converts the source's points from the first one not converted yet, into a plot of that
        many pixel columns. The caller holds the plot's path lock. */
    void fill (const IDataSource& source, int columns);
    /** Empties the line (the next fill starts from the first point). */
    void reset();
    /** The points already converted. */
    int getNumPoints() const { return converted; }
    int getNumVertices() const { return path.getNumVertices(); }
    OpenGL::Path& getPath() { return path; }

private:
    struct Column
    {
        int index;
        juce::Point<float> lowest, highest;
        bool lowestFirst;
        int count;
    };

    void add (juce::Point<float> point, int columns);
    void emit (juce::Point<float> point);
    void emitLastColumn();

    Delegate& delegate;
    OpenGL::Path path;
    float scale = 1.0f;
    int converted = 0;
    bool hasAfter = false;
    std::vector<Column> columns;
    int lastColumnStart = 0;   // the path's vertex count before the last column's vertices
};
}
