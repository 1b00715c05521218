#pragma once

#include "ui/spl/OpenGLRenderer.h"

#include <vector>

namespace OpenGL
{
/** Lines and filled ellipses in one colour. */
class IPath : public IRenderer
{
public:
    /** True unless a line or an ellipse was added. */
    virtual bool isEmpty() const = 0;
    /** Moves to the point without drawing. */
    virtual void startNewSubPath (float x, float y) = 0;
    /** A line from the last point to this one. */
    virtual void lineTo (float x, float y) = 0;
    /** A filled ellipse: a fan of a centre and 100 points on the rim (the last on the first). */
    virtual void addEllipse (float cx, float cy, float rx, float ry) = 0;
    /** Empties the geometry; the buffer names stay for reuse. */
    virtual void clear() = 0;
    virtual void setColour (juce::Colour colour) = 0;
};

/** A path kept as vertices with line-index pairs and fan-index groups of 101, uploaded to three
    buffer objects on the first frame after a change. Its buffers belong to the context that
    drew it: releaseBuffers hands them to a pending list that openGLContextClosing frees. */
class Path : public IPath
{
public:
    Path() = default;
    ~Path() override = default;

    void newOpenGLContextCreated() override {}
    /** Render thread. Draws nothing with fewer than two vertices or without a shader. */
    void renderOpenGL() override;
    /** Render thread: frees every buffer of this path. */
    void openGLContextClosing() override;
    void setShader (IShader* shader) override;
    void setScale (float scale) override;
    void releaseBuffers() override;

    bool isEmpty() const override;
    void startNewSubPath (float x, float y) override;
    void lineTo (float x, float y) override;
    void addEllipse (float cx, float cy, float rx, float ry) override;
    void clear() override;
    void setColour (juce::Colour colour) override;

    juce::Colour getColour() const;
    int getNumVertices() const;
    std::vector<Vertex> getVertices() const;
    /** Keeps the first vertices and the lines and ellipses among them: an owner that redraws
        the end of a growing line changes only its tail. */
    void truncate (int numVertices);

    static constexpr int verticesPerEllipse = 101;

private:
    void appendVertex (float x, float y);

    mutable juce::CriticalSection lock;
    IShader* shader = nullptr;
    float scale = 1.0f;
    std::vector<Vertex> vertices;
    std::vector<GLuint> lineIndices, fanIndices;
    juce::Colour colour;
    // 0 while none exists.
    GLuint vertexBuffer = 0, lineBuffer = 0, fanBuffer = 0;
    bool dirty = true;
    std::vector<GLuint> pendingDeletions;
};
}
