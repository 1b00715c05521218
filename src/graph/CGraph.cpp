#include "graph/CGraph.h"

#include "graph/CGraphMgr.h"
#include "graph/GraphColours.h"
#include "graph/PlotNotifications.h"
#include "app/ChangeMessageHub.h"
#include "app/IFileDragAndDropSource.h"
#include "app/IGraphModel.h"
#include "traces/ITrace.h"

using namespace juce::gl;

namespace
{
constexpr int graphBorderColourId = 256;
constexpr int readoutBorderColourId = 1024;
constexpr int readoutBackgroundColourId = 1025;

const juce::CommandID commandOrder[] { 9017, 9016, 9014, 9015, 9012, 9008, 9013, 9009, 9010, 9011, 9031, 9032, 9030, 8987, 8986 };

bool isSpecialViewName (const juce::String& name, const char* special) { return name.equalsIgnoreCase (special); }
}

CGraph::CGraph (const juce::String& graphName)
{
    setName (graphName);
    setWantsKeyboardFocus (true);
    auto& commands = getApplicationCommandManager();
    commands.registerAllCommandsForTarget (this);
    addKeyListener (commands.getKeyMappings());
    // The framework announces only later changes of the look-and-feel: take its colours and
    // make the glyphs now, before the context's thread asks for them.
    lookAndFeelChanged();
    context.setRenderer (this);
    context.setComponentPaintingEnabled (false);
    // A frame is drawn only when something it shows changed (repaintGraph); the window keeps the
    // last one meanwhile, so an idle graph costs nothing.
    context.setContinuousRepainting (false);
    context.attachTo (*this);
    ChangeMessageHub::getInstance()->addListener (this);
}

CGraph::~CGraph()
{
    // Leaves every registry first, so that no lookup meets a graph half gone.
    for (auto* registry : std::vector<CGraphMgr*> (registries))
        registry->removeGraph (this);
    ChangeMessageHub::getInstance()->removeListener (this);
    cancelPendingUpdate();
    stopTimer();
    context.detach();
    {
        const juce::ScopedLock sl (lock);
        for (auto& view : views)
            view->clearTraces();
        sendZOrder ({});
        views.clear();
    }
    if (auto* model = getModel())
        model->removeListener (this);
    dropIndicator.reset();
}

void CGraph::joinRegistry (CGraphMgr* registry) { const juce::ScopedLock sl (lock); registries.push_back (registry); }

void CGraph::leaveRegistry (CGraphMgr* registry)
{
    const juce::ScopedLock sl (lock);
    registries.erase (std::remove (registries.begin(), registries.end(), registry), registries.end());
}

//==============================================================================
bool CGraph::addView (std::unique_ptr<CGraphView> view, float widthFraction, float heightFraction)
{
    const juce::ScopedLock sl (lock);
    if (view == nullptr || widthFraction <= 0.0f || widthFraction > 1.0f || heightFraction <= 0.0f || heightFraction > 1.0f
        || view->getName().isEmpty())
        return false;
    for (const auto& existing : views)
    {
        if (existing->getName().equalsIgnoreCase (view->getName()))
            return false;
        for (const auto& plotName : view->getPlotNames())
            if (existing->getPlotNames().contains (plotName, true))
                return false;
    }
    views.push_back (std::move (view));
    layoutViews();
    repaintGraph();
    return true;
}

void CGraph::deleteViews()
{
    const juce::ScopedLock sl (lock);
    releasedViews.clear();
    for (auto& view : views)
    {
        view->clearTraces();
        retiredViews.push_back (std::move (view));
    }
    views.clear();
    repaintGraph();
}

void CGraph::releaseRetiredViews()
{
    for (auto& view : retiredViews)
    {
        view->releaseGLResources();
        releasedViews.push_back (std::move (view));
    }
    retiredViews.clear();
}

CGraphView* CGraph::findView (const juce::String& viewName) const
{
    const juce::ScopedLock sl (lock);
    if (isSpecialViewName (viewName, "ActiveView"))
    {
        for (const auto& view : views)
            if (view->getActivePlot() != nullptr)
                return view.get();
        return views.empty() ? nullptr : views.front().get();
    }
    if (isSpecialViewName (viewName, "SpectrumView") || isSpecialViewName (viewName, "ResponseView"))
    {
        const int flag = isSpecialViewName (viewName, "SpectrumView") ? ITrace::spectrumKind : ITrace::responseKind;
        for (const auto& view : views)
            if (view->acceptsTraceKind (flag))
                return view.get();
        return nullptr;
    }
    for (const auto& view : views)
        if (view->getName().equalsIgnoreCase (viewName))
            return view.get();
    return nullptr;
}

