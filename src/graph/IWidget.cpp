/*
 * Stores a plot widget's values, label, geometry and texture, and passes value changes on to
 * listeners once they pause. A value setter asked to notify calls requestNotify, which starts the
 * timer; timerCallback waits for the pause and then goes through notifyListeners. For drawing,
 * draw rebuilds a marked or missing texture through the subclass's renderTexture, then hands it to
 * drawQuad. The locks nest in one order, widgetLock, then valueLock, then timerLock, so code
 * holding a later one must release it before taking an earlier one.
 */
#include "graph/IWidget.h"

#include "dsp/NumericHelpers.h"
#include "graph/ImageTexture.h"

#include <juce_opengl/juce_opengl.h>


using namespace juce::gl;

namespace
{
// How often a pending request is looked at, so a pause can be noticed up to about one period late.
constexpr int debouncePeriodMs = 10;
constexpr int minimumIntervalMs = 20;
}

IWidget::IWidget (const juce::String& widgetName, const juce::String& owner)
    : name (widgetName), ownerName (owner)
{
}

IWidget::~IWidget()
{
    // The timer has to stop while the locks and the listener list that its callback uses still
    // exist; the base class destructor would run after they are gone.
    stopTimer();
}

juce::String IWidget::getOwnerName() const { const juce::ScopedLock sl (valueLock); return ownerName; }
void IWidget::setOwnerName (const juce::String& newOwnerName) { const juce::ScopedLock sl (valueLock); ownerName = newOwnerName; }

juce::int64 IWidget::now() const
{
    return clock != nullptr ? clock() : (juce::int64) juce::Time::getMillisecondCounter();
}

void IWidget::setClock (Clock newClock)
{
    const juce::ScopedLock sl (timerLock);
    clock = std::move (newClock);
}

int IWidget::getNotifyInterval() const
{
    const juce::ScopedLock sl (timerLock);
    return notifyInterval;
}

//==============================================================================
void IWidget::setValue (double& value, bool& changed, double newValue, bool limited, juce::Range<double> range, bool notify)
{
    // Under the value lock.
    if (newValue == value)
        return;
    changed = true;
    // With a range of 0 to 10, a new value of 15 is stored as 10. The flag above stays set until
    // the value is cleared.
    value = limited ? range.clipValue (newValue) : newValue;
    if (notify)
        requestNotify();
}

void IWidget::setValueX (double value, bool notify)
{
    const juce::ScopedLock sl (valueLock);
    setValue (valueX, changedX, value, rangeXLimited, rangeX, notify);
}

void IWidget::setValueY (double value, bool notify)
{
    const juce::ScopedLock sl (valueLock);
    setValue (valueY, changedY, value, rangeYLimited, rangeY, notify);
}

double IWidget::getValueX() const { const juce::ScopedLock sl (valueLock); return valueX; }
double IWidget::getValueY() const { const juce::ScopedLock sl (valueLock); return valueY; }

void IWidget::setRangeY (double minimum, double maximum)
{
    const juce::ScopedLock sl (valueLock);
    // Written as a negation so that a NaN bound is turned away along with equal or reversed ones.
    // The value already stored is not clamped here; the range applies from the next differing
    // value set.
    if (! (minimum < maximum))
        return;
    rangeYLimited = true;
    rangeY = { minimum, maximum };
}

juce::Range<double> IWidget::getRangeY() const { const juce::ScopedLock sl (valueLock); return rangeY; }
bool IWidget::isRangeYLimited() const { const juce::ScopedLock sl (valueLock); return rangeYLimited; }

// Goes back to 0 without telling the listeners and without looking at the range.
void IWidget::clearValueX() { const juce::ScopedLock sl (valueLock); valueX = 0.0; changedX = false; }
void IWidget::clearValueY() { const juce::ScopedLock sl (valueLock); valueY = 0.0; changedY = false; }
bool IWidget::isChangedX() const { const juce::ScopedLock sl (valueLock); return changedX; }
bool IWidget::isChangedY() const { const juce::ScopedLock sl (valueLock); return changedY; }

void IWidget::setLabel (const juce::String& text, bool showY)
{
    const juce::ScopedLock sl (valueLock);
    if (text.isEmpty())
    {
        labelEnabled = labelShowsX = labelShowsY = false;
        labelText.clear();
        return;
    }
    labelEnabled = labelShowsX = true;
    labelShowsY = showY;
    // The text is kept as a printf format, not as finished text, so it needs a floating-point
    // conversion for each value shown, X before Y.
    labelText = text;
}

juce::String IWidget::getLabelText() const
{
    const juce::ScopedLock sl (valueLock);
    if (! labelEnabled || labelText.isEmpty())
        return {};
    // For example "%.0f Hz, %.1f dB" with X = 1000 and Y = -6 gives "1000 Hz, -6.0 dB".
    if (labelShowsX && labelShowsY)
        return juce::String::formatted (labelText, valueX, valueY);
    if (labelShowsX)
        return juce::String::formatted (labelText, valueX);
    if (labelShowsY)
        return juce::String::formatted (labelText, valueY);
    return labelText;
}

