/*
 * Places six buttons on a fixed grid and passes their presses on: "All Bands" to the owner, the
 * others to the listeners through tellListeners. The two toggles start from stored settings and
 * keep their state in flags that the panel's getters return. The plot choice also changes from
 * outside: a configuration message about the plot count makes followPlotCount read the graph
 * manager, so such messages have no effect until setGraphManager has been given one.
 */
#include "ui/controlbar/panels/CViewCtrlIR.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "graph/CGraphMgr.h"

namespace
{
namespace Keys = ConfigKeys::IRAnalysis;

bool storedFlag (const char* key)
{
    // Starts false, so a key for which getBool writes nothing reads as off.
    bool value = false;
    ConfigStore::getInstance()->getBool ({ Keys::section }, key, value, false);
    return value;
}
}

CViewCtrlIR::CViewCtrlIR (Owner& impulseView)
    : juce::Component ("ViewCtrl"), owner (impulseView)
{
    decayMarkers = storedFlag (Keys::t60Markers);
    timeIntegration = storedFlag (Keys::timeIntegration);

    t60Button.setClickingTogglesState (true);
    t60Button.setToggleState (decayMarkers, juce::dontSendNotification);
    schroederButton.setClickingTogglesState (true);
    schroederButton.setToggleState (timeIntegration, juce::dontSendNotification);

    constexpr int left = juce::Button::ConnectedOnLeft, right = juce::Button::ConnectedOnRight;
    // Columns start 58 pixels apart (5, 63, 121) and rows 24 apart (5, 29), the same grid
    // CViewCtrl works out for a width of 186.
    const struct
    {
        juce::Button* button;
        int x, y, edges;
    } places[] { { &allBandsButton, 5, 5, right },          { &t60Button, 63, 5, left | right },
                 { &schroederButton, 121, 5, left },        { &plotButtons.getFirst(), 5, 29, right },
                 { &plotButtons.getSecond(), 63, 29, left | right }, { &realTimeButton, 121, 29, left } };
    for (const auto& place : places)
    {
        place.button->setBounds (place.x, place.y, ViewPanelParts::buttonWidth, ViewPanelParts::buttonHeight);
        place.button->setConnectedEdges (place.edges);
        place.button->addListener (this);
        addAndMakeVisible (place.button);
    }
    setSize (width, height);
    readColours();
    // Registered last, when the controls a message may change are set up.
    ChangeMessageHub::getInstance()->addListener (this);
}

CViewCtrlIR::~CViewCtrlIR()
{
    ChangeMessageHub::getInstance()->removeListener (this);
}

void CViewCtrlIR::addListener (Listener* listener)
{
    listeners.add (listener);
}

void CViewCtrlIR::setGraphManager (CGraphMgr* manager)
{
    graphManager = manager;
}

void CViewCtrlIR::setPlotImages (std::unique_ptr<juce::Drawable> twoPlots, std::unique_ptr<juce::Drawable> threePlots)
{
    plotButtons.setImages (std::move (twoPlots), std::move (threePlots));
    repaint();
}

template <typename Call>
void CViewCtrlIR::tellListeners (Call call)
{
    // Null entries are skipped; a listener added twice is told twice.
    for (auto* listener : listeners)
        if (listener != nullptr)
            call (*listener);
}

void CViewCtrlIR::buttonClicked (juce::Button* clicked)
{
    if (clicked == &allBandsButton)
    {
        owner.showAllBands();
    }
    else if (clicked == &t60Button)
    {
        // The flag is stored before the listeners are told, so one that calls showsDecayMarkers
        // during the call gets the new state.
        decayMarkers = t60Button.getToggleState();
        tellListeners ([this] (Listener& l) { decayMarkers ? l.showDecayMarkers (this) : l.hideDecayMarkers (this); });
    }
    else if (clicked == &schroederButton)
    {
        timeIntegration = schroederButton.getToggleState();
        tellListeners ([this] (Listener& l) { timeIntegration ? l.showTimeIntegration (this) : l.hideTimeIntegration (this); });
    }
    else if (plotButtons.isPlotButton (clicked))
    {
        const int pressed = plotButtons.pressed (clicked);
        if (pressed != 0)
            tellListeners ([this, pressed] (Listener& l) { pressed == 1 ? l.showTwoImpulsePlots (this) : l.showThreeImpulsePlots (this); });
    }
    else if (clicked == &realTimeButton)
    {
        tellListeners ([this] (Listener& l) { l.showRealTimeMode (this); });
    }
}

void CViewCtrlIR::changeMessageReceived (const CChangeMsg& message)
{
    if (message.getKind() != CChangeMsg::kindConfiguration || ! message.hasKey ("NumPlots"))
        return;
    // A true result leaves the message to the repost, so the graph manager and the buttons are not
    // touched here. The key is tested first, which keeps unrelated messages from being reposted.
    if (CChangeMessageInvoker::repostOffMessageThread (*this, message))
        return;
    if (graphManager != nullptr)
        followPlotCount();
}

// Needs a graph manager; the caller checks for null. Three plots give select (2), the second
// button, whose press asks for three impulse plots.
void CViewCtrlIR::followPlotCount()
{
    // The graph shows one plot more than the buttons count.
    plotButtons.select (graphManager->getImpulseViewPlotCount() - 1);
}

void CViewCtrlIR::paint (juce::Graphics& g)
{
    ViewPanelParts::paintPanel (g, getLocalBounds(), outerColour, innerColour);
}

void CViewCtrlIR::lookAndFeelChanged()
{
    readColours();
}

void CViewCtrlIR::readColours()
{
    outerColour = ViewPanelParts::panelColour (*this, ViewPanelParts::outerColourId);
    innerColour = ViewPanelParts::panelColour (*this, ViewPanelParts::innerColourId);
    plotButtons.lookAndFeelChanged();
    repaint();
}
