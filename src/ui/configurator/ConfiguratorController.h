#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** What the configuration dialogs and the first-run guidance ask of the application: the
    Configurator's pages and the program's life around a stored configuration. Implemented by
    the application object. Message thread. */
class ConfiguratorController
{
public:
    virtual ~ConfiguratorController() = default;

    /** Opens the Configurator on "Measurement Config" with nothing selected, modal without
        blocking. The completion (owned by the receiver from now on, may be null) gets the
        Configurator's modal result: 0 for the I-O page's OK, 1 for its close button or Escape. */
    virtual void showMeasurementConfig (juce::ModalComponentManager::Callback* completion) = 0;
    /** The same on "I-O Config". */
    virtual void showIOConfig (juce::ModalComponentManager::Callback* completion) = 0;
    /** Asks "ConfigRestore"; on "Yes" the working configuration is discarded and the program
        restarts with the defaults. */
    virtual void promptRestoreDefaults() = 0;
    /** Shortly after the caller returns, the program ends without writing the working
        configuration and starts again, reading the working configuration from disk. */
    virtual void scheduleRestartInPlace() = 0;
    /** Brings every section of the working configuration up to date in memory; writes no file. */
    virtual void storeConfiguration() = 0;
    /** Shortly after the caller returns, everything that describes the measurement set-up is
        emptied (tabs, sources and destinations back to one per device, meters, SPL engine,
        input meters, windows' views) while the program keeps running; writes no file. */
    virtual void scheduleClearConfiguration() = 0;
};
