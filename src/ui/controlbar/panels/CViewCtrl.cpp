/*
 * Turns presses on two rows of buttons into calls on one listener, and sets the buttons' enabled
 * and toggled state from a view model. Presses leave through buttonClicked; state comes in
 * separately through modelChanged, which setModel and setListener also call directly. The extra
 * button exists for the layout and the model only while it has a name, which setListener gives or
 * removes.
 */
#include "ui/controlbar/panels/CViewCtrl.h"

#include "ui/widgets/ComponentLookup.h"
#include "ui/widgets/IViewModel.h"

namespace
{
// True only when getProperty returns 0 and the value itself is true; any other return code reads
// as false, which leaves the button disabled or off.
bool boolProperty (IViewModel& model, int id)
{
    juce::var value;
    return model.getProperty (id, value) == 0 && (bool) value;
}
}

CViewCtrl::CViewCtrl (const juce::String& componentName)
    : juce::Component (componentName)
{
    spectrumButton.setConnectedEdges (juce::Button::ConnectedOnRight);
    transferButton.setConnectedEdges (juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
    liveIRButton.setConnectedEdges (juce::Button::ConnectedOnLeft);
    // The button flips its own state before buttonClicked runs, so the handler reads the new state
    // and not the old one.
    liveIRButton.setClickingTogglesState (true);
    extraButton.setConnectedEdges (juce::Button::ConnectedOnLeft);

    for (auto* b : std::initializer_list<juce::Button*> { &spectrumButton, &transferButton, &liveIRButton, &extraButton })
    {
        b->addListener (this);
        addAndMakeVisible (b);
    }
    readColours();
}

CViewCtrl::~CViewCtrl()
{
    if (viewModel != nullptr)
        viewModel->removeListener (this);
}

juce::Button* CViewCtrl::button (const juce::String& name) const
{
    return dynamic_cast<juce::Button*> (findChildByName (const_cast<CViewCtrl*> (this), name));
}

void CViewCtrl::setListener (Listener* newListener)
{
    listener = newListener;
    // The extra button is there only for a listener that can open the impulse view.
    const bool opensImpulse = dynamic_cast<VantorListener*> (newListener) != nullptr;
    // The name must be set before resized and modelChanged run, as both find this button by it;
    // with an empty name it gets no place in the row.
    extraButton.setName (opensImpulse ? impulseButtonName : juce::String());
    extraButton.setButtonText (opensImpulse ? impulseButtonName : juce::String());
    resized();
    if (viewModel != nullptr)
        modelChanged (viewModel);
}

void CViewCtrl::setModel (IDataModel* newModel)
{
    auto* newViewModel = dynamic_cast<IViewModel*> (newModel);
    // Tested before anything is detached, so a model of another type leaves the current one
    // attached and followed.
    if (newModel != nullptr && newViewModel == nullptr)
        return;
    if (viewModel != nullptr)
        viewModel->removeListener (this);
    IModeledObject::setModel (newModel);
    viewModel = newViewModel;
    if (viewModel != nullptr)
    {
        viewModel->addListener (this);
        modelChanged (viewModel);
    }
}

void CViewCtrl::modelChanged (IDataModel* model)
{
    if (model == nullptr || model != viewModel)
        return;
    // "Live IR" is on exactly while the plot is shown, whoever showed or hid it (a command, the
    // tab's stored layout, a plot change that took it out).
    const bool liveIR = boolProperty (*viewModel, IViewModel::liveImpulseButton);
    liveIRButton.setEnabled (liveIR);
    // Both flags are needed, so that a disabled button is not left lit. No notification is sent,
    // or the change would come back through buttonClicked as a user press.
    liveIRButton.setToggleState (liveIR && boolProperty (*viewModel, IViewModel::liveImpulseShown), juce::dontSendNotification);
    if (auto* impulse = button (impulseButtonName))
    {
        const bool enabled = boolProperty (*viewModel, IViewModel::impulseButton);
        impulse->setEnabled (enabled);
        if (! enabled)
            impulse->setToggleState (false, juce::dontSendNotification);
    }
    const bool plots = boolProperty (*viewModel, IViewModel::plotButtons);
    plotButtons.getFirst().setEnabled (plots);
    plotButtons.getSecond().setEnabled (plots);
}

void CViewCtrl::setPlotImages (std::unique_ptr<juce::Drawable> onePlot, std::unique_ptr<juce::Drawable> twoPlots)
{
    plotButtons.setImages (std::move (onePlot), std::move (twoPlots));
    repaint();
}

void CViewCtrl::buttonClicked (juce::Button* clicked)
{
    if (clicked == &spectrumButton)
    {
        plotButtons.select (1);
        if (listener != nullptr)
            listener->showSpectrumPlots (this);
    }
    else if (clicked == &transferButton)
    {
        plotButtons.select (2);
        if (listener != nullptr)
            listener->showTransferPlots (this);
    }
    else if (plotButtons.isPlotButton (clicked))
    {
        const int plots = plotButtons.pressed (clicked);
        if (plots != 0 && listener != nullptr)
            plots == 1 ? listener->showOnePlot (this) : listener->showTwoPlots (this);
    }
    else if (clicked == &liveIRButton)
    {
        if (listener != nullptr)
            liveIRButton.getToggleState() ? listener->showLiveIR (this) : listener->hideLiveIR (this);
    }
    else if (clicked == &extraButton)
    {
        // The cast gives null both for no listener and for a plain Listener, and the press then
        // does nothing.
        if (auto* vantor = dynamic_cast<VantorListener*> (listener))
            vantor->showImpulseMode (this);
    }
}

void CViewCtrl::resized()
{
    // Three equal columns inside 5-pixel margins, rounded down: a width of 186 gives 176 / 3 = 58,
    // so buttons start at x = 5, 63 and 121, in rows at y = 5 and 29.
    const int a = (getWidth() - 10) / 3;
    const juce::StringArray rows[] {
        { spectrumButton.getName(), transferButton.getName(), liveIRButton.getName() },
        { plotButtons.getFirst().getName(), plotButtons.getSecond().getName(), extraButton.getName() }
    };
    int y = 5;
    for (const auto& row : rows)
    {
        // A button that is not there (the unnamed extra one) leaves its place to the next one.
        int x = 5;
        for (const auto& name : row)
            if (auto* b = button (name))
            {
                b->setBounds (x, y, a, ViewPanelParts::buttonHeight);
                x += a;
            }
        y += 24;
    }
    // The loop skips the unnamed button, so bounds given under an earlier listener are cleared
    // here, or it would stay on show in its old place.
    if (extraButton.getName().isEmpty())
        extraButton.setBounds ({});
}

void CViewCtrl::paint (juce::Graphics& g)
{
    ViewPanelParts::paintPanel (g, getLocalBounds(), outerColour, innerColour);
}

void CViewCtrl::lookAndFeelChanged()
{
    readColours();
}

void CViewCtrl::readColours()
{
    // paint draws with these copies, so a new look and feel shows only after they are read again.
    outerColour = ViewPanelParts::panelColour (*this, ViewPanelParts::outerColourId);
    innerColour = ViewPanelParts::panelColour (*this, ViewPanelParts::innerColourId);
    plotButtons.lookAndFeelChanged();
    repaint();
}