CGraphView* CGraph::getActiveView (bool fallback, juce::String* activePlotName) const
{
    const juce::ScopedLock sl (lock);
    juce::String plotName;
    for (const auto& view : views)
        if (view->getActivePlotName (plotName))
        {
            if (activePlotName != nullptr)
                *activePlotName = plotName;
            return view.get();
        }
    if (fallback && ! views.empty() && ! views.front()->getShownPlots().empty())
    {
        if (activePlotName != nullptr)
            *activePlotName = views.front()->getFirstPlotName();
        return views.front().get();
    }
    return nullptr;
}

juce::StringArray CGraph::getViewNames() const
{
    const juce::ScopedLock sl (lock);
    juce::StringArray names;
    for (const auto& view : views)
        names.add (view->getName());
    return names;
}

bool CGraph::hasViewOfKind (int kindFlag) const
{
    const juce::ScopedLock sl (lock);
    return std::any_of (views.begin(), views.end(), [kindFlag] (const auto& v) { return v->acceptsTraceKind (kindFlag); });
}

bool CGraph::activeViewShowsPlotKind (int kind) const
{
    const juce::ScopedLock sl (lock);
    auto* view = findView ("ActiveView");
    return view != nullptr && view->hasPlotOfKind (kind);
}

bool CGraph::isActive() const
{
    return isShowing() && getActiveView (false) != nullptr;
}

void CGraph::activateDefaultPlot()
{
    const juce::ScopedLock sl (lock);
    if (auto* view = getActiveView (true))
        if (! view->setActivePlot (view->getRememberedActivePlot()))
            view->setActivePlot (view->getFirstPlotName());
    repaintGraph();
}

//==============================================================================
void CGraph::sendZOrder (const juce::String& traceId)
{
    CChangeMsg message (CChangeMsg::kindAppearance);
    message.setValue ("ZOrder", traceId);
    ChangeMessageHub::getInstance()->sendChangeMessage (message);
}

bool CGraph::addTrace (const juce::String& viewName, std::shared_ptr<ITrace> trace)
{
    const juce::ScopedLock sl (lock);
    auto* view = trace != nullptr ? findView (viewName) : nullptr;
    if (view == nullptr || ! view->addTrace (trace))
        return false;
    sendZOrder (trace->getId());
    return true;
}

void CGraph::removeTrace (const juce::String& traceId)
{
    const juce::ScopedLock sl (lock);
    if (traceId.isNotEmpty())
        for (const auto& view : views)
            if (view->removeTrace (traceId))
                break;
    sendZOrder ({});
}

void CGraph::bringTraceToFront (const juce::String& traceId)
{
    const juce::ScopedLock sl (lock);
    if (auto* view = findView ("ActiveView"); view != nullptr && view->bringTraceToFront (traceId))
        sendZOrder (traceId);
}

void CGraph::cycleTraces (const juce::String& viewName, bool backward)
{
    const juce::ScopedLock sl (lock);
    if (auto* view = findView (viewName))
    {
        view->cycleTraces (backward);
        sendZOrder ({});
    }
}

std::shared_ptr<ITrace> CGraph::findTrace (const juce::String& traceId)
{
    const juce::ScopedLock sl (lock);
    auto* view = findView ("ActiveView");
    if (view == nullptr)
        return nullptr;
    return view->findTrace (traceId.isNotEmpty() ? traceId : getFrontTraceName (false));
}

bool CGraph::hasTrace (const juce::String& traceId) { return findTrace (traceId) != nullptr; }

void CGraph::setTraceVisible (bool visible, const juce::String& traceId)
{
    const juce::ScopedLock sl (lock);
    if (auto* view = findView ("ActiveView"))
        visible ? view->showTrace (traceId) : view->hideTrace (traceId);
    repaintGraph();
}

bool CGraph::isTraceVisible (const juce::String& traceId)
{
    const juce::ScopedLock sl (lock);
    auto* view = findView ("ActiveView");
    return view != nullptr && view->isTraceVisible (traceId);
}

