#include "ui/main/CMainWindow.h"

#include "app/VantorConstants.h"
#include "ui/library/CTraceCtrlPanel.h"
#include "ui/library/TraceDirectoryModel.h"
#include "ui/main/VantorMenuBarModel.h"
#include "ui/widgets/IconFactory.h"

namespace
{
/** The window's client area until tabs and views fill it. */
class EmptyClientArea : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff15191e));
        g.setColour (juce::Colours::grey);
        g.setFont (16.0f);
        g.drawText (vantor::kProductTitle + "  " + vantor::getVersionText(), getLocalBounds(), juce::Justification::centred);
    }
};

/** The live view's stand-in: the graph area and the data bar with the spectrum trace control
    panel. */
class LiveViewStandIn : public juce::Component
{
public:
    static constexpr int dataBarWidth = 300;

    explicit LiveViewStandIn (IDataModel& models)
    {
        addAndMakeVisible (graphArea);
        TraceDirectoryModel* traces = nullptr;
        if (models.getModel (traces) == IDataModel::ok)
        {
            // As the live view sets its panels up: icons, the trace library, the other models.
            panel.setIconFactory (&icons);
            panel.setModel (traces);
            panel.setModel (&models);
            addAndMakeVisible (panel);
        }
    }

    void resized() override
    {
        auto area = getLocalBounds();
        panel.setBounds (area.removeFromRight (dataBarWidth));
        graphArea.setBounds (area);
    }

private:
    EmptyClientArea graphArea;
    IconFactory icons;
    CTraceCtrlPanel panel { "Spectrum", 1 };
};
}

CMainWindow::CMainWindow (IDataModel* models, juce::ApplicationCommandManager* commands)
    : juce::DocumentWindow (vantor::kProductTitle, juce::Colour (0xff15191e), juce::DocumentWindow::allButtons)
{
    setUsingNativeTitleBar (false);
    if (commands != nullptr)
    {
        menuBar = std::make_unique<VantorMenuBarModel> (*commands);
        setMenuBar (menuBar.get());
    }
    setResizable (true, true);
    if (models != nullptr)
        setContentOwned (new LiveViewStandIn (*models), false);
    else
        setContentOwned (new EmptyClientArea(), false);
    centreWithSize (1200, 760);
}

CMainWindow::~CMainWindow()
{
    setMenuBar (nullptr);
}

void CMainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
