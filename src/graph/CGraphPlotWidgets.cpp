// The plot's in-graph widgets: slots and list, placement by value or anchor, picking the
// widget under the mouse in OpenGL selection mode, hover lines and texts, dragging, and the
// change messages that move the sliders.

#include "graph/CGraphPlot.h"

#include "graph/COpenGLText.h"
#include "graph/CWidgetCbo.h"
#include "app/Numbers.h"

#include <juce_opengl/juce_opengl.h>

#include <cmath>
#include <limits>

using namespace juce::gl;

//==============================================================================
void CGraphPlot::addWidget (std::shared_ptr<IWidget> widget, int role)
{
    if (widget == nullptr)
        return;
    // The lock is a JUCE critical section, which the thread holding it may enter again, so
    // makeHistogramSelector can call this with the lock already held.
    const juce::ScopedLock sl (lock);
    widget->setDisplayScale (displayScale);
    // The coherence slider goes into its slot alone, not into the list, which is why the passes
    // over widgets handle it separately.
    if (role == coherenceBlankingRole)
    {
        widgetSlots[(size_t) role] = std::move (widget);
        return;
    }
    // Roles above the coherence one, up to traceStackRole, are held both in a slot and in the
    // list. Other roles, such as the 0 of the histogram selector, go into the list only.
    if (role > coherenceBlankingRole && role <= traceStackRole)
        widgetSlots[(size_t) role] = widget;
    widgets.push_back (std::move (widget));
}

// The placements hold raw pointers, so they must go together with the widgets: a new widget could
// otherwise get an old address and be picked by a quad that is not its own.
void CGraphPlot::clearWidgets()
{
    const juce::ScopedLock sl (lock);
    widgets.clear();
    for (auto& slot : widgetSlots)
        slot.reset();
    hoveredWidget.reset();
    widgetPlacements.clear();
}

// Returns the first match, the coherence slider before the list, or null when no widget has the
// name. The shared pointer keeps the widget alive after the lock is released, which
// setWidgetListener relies on.
std::shared_ptr<IWidget> CGraphPlot::findWidget (const juce::String& widgetName) const
{
    const juce::ScopedLock sl (lock);
    if (const auto& slider = widgetSlots[coherenceBlankingRole]; slider != nullptr && slider->getName() == widgetName)
        return slider;
    for (const auto& widget : widgets)
        if (widget->getName() == widgetName)
            return widget;
    return nullptr;
}

// Role 0 and any index outside the slot array give null, the same answer as an empty slot.
std::shared_ptr<IWidget> CGraphPlot::getWidgetInSlot (int role) const
{
    const juce::ScopedLock sl (lock);
    return role > 0 && role < (int) widgetSlots.size() ? widgetSlots[(size_t) role] : nullptr;
}

bool CGraphPlot::setWidgetListener (IWidgetListener* listener, const juce::String& widgetName)
{
    if (auto widget = findWidget (widgetName))
    {
        widget->addListener (listener);
        return true;
    }
    return false;
}

std::shared_ptr<CWidgetCbo> CGraphPlot::getHistogramSelector() const
{
    const juce::ScopedLock sl (lock);
    return histogramSelector;
}

void CGraphPlot::makeHistogramSelector()
{
    // Under the lock, message thread.
    juce::StringArray items;
    // Two prefixes times seven metrics give 14 entries, from "Oct RT60" to "1/3 C80".
    // widgetChanged searches these texts for the metric, so renaming an entry can change what it
    // selects.
    for (const char* prefix : { "Oct ", "1/3 " })
        for (const char* metric : { "RT60", "EDT", "D/R", "C10", "C35", "C50", "C80" })
            items.add (juce::String (prefix) + metric);
    histogramSelector = std::make_shared<CWidgetCbo> ("IRHistogram", name);
    histogramSelector->setItems (items);
    histogramSelector->addListener (this);
    addWidget (histogramSelector, 0);
    setHistogramMetric (histogramMetric);
}