juce::StringArray CGraph::getTraceNames()
{
    const juce::ScopedLock sl (lock);
    auto* view = findView ("ActiveView");
    return view != nullptr ? view->getTraceNames (false) : juce::StringArray();
}

std::shared_ptr<ITrace> CGraph::getFrontTrace()
{
    const juce::ScopedLock sl (lock);
    auto* view = getActiveView (true);
    return view != nullptr ? view->getFrontTrace() : nullptr;
}

juce::String CGraph::getFrontTraceName (bool liveOnly)
{
    const juce::ScopedLock sl (lock);
    auto* view = getActiveView (true);
    if (view == nullptr)
        return {};
    auto trace = liveOnly ? view->getFrontLiveTrace() : view->getFrontTrace();
    return trace != nullptr ? trace->getId() : juce::String();
}

//==============================================================================
void CGraph::setListener (Listener* newListener) { const juce::ScopedLock sl (lock); listener = newListener; }
float CGraph::getRenderScale() const { const juce::ScopedLock sl (lock); return renderScale; }

juce::Array<float> CGraph::getFontHeights() const
{
    const juce::ScopedLock sl (lock);
    return { labelText.getFontHeight(), plotText.getFontHeight(), readoutText.getFontHeight() };
}

juce::Array<float> CGraph::getPendingSteps() const
{
    const juce::ScopedLock sl (lock);
    return { pendingZoomX, pendingZoomY, pendingScrollX, pendingScrollY };
}

void CGraph::repaintGraph()
{
    context.triggerRepaint();
}

bool CGraph::hasNewLiveData()
{
    // A frame being drawn holds the lock: it may have taken its data before the newest came, so
    // one more is asked for (the requests of one frame fold into one).
    const juce::ScopedTryLock sl (lock);
    if (! sl.isLocked())
        return true;
    bool changed = false;
    for (const auto& view : views)
        changed = view->fetchLiveData() || changed;
    return changed;
}

void CGraph::changeMessageReceived (const CChangeMsg&)
{
    // The views and plots hear the message after the graph: the frame is asked for once all of
    // them have taken it in.
    triggerAsyncUpdate();
}

void CGraph::handleAsyncUpdate()
{
    repaintGraph();
}

void CGraph::timerCallback()
{
    stopTimer();
    repaintGraph();
}

void CGraph::visibilityChanged()
{
    repaintGraph();
}

void CGraph::layoutViews()
{
    const float h = (float) (componentHeight - readoutHeight);
    float y = h;
    for (const auto& view : views)
    {
        const float viewHeight = view->getHeightFraction() * h;
        view->setWidth (view->getWidthFraction() * (float) componentWidth);
        view->setHeight (viewHeight);
        view->setLeft (0.0f);
        view->setTop (y);
        y = juce::jmax (0.0f, y - viewHeight);
        view->setDisplayScale (renderScale);
    }
    frameRendered = true;
    if (auto* model = getModel())
        modelChanged (model);
}

void CGraph::resized()
{
    {
        const juce::ScopedLock sl (lock);
        componentWidth = getWidth();
        componentHeight = getHeight();
        readout.setX (0.0f);
        readout.setWidth ((float) componentWidth);
        readout.setHeight ((float) readoutHeight);
        readout.setY ((float) (componentHeight - readoutHeight));
        layoutViews();
    }
    repaintGraph();
}

void CGraph::setRenderScale (float scale)
{
    {
        const juce::ScopedLock sl (lock);
        renderScale = scale;
        readout.setDisplayScale (scale);
        layoutViews();
    }
    makeGlyphs();
    // Fonts and textures are made again at the new scale by the new context.
    context.detach();
    context.attachTo (*this);
    resized();
}

void CGraph::parentHierarchyChanged()
{
    // A new parent may bring its own look-and-feel.
    lookAndFeelChanged();
}

void CGraph::lookAndFeelChanged()
{
    const juce::ScopedLock sl (lock);
    borderColour.setFromColour (isColourSpecified (graphBorderColourId) || getLookAndFeel().isColourSpecified (graphBorderColourId)
                                    ? findColour (graphBorderColourId) : juce::Colour::fromFloatRGBA (0.47f, 0.53f, 0.6f, 1.0f));
    for (const auto& view : views)
        view->applyColours();
    readout.setBorderColour (lookAndFeelColour (readoutBorderColourId));
    readout.setBackgroundColour (lookAndFeelColour (readoutBackgroundColourId));
    makeGlyphs();
    repaintGraph();
}

