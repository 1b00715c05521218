/*
 * Turns one device's stored levels into log rows, one log per channel. Starting opens the logs and
 * then the thread, whose passes take the device list's lock and the channel lock, refresh the name
 * copies and write a row from each active channel's interval maximum and latest assessment before
 * resetting them. Rows can also be forced between passes by a caller holding both locks. Change
 * notices are only recorded under their own lock and acted on later by the async update. Logs ask
 * back for paths, names and headers; what the device cannot answer goes on to the parent delegate.
 */
#include "spl/DeviceLogger.h"

#include "app/VantorConstants.h"
#include "spl/LogText.h"
#include "spl/LogTimes.h"
#include "spl/SourceLookup.h"

DeviceLogger::DeviceLogger (int id, DeviceDataList& list, ChannelLogger::Delegate& owner, Clock c)
    : juce::Thread ("SPL log writer"), deviceId (id), devices (list), parent (owner), clock (std::move (c))
{
}

DeviceLogger::~DeviceLogger()
{
    // A pending update must not reach a destroyed object, and the thread must have ended before
    // the members it uses go away.
    cancelPendingUpdate();
    stop();
}

// Polls about once a millisecond. On true the caller owns the lock and must exit it itself; on
// false nothing is held.
bool DeviceLogger::enter (juce::CriticalSection& lock)
{
    // A caller that holds this lock may be waiting for the thread to end: give up when told.
    while (! lock.tryEnter())
    {
        if (threadShouldExit())
            return false;
        juce::Thread::sleep (1);
    }
    return true;
}

void DeviceLogger::setInterval (int ms)
{
    waitInterval = ms;
    notify();
}

void DeviceLogger::setRootPath (const juce::String& path)
{
    if (path == rootPath)
        return;
    // Open logs belong to the old path, so they are closed before the path changes and opened
    // again after it. Without channels the logger stays stopped.
    const bool wasRunning = running;
    if (wasRunning)
        stop();
    rootPath = path;
    if (wasRunning && hasChannels())
        start();
}

void DeviceLogger::setLeqMinutes (int minutes)
{
    const juce::ScopedLock sl (channelLock);
    // The stored value serves channels added later, through createSummary; the loop brings the
    // existing summaries into line.
    leqMinutes = minutes;
    for (auto& [channel, logger] : channels)
        logger->getSummary().setLeqMinutes (minutes);
}

void DeviceLogger::setDecimalComma (bool on)
{
    const juce::ScopedLock sl (channelLock);
    decimalComma = on;
    for (auto& [channel, logger] : channels)
        logger->setDecimalComma (on);
}

void DeviceLogger::start()
{
    {
        const juce::ScopedLock sl (channelLock);
        // Logs are opened before the thread exists, so its first pass already finds them open.
        for (auto& [channel, logger] : channels)
            logger->open (now());
    }
    running = true;
    if (! manualPasses)
        startThread();
}

void DeviceLogger::halt()
{
    signalThreadShouldExit();
    // Cuts short the wait between passes. The unlimited wait that follows can end even if the
    // caller holds the device list's or the channel lock, because the pass gives up on either once
    // told to exit.
    notify();
    waitForThreadToExit (-1);
    running = false;
}

void DeviceLogger::stop()
{
    halt();
    const juce::ScopedLock sl (channelLock);
    for (auto& [channel, logger] : channels)
        logger->close (now());
}

ChannelLogger* DeviceLogger::findChannel (int channel) const
{
    const auto found = channels.find (channel);
    return found != channels.end() ? found->second.get() : nullptr;
}

ChannelLogger& DeviceLogger::addChannel (int channel)
{
    // The index operator makes an empty slot for an unknown channel, while a known one returns its
    // existing logger unchanged. A new logger is not opened here; that is left to openIfRunning or
    // restartChannel.
    auto& slot = channels[channel];
    if (slot == nullptr)
    {
        slot = std::make_unique<ChannelLogger> (*this, createSummary());
        slot->setDecimalComma (decimalComma);
    }
    return *slot;
}

void DeviceLogger::removeChannel (int channel)
{
    if (auto* logger = findChannel (channel))
    {
        logger->close (now());
        channels.erase (channel);
    }
}

bool DeviceLogger::hasChannels() const
{
    const juce::ScopedLock sl (channelLock);
    return ! channels.empty();
}

void DeviceLogger::openIfRunning (ChannelLogger& logger)
{
    if (running)
        logger.open (now());
}

