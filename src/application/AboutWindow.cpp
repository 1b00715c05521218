#include "AboutWindow.h"

#include "app/ComponentAbout.h"

AboutWindow::AboutWindow (juce::Colour background) : juce::DialogWindow ("About", background, false, true)
{
    setUsingNativeTitleBar (false);
    setContentOwned (new ComponentAbout(), true);
    setResizable (false, false);
}

void AboutWindow::closeButtonPressed()
{
    setVisible (false);
}

void AboutWindow::visibilityChanged()
{
    juce::DialogWindow::visibilityChanged();
    if (isVisible())
        return;
    // Deleted once the call that hid it has returned: the Close button's click is still
    // running inside this window.
    juce::Component::SafePointer<AboutWindow> self (this);
    juce::MessageManager::callAsync ([self] { delete self.getComponent(); });
}