void CGraph::makeGlyphs()
{
    const float scale = getRenderScale();
    auto bold = getLookAndFeel().getTypefaceForFont (juce::Font (32.0f * scale, juce::Font::bold));
    const juce::Font readoutFont = bold != nullptr ? juce::Font (bold).withHeight (32.0f * scale) : juce::Font (32.0f * scale, juce::Font::bold);
    std::vector<juce::Font> fonts { juce::Font (13.0f * scale), readoutFont.withHeight (15.0f * scale), readoutFont };
    if (fonts == glyphFonts)
        return;
    auto label = GlyphAtlas::make (fonts[0]);
    auto plot = GlyphAtlas::make (fonts[1]);
    auto readoutGlyphsMade = GlyphAtlas::make (fonts[2]);
    glyphFonts = std::move (fonts);
    const juce::ScopedLock sl (lock);
    labelGlyphs = std::move (label);
    plotGlyphs = std::move (plot);
    readoutGlyphs = std::move (readoutGlyphsMade);
    glyphsChanged = true;
}

void CGraph::loadGlyphs()
{
    labelText.load (labelGlyphs);
    plotText.load (plotGlyphs);
    readoutText.load (readoutGlyphs);
    glyphsChanged = false;
}

//==============================================================================
bool CGraph::storeMouse (const juce::MouseEvent& event, bool inside)
{
    const juce::ScopedLock sl (lock);
    const float oldX = mouseX, oldY = mouseY;
    const auto p = event.getPosition();
    if (inside && p.x >= 0 && p.y >= 0 && p.x < getWidth() && p.y < getHeight())
    {
        mouseX = (float) p.x;
        mouseY = (float) (getHeight() - p.y);
    }
    else if (buttonHeld)
    {
        mouseX = (float) juce::jlimit (0, getWidth(), p.x);
        mouseY = (float) (getHeight() - juce::jlimit (0, getHeight(), p.y));
    }
    else
    {
        mouseX = mouseY = -1.0f;
    }
    return mouseX != oldX || mouseY != oldY;
}

// The readout, the crosshair and a drag follow the mouse at once; the framework's own moves
// on a modifier key (same place) draw nothing.
void CGraph::mouseMove (const juce::MouseEvent& event)
{
    if (storeMouse (event, true))
        repaintGraph();
}

void CGraph::mouseDrag (const juce::MouseEvent& event)
{
    if (storeMouse (event, true))
        repaintGraph();
}

void CGraph::mouseExit (const juce::MouseEvent& event)
{
    storeMouse (event, false);
    {
        const juce::ScopedLock sl (lock);
        // Leaving the graph cancels a zoom drag.
        if (rightDrag)
            if (auto* view = getActiveView (true))
                view->finishDrag (false);
        rightDrag = false;
    }
    repaintGraph();
}

void CGraph::modifierKeysChanged (const juce::ModifierKeys& modifiers)
{
    bool cancelled = false;
    {
        const juce::ScopedLock sl (lock);
        // Any modifier change without Ctrl cancels a zoom drag (Shift, say).
        if (rightDrag && ! modifiers.isCtrlDown())
        {
            if (auto* view = getActiveView (true))
                view->finishDrag (false);
            rightDrag = false;
            cancelled = true;
        }
    }
    // Only a cancelled drag changes the picture: Shift for "+" must not draw a frame between
    // two key presses that are meant to be one step.
    if (cancelled)
        repaintGraph();
    juce::Component::modifierKeysChanged (modifiers);
}

void CGraph::mouseDown (const juce::MouseEvent& event)
{
    storeMouse (event, true);
    {
        const juce::ScopedLock sl (lock);
        buttonHeld = true;
        const auto p = event.getPosition();
        const float x = (float) p.x;
        const float y = (float) (getHeight() - p.y);
        for (const auto& view : views)
            view->deactivatePlots();
        for (const auto& view : views)
            if (view->activatePlotAt (x, y))
                break;
        if (auto* view = getActiveView (true))
        {
            const auto& mods = event.mods;
            if (mods.isLeftButtonDown())
            {
                if (mods.isCtrlDown())
                    view->lockCursorAt (x, y);
                else if (mods.isShiftDown())
                    view->alignTracesAtCursor();
                else
                    view->click (x, y, true);
            }
            else if (mods.isRightButtonDown())
            {
                if (mods.isCtrlDown())
                {
                    view->clearLockedCursors();
                }
                else
                {
                    rightDrag = true;
                    view->mouseDown (x, y);
                }
            }
        }
    }
    repaintGraph();
}