void DeviceLogger::restartChannel (int channel)
{
    const juce::ScopedLock sl (channelLock);
    auto* old = findChannel (channel);
    if (old == nullptr)
        return;
    // Must be read before the erase, which destroys the old logger. Only a log that was open is
    // reopened, and as a new logger it starts with a fresh summary.
    const bool wasOpen = old->isOpen();
    old->close (now());
    channels.erase (channel);
    auto& fresh = addChannel (channel);
    if (wasOpen)
        fresh.open (now());
}

void DeviceLogger::channelChanged (IDeviceData*, int channel)
{
    {
        const juce::ScopedLock sl (noticeLock);
        // Being a set, it merges repeats: three notices for channel 2 before the update runs cause
        // one restart.
        channelsToRestart.insert (channel);
    }
    triggerAsyncUpdate();
}

void DeviceLogger::closeRemoved()
{
    const juce::ScopedLock sl (channelLock);
    for (auto& [channel, logger] : channels)
    {
        logger->writeRow ("Device Removed");
        logger->close (now());
    }
}

std::unique_ptr<StandardHeader> DeviceLogger::createSummary() const
{
    return std::make_unique<StandardHeader> (leqMinutes);
}

juce::String DeviceLogger::getColumnRow (ChannelLogger*) const
{
    return LogText::columnRow (leqMinutes, false, 0, 0);
}

// By default every pass writes its row. An override that answers false holds rows back while the
// summary is still updated and the interval keeps accumulating.
bool DeviceLogger::isRowDue()
{
    return true;
}

juce::String DeviceLogger::formatValues (const ILevelAssessor::Assessment& maximum, const ILevelAssessor::Assessment& latest) const
{
    juce::String cells;
    // Each cell brings its own leading tab, so the result can be appended straight to the time.
    // The two differences are C minus A: a Leq of 92 dB C and 85.5 dB A gives 6.5.
    for (float value : { maximum.peakC, maximum.fastZ, maximum.fastA, maximum.fastC, maximum.slowZ, maximum.slowA, maximum.slowC,
                         latest.leq1Z, latest.leq1A, latest.leq1C, latest.leq1C - latest.leq1A,
                         latest.leqTZ, latest.leqTA, latest.leqTC, latest.leqTC - latest.leqTA, maximum.peak })
        cells << "\t" << LogText::level (value);
    return cells;
}

// Walks the iterator to the wanted channel, since the iterator holds the channel data's lock while
// it lives. A channel without data ends the walk with no row.
void DeviceLogger::writeRow (DeviceData& data, int channel, ChannelLogger& logger, bool leqReset, bool checkDue)
{
    // Called with the device list's lock and the channel-logger lock held; the channel data's
    // own lock is taken by the iterator or here.
    auto iterator = data.createChannelIterator();
    while (iterator->next())
    {
        if (iterator->getChannel() != channel)
            continue;
        auto& levels = iterator->getData();
        const auto& latest = levels.getLatest();
        // Time 0 means nothing was assessed since the last reset, so an idle channel repeats no
        // row. A Leq reset is logged regardless and takes its time from the clock.
        if (latest.time == 0 && ! leqReset)
            return;
        const auto& maximum = levels.getIntervalMaximum();
        logger.getSummary().update (maximum, now());
        if (! isRowDue() && checkDue)
            return;
        const bool overload = maximum.clipped;
        const int alarms = levels.hasAlarms() ? levels.getExceededAlarms() : 0;
        // Alarm n sits in bit n - 1: a mask of 3 counts both alarms, 2 only the second, and 4
        // (alarm 3) neither.
        for (int number : { 1, 2 })
            if ((alarms & (1 << (number - 1))) != 0)
                logger.getSummary().countAlarm (number);
        // The last four cells are overload, alarm 1, alarm 2 and Leq reset, each a star or empty.
        // They stay in place when empty so that the columns line up.
        const auto row = LogText::rowTime (latest.time != 0 ? latest.time : now()) + formatValues (maximum, latest)
                       + "\t" + (overload ? "*" : "") + "\t" + ((alarms & 1) != 0 ? "*" : "") + "\t" + ((alarms & 2) != 0 ? "*" : "")
                       + "\t" + (leqReset ? "*" : "");
        logger.writeRow (row);
        if (overload)
            logger.getSummary().countOverload();
        // Comes last because maximum and latest are references to what this clears. The next row
        // then covers only what follows.
        levels.resetInterval();
        return;
    }
}

// Skips the isRowDue check, so an event gets its row at once. It also resets the interval, which
// the next regular row therefore no longer includes.
void DeviceLogger::writeRowNow (DeviceData& data, int channel, bool leqReset)
{
    if (auto* logger = findChannel (channel); logger != nullptr && data.isChannelLogging (channel))
        writeRow (data, channel, *logger, leqReset, false);
}