void CGraphPlot::widgetChanged (IWidget* widget)
{
    // Message thread, no widget lock held.
    const auto selector = getHistogramSelector();
    if (selector == nullptr || widget != selector.get())
        return;
    // Only the metric part of the text counts, not the prefix: "1/3 EDT" gives 1, "Oct C50" gives
    // 0.
    const auto text = selector->getSelectedText();
    const int metric = text.contains ("RT60") || text.contains ("EDT") ? 1 : 0;
    if (metric != getHistogramMetric())
        setHistogramMetric (metric);
}

void CGraphPlot::changeMessageReceived (const CChangeMsg& message)
{
    if (message.getKind() != 2)
        return;
    const juce::ScopedLock sl (lock);
    // One message moves at most one slider: the loop ends at the first known key whose slot is
    // filled. A known key with an empty slot is passed over and the search goes on.
    for (const auto& [key, value] : message.getProperties())
    {
        if (key == "CohBlanking" && widgetSlots[coherenceBlankingRole] != nullptr)
        {
            widgetSlots[coherenceBlankingRole]->setValueY (value.getDoubleValue(), false);
            return;
        }
        if (key == "SpectroMin" && widgetSlots[spectroMinRole] != nullptr)
        {
            widgetSlots[spectroMinRole]->setValueY (value.getDoubleValue(), true);
            return;
        }
        if (key == "SpectroMax" && widgetSlots[spectroMaxRole] != nullptr)
        {
            widgetSlots[spectroMaxRole]->setValueY (value.getDoubleValue(), true);
            return;
        }
    }
}

//==============================================================================
void CGraphPlot::buildWidgetTextures()
{
    const juce::ScopedLock sl (lock);
    for (const auto& widget : widgets)
        widget->buildTexture();
    if (widgetSlots[coherenceBlankingRole] != nullptr)
        widgetSlots[coherenceBlankingRole]->buildTexture();
}

void CGraphPlot::releaseGraphicsResources()
{
    const juce::ScopedLock sl (lock);
    for (const auto& widget : widgets)
        widget->freeTexture();
    if (widgetSlots[coherenceBlankingRole] != nullptr)
        widgetSlots[coherenceBlankingRole]->freeTexture();
    labelText = plotText = nullptr;
    spectroTexture.release();
    // The key is reset along with the texture, so that it cannot go on describing one that has
    // been released.
    spectroTextureKey = {};
}

void CGraphPlot::refreshWidgetColours()
{
    const juce::ScopedLock sl (lock);
    for (const auto& widget : widgets)
        widget->refreshColours();
    if (widgetSlots[coherenceBlankingRole] != nullptr)
        widgetSlots[coherenceBlankingRole]->refreshColours();
}

std::shared_ptr<IWidget> CGraphPlot::getHoveredWidget() const
{
    const juce::ScopedLock sl (lock);
    return hoveredWidget;
}

double CGraphPlot::getSelectionPassMs() const
{
    const juce::ScopedLock sl (lock);
    return selectionPassMs;
}

juce::String CGraphPlot::getHoveredWidgetText() const
{
    const juce::ScopedLock sl (lock);
    return hoveredText;
}

// The bounds are those of the last drawn frame, in window pixels with the display scale, y up. A
// widget that was not drawn then has no placement and gives an empty rectangle.
juce::Rectangle<float> CGraphPlot::getWidgetBounds (const IWidget& widget) const
{
    const juce::ScopedLock sl (lock);
    for (const auto& placement : widgetPlacements)
        if (placement.widget == &widget)
            return placement.bounds;
    return {};
}

//==============================================================================
GLTransform CGraphPlot::coherenceTransform() const
{
    // The top band of the data area, y from 0 to 100 % coherence.
    const float s = displayScale;
    // With an inner bottom of 40, an inner height of 400 and a share of 0.25, the band is 100 high
    // and starts at 340, before the display scale is applied.
    const float bandHeight = innerHeight() * coherenceShare;
    GLTransform band;
    band.setOrtho (innerLeft() * s, (innerBottom() + innerHeight() - bandHeight) * s, innerWidth() * s, bandHeight * s,
                   visibleX.getStart(), visibleX.getEnd(), 0.0, 100.0);
    return band;
}

// The null test is needed because an empty slot also yields a null pointer, so a null widget would
// otherwise count as a slider.
bool CGraphPlot::isSpectroSlider (const IWidget* widget) const
{
    return widget != nullptr && (widget == widgetSlots[spectroMinRole].get() || widget == widgetSlots[spectroMaxRole].get());
}