void CGraph::mouseUp (const juce::MouseEvent& event)
{
    {
        const juce::ScopedLock sl (lock);
        buttonHeld = false;
        storeMouse (event, true);
        const auto p = event.getPosition();
        const float x = (float) p.x;
        const float y = (float) (getHeight() - p.y);
        if (auto* view = getActiveView (true))
        {
            if (rightDrag)
                view->finishDrag (true, x, y);
            else if (event.mods.isLeftButtonDown())
                view->click (x, y, false);
            else if (event.mods.isRightButtonDown())
                view->rightClickAt (x, y);
        }
        rightDrag = false;
    }
    repaintGraph();
}

//==============================================================================
void CGraph::newOpenGLContextCreated()
{
    const juce::ScopedLock sl (lock);
    loadGlyphs();
    for (const auto& view : views)
    {
        view->setLabelTextRenderer (&labelText);
        view->setPlotTextRenderer (&plotText);
        view->setReadoutTextRenderer (&readoutText);
        view->notifyWidgets();
    }
    frameRendered = true;
    // A new context starts with nothing on its surface.
    repaintGraph();
}

void CGraph::openGLContextClosing()
{
    if (juce::OpenGLContext::getCurrentContext() != &context)
        return;
    const juce::ScopedLock sl (lock);
    labelText.releaseTextures();
    readoutText.releaseTextures();
    plotText.releaseTextures();
    releaseRetiredViews();
    for (const auto& view : views)
        view->releaseGLResources();
}

void CGraph::renderOpenGL()
{
    renderFrame();
    // Plot-listener calls of the frame go to the message thread once its locks are released.
    PlotNotifications::post();
}

void CGraph::renderFrame()
{
    // Render thread: everything under the graph's lock; the component itself is not touched.
    const juce::ScopedLock sl (lock);
    releaseRetiredViews();
    if (glyphsChanged)
        loadGlyphs();
    // Nothing is drawn with a depth test: the depth buffer is never written or cleared.
    glDisable (GL_DEPTH_TEST);
    glShadeModel (GL_FLAT);
    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable (GL_POINT_SMOOTH);
    glDisable (GL_LINE_SMOOTH);
    // The frame is cleared to the plots' background (black when no plot is shown): the plots
    // of that background, mostly all, then need no clear of their own.
    CColorF clearedTo { 0.0f, 0.0f, 0.0f, 1.0f };
    for (const auto& view : views)
        if (view->getShownPlotBackground (clearedTo))
            break;
    glClearColor (clearedTo.red, clearedTo.green, clearedTo.blue, clearedTo.alpha);
    glClear (GL_COLOR_BUFFER_BIT);

    for (const auto& view : views)
    {
        view->setLabelTextRenderer (&labelText);
        view->setPlotTextRenderer (&plotText);
        view->setReadoutTextRenderer (&readoutText);
        juce::String active;
        if (view->getActivePlotName (active))
        {
            if (pendingZoomX != 0.0f || pendingZoomY != 0.0f)
            {
                view->zoomPlot (active, pendingZoomX, pendingZoomY);
                pendingZoomX = pendingZoomY = 0.0f;
            }
            if (pendingScrollX != 0.0f || pendingScrollY != 0.0f)
            {
                view->scrollPlot (active, pendingScrollX, pendingScrollY);
                pendingScrollX = pendingScrollY = 0.0f;
            }
        }
        view->draw (mouseX * renderScale, mouseY * renderScale, &clearedTo);
    }

    CGraphReadout::Items items;
    if (auto* view = getActiveView (true))
        items = view->takeReadoutItems();
    readout.paint (items);

    const float w = (float) componentWidth * renderScale, h = (float) componentHeight * renderScale;
    GLTransform border;
    border.setOrtho (0.0, 0.0, w, h, 0.0, w, 0.0, h);
    border.apply();
    glLineWidth (renderScale);
    glColor4f (borderColour.red, borderColour.green, borderColour.blue, borderColour.alpha);
    glPolygonMode (GL_FRONT_AND_BACK, GL_LINE);
    glBegin (GL_QUADS);
    glVertex2f (0.1f, 0.0f); glVertex2f (w - 0.1f, 0.0f); glVertex2f (w - 0.1f, h - 0.1f); glVertex2f (0.1f, h - 0.1f);
    glEnd();
    glPolygonMode (GL_FRONT_AND_BACK, GL_FILL);

    frameRendered = true;
    ++frameCount;
}

