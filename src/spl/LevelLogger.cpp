/*
 * Holds the log settings and the device loggers, which are made on demand and dropped when the
 * last channel of their device stops logging. A setter stores its value under the settings lock
 * and, where the device loggers keep a copy, pushes it to the existing ones; getDeviceLogger hands
 * the same values to a new one. The operator, company and venue texts are given out through
 * getValue instead. Calls that need device data take the device list's lock first, then the logger
 * list lock, then one device logger's channel-logger lock.
 */
#include "spl/LevelLogger.h"

#include "app/VantorConstants.h"
#include "app/XmlChildWriter.h"
#include "spl/LogInterpreter.h"
#include "spl/LogText.h"

namespace
{
// The folder is made here because this path is in use as soon as the settings are reset;
// createDirectory leaves an existing folder as it is.
juce::String defaultRootPath()
{
    const auto folder = vantor::getDataFolder().getChildFile ("Logs");
    folder.createDirectory();
    return folder.getFullPathName();
}
}

// A clock passed in replaces the system time for the device loggers made here; an empty one falls
// back to the current time in milliseconds.
LevelLogger::LevelLogger (DeviceDataList& list, DeviceLogger::Clock c)
    : devices (list), clock (c ? std::move (c) : [] { return juce::Time::currentTimeMillis(); })
{
    resetToDefaults();
}

LevelLogger::~LevelLogger()
{
    const juce::ScopedLock sl (loggerLock);
    loggers.clear();   // each stops its thread and closes its logs
}

// Drops the device loggers before the settings change, so none is left with old values. The two
// locks are taken one after the other, not nested, because a logger asking for a setting through
// getValue needs the settings lock. The decimal comma and the manual pass mode keep their values.
void LevelLogger::resetToDefaults()
{
    {
        const juce::ScopedLock sl (loggerLock);
        loggers.clear();
    }
    const juce::ScopedLock sl (settingsLock);
    enabled = false;
    rootPath = defaultRootPath();
    interval = 3000;
    operatorText = companyText = venueText = {};
    leqTime = 10;
    calibratedLimit = 80.0f;
    calibratedWeighting = 2;
    calibratedLeqTime = 10;
}

// Takes the list lock itself, which is re-entrant, so callers that already hold it can call this.
// They should keep holding it while they use the pointer: the list owns the logger, and
// removeDeviceLogger or a reset deletes it.
DeviceLogger* LevelLogger::findDeviceLogger (int deviceId) const
{
    const juce::ScopedLock sl (loggerLock);
    for (const auto& logger : loggers)
        if (logger->getDeviceId() == deviceId)
            return logger.get();
    return nullptr;
}

// Finds the device's logger or makes one with the present settings; null when the device list does
// not know the id. A new logger is not started here: setChannelLogging and setEnabled do that.
DeviceLogger* LevelLogger::getDeviceLogger (int deviceId)
{
    // Called with the device list's lock and the logger list lock held.
    if (auto* existing = findDeviceLogger (deviceId))
        return existing;
    const auto* data = devices.find (deviceId);
    if (data == nullptr)
        return nullptr;
    // The settings lock is taken last and alone: copy them first.
    int wait, minutes, meterWeighting, meterMinutes;
    float meterLimit;
    juce::String root;
    bool comma, manual;
    {
        const juce::ScopedLock sl (settingsLock);
        wait = interval;
        minutes = leqTime;
        meterLimit = calibratedLimit;
        meterWeighting = calibratedWeighting;
        meterMinutes = calibratedLeqTime;
        root = rootPath;
        comma = decimalComma;
        manual = manualPasses;
    }
    std::unique_ptr<DeviceLogger> logger;
    // The kind of logger is fixed here, from the device's state at this moment. The limit,
    // weighting and calibrated Leq time exist only in the calibrated kind, which is why their
    // setters pick it out with a dynamic_cast.
    if (data->isCalibrated())
    {
        auto meter = std::make_unique<CalibratedDeviceLogger> (deviceId, devices, *this, clock);
        meter->setLimit (meterLimit);
        meter->setWeighting (meterWeighting);
        meter->setCalibratedLeqTime (meterMinutes);
        logger = std::move (meter);
    }
    else
    {
        logger = std::make_unique<DeviceLogger> (deviceId, devices, *this, clock);
    }
    logger->setInterval (wait);
    logger->setRootPath (root);
    logger->setLeqMinutes (minutes);
    logger->setDecimalComma (comma);
    logger->setManualPasses (manual);
    // Growing the vector moves the unique_ptrs, not the loggers, so pointers handed out earlier
    // stay valid.
    loggers.push_back (std::move (logger));
    return loggers.back().get();
}

