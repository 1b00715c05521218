#include "ui/configurator/Configurator.h"

Configurator::Configurator (BroadbandMeter::IController& meterController)
    : juce::DialogWindow ("Configurator", juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                          true, true),
      content (meterController)
{
    setName ("Configurator");
    setUsingNativeTitleBar (false);
    setTitleBarHeight (22);
    content.setSize (813, 575);
    setContentNonOwned (&content, true);
    setResizable (true, true);
    setResizeLimits (getWidth(), getHeight(), 32768, 32768);
}

Configurator::~Configurator()
{
    if (listener != nullptr)
        listener->configuratorClosing();
    clearContentComponent();
}