//==============================================================================
juce::ApplicationCommandTarget* CGraph::getNextCommandTarget()
{
    return SerializedApplicationCommandTarget::getNextCommandTarget();
}

void CGraph::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.addArray (commandOrder, juce::numElementsInArray (commandOrder));
}

void CGraph::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& result)
{
    using juce::KeyPress;
    const auto ctrl = juce::ModifierKeys::ctrlModifier, alt = juce::ModifierKeys::altModifier, shift = juce::ModifierKeys::shiftModifier;
    const auto plus = [&] (int mods)
    {
        result.addDefaultKeypress ('+', mods);
        // "+" needs Shift on most layouts; the key arrives with it.
        result.addDefaultKeypress ('+', mods | juce::ModifierKeys::shiftModifier);
        result.addDefaultKeypress ('=', mods);
        result.addDefaultKeypress (KeyPress::numberPadAdd, mods);
    };
    const auto minus = [&] (int mods)
    {
        result.addDefaultKeypress ('-', mods);
        result.addDefaultKeypress (KeyPress::numberPadSubtract, mods);
    };
    const char* plotControls = "Plot Controls";
    const char* traceControls = "Trace Controls";
    switch (id)
    {
        case hideAllCommand:   result.setInfo ("Hide All", "Hide All", "Data Storage and File Operations", 0); result.addDefaultKeypress ('h', ctrl | shift); break;
        case hideTraceCommand: result.setInfo ("Hide Trace", "Hide", "Data Storage and File Operations", 0); result.addDefaultKeypress ('h', 0); break;
        case zoomInYCommand:   result.setInfo ("Zoom In Y", "Vert +", plotControls, 0); plus (0); break;
        case zoomOutYCommand:  result.setInfo ("Zoom Out Y", "Vert -", plotControls, 0); minus (0); break;
        case zoomInXYCommand:  result.setInfo ("Zoom In X/Y", "Zoom +", plotControls, 0); plus (ctrl); break;
        case zoomOutXYCommand: result.setInfo ("Zoom Out X/Y", "Zoom -", plotControls, 0); minus (ctrl); break;
        case zoomInXCommand:   result.setInfo ("Zoom In X", "Horz +", plotControls, 0); plus (ctrl | alt); break;
        case zoomOutXCommand:  result.setInfo ("Zoom Out X", "Horz -", plotControls, 0); minus (ctrl | alt); break;
        case upCommand:        result.setInfo ("Up", "Up", plotControls, 0); result.addDefaultKeypress (KeyPress::upKey, 0); break;
        case downCommand:      result.setInfo ("Down", "Down", plotControls, 0); result.addDefaultKeypress (KeyPress::downKey, 0); break;
        case leftCommand:      result.setInfo ("Left", "Left", plotControls, 0); result.addDefaultKeypress (KeyPress::leftKey, 0); break;
        case rightCommand:     result.setInfo ("Right", "Right", plotControls, 0); result.addDefaultKeypress (KeyPress::rightKey, 0); break;
        case cyclePreferredPlotCommand: result.setInfo ("Cycle Preferred Plot", "Move", traceControls, 0); result.addDefaultKeypress ('m', 0); break;
        case frontTraceUpCommand:   result.setInfo ("Front Trace Up", "dB +", traceControls, 0); result.addDefaultKeypress (KeyPress::upKey, ctrl); break;
        case frontTraceDownCommand: result.setInfo ("Front Trace Down", "dB -", traceControls, 0); result.addDefaultKeypress (KeyPress::downKey, ctrl); break;
        default: return;
    }
    result.flags |= juce::ApplicationCommandInfo::dontTriggerVisualFeedback;
}