bool CGraphPlot::isSpectroSliderOnSpectrograph (const IWidget* widget) const
{
    return (kind == spectrographKind || kind == impulseSpectrographKind) && isSpectroSlider (widget);
}

void CGraphPlot::setHoveredWidget (std::shared_ptr<IWidget> widget)
{
    // A disabled widget counts as none, so moving onto it still ends the hover of the previous
    // one. The old widget is told before the new one, and nothing is sent while the hover stays
    // the same.
    if (widget != nullptr && ! widget->isEnabled())
        widget.reset();
    if (widget == hoveredWidget)
        return;
    if (hoveredWidget != nullptr)
        hoveredWidget->hovered (0, 0, false);
    hoveredWidget = std::move (widget);
    if (hoveredWidget != nullptr)
        hoveredWidget->hovered (0, 0, true);
}

void CGraphPlot::pickHoveredWidget (float cursorX, float cursorY)
{
    // Render thread, under the lock; the cursor in window pixels with the display scale, y up.
    // The widget whose quad holds the cursor where the last frame drew it; the later one lies on
    // top. Not through an OpenGL selection pass: Mesa's software renderer keeps memory for each
    // frame drawn in selection mode until the context goes, megabytes a minute.
    const IWidget* found = nullptr;
    // There is no early exit, because placements are stored in drawing order and the last hit is
    // the topmost. The coherence slider is placed after the list and so wins over any widget it
    // overlaps.
    for (const auto& placement : widgetPlacements)
        if (placement.bounds.contains (cursorX, cursorY))
            found = placement.widget;
    std::shared_ptr<IWidget> widget;
    // The stored address is only compared, not dereferenced, until it is matched to a widget still
    // owned here. A list widget hidden since the last frame is dropped at this point.
    for (const auto& candidate : widgets)
        if (candidate.get() == found && candidate->isShown())
            widget = candidate;
    if (const auto& slider = widgetSlots[coherenceBlankingRole]; widget == nullptr && slider != nullptr && slider.get() == found)
        widget = slider;
    setHoveredWidget (widget);
}

