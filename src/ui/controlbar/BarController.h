#pragma once

#include "ui/controlbar/MutableArrowButton.h"

/** The three small arrows with which the user folds the bars of a mode view: "Toggle Data
    Bar" (pointing left, 10 x 30), "Toggle Control Bar" (pointing right, 10 x 30) and
    "Toggle Command Bar" (pointing down, 30 x 10). A click is reported to the listener; the
    view places the buttons and turns them as the bars come and go. Message thread. */
class BarController : public juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void dataBarToggled() {}
        virtual void controlBarToggled() {}
        virtual void commandBarToggled() {}
    };

    BarController();
    ~BarController() override;

    /** Not owned; null stops the reports. */
    void setBarListener (Listener* newListener) noexcept { listener = newListener; }
    Listener* getBarListener() const noexcept { return listener; }

    MutableArrowButton& getDataBarButton() noexcept { return dataBarButton; }
    MutableArrowButton& getControlBarButton() noexcept { return controlBarButton; }
    MutableArrowButton& getCommandBarButton() noexcept { return commandBarButton; }

    void buttonClicked (juce::Button* button) override;

private:
    MutableArrowButton dataBarButton { "Toggle Data Bar", 0.5f };
    MutableArrowButton controlBarButton { "Toggle Control Bar", 0.0f };
    MutableArrowButton commandBarButton { "Toggle Command Bar", 0.25f };
    Listener* listener = nullptr;

    JUCE_DECLARE_NON_COPYABLE (BarController)
};