bool CGraph::perform (const juce::ApplicationCommandTarget::InvocationInfo& info)
{
    if (! isShowing())
        return false;
    std::shared_ptr<ITrace> storedToHide;
    bool hideAll = false, step = false;
    {
        const juce::ScopedLock sl (lock);
        step = info.commandID >= zoomInYCommand && info.commandID <= rightCommand;
        switch (info.commandID)
        {
            case zoomInYCommand:   pendingZoomY += zoomStepY; break;
            case zoomOutYCommand:  pendingZoomY -= zoomStepY; break;
            case zoomInXCommand:   pendingZoomX += zoomStepX; break;
            case zoomOutXCommand:  pendingZoomX -= zoomStepX; break;
            case zoomInXYCommand:  pendingZoomX += zoomStepX; pendingZoomY += zoomStepY; break;
            case zoomOutXYCommand: pendingZoomX -= zoomStepX; pendingZoomY -= zoomStepY; break;
            case upCommand:        pendingScrollY += scrollStepY; break;
            case downCommand:      pendingScrollY -= scrollStepY; break;
            case leftCommand:      pendingScrollX -= scrollStepX; break;
            case rightCommand:     pendingScrollX += scrollStepX; break;
            case hideTraceCommand:
                if (auto trace = getFrontTrace())
                {
                    if (trace->getOrigin() == ITrace::live)
                        setTraceVisible (false, trace->getId());
                    else if (listener != nullptr)
                        storedToHide = trace;
                }
                break;
            case hideAllCommand:
                hideAll = listener != nullptr;
                break;
            case cyclePreferredPlotCommand:
                if (auto* view = getActiveView (true))
                {
                    const juce::ScopedLock viewLock (view->getLock());
                    if (view->getMode() == 1)
                        if (auto* plot = view->getActivePlot())
                            view->cyclePreferredPlot (plot->getId());
                }
                break;
            case frontTraceUpCommand:
            case frontTraceDownCommand:
                if (auto* view = getActiveView (true))
                    view->offsetFrontTrace (info.commandID == frontTraceUpCommand ? dbStep : -dbStep);
                break;
            default:
                return false;
        }
    }
    // Steps wait for the frame that applies them: presses that come before it (a key held,
    // "+" twice) make one zoom.
    if (! step)
        repaintGraph();
    else if (! isTimerRunning())
        startTimer (stepFrameDelayMs);
    // The owner works through the data manager: called without the graph's lock.
    if (storedToHide != nullptr)
        listener->hideTrace (storedToHide->getId());
    if (hideAll)
        listener->hideAllTraces();
    return true;
}

//==============================================================================
void CGraph::attachModel (IDataModel* model)
{
    if (dynamic_cast<IGraphModel*> (model) == nullptr)
        return;
    setModel (model);
    model->addListener (this);
    modelChanged (model);
}

void CGraph::modelChanged (IDataModel* model)
{
    if (model == nullptr || model != getModel())
        return;
    const juce::ScopedLock sl (lock);
    juce::var step;
    if (model->getProperty (IGraphModel::dbStepProperty, step) == 0)
        dbStep = (float) step;
    if (auto* graphModel = dynamic_cast<IGraphModel*> (model))
        if (auto* view = findView ("ActiveView"))
        {
            view->setLineThickness ((int) graphModel->getForegroundLineThickness(), true);
            view->setLineThickness ((int) graphModel->getBackgroundLineThickness(), false);
        }
    repaintGraph();
}

//==============================================================================
static juce::String extensionForPlotKind (int kind)
{
    if (kind == 0)
        return ".SRF";
    if (kind == 2 || kind == 3)
        return ".TRF";
    return {};
}

juce::StringArray CGraph::collectDroppedFiles (const juce::StringArray& paths, int plotKind)
{
    const auto extension = extensionForPlotKind (plotKind);
    juce::StringArray handed;
    if (extension.isEmpty())
        return handed;
    for (const auto& path : paths)
    {
        const juce::File item (path);
        juce::StringArray collected;
        if (item.existsAsFile())
        {
            collected.add (item.getFullPathName());
        }
        else if (item.isDirectory())
        {
            // Extensions compared ignoring case: file wildcards are case-sensitive here.
            for (const auto& entry : juce::RangedDirectoryIterator (item, true, "*", juce::File::findFiles))
                if (entry.getFile().getFileExtension().equalsIgnoreCase (extension))
                    collected.add (entry.getFile().getFullPathName());
            collected.sort (true);
        }
        // Last collected first, as the owner expects.
        for (int i = collected.size(); --i >= 0;)
            handed.add (collected[i]);
    }
    return handed;
}