void DeviceLogger::runPass()
{
    if (! enter (devices.lock))
        return;
    if (auto* data = devices.find (deviceId, &cachedPosition))
        if (enter (channelLock))
        {
            refreshNames (*data);
            for (auto& [channel, logger] : channels)
                if (data->isChannelActive (channel))
                    writeRow (*data, channel, *logger, false, true);
            channelLock.exit();
        }
    devices.lock.exit();
}

void DeviceLogger::run()
{
    while (! threadShouldExit())
    {
        runPass();
        if (threadShouldExit())
            break;
        // A notify ends this early, so a new interval takes effect with an immediate pass.
        wait (waitInterval);
    }
}

int DeviceLogger::channelOf (const ChannelLogger* logger) const
{
    // Searches by pointer and answers -1 for a logger not in the map, which includes one that
    // addChannel is still constructing.
    for (const auto& [channel, channelLogger] : channels)
        if (channelLogger.get() == logger)
            return channel;
    return -1;
}

void DeviceLogger::refreshNames (const IDeviceData& data)
{
    // The lock is re-entrant, so a pass that already holds it can call this.
    const juce::ScopedLock sl (channelLock);
    deviceNameCopy = data.getName();
    channelNameCopies.clear();
    for (const auto& [channel, logger] : channels)
        channelNameCopies[channel] = data.getChannelName (channel);
}

void DeviceLogger::deviceRenamed (IDeviceData*)
{
    {
        const juce::ScopedLock sl (noticeLock);
        namesChanged = true;
    }
    triggerAsyncUpdate();
}

void DeviceLogger::channelRenamed (IDeviceData* data, int)
{
    deviceRenamed (data);
}

void DeviceLogger::handleAsyncUpdate()
{
    bool names = false;
    std::set<int> restart;
    {
        const juce::ScopedLock sl (noticeLock);
        // Takes the requests and leaves the fields empty, then frees the notice lock before any
        // other lock is taken. A notice arriving during the work below is kept for another update.
        std::swap (names, namesChanged);
        restart.swap (channelsToRestart);
    }
    // Names come before restarts, so that a reopened log already uses the new ones.
    if (names)
    {
        const juce::ScopedLock sl (devices.lock);
        if (const auto* data = devices.find (deviceId))
            refreshNames (*data);
    }
    for (int channel : restart)
        restartChannel (channel);
}

juce::String DeviceLogger::makeHeaderBlock (ChannelLogger* logger)
{
    // Going through getValue lets the device supply its own names and the parent the remaining
    // fields. An unanswered code leaves the var void, which prints as empty text.
    auto text = [this, logger] (int code)
    {
        juce::var value;
        getValue (logger, code, value);
        return value.toString();
    };
    juce::int64 calibrated = 0;
    // An unknown source, an unknown channel or a time of 0 all end as "Unknown" in the header.
    if (const auto* source = SourceLookup::findSource (deviceId))
    {
        const int position = SourceLookup::findChannelPosition (*source, channelOf (logger));
        calibrated = position >= 0 ? source->getChannelCalibrationTime (position) : 0;
    }
    juce::String block;
    block << "File Creation Date:\t" << LogTimes::format (logger->getStartTime(), "%Y/%m/%d %H:%M") << "\n";
    block << "Operator:\t" << text (operatorName) << "\n";
    block << "Company:\t" << text (company) << "\n";
    block << "Venue:\t" << text (venue) << "\n";
    block << "Input Device:\t" << text (deviceName) << "\n";
    block << "Input Channel:\t" << text (channelName) << "\n";
    block << "Calibration Date:\t" << (calibrated > 0 ? LogTimes::format (calibrated, "%Y/%m/%d %H:%M:%S") : juce::String ("Unknown")) << "\n";
    block << "Vantor Software Version:\t" << vantor::getVersionText() << "\n";
    block << "Log File Version:" << "\t" << "4" << "\n";
    block << "\n";
    return block;
}

void DeviceLogger::getValue (ChannelLogger* logger, int code, juce::var& result)
{
    switch (code)
    {
        case rootFolder:
            result = rootPath;
            return;
        case deviceName:
            result = deviceNameCopy;
            return;
        case channelName:
        {
            // Without a name copy the result is left untouched.
            const auto found = channelNameCopies.find (channelOf (logger));
            if (found != channelNameCopies.end())
                result = found->second;
            return;
        }
        case columnRow:
            result = getColumnRow (logger);
            return;
        case notesHeading:
            result = "Time\tNote\n";
            return;
        case headerBlock:
            result = makeHeaderBlock (logger);
            return;
        default:
            parent.getValue (logger, code, result);
    }
}