// Destroys the logger together with its channel-logger lock, so that lock must have been released
// before this call.
void LevelLogger::removeDeviceLogger (int deviceId)
{
    const juce::ScopedLock sl (loggerLock);
    loggers.erase (std::remove_if (loggers.begin(), loggers.end(), [deviceId] (const auto& l) { return l->getDeviceId() == deviceId; }),
                   loggers.end());
}

bool LevelLogger::isEnabled() const
{
    const juce::ScopedLock sl (settingsLock);
    return enabled;
}

// The new state is stored first and the settings lock released again, because that lock ranks last
// and the device list's lock is needed next.
void LevelLogger::setEnabled (bool on)
{
    if (on == isEnabled())
        return;
    {
        const juce::ScopedLock sl (settingsLock);
        enabled = on;
    }
    const juce::ScopedLock listLock (devices.lock);
    const juce::ScopedLock sl (loggerLock);
    if (on)
    {
        // Goes through the device list rather than the logger list. Loggers without channels have
        // nothing to write and are not started.
        for (const auto& data : devices.devices)
            if (auto* logger = getDeviceLogger (data->getDeviceId()); logger != nullptr && logger->hasChannels())
                logger->start();
    }
    else
    {
        // Stopped loggers stay in the list with their channels, so switching on again finds the
        // same channels.
        for (auto& logger : loggers)
            logger->stop();
    }
}

// Takes seconds and keeps milliseconds: 5 is stored and passed on as 5000.
void LevelLogger::setInterval (int seconds)
{
    if (seconds <= 0)
        return;   // an emptied editor or a stored 0 keeps the interval (0 would spin the threads)
    // Held over both the store and the loop below. Callers of getDeviceLogger hold this lock too,
    // so a logger made at the same moment cannot miss the new interval. The other setters that
    // push a value work the same way.
    const juce::ScopedLock sl (loggerLock);
    {
        const juce::ScopedLock settings (settingsLock);
        if (interval == seconds * 1000)
            return;
        interval = seconds * 1000;
    }
    for (auto& logger : loggers)
        logger->setInterval (seconds * 1000);
}

// Whole seconds, rounded down: a restored interval of 1500 ms is reported as 1.
int LevelLogger::getInterval() const
{
    const juce::ScopedLock sl (settingsLock);
    return interval / 1000;
}

// Holds the device list's lock as well while the loggers change folder, so a caller must not come
// here with just the logger list lock held.
void LevelLogger::setRootPath (const juce::String& path)
{
    const juce::ScopedLock listLock (devices.lock);
    const juce::ScopedLock sl (loggerLock);
    {
        const juce::ScopedLock settings (settingsLock);
        if (path == rootPath)
            return;
        rootPath = path;
    }
    for (auto& logger : loggers)
        logger->setRootPath (path);
}

juce::String LevelLogger::getRootPath() const
{
    const juce::ScopedLock sl (settingsLock);
    return rootPath;
}

// These three texts are not pushed to the device loggers: getValue reads them at the moment they
// are asked for, so storing them is enough.
void LevelLogger::setOperator (const juce::String& text) { const juce::ScopedLock sl (settingsLock); operatorText = text; }
juce::String LevelLogger::getOperator() const { const juce::ScopedLock sl (settingsLock); return operatorText; }
void LevelLogger::setCompany (const juce::String& text) { const juce::ScopedLock sl (settingsLock); companyText = text; }
juce::String LevelLogger::getCompany() const { const juce::ScopedLock sl (settingsLock); return companyText; }
void LevelLogger::setVenue (const juce::String& text) { const juce::ScopedLock sl (settingsLock); venueText = text; }
juce::String LevelLogger::getVenue() const { const juce::ScopedLock sl (settingsLock); return venueText; }

void LevelLogger::setLeqTime (int minutes)
{
    const juce::ScopedLock sl (loggerLock);
    {
        const juce::ScopedLock settings (settingsLock);
        if (leqTime == minutes)
            return;
        leqTime = minutes;
    }
    for (auto& logger : loggers)
        logger->setLeqMinutes (minutes);
}

