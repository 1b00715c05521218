/*
 * Stacks the bar's three blocks from the bottom up and passes outside settings on to them. The
 * constructor makes strips and group controls first, because the panels take pointers to both.
 * Afterwards the setters only fan out: icons to the view block and both group controls, the model
 * to the generator and view blocks.
 */
#include "ui/controlbar/ControlBar.h"

#include "ui/controlbar/panels/CCtrlPanel.h"
#include "ui/controlbar/panels/CFatChannelResponse.h"
#include "ui/controlbar/panels/CFatChannelSpectrum.h"
#include "ui/controlbar/panels/CGroupCtrl.h"
#include "ui/widgets/IIconFactory.h"

namespace
{
constexpr int viewControlHeight = 53, viewControlMargin = 10, gap = 5;
}

ControlBar::ControlBar (const juce::String& componentName, CGraph* graph)
    : juce::Component (componentName),
      spectrumStrip (std::make_unique<CFatChannelSpectrum> (graph)),
      responseStrip (std::make_unique<CFatChannelResponse> (graph)),
      spectrumRows (std::make_unique<CGroupCtrl> (0, graph)),
      responseRows (std::make_unique<CGroupCtrl> (1, graph)),
      spectrumPanel (std::make_unique<CCtrlPanel> ("Spectrum Control Panel", spectrumStrip.get(), spectrumRows.get(), 0)),
      responsePanel (std::make_unique<CCtrlPanel> ("Response Control Panel", responseStrip.get(), responseRows.get(), 1))
{
    // The panels joined the change-message hub when they were made.
    addAndMakeVisible (*spectrumPanel);
    // Added hidden, so that one panel shows at first; both share the same bounds in resized().
    addChildComponent (*responsePanel);
    addAndMakeVisible (signalGenerator);
    addAndMakeVisible (viewControl);
    viewControl.setSize (width, viewControlHeight);
}

// Defined here because the header only forward-declares the types held by unique_ptr, and deleting
// them needs their full definitions.
ControlBar::~ControlBar() = default;

void ControlBar::showPanel (int mode)
{
    if (mode != 1 && mode != 2)
        return;
    spectrumPanel->setVisible (mode == 1);
    responsePanel->setVisible (mode == 2);
}

void ControlBar::setIconFactory (IIconFactory* factory)
{
    if (factory != nullptr)
    {
        auto [onePlot, twoPlots] = ViewPanelParts::plotPicturesFrom (*factory, viewControl.findColour (juce::TextButton::textColourOffId));
        viewControl.setPlotImages (std::move (onePlot), std::move (twoPlots));
    }
    spectrumRows->setIconFactory (factory);
    responseRows->setIconFactory (factory);
}

void ControlBar::toggleDelayTrack()
{
    if (responsePanel->isVisible())
        responsePanel->toggleDelayTrackOfActiveRow();
}

void ControlBar::setModel (IDataModel* model)
{
    IModeledObject::setModel (model);
    signalGenerator.setModel (model);
    viewControl.setModel (model);
}

void ControlBar::resized()
{
    const int h = getHeight();
    viewControl.setBounds (0, h - viewControlHeight - viewControlMargin, width, viewControlHeight);
    const int generatorHeight = signalGenerator.isCompact() ? CSignalGeneratorCtrl::compactHeight : CSignalGeneratorCtrl::fullHeight;
    // Worked upwards from the bottom: at height 600 the view block starts at 537, a generator 100
    // high at 432, and the panels get 427. The generator's compact state is read only here, so a
    // change of it needs another resized().
    const int y = h - viewControlHeight - viewControlMargin - gap - generatorHeight;
    signalGenerator.setTopLeftPosition (0, y);
    for (auto* panel : { spectrumPanel.get(), responsePanel.get() })
        panel->setBounds (0, 0, width, y - gap);
}
