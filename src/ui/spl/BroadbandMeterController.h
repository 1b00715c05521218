#pragma once

#include "app/ChangeMessageHub.h"
#include "audio/ISignalGeneratorListener.h"
#include "spl/BroadbandMeterIController.h"
#include "spl/BroadbandMeterSPLMeterModel.h"

#include <functional>
#include <vector>

namespace BroadbandMeter
{
/** The SPL meter controller (see IController): made by the application on its SPL engine,
    kept in "broadbandMeter".

    The window and the options page are made by their own code, through the hooks: without
    them no window opens (a stored "visible" is kept as it was) and getOptionsPage gives null.
    The public window and options-page requests below are what that code calls back.

    Message thread only. */
class Controller : public IController,
                   public IChangeMessageListener,
                   private juce::ComponentListener,
                   private ISignalGeneratorListener,
                   private IDataModel::Listener
{
public:
    /** One meter tile: the device id (0 none), the device channel index (-1 none), the name
        shown and the metric id. */
    struct MeterRecord
    {
        int deviceId = 0;
        int channelIndex = -1;
        juce::String name;
        int splMetricId = 1;

        std::unique_ptr<juce::XmlElement> createXml() const;
        /** Sets each field whose child holds a text. */
        void restoreFromXml (const juce::XmlElement& element);
        bool operator== (const MeterRecord& other) const;
    };

    /** Made by the SPL meter window's code. */
    struct WindowHooks
    {
        std::function<std::unique_ptr<juce::DocumentWindow> (Controller&)> createWindow;
        std::function<void (juce::DocumentWindow&)> updateLayout;
        std::function<void (juce::DocumentWindow&, bool show)> showRecoupleButton;
        /** The page's shower owns it; the controller follows its deletion. */
        std::function<std::unique_ptr<juce::Component> (Controller&)> createOptionsPage;
    };

    explicit Controller (ISPLEngine& engine);
    ~Controller() override;

    void setWindowHooks (WindowHooks hooks);
    IIconFactory* getIconFactory() const noexcept { return iconFactory; }
    bool isRecoupleButtonVisible() const noexcept { return recoupleButtonVisible; }
    juce::DocumentWindow* getWindow() const noexcept { return window.get(); }
    const MeterRecord* getMeterRecord (int index) const;
    int getNumSpareMeters() const noexcept { return (int) spareMeters.size(); }

    // Requests of the window.
    void closeRequested();
    void configRequested();
    void focusGained();
    void focusLost();
    void recoupleRequested();
    // Requests of the options page.
    void ioConfigRequested();
    void calibrateRequested (juce::Component* page, int tileIndex);
    void splHistoryRequested();

    // IController
    void addListener (IController::Listener* listener) override;
    void removeListener (IController::Listener* listener) override;
    void setIconFactory (IIconFactory* factory) override { iconFactory = factory; }
    void setCommandManager (juce::ApplicationCommandManager* manager) override { commandManager = manager; }
    void setWindowVisible (bool show) override;
    bool isWindowVisible() const override;
    void updateWindow() override;
    void bringWindowToFront() override;
    bool isWindowActive() const override;
    void showWindowAfterOptions() override { openWindowAfterOptions = true; }
    void setRecoupleButtonVisible (bool show) override;
    juce::Component* getOptionsPage() override;
    void refreshDevices() override;
    void clearDevices() override { devices.clear(); }
    DeviceDataArray& getDeviceDataArray() override { return devices; }
    ISPLEngine& getEngine() override { return engine; }
    int getNumberOfMetersWide() const override { return wide; }
    int getNumberOfMetersHigh() const override { return high; }
    bool setMeterGrid (int wide, int high) override;
    bool isAlwaysOnTop() const override { return alwaysOnTop; }
    void setAlwaysOnTop (bool on) override;
    void setMetricSelectorsVisible (bool on) override { metricSelectorsVisible = on; }
    bool areMetricSelectorsVisible() const override { return metricSelectorsVisible; }
    int getNumMeters() const override { return wide * high; }
    ISPLMeterModel& getMeterModel() override { return meterModel; }
    juce::String getMeterName (int index) const override;
    void setMeterName (int index, const juce::String& name, bool refresh) override;
    int getMeterDevice (int index) const override;
    void setMeterDevice (int index, int deviceId, bool refresh) override;
    int getMeterChannel (int index) const override;
    void setMeterChannel (int index, int channelIndex, bool refresh) override;
    juce::String getMeterChannelName (int index) const override;
    int getMeterMetric (int index) const override;
    void setMeterMetric (int index, int metricId, bool refresh) override;
    bool isMeterChannelMarked (int index) const override;
    float getMeterCalibrationOffset (int index) const override;
    void setMeterCalibrationOffset (int index, float dB) override;
    void swapMeters (int first, int second) override;
    bool hasCalibratedMeterDevice() const override;
    bool isMamDisplayed() const override { return displayMam; }
    void setMamDisplayed (bool on) override;
    juce::String getXmlTag() const override { return "broadbandMeter"; }
    std::unique_ptr<juce::XmlElement> createXml() override;
    void restoreFromXml (const juce::XmlElement* element) override;
    void setBaseXml (std::unique_ptr<juce::XmlElement> element) override { baseXml = std::move (element); }
    void shutdown() override;

    // IChangeMessageListener
    void changeMessageReceived (const CChangeMsg& message) override;

private:
    void componentBeingDeleted (juce::Component& component) override;
    void signalGeneratorChanged (bool isOn, const SignalGeneratorEngine::Output& output, ISignalGenerator* generator) override;
    void modelChanged (IDataModel* model) override;

    void resetToDefaults();
    /** Reads the element's values over the current ones; false for another tag. */
    bool readXml (const juce::XmlElement& element, bool& visible);
    void refreshAllDevices();
    void refreshIf (bool refresh);
    MeterRecord* recordAt (int index);
    const MeterRecord* recordAt (int index) const;
    /** The tile's device and the position of its channel there (-1), or null. */
    DeviceData* findChannel (const MeterRecord& record, int& position) const;
    /** Empty, or the name of the tile's current channel on its device. */
    bool hasDefaultName (const MeterRecord& record) const;
    MeterRecord makeNewRecord() const;
    void forEachListener (const std::function<void (IController::Listener&)>& call);

    ISPLEngine& engine;
    juce::ApplicationCommandManager* commandManager = nullptr;
    IIconFactory* iconFactory = nullptr;
    WindowHooks hooks;
    DeviceDataArray devices;
    std::unique_ptr<juce::DocumentWindow> window;
    juce::Component::SafePointer<juce::Component> optionsPage;
    int wide = 0, high = 1;
    bool alwaysOnTop = false;
    bool metricSelectorsVisible = true;
    bool recoupleButtonVisible = false;
    bool openWindowAfterOptions = false;
    bool displayMam = true;
    bool windowWanted = false;   // the user's last choice, kept while no window can be made
    bool following = false;      // registered with the change hub and the generator
    SPLMeterModel meterModel;
    std::vector<MeterRecord> meters;       // row by row
    std::vector<MeterRecord> spareMeters;  // taken out by a smaller grid, reused first
    juce::Rectangle<int> windowBounds;     // no size: none stored
    juce::Array<IController::Listener*> listeners;
    std::unique_ptr<juce::XmlElement> baseXml;

    JUCE_DECLARE_NON_COPYABLE (Controller)
};
}