// Adds or removes one channel and adjusts the device logger around it: the first channel creates
// and, if logging is enabled, starts it; the last one to go stops and deletes it.
void LevelLogger::setChannelLogging (int deviceId, int channel, bool on)
{
    const juce::ScopedLock listLock (devices.lock);
    const juce::ScopedLock sl (loggerLock);
    // Switching off must not create a logger just to remove a channel from it, so it only
    // searches.
    auto* logger = on ? getDeviceLogger (deviceId) : findDeviceLogger (deviceId);
    if (logger == nullptr)
        return;
    auto* data = devices.find (deviceId);
    // The device data calls its listeners under its listener lock and the logger then takes its
    // channel-logger lock: register before taking that lock, never under it.
    if (on && data != nullptr)
        data->addListener (logger);
    bool noneLeft = false;
    {
        const juce::ScopedLock channelLock (logger->getLock());
        if (on)
        {
            // Must be asked before addChannel, after which the channel would be found in any case.
            // A repeated "on" therefore neither starts the logger nor opens a log again.
            const bool isNew = logger->findChannel (channel) == nullptr;
            auto& channelLogger = logger->addChannel (channel);
            if (data != nullptr)
                logger->refreshNames (*data);
            if (isNew && isEnabled())
            {
                // A stopped logger is started as a whole; in one that already runs, just the log
                // of the added channel has to be opened.
                if (! logger->isRunning())
                {
                    logger->start();
                }
                else
                {
                    logger->openIfRunning (channelLogger);
                }
            }
        }
        else
        {
            logger->removeChannel (channel);
            noneLeft = ! logger->hasChannels();
        }
    }
    // Done after the channel-logger lock is released, since that lock belongs to the logger
    // deleted here. The logger leaves the device data's listeners first, so the data keeps no
    // pointer to a deleted object.
    if (noneLeft)
    {
        logger->stop();
        if (data != nullptr)
            data->removeListener (logger);
        removeDeviceLogger (deviceId);
    }
}

void LevelLogger::setDecimalComma (bool on)
{
    const juce::ScopedLock sl (loggerLock);
    {
        const juce::ScopedLock settings (settingsLock);
        decimalComma = on;
    }
    for (auto& logger : loggers)
        logger->setDecimalComma (on);
}

bool LevelLogger::getDecimalComma() const
{
    const juce::ScopedLock sl (settingsLock);
    return decimalComma;
}

// Halts the logger before closing its logs. The logger itself stays in the list and can still be
// found by its id.
void LevelLogger::deviceRemoved (int deviceId)
{
    const juce::ScopedLock sl (loggerLock);
    if (auto* logger = findDeviceLogger (deviceId))
    {
        logger->halt();
        logger->closeRemoved();
    }
}

// Setting the same limit again returns early and touches no logger. Loggers of uncalibrated
// devices fail the cast and are passed over.
void LevelLogger::setCalibratedLimit (float dB)
{
    const juce::ScopedLock sl (loggerLock);
    {
        const juce::ScopedLock settings (settingsLock);
        if (calibratedLimit == dB)
            return;
        calibratedLimit = dB;
    }
    for (auto& logger : loggers)
        if (auto* meter = dynamic_cast<CalibratedDeviceLogger*> (logger.get()))
            meter->setLimit (dB);
}

void LevelLogger::setCalibratedWeighting (int code)
{
    const juce::ScopedLock sl (loggerLock);
    {
        const juce::ScopedLock settings (settingsLock);
        if (calibratedWeighting == code)
            return;
        calibratedWeighting = code;
    }
    for (auto& logger : loggers)
        if (auto* meter = dynamic_cast<CalibratedDeviceLogger*> (logger.get()))
            meter->setWeighting (code);
}

void LevelLogger::setCalibratedLeqTime (int minutes)
{
    const juce::ScopedLock sl (loggerLock);
    {
        const juce::ScopedLock settings (settingsLock);
        if (calibratedLeqTime == minutes)
            return;
        calibratedLeqTime = minutes;
    }
    for (auto& logger : loggers)
        if (auto* meter = dynamic_cast<CalibratedDeviceLogger*> (logger.get()))
            meter->setCalibratedLeqTime (minutes);
}

void LevelLogger::setCalibrationStatus (int deviceId, int channel, const juce::String& status)
{
    const juce::ScopedLock sl (loggerLock);
    // The cast of a null pointer gives null, so this one test covers both an unknown device and an
    // uncalibrated one.
    if (auto* meter = dynamic_cast<CalibratedDeviceLogger*> (findDeviceLogger (deviceId)))
    {
        const juce::ScopedLock channelLock (meter->getLock());
        meter->setCalibrationStatus (channel, status);
    }
}