void CGraphPlot::drawWidgets()
{
    // Render thread, under the lock: the quads with the hovered widget's line and text, each
    // placed where the mouse finds it.
    const auto& slider = widgetSlots[coherenceBlankingRole];
    if (widgets.empty() && slider == nullptr)
    {
        setHoveredWidget (nullptr);
        return;
    }
    const float s = displayScale;
    updateDataTransform();
    const GLTransform data = dataTransform;
    const GLTransform band = coherenceTransform();
    // Placements are rebuilt from nothing on each pass, so a widget that is skipped below as
    // hidden cannot be picked by the mouse.
    widgetPlacements.clear();
    hoveredText.clear();
    data.apply();

    // Size of one window pixel in plot units, which keeps widgets the same size on screen at any
    // zoom. A visible length of 1 over 500 pixels at scale 2 gives 0.001, so a widget 20 wide
    // becomes 0.04.
    const float unitX = innerWidth() > 0.0f ? visibleX.getLength() / (innerWidth() * s) : 0.0f;
    const float unitY = innerHeight() > 0.0f ? visibleY.getLength() / (innerHeight() * s) : 0.0f;
    const bool calibrated = appliedOptions.test (calibratedLevelOption);
    juce::Point<float> textAt;
    const GLTransform* textTransform = nullptr;

    // Takes the same position, size and centring as the draw call before it, so the two must
    // change together or the mouse misses the drawn quad. Two opposite corners are projected to
    // window pixels; centring on y moves a quad of height 0.1 at 0.5 down to 0.45.
    const auto place = [&] (const IWidget& widget, const GLTransform& transform, float x, float y, float w, float h, bool centreX, bool centreY)
    {
        x = widget.quadLeft (x, w, centreX);
        if (centreY)
            y -= h / 2.0f;
        double left = 0.0, bottom = 0.0, right = 0.0, top = 0.0, z = 0.0;
        transform.project (x, y, 0.0, left, bottom, z);
        transform.project (x + w, y + h, 0.0, right, top, z);
        widgetPlacements.push_back ({ &widget, { (float) left, (float) bottom, (float) (right - left), (float) (top - bottom) } });
    };

    for (const auto& widget : widgets)
    {
        if (! widget->isShown())
            continue;
        const float w = widget->getWidth() * s * unitX, h = widget->getHeight() * s * unitY;
        const int flags = widget->getLayoutFlags();
        const bool byX = widget->isPositionedByValueX(), byY = widget->isPositionedByValueY();
        float x = 0.0f, y = 0.0f;
        if (isSpectroSliderOnSpectrograph (widget.get()))
        {
            // The spectrograph's limits run from 0 at the top to minus the range at the bottom.
            x = (flags & 2) != 0 ? visibleX.getStart() : visibleX.getEnd() - w;
            const double range = std::abs (widget->getRangeY().getLength());
            // For a range of 80, a value of -20 gives 0.75, three quarters of the way up.
            // dragHoveredWidget does the inverse, so both have to keep the same mapping.
            const float fraction = range > 0.0 ? 1.0f - (float) std::abs (widget->getValueY() / range) : 1.0f;
            y = visibleY.getStart() + fraction * visibleY.getLength();
        }
        else
        {
            // A value outside the axis is written back to the widget, not just drawn at the edge,
            // so changing the axis limits can change the widget's value.
            if (byX)
                if (const double clamped = juce::jlimit ((double) xAxis.low, (double) xAxis.high, widget->getValueX()); clamped != widget->getValueX())
                    widget->setValueX (clamped, true);
            if (byY)
                if (const double clamped = juce::jlimit ((double) yAxis.low, (double) yAxis.high, widget->getValueY()); clamped != widget->getValueY())
                    widget->setValueY (clamped, true);
            // A value places the widget if it is positioned by value or its flags are exactly 1.
            // Otherwise bit 2 anchors it left, else right, and for y bit 8 anchors it at the top,
            // else at the bottom.
            x = byX || flags == 1 ? toNormal (xAxis, (float) widget->getValueX())
              : (flags & 2) != 0 ? visibleX.getStart() : visibleX.getEnd() - w;
            const float yValue = (float) widget->getValueY() + (isSpectroSlider (widget.get()) && calibrated ? levelOffset : 0.0f);
            y = byY || flags == 1 ? toNormal (yAxis, yValue)
              : (flags & 8) != 0 ? visibleY.getEnd() - h : visibleY.getStart();
        }
        const bool isHovered = widget == hoveredWidget;
        if (isHovered)
        {
            if (isSpectroSlider (widget.get()) && ! isSpectroSliderOnSpectrograph (widget.get()))
            {
                // The level the slider stands for, across the plot.
                const float level = toNormal (yAxis, (float) widget->getValueY() + (calibrated ? levelOffset : 0.0f));
                applyColour (widget->getColour());
                glLineWidth (s);
                glBegin (GL_LINES);
                glVertex2f (visibleX.getStart() + w / 2.0f, level);
                glVertex2f (visibleX.getEnd(), level);
                glEnd();
            }
            if (isSpectroSlider (widget.get()))
            {
                const double shown = widget->getValueY() + (kind == spectrographKind && calibrated ? levelOffset : 0.0f);
                hoveredText = vantor::Numbers::formatFixed (shown, 2) + " dB";
            }
            else
            {
                hoveredText = widget->getLabelText();
                // The end iterator is one past the last marker, so both named roles are included.
                // This relies on the decay marker roles being consecutive.
                const bool decayMarker = std::any_of (widgetSlots.begin() + decayMarkerLdRole, widgetSlots.begin() + decayMarkerLr2Role + 1,
                                                      [&widget] (const auto& slot) { return slot == widget; });
                if (decayMarker && hoveredText.isNotEmpty())
                    if (const auto delta = markerDeltaText (*widget); delta.isNotEmpty())
                        hoveredText << "  " << delta;
            }
            // Only the position and its projection are kept here. The text is drawn after all
            // widgets, so that none of them covers it.
            textAt = { x + 0.7f * w, y };
            textTransform = &data;
        }
        widget->draw (isHovered, w, h, x, y, 0.0f, byX, byY);
        place (*widget, data, x, y, w, h, byX, byY);
    }

    if (slider != nullptr && slider->isShown())
    {
        // The coherence-blanking threshold at the right of the coherence band.
        band.apply();
        const float bandPixels = innerHeight() * coherenceShare * s;
        const float w = slider->getWidth() * s * unitX;
        // The band's y axis spans 100 units, so one pixel is 100 / bandPixels of them: a slider 20
        // pixels high in a band of 200 pixels takes 10 units.
        const float h = bandPixels > 0.0f ? slider->getHeight() * s * 100.0f / bandPixels : 0.0f;
        const float range = coherenceHigh - coherenceLow;
        const float x = visibleX.getEnd() - w;
        // Rescales the threshold to the band's percent axis; with limits of 0 and 1, a value of
        // 0.3 lands at 30. Clamping affects the drawing only and leaves the slider's value alone.
        const float y = (juce::jlimit (coherenceLow, coherenceHigh, (float) slider->getValueY()) - coherenceLow) / range * 100.0f;
        const bool byY = slider->isPositionedByValueY();
        const bool isHovered = slider == hoveredWidget;
        if (isHovered)
        {
            hoveredText = slider->getLabelText();
            textAt = { x + 0.7f * w, y };
            textTransform = &band;
        }
        slider->draw (isHovered, w, h, x, y, 0.0f, false, byY);
        place (*slider, band, x, y, w, h, false, byY);
    }

    if (hoveredText.isNotEmpty() && textTransform != nullptr && plotText != nullptr && plotText->isLoaded())
    {
        // The anchor is turned into window pixels first, so the 5 pixel offset from the widget
        // does not depend on the zoom.
        double wx = 0.0, wy = 0.0, wz = 0.0;
        textTransform->project (textAt.x, textAt.y, 0.0, wx, wy, wz);
        applyColour (overlayTextColourId);
        plotText->drawText ((float) wx + 5.0f * s, (float) wy + 5.0f * s, hoveredText);
    }
    // The coherence band may have replaced the projection above, so the data projection is put
    // back for whatever is drawn next.
    applyDataProjection();
}

