#pragma once

#include "graph/IWidgetListener.h"
#include "traces/CColorF.h"

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>

/** An in-graph widget: a small control that lives inside a plot (a selector with a popup
    menu, a toggle button, a slider handle, a trace-name stack, a settings panel). It is not a
    framework component: it paints itself into an OpenGL texture when its content changes and
    the plot draws that texture as one quad at the widget's place every frame, forwarding
    clicks and hovering to it.

    Values X and Y (with an optional limited range on Y) place a widget on the plot's axes
    when it is positioned by value; layout flags 1 place it at its values, bit 2 at the left
    edge, bit 4 the right, bit 8 the top (the plot's anchors). A value set with notify tells
    the listeners once a run of changes has paused: a 10 ms timer checks whether the interval
    (the time the listeners took last time, at least 20 ms) has passed since the last change.

    Threads: values are set from the message thread, commands and the render thread (a plot
    clamping or dragging a widget); draw and the textures run on the render thread with the
    OpenGL context current, under the plot's lock; listeners are always called on the message
    thread, after every widget lock is released (the render thread takes graph, view, plot and
    then widget locks, so a listener that calls back into any of them must not hold a widget
    lock). */
class IWidget : public juce::Timer
{
public:
    /** Milliseconds of a monotonic clock; tests give their own. */
    using Clock = std::function<juce::int64()>;

    IWidget (const juce::String& name, const juce::String& ownerName);
    ~IWidget() override;

    juce::String getName() const { return name; }
    /** The second name: the plot the widget acts for (shared widgets change it). */
    juce::String getOwnerName() const;
    void setOwnerName (const juce::String& newOwnerName);

    //==============================================================================
    /** The debounced notification (message thread). */
    void timerCallback() override;
    /** Draws the widget's quad at (x, y, z) in the current projection, width and height in its
        units (centred on an axis when asked); rebuilds the texture first when it is marked or
        missing. Render thread. */
    virtual void draw (bool highlighted, float width, float height, float x, float y, float z, bool centreX, bool centreY);
    /** The left edge of the quad draw puts at x with that width: x, or the quad centred on x
        (a slider centres its handle, not its label). */
    virtual float quadLeft (float x, float width, bool centreX) const;
    /** A click at a point of the widget's own image (display-scaled pixels, y down). Message
        thread, no lock held. */
    virtual void clicked (int x, int y, bool flag) = 0;
    /** The mouse came over the widget (true) or left it. */
    virtual void hovered (int x, int y, bool flag) = 0;
    void buildTexture() { renderTexture(); }
    void freeTexture() { deleteTexture(); }
    /** Reads the colours from the look-and-feel again and marks the texture (message thread). */
    virtual void refreshColours() = 0;
    /** Makes the texture when there is none (render thread, context current). */
    virtual void renderTexture() = 0;
    virtual void deleteTexture();

    //==============================================================================
    /** A different value is clamped into a limited range, stored and marked changed; with
        notify the listeners hear of it after the debounce. */
    void setValueX (double value, bool notify);
    void setValueY (double value, bool notify);
    double getValueX() const;
    double getValueY() const;
    /** Limits value Y to minimum..maximum; ignored unless minimum < maximum. */
    void setRangeY (double minimum, double maximum);
    juce::Range<double> getRangeY() const;
    bool isRangeYLimited() const;
    void clearValueX();
    void clearValueY();
    bool isChangedX() const;
    bool isChangedY() const;

    /** A non-empty text is the label's format, shown with value X (and value Y with showY);
        an empty text switches the label off. */
    void setLabel (const juce::String& text, bool showY);
    /** The label formatted with the values it shows; empty without a label. */
    juce::String getLabelText() const;

    void addListener (IWidgetListener* listener);
    void removeListener (IWidgetListener* listener);
    /** Calls every listener now, in order (message thread; no widget lock held while a
        listener runs). */
    void notifyListeners();
    /** Starts or extends the debounce. Any thread. */
    void requestNotify();
    /** The clock the debounce reads (null: the system's millisecond counter). */
    void setClock (Clock clock);
    int getNotifyInterval() const;

    //==============================================================================
    float getWidth() const;
    float getHeight() const;
    void setSize (float width, float height);
    bool isPositionedByValueX() const;
    bool isPositionedByValueY() const;
    void setPositionedByValue (bool byX, bool byY);
    int getLayoutFlags() const;
    void setLayoutFlags (int flags);
    bool isShown() const;
    void setShown (bool on);
    /** A disabled widget still draws but is never hovered, so it takes no clicks or drags. */
    bool isEnabled() const;
    void setEnabled (bool on);
    bool isInverse() const;
    CColorF getColour() const;
    void setColour (const CColorF& colour);
    float getDisplayScale() const;
    void setDisplayScale (float scale);
    /** The texture name drawn now (0 when none), for tests. */
    unsigned int getTextureName() const;

protected:
    /** Paints into an image of the widget's size times the display scale, copies it into a
        power-of-two image and uploads that as a clamped, linearly filtered BGRA texture;
        returns the texture name. Render thread, context current. */
    unsigned int makeTexture (const std::function<void (juce::Graphics&)>& paint, bool scaled = true);
    /** The quad of draw with that texture (premultiplied images: the colour is white unless
        keepColour). */
    void drawQuad (unsigned int textureName, float width, float height, float x, float y, float z,
                   bool centreX, bool centreY, bool keepColour) const;
    static bool isTexture (unsigned int textureName);
    static void deleteTextureName (unsigned int& textureName);
    /** The texture the quad shows (a crop button has three). */
    virtual unsigned int textureFor (bool highlighted) const;
    void markForRebuild();
    /** The text and symbol colour: white when drawn inverted, else the widget colour. */
    juce::Colour textColour() const;

    mutable juce::CriticalSection valueLock;   // values, ranges, label, listeners, geometry
    mutable juce::CriticalSection widgetLock;  // texture and texts of the widget class
    unsigned int texture = 0;
    bool rebuildMark = false;
    bool inverse = false;
    bool keepsCallerColour = false;
    // The part of the last made texture the image fills (a power-of-two texture is larger).
    juce::Point<float> textureExtent { 1.0f, 1.0f };

private:
    void setValue (double& value, bool& changed, double newValue, bool limited, juce::Range<double> range, bool notify);
    juce::int64 now() const;

    const juce::String name;
    juce::String ownerName;
    juce::CriticalSection timerLock;
    float width = 0.0f, height = 0.0f;
    bool byValueX = true, byValueY = true;
    bool changedX = false, changedY = false;
    double valueX = 0.0, valueY = 0.0;
    bool rangeXLimited = false, rangeYLimited = false;
    juce::Range<double> rangeX, rangeY;
    int layoutFlags = 1;
    juce::Array<IWidgetListener*> listeners;
    juce::int64 requestTime = 0;
    int notifyInterval = 20;
    bool shown = true;
    bool enabled = true;
    CColorF colour;
    bool labelEnabled = false, labelShowsX = false, labelShowsY = false;
    juce::String labelText;
    float displayScale = 1.0f;
    Clock clock;

    JUCE_DECLARE_NON_COPYABLE (IWidget)
};