// Puts a description of the alarm into the summary of its channel, under the alarm's number. An
// inactive alarm is ignored and leaves the earlier text in place; clearAlarm is what replaces it.
void LevelLogger::setAlarm (ISPLAlarm* alarm)
{
    if (alarm == nullptr || ! alarm->isActive())
        return;
    const juce::ScopedLock sl (loggerLock);
    if (auto* logger = findDeviceLogger (alarm->getDeviceId()))
    {
        const juce::ScopedLock channelLock (logger->getLock());
        if (auto* channelLogger = logger->findChannel (alarm->getChannelIndex()))
            channelLogger->getSummary().setAlarmText (alarm->getNumber(), StandardHeader::describeAlarm (*alarm));
    }
}

void LevelLogger::clearAlarm (int deviceId, int channel, int number)
{
    const juce::ScopedLock sl (loggerLock);
    if (auto* logger = findDeviceLogger (deviceId))
    {
        const juce::ScopedLock channelLock (logger->getLock());
        if (auto* channelLogger = logger->findChannel (channel))
            channelLogger->getSummary().setAlarmText (number, "n/a");
    }
}

// Needs the device data as well as the logger, hence the device list's lock in front. Without
// either of them no row is written.
void LevelLogger::writeRowNow (int deviceId, int channel)
{
    const juce::ScopedLock listLock (devices.lock);
    const juce::ScopedLock sl (loggerLock);
    auto* logger = findDeviceLogger (deviceId);
    auto* data = devices.find (deviceId);
    if (logger == nullptr || data == nullptr)
        return;
    const juce::ScopedLock channelLock (logger->getLock());
    logger->writeRowNow (*data, channel, false);
}

// Clears the summary's maxima chosen by the flags, then writes a row. If the device data is gone,
// the maxima are still cleared but the row is left out.
void LevelLogger::leqReset (int deviceId, int channel, int metricFlags)
{
    const juce::ScopedLock listLock (devices.lock);
    const juce::ScopedLock sl (loggerLock);
    auto* logger = findDeviceLogger (deviceId);
    if (logger == nullptr)
        return;
    const juce::ScopedLock channelLock (logger->getLock());
    if (auto* channelLogger = logger->findChannel (channel))
        channelLogger->getSummary().resetMaxima (metricFlags);
    if (auto* data = devices.find (deviceId))
        logger->writeRowNow (*data, channel, true);
}

// A note becomes one line: the formatted time, a tab, then the text. Without a logger for the
// channel it is dropped.
void LevelLogger::addNote (int deviceId, int channel, juce::Time time, const juce::String& text)
{
    const juce::ScopedLock sl (loggerLock);
    if (auto* logger = findDeviceLogger (deviceId))
    {
        const juce::ScopedLock channelLock (logger->getLock());
        if (auto* channelLogger = logger->findChannel (channel))
            channelLogger->writeNote (LogText::rowTime (time.toMilliseconds()) + "\t" + text);
    }
}

// Labels the parser with its device and channel, which releaseLogParser later uses to find the
// channel logger again. The interval is passed in seconds, so a wait of 3000 ms becomes 3.
ILogInterpreter* LevelLogger::getLiveParser (int deviceId, int channel)
{
    const juce::ScopedLock sl (loggerLock);
    auto* logger = findDeviceLogger (deviceId);
    if (logger == nullptr)
        return nullptr;
    const juce::ScopedLock channelLock (logger->getLock());
    auto* channelLogger = logger->findChannel (channel);
    auto* parser = channelLogger != nullptr ? channelLogger->getLiveParser() : nullptr;
    if (parser != nullptr)
    {
        parser->setInterval (logger->getWaitInterval() / 1000);
        parser->setDeviceId (deviceId);
        parser->setChannelIndex (channel);
    }
    return parser;
}