void CGraphPlot::dragHoveredWidget (float windowX, float windowY)
{
    // Render thread, under the lock; the mouse in window pixels with the display scale.
    const auto widget = hoveredWidget;
    if (widget == nullptr)
        return;
    const bool byX = widget->isPositionedByValueX(), byY = widget->isPositionedByValueY();
    if (! byX && ! byY)
        return;
    double x = 0.0, y = 0.0, z = 0.0;
    if (widget == widgetSlots[coherenceBlankingRole])
    {
        coherenceTransform().unproject (windowX, windowY, 0.5, x, y, z);
        // Dragging beyond the band stops at coherenceLow or coherenceHigh, because the percentage
        // is clamped before it is converted.
        const float fraction = juce::jlimit (0.0f, 1.0f, (float) y / 100.0f);
        widget->setValueY (coherenceLow + fraction * (coherenceHigh - coherenceLow), true);
        return;
    }
    if (isSpectroSliderOnSpectrograph (widget.get()))
    {
        const float s = displayScale;
        // With scale 2, an inner bottom of 20 and an inner height of 400, a mouse at 640 gives
        // (320 - 20) / 400 = 0.75, and a range of 80 then yields -20.
        const float fraction = innerHeight() > 0.0f ? juce::jlimit (0.0f, 1.0f, (windowY / s - innerBottom()) / innerHeight()) : 0.0f;
        const double range = std::abs (widget->getRangeY().getLength());
        widget->setValueY (-(range - range * fraction), true);
        return;
    }
    updateDataTransform();
    dataTransform.unproject (windowX, windowY, 0.5, x, y, z);
    const float xValue = fromNormal (xAxis, (float) x);
    float yValue = fromNormal (yAxis, (float) y);
    if (kind == spectrumKind && appliedOptions.test (calibratedLevelOption))
        yValue -= levelOffset;
    // Nothing is clamped here; drawWidgets brings a value outside the axis back to its limit on
    // its next pass.
    if (byX)
        widget->setValueX (xValue, true);
    if (byY)
        widget->setValueY (yValue, true);
}
