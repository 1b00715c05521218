#pragma once

#include "spl/BroadbandMeterIController.h"
#include "ui/spl/BroadbandMeterAlarmGroup.h"
#include "ui/spl/BroadbandMeterMeterTable.h"
#include "ui/widgets/ComboBoxEx.h"
#include "ui/widgets/FloatFilter.h"
#include "ui/widgets/GrayingTextEditor.h"
#include "ui/widgets/IRefreshable.h"
#include "ui/widgets/LeftTruncatingLabel.h"

#include <memory>

namespace BroadbandMeter
{
/** "SPL Meter Options", the Configurator's "SPL Config" page: the meter window's grid and
    limits, SPL logging (folder, interval, start and stop, what is logged), the two alarms, the
    meters and the 10EaZy maximum-average display. It keeps no settings: every control reads
    and writes the controller, the engine and its logger at once, and shows them anew on
    refresh. Entries that cannot be right (0, empty, out of range) bring back the stored value.
    Message thread only. */
class Options : public juce::Component,
                public juce::Button::Listener,
                public juce::ComboBox::Listener,
                public juce::TextEditor::Listener,
                public IRefreshable,
                public IMeterTable::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void ioConfigRequested() = 0;
        virtual void calibrateRequested (Options& page, int row) = 0;
        virtual void splHistoryRequested() = 0;
    };

    Options (IController& controller, ISPLEngine& engine);
    ~Options() override;

    void setListener (Listener* newListener) noexcept { listener = newListener; }
    /** A listener the page keeps for its lifetime. */
    void setOwnedListener (std::unique_ptr<Listener> newListener);

    void refresh() override;
    void resized() override;

    MeterTable& getMeterList() noexcept { return *meterList; }
    AlarmGroup& getAlarmGroup (int index) noexcept { return index == 0 ? *alarm1 : *alarm2; }

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override { applyEditor (editor); }
    void textEditorFocusLost (juce::TextEditor& editor) override { applyEditor (editor); }
    void ioConfigRequested() override;
    void calibrateRequested (int row) override;

private:
    void refreshValues();
    void applyEditor (juce::TextEditor& editor);
    void applyGrid (juce::TextEditor& edited);
    void applyLimit (juce::TextEditor& editor);
    void applyLogInterval();
    void applyMamLimit();
    void applyMamPeriod();
    void setLoggingState (bool on);
    /** Some connected, available device has an enabled channel that the logger logs. */
    bool isLoggingSetUp() const;
    void browseForLogFolder();
    void openLogConfig (bool startAfterwards);
    void logConfigClosed (bool startAfterwards);
    void askYesNo (const juce::String& question, std::function<void (bool yes)> answer);
    void showMetersToggleFor (bool allowed, juce::NotificationType notification);
    void applyWeighting();

    IController& controller;
    ISPLEngine& engine;
    ISPLLogger& logger;
    Listener* listener = nullptr;
    std::unique_ptr<Listener> ownedListener;

    juce::GroupComponent displayGroup { "SPL Display Settings", "SPL Display Settings" };
    juce::Label gridLabel { "Number of Meters", "Display Grid:" }, byLabel { "x", "x" },
        showMetersLabel { "Show Meters", "Show Meters:" }, alwaysOnTopLabel { "Always on Top", "Always on Top:" },
        redLabel { "Meter Red Label", "Red Above:" }, yellowLabel { "Meter Yellow Label", "Yellow Above:" },
        greenLabel { "Meter Green Label", "Green Above:" };
    juce::TextEditor gridWidthEditor { "Meter Count Width" }, gridHeightEditor { "Meter Count Height" },
        redEditor { "Meter Red Editor" }, yellowEditor { "Meter Yellow Editor" }, greenEditor { "Meter Green Editor" };
    juce::ToggleButton showMetersToggle, alwaysOnTopToggle;

    juce::GroupComponent loggingGroup { "Logging", "Logging" };
    juce::Label logPathCaption { "Log Path", "Log Path:" }, intervalLabel { "Log Interval", "Interval:" },
        intervalUnits { "Log Interval Units", "Sec" };
    std::unique_ptr<LeftTruncatingLabel> logPath;
    juce::TextButton browseButton { "Browse" }, startLoggingButton { "Start Logging" }, historyButton { "SPL History" },
        logConfigButton { "SPL Log Config" };
    GrayingTextEditor intervalEditor { "Log Interval" };

    std::unique_ptr<MeterTable> meterList;
    std::unique_ptr<AlarmGroup> alarm1, alarm2;

    juce::GroupComponent mamGroup { "MAM", "10EaZy Maximum Average Manager Config" };
    juce::Label displayMamLabel { "Diplay MAM", "Display MAM:" }, venueLabel { "MAM Venue", "Venue:" },
        limitLabel { "MAM Limit", "Limit (dB):" }, weightLabel { "MAM Weight", "Weight:" }, periodLabel { "MAM Period", "Period:" };
    juce::ToggleButton displayMamToggle;
    GrayingTextEditor venueEditor { "MAM Venue" }, limitEditor { "MAM Limit" }, periodEditor { "MAM Period" };
    ComboBoxEx weightBox { "MAM Weight" };
    FloatFilter floatFilter;

    juce::TextButton okButton { "OK" };
    std::unique_ptr<juce::FileChooser> chooser;
    int shownWeighting = 0;
};
}