// A path ending in "_data.txt" stands for a log being written now and gives its live parser, or
// null if no open log has that file. Other paths are read from disk. Either way the caller hands
// the parser back through releaseLogParser, which deletes it.
ISPLLogger::ILogParser* LevelLogger::openLogParser (const juce::String& path)
{
    if (path.endsWith ("_data.txt"))
    {
        // An open log, found by its data side file (names with dots or "(1)" included).
        const juce::File dataFile (path);
        const juce::ScopedLock sl (loggerLock);
        for (auto& logger : loggers)
        {
            const juce::ScopedLock channelLock (logger->getLock());
            // Tries the channel indices 0 to 255. getLiveParser takes both locks again, which
            // works because they are re-entrant.
            for (int channel = 0; channel < 256; ++channel)
                if (auto* channelLogger = logger->findChannel (channel))
                    if (channelLogger->isOpen() && channelLogger->getDataFile() == dataFile)
                        return getLiveParser (logger->getDeviceId(), channel);
        }
        return nullptr;
    }
    return LogInterpreter::openFile (path).release();
}

void LevelLogger::releaseLogParser (ISPLLogger::ILogParser* parser)
{
    if (parser == nullptr)
        return;
    // A device id other than 0 marks a live parser. Its channel logger has to forget it before the
    // delete below, or it would keep a pointer to freed memory.
    if (auto* interpreter = dynamic_cast<ILogInterpreter*> (parser); interpreter != nullptr && interpreter->getDeviceId() != 0)
    {
        const juce::ScopedLock sl (loggerLock);
        if (auto* logger = findDeviceLogger (interpreter->getDeviceId()); logger != nullptr && interpreter->getChannelIndex() >= 0)
        {
            const juce::ScopedLock channelLock (logger->getLock());
            if (auto* channelLogger = logger->findChannel (interpreter->getChannelIndex()))
                channelLogger->forgetLiveParser();
        }
    }
    delete parser;
}

// The interval is stored in milliseconds. The Leq time and the calibrated limit, weighting and Leq
// time are not stored, so a restore puts them back to their defaults.
std::unique_ptr<juce::XmlElement> LevelLogger::createXml() const
{
    auto element = std::make_unique<juce::XmlElement> (getSectionName());
    XmlChildWriter writer (*element);
    const juce::ScopedLock sl (settingsLock);
    writer.addBool ("enabled", enabled);
    writer.addText ("rootPath", rootPath);
    writer.addInt ("interval", interval);
    writer.addText ("operant", operatorText);   // the stored name of the operator
    writer.addText ("company", companyText);
    writer.addText ("venue", venueText);
    return element;
}

// The reset leaves no device loggers, so the values read here need not be pushed to any. Even with
// "enabled" restored as true nothing runs yet: a logger starts when setChannelLogging adds a
// channel.
void LevelLogger::restoreFromXml (const juce::XmlElement* element)
{
    const bool comma = getDecimalComma();   // the application model owns it: kept across a restore
    resetToDefaults();
    const juce::ScopedLock sl (settingsLock);
    decimalComma = comma;
    if (element == nullptr || ! element->hasTagName (getSectionName()))
        return;
    // An empty folder would leave every log unwritten: the default stays then.
    const auto storedRoot = readXmlChildText (element, "rootPath");
    if (storedRoot.isNotEmpty())
        rootPath = storedRoot;
    operatorText = readXmlChildText (element, "operant");
    companyText = readXmlChildText (element, "company");
    venueText = readXmlChildText (element, "venue");
    readXmlChildFlag (element, "enabled", enabled);
    readXmlChildInt (element, "interval", interval);
    // A stored 1000 is kept, while 999 or less, such as a value written in seconds, becomes 3000.
    if (interval < 1000)
        interval = 3000;
}

// Answers a channel logger's request for a setting. It takes just the settings lock, the last in
// the order, so it may be called with the other locks held. An unknown code leaves the result
// unchanged.
void LevelLogger::getValue (ChannelLogger*, int code, juce::var& result)
{
    const juce::ScopedLock sl (settingsLock);
    switch (code)
    {
        case rootFolder: result = rootPath; break;
        case leqMinutes: result = leqTime; break;
        case operatorName: result = operatorText; break;
        case company: result = companyText; break;
        case venue: result = venueText; break;
        default: break;
    }
}

// Loggers made later get the mode from getDeviceLogger, whose callers hold this same list lock.
void LevelLogger::setManualPasses (bool manual)
{
    const juce::ScopedLock sl (loggerLock);
    manualPasses = manual;
    for (auto& logger : loggers)
        logger->setManualPasses (manual);
}

// Runs one pass of each running logger on the calling thread, with the device list's lock held
// throughout; stopped loggers are skipped.
void LevelLogger::runPasses()
{
    const juce::ScopedLock listLock (devices.lock);
    const juce::ScopedLock sl (loggerLock);
    for (auto& logger : loggers)
        if (logger->isRunning())
            logger->runPass();
}