//==============================================================================
void IWidget::addListener (IWidgetListener* listener)
{
    if (listener == nullptr)
        return;
    const juce::ScopedLock sl (valueLock);
    // Duplicates are not filtered: a listener added twice is called twice in each round, and one
    // removeListener call takes out both entries.
    listeners.add (listener);
}

void IWidget::removeListener (IWidgetListener* listener)
{
    const juce::ScopedLock sl (valueLock);
    listeners.removeAllInstancesOf (listener);
}

void IWidget::notifyListeners()
{
    // The list is copied and the listeners called with no lock held: a listener may call
    // into the view, a plot or the data manager, whose locks the render thread takes before
    // this widget's.
    juce::Array<IWidgetListener*> toCall;
    {
        const juce::ScopedLock sl (valueLock);
        toCall = listeners;
    }
    for (auto* listener : toCall)
        listener->widgetChanged (this);
}

// Can run with valueLock held, as it does from setValue, so nothing in here may take valueLock's
// predecessor widgetLock or call a listener.
void IWidget::requestNotify()
{
    const juce::ScopedLock sl (timerLock);
    // Zero means nothing is pending, so only the first change of a run starts the timer. Later
    // changes just move requestTime forward, which postpones the notification.
    if (requestTime == 0)
        startTimer (debouncePeriodMs);
    requestTime = now();
}

void IWidget::timerCallback()
{
    {
        const juce::ScopedLock sl (timerLock);
        if (requestTime == 0)
        {
            stopTimer();
            return;
        }
        // With the last change at 1000 and an interval of 20, ticks at 1010 and 1020 still wait
        // and one at 1030 goes on.
        if (now() - requestTime <= notifyInterval)
            return;
        // Cleared before the listeners run, so that a value changed by a listener counts as a new
        // request and starts the timer again.
        requestTime = 0;
        stopTimer();
    }
    // From here timerLock is free: notifyListeners takes valueLock, while setValue takes timerLock
    // with valueLock held, and holding both in opposite orders could deadlock.
    const auto started = now();
    notifyListeners();
    const juce::ScopedLock sl (timerLock);
    // Slow listeners stretch the next pause: a round of 150 ms makes the next interval 150, while
    // one of 5 ms leaves it at 20.
    notifyInterval = juce::jmax (minimumIntervalMs, (int) (now() - started));
}

//==============================================================================
float IWidget::getWidth() const { const juce::ScopedLock sl (valueLock); return width; }
float IWidget::getHeight() const { const juce::ScopedLock sl (valueLock); return height; }
void IWidget::setSize (float w, float h) { const juce::ScopedLock sl (valueLock); width = w; height = h; }
bool IWidget::isPositionedByValueX() const { const juce::ScopedLock sl (valueLock); return byValueX; }
bool IWidget::isPositionedByValueY() const { const juce::ScopedLock sl (valueLock); return byValueY; }
void IWidget::setPositionedByValue (bool x, bool y) { const juce::ScopedLock sl (valueLock); byValueX = x; byValueY = y; }
int IWidget::getLayoutFlags() const { const juce::ScopedLock sl (valueLock); return layoutFlags; }
void IWidget::setLayoutFlags (int flags) { const juce::ScopedLock sl (valueLock); layoutFlags = flags; }
bool IWidget::isShown() const { const juce::ScopedLock sl (valueLock); return shown; }
void IWidget::setShown (bool on) { const juce::ScopedLock sl (valueLock); shown = on; }
bool IWidget::isEnabled() const { const juce::ScopedLock sl (valueLock); return enabled; }
void IWidget::setEnabled (bool on) { const juce::ScopedLock sl (valueLock); enabled = on; }
bool IWidget::isInverse() const { return inverse; }
CColorF IWidget::getColour() const { const juce::ScopedLock sl (valueLock); return colour; }
float IWidget::getDisplayScale() const { const juce::ScopedLock sl (valueLock); return displayScale; }
unsigned int IWidget::getTextureName() const { const juce::ScopedLock sl (widgetLock); return textureFor (false); }

void IWidget::setColour (const CColorF& newColour)
{
    const juce::ScopedLock sl (valueLock);
    // Only the stored colour changes; a texture already painted keeps its look until it is
    // rebuilt.
    colour = newColour;
}

void IWidget::setDisplayScale (float scale)
{
    {
        const juce::ScopedLock sl (valueLock);
        if (scale <= 0.0f || scale == displayScale)
            return;
        displayScale = scale;
    }
    // Called after the block has released valueLock, because draw takes widgetLock first and
    // valueLock inside it.
    markForRebuild();
}

void IWidget::markForRebuild()
{
    const juce::ScopedLock sl (widgetLock);
    rebuildMark = true;
}

juce::Colour IWidget::textColour() const
{
    // White works with the inverse blend in drawQuad: over a background of 0.25 it gives 1 - 0.25
    // = 0.75, while empty pixels leave the background as it was.
    return inverse ? juce::Colours::white : getColour().toPixelARGB();
}