juce::Uuid CGraph::getDropTargetPlot (const SourceDetails& details)
{
    auto* source = dynamic_cast<IFileDragAndDropSource*> (details.sourceComponent.get());
    auto* view = findView ("ActiveView");
    if (source == nullptr || view == nullptr)
        return juce::Uuid::null();
    const auto types = source->getFileExtensions();
    const auto id = view->getPlotIdAt ((float) details.localPosition.x, (float) details.localPosition.y);
    auto* plot = view->findPlotById (id);
    if (plot == nullptr)
        return juce::Uuid::null();
    const auto extension = extensionForPlotKind (plot->getKind());
    return extension.isNotEmpty() && types.contains (extension) ? id : juce::Uuid::null();
}

bool CGraph::isInterestedInDragSource (const SourceDetails& details)
{
    const juce::ScopedLock sl (lock);
    auto* view = findView ("ActiveView");
    return listener != nullptr && (view == nullptr || view->getMode() != 2)
        && dynamic_cast<IFileDragAndDropSource*> (details.sourceComponent.get()) != nullptr;
}

void CGraph::updateDropIndicator (const juce::Uuid& plotId)
{
    auto* view = findView ("ActiveView");
    if (view == nullptr)
        return;
    dropTargetPlot = plotId;
    if (plotId.isNull())
    {
        dropIndicator.reset();
        return;
    }
    const auto bounds = view->getPlotBounds (plotId);
    const auto screen = getScreenPosition();
    const juce::Rectangle<int> area (screen.x + bounds.getX(), screen.y + getHeight() - bounds.getY() - bounds.getHeight(),
                                     bounds.getWidth(), bounds.getHeight());
    if (dropIndicator == nullptr)
        dropIndicator = std::make_unique<TargetIndicator>();
    dropIndicator->show (area, *this);
}

void CGraph::itemDragEnter (const SourceDetails& details)
{
    const juce::ScopedLock sl (lock);
    updateDropIndicator (getDropTargetPlot (details));
}

void CGraph::itemDragMove (const SourceDetails& details)
{
    const juce::ScopedLock sl (lock);
    const auto id = getDropTargetPlot (details);
    if (id != dropTargetPlot)
        updateDropIndicator (id);
}

void CGraph::itemDragExit (const SourceDetails&)
{
    const juce::ScopedLock sl (lock);
    dropIndicator.reset();
    dropTargetPlot = juce::Uuid::null();
}

void CGraph::itemDropped (const SourceDetails& details)
{
    juce::StringArray files;
    juce::Uuid target;
    Listener* owner = nullptr;
    {
        const juce::ScopedLock sl (lock);
        dropIndicator.reset();
        dropTargetPlot = juce::Uuid::null();
        target = getDropTargetPlot (details);
        auto* view = findView ("ActiveView");
        auto* plot = view != nullptr ? view->findPlotById (target) : nullptr;
        auto* source = dynamic_cast<IFileDragAndDropSource*> (details.sourceComponent.get());
        if (plot != nullptr && source != nullptr)
            files = collectDroppedFiles (source->getFilesToDrag(), plot->getKind());
        owner = listener;
    }
    // The owner loads the files through the data manager: never under the graph's lock.
    if (owner != nullptr)
        for (const auto& file : files)
            owner->traceFileDropped (file, target);
}

//==============================================================================
bool CGraph::findPlotById (const juce::Uuid& plotId, int& kind, juce::String& plotName)
{
    const juce::ScopedLock sl (lock);
    auto* view = findView ("ActiveView");
    auto* plot = view != nullptr ? view->findPlotById (plotId) : nullptr;
    if (plot == nullptr)
        return false;
    kind = plot->getKind();
    plotName = plot->getName();
    return true;
}

int CGraph::getShownPlotIndex (const juce::String& plotName)
{
    const juce::ScopedLock sl (lock);
    auto* view = findView ("ActiveView");
    return view != nullptr ? view->getShownIndex (plotName) : -1;
}

juce::StringArray CGraph::getTraceNames (bool visibleOnly)
{
    const juce::ScopedLock sl (lock);
    auto* view = findView ("ActiveView");
    return view != nullptr ? view->getTraceNames (visibleOnly) : juce::StringArray();
}

bool CGraph::getTraceFacts (const juce::String& traceId, TraceFacts& facts)
{
    auto trace = findTrace (traceId);
    if (trace == nullptr)
        return false;
    facts.kindFlag = trace->getKind();
    facts.live = trace->getOrigin() == ITrace::live;
    facts.preferredPlot = trace->getPreferredPlot();
    return true;
}
