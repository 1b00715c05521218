#pragma once

#include "spl/BroadbandMeterIController.h"
#include "spl/BroadbandMeterMamModel.h"
#include "ui/spl/AspectRatioConstrainer.h"
#include "ui/spl/BroadbandMeterAlarmHandler.h"
#include "ui/spl/BroadbandMeterController.h"
#include "ui/spl/BroadbandMeterMamComponent.h"
#include "ui/spl/BroadbandMeterMeterArrayComponent.h"

namespace BroadbandMeter
{
/** The "SPL Meters" window: the meters as a grid of square cells, below them the
    maximum-average display of a calibrated 10EaZy meter when the controller wants it; keeps
    its content at one square per meter, flashes red with the alarm's text in its title bar
    when an SPL alarm fires, and can show a recouple button in its title bar.
    The controller makes it and its options page (createHooks), lays it out after every
    configuration change and deletes it when it is hidden. Message thread; the engine's clip and alarm notices from the
    monitor's thread are posted here. */
class Window : public juce::DocumentWindow,
               public ReadoutComponent::Listener,
               public juce::Button::Listener,
               public DeviceData::Listener,
               public ISPLEngine::Listener,
               public IMamComponent::Listener
{
public:
    /** Implemented by the controller; empty by default. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void closeRequested() {}
        virtual void configRequested() {}
        virtual void focusGained() {}
        virtual void focusLost() {}
        virtual void recoupleRequested() {}
    };

    static constexpr int titleBarHeight = 22;
    static constexpr int cellSize = 100;   // minimum pixels per meter

    explicit Window (IController& controller);
    ~Window() override;

    /** The hooks through which the controller makes, lays out and decorates this window. */
    static Controller::WindowHooks createHooks();

    void setIconSource (IIconFactory* icons) { iconSource = icons; }
    void setListener (Listener* l) { listener = l; }
    /** Shows the recouple button in place of the title bar's buttons (only ever on). */
    void showRecoupleButton (bool show);
    /** Follows the controller's meters and maximum-average display and sets the window's size
        rules; asks to be closed when nothing is left to show. */
    void updateLayout();
    void layoutContent();

    AspectRatioConstrainer& getAspectConstrainer() { return *constrainer; }
    MeterArrayComponent& getGrid() { return *grid; }
    MamComponent* getMamDisplay() const { return mamDisplay.get(); }
    MamModel* getMamModel() const { return mamModel.get(); }
    AlarmHandler& getAlarmHandler() { return *alarms; }
    juce::Button* getRecoupleButton() { return recoupleButton.get(); }

    // juce::DocumentWindow
    void resized() override;
    void moved() override;
    void lookAndFeelChanged() override;
    void closeButtonPressed() override;
    void activeWindowStatusChanged() override;

    // ReadoutComponent::Listener
    void readoutClicked (ReadoutComponent& tile) override;
    void meterTypeSelected (ReadoutComponent& tile, int metricId) override;
    // juce::Button::Listener
    void buttonClicked (juce::Button*) override;
    // DeviceData::Listener
    void channelRenamed (DeviceData& device, int position) override;
    // ISPLEngine::Listener
    void alarmTriggered (ISPLAlarm* alarm) override;
    void leqReset (int deviceId, int channel) override;
    // IMamComponent::Listener
    void mamClicked() override;
    void mamLeqResetRequested() override;

private:
    std::vector<DeviceData*> findMamDevices() const;
    std::vector<std::pair<juce::String, juce::String>> listMamDevices() const;
    void removeMam();

    IController& controller;
    IIconFactory* iconSource = nullptr;
    std::unique_ptr<AspectRatioConstrainer> constrainer;
    Listener* listener = nullptr;
    std::unique_ptr<Listener> ownedListener;   // the controller's requests, made by createHooks
    std::unique_ptr<ITintableDrawable> recoupleIcon;
    std::unique_ptr<juce::DrawableButton> recoupleButton;
    bool buttonsOnLeft = false;
    std::unique_ptr<MamModel> mamModel;
    std::unique_ptr<MamComponent> mamDisplay;
    std::unique_ptr<MeterArrayComponent> grid;
    std::unique_ptr<AlarmHandler> alarms;
    std::vector<DeviceData*> mamDevices;   // listened to while the display exists
    // Made here on the message thread: the engine's threads only copy it.
    const juce::Component::SafePointer<Window> self { this };
};
}
