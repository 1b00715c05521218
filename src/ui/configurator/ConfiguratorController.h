#pragma once

/** What the configuration dialogs ask of the application: the program's life around a stored
    configuration. Implemented by the application object. Message thread. */
class ConfiguratorController
{
public:
    virtual ~ConfiguratorController() = default;

    /** Asks "ConfigRestore"; on "Yes" the working configuration is discarded and the program
        restarts with the defaults. */
    virtual void promptRestoreDefaults() = 0;
    /** Shortly after the caller returns, the program ends without writing the working
        configuration and starts again, reading the working configuration from disk. */
    virtual void scheduleRestartInPlace() = 0;
    /** Brings every section of the working configuration up to date in memory; writes no file. */
    virtual void storeConfiguration() = 0;
};