//==============================================================================
unsigned int IWidget::textureFor (bool) const { return texture; }

bool IWidget::isTexture (unsigned int textureName)
{
    // Asking OpenGL as well as testing for 0 catches a name the current context does not know, so
    // draw then makes the texture anew.
    return textureName != 0 && glIsTexture (textureName) == GL_TRUE;
}

void IWidget::deleteTextureName (unsigned int& textureName)
{
    // Without a current context there is nothing to issue the delete to, so the name is simply
    // forgotten.
    if (textureName != 0 && juce::OpenGLContext::getCurrentContext() != nullptr)
        glDeleteTextures (1, &textureName);
    textureName = 0;
}

void IWidget::deleteTexture()
{
    // The lock is re-entrant, which lets draw call this while already holding it.
    const juce::ScopedLock sl (widgetLock);
    deleteTextureName (texture);
}

void IWidget::draw (bool highlighted, float w, float h, float x, float y, float z, bool centreX, bool centreY)
{
    const juce::ScopedLock sl (widgetLock);
    if (! isShown())
        return;
    if (rebuildMark || ! isTexture (textureFor (highlighted)))
    {
        rebuildMark = false;
        // The old texture goes first because renderTexture makes one only when there is none.
        deleteTexture();
        renderTexture();
    }
    drawQuad (textureFor (highlighted), w, h, x, y, z, centreX, centreY, keepsCallerColour);
}

float IWidget::quadLeft (float x, float width, bool centreX) const
{
    // Must match the shift in drawQuad: x = 100 with width 30 gives a left edge of 85 when
    // centred.
    return centreX ? x - width / 2.0f : x;
}

void IWidget::drawQuad (unsigned int textureName, float w, float h, float x, float y, float z,
                        bool centreX, bool centreY, bool keepColour) const
{
    if (centreX)
        x -= w / 2.0f;
    if (centreY)
        y -= h / 2.0f;
    glShadeModel (GL_SMOOTH);
    // Saves the caller's blend switch and blend function for the pop at the end. Shade model,
    // texture switch and current colour are not in this group, so they are left flat, off and
    // possibly white.
    glPushAttrib (GL_COLOR_BUFFER_BIT);
    glEnable (GL_BLEND);
    // The images are premultiplied by alpha (the framework's ARGB), hence one for the source.
    if (inverse)
        glBlendFunc (GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR);
    else
        glBlendFunc (GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (! keepColour)
        glColor4f (1.0f, 1.0f, 1.0f, 1.0f);
    glEnable (GL_TEXTURE_2D);
    glBindTexture (GL_TEXTURE_2D, textureName);
    glBegin (GL_QUADS);
    // The image fills the texture's top-left part; its first row is the quad's top.
    const float u = textureExtent.x, v = textureExtent.y;
    // The image's first row lies at texture coordinate 0 and is put at y + h, so this expects a
    // projection whose y grows upwards.
    glTexCoord2f (0.0f, v); glVertex3f (x, y, z);
    glTexCoord2f (u, v);    glVertex3f (x + w, y, z);
    glTexCoord2f (u, 0.0f); glVertex3f (x + w, y + h, z);
    glTexCoord2f (0.0f, 0.0f); glVertex3f (x, y + h, z);
    glEnd();
    glBindTexture (GL_TEXTURE_2D, 0);
    glDisable (GL_TEXTURE_2D);
    glDisable (GL_BLEND);
    glShadeModel (GL_FLAT);
    glPopAttrib();
}

unsigned int IWidget::makeTexture (const std::function<void (juce::Graphics&)>& paint, bool scaled)
{
    const float s = scaled ? getDisplayScale() : 1.0f;
    const float w = getWidth(), h = getHeight();
    // Rounds to the nearest pixel and keeps at least one: width 50 at scale 1.25 gives 62.5, hence
    // 63 pixels in a texture 64 wide.
    const int imageWidth = juce::jmax (1, (int) (w * s + 0.5f)), imageHeight = juce::jmax (1, (int) (h * s + 0.5f));
    const int textureWidth = (int) nextPowerOfTwo ((unsigned) imageWidth);
    const int textureHeight = (int) nextPowerOfTwo ((unsigned) imageHeight);

    juce::Image content (juce::Image::ARGB, imageWidth, imageHeight, true);
    {
        juce::Graphics g (content);
        // The graphics context carries no scaling, so the paint function has to work in scaled
        // pixels itself.
        paint (g);
    }
    juce::Image image (juce::Image::ARGB, textureWidth, textureHeight, true);
    {
        juce::Graphics g (image);
        g.drawImageAt (content, 0, 0);
    }
    // A 100 by 20 image in a 128 by 32 texture gives 0.78125 and 0.625. There is one extent per
    // widget, so textures it switches between need the same proportions.
    textureExtent = { (float) imageWidth / (float) textureWidth, (float) imageHeight / (float) textureHeight };
    // Starting from 0 makes the upload create a new name, which the caller then owns and has to
    // delete.
    unsigned int textureName = 0;
    uploadImageTexture (textureName, image);
    return textureName;
}
