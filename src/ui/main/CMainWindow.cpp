#include "ui/main/CMainWindow.h"

#include "app/VantorConstants.h"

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
}

CMainWindow::CMainWindow()
    : juce::DocumentWindow (vantor::kProductTitle, juce::Colour (0xff15191e), juce::DocumentWindow::allButtons)
{
    setUsingNativeTitleBar (false);
    setResizable (true, true);
    setContentOwned (new EmptyClientArea(), false);
    centreWithSize (1200, 760);
}

CMainWindow::~CMainWindow() = default;

void CMainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
