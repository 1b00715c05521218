/*
 * Sizes three arrow buttons, listens to them for its whole lifetime and translates a click into
 * the matching call on the bar listener, telling the buttons apart by address. Without a bar
 * listener a click has no effect.
 */
#include "ui/controlbar/BarController.h"

BarController::BarController()
{
    dataBarButton.setSize (10, 30);
    controlBarButton.setSize (10, 30);
    commandBarButton.setSize (30, 10);
    for (auto* button : { &dataBarButton, &controlBarButton, &commandBarButton })
        button->addListener (this);
}

BarController::~BarController()
{
    for (auto* button : { &dataBarButton, &controlBarButton, &commandBarButton })
        button->removeListener (this);
}

void BarController::buttonClicked (juce::Button* button)
{
    if (listener == nullptr)
        return;
    if (button == &dataBarButton)
        listener->dataBarToggled();
    else if (button == &controlBarButton)
        listener->controlBarToggled();
    else if (button == &commandBarButton)
        listener->commandBarToggled();
}
