#pragma once

/** A rectangle of the OpenGL surface in window pixels; y counts from the bottom of the
    surface, as OpenGL does. Base of the plots and of the cursor-readout strip. Plain values,
    no lock: the owner guards them. */
class CViewport
{
public:
    virtual ~CViewport() = default;

    virtual void setX (float newX) { x = newX; }
    virtual void setY (float newY) { y = newY; }
    virtual float getX() const { return x; }
    virtual float getY() const { return y; }
    virtual float getWidth() const { return width; }
    virtual float getHeight() const { return height; }
    virtual void setWidth (float newWidth) { width = newWidth; }
    virtual void setHeight (float newHeight) { height = newHeight; }

private:
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
};
