// The window the About command opens: however it is hidden it is gone for good, so the next
// About shows a new one and nothing can bring the closed one back; Escape leaves it open.

#include "AboutWindow.h"

#include "app/ComponentAbout.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
juce::Button* closeButtonOf (AboutWindow& window)
{
    for (auto* child : window.getContentComponent()->getChildren())
        if (child->getComponentID() == ComponentAbout::closeButtonId)
            return dynamic_cast<juce::Button*> (child);
    return nullptr;
}

struct Hiding
{
    const char* how;
    std::function<void (AboutWindow&)> hide;
};
}

TEST (AboutWindowLife, HiddenInAnyWayItIsDeleted)
{
    const Hiding ways[] {
        { "its Close button", [] (AboutWindow& window) { closeButtonOf (window)->triggerClick(); } },
        { "its title bar's close button", [] (AboutWindow& window) { window.closeButtonPressed(); } },
        { "hidden by anything else", [] (AboutWindow& window) { window.setVisible (false); } },
    };
    for (const auto& way : ways)
    {
        juce::Component::SafePointer<AboutWindow> window (new AboutWindow (juce::Colours::black));
        window->setVisible (true);
        ASSERT_TRUE (window->isOnDesktop()) << way.how;
        way.hide (*window);
        EXPECT_TRUE (vantor::test::runMessageLoopUntil ([&] { return window == nullptr; })) << way.how;
        delete window.getComponent();
    }
}

TEST (AboutWindowLife, EscapeLeavesItOpen)
{
    juce::Component::SafePointer<AboutWindow> window (new AboutWindow (juce::Colours::black));
    window->setVisible (true);
    static_cast<juce::Component*> (window.getComponent())->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    // Whatever the key set going runs before this.
    bool settled = false;
    juce::MessageManager::callAsync ([&settled] { settled = true; });
    ASSERT_TRUE (vantor::test::runMessageLoopUntil ([&] { return settled; }));
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isVisible());
    delete window.getComponent();
}
