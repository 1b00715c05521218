#pragma once

#include <juce_events/juce_events.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vantor::test
{
/** Points HOME at a fresh temporary folder for as long as it lives, so that the
    data folder ("~/Documents/Vantor v8") starts empty; the folder is deleted afterwards. */
class ScopedFreshHome
{
public:
    ScopedFreshHome();
    ~ScopedFreshHome();

    juce::File getHome() const { return home; }
    juce::File getDataFolder() const;   // ~/Documents/Vantor v8

private:
    juce::File home;
    std::string previousHome;
};

/** Switches LC_ALL to the first available locale that writes a decimal comma
    (de_DE, fr_FR, ...) and restores the previous one. isActive() is false when
    the machine has no such locale. */
class ScopedDecimalCommaLocale
{
public:
    ScopedDecimalCommaLocale();
    ~ScopedDecimalCommaLocale();
    bool isActive() const { return active; }

private:
    std::string previous;
    bool active = false;
};

/** Runs the message loop of the test's main (message) thread until the condition
    holds or the timeout passes; returns the condition's last value. */
bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

/** Runs the message loop for the given time. */
void runMessageLoopFor (int milliseconds);

/** How often the thread of this process with that name has gone to sleep and been woken (the
    kernel's count of its voluntary context switches); -1 when no such thread runs. */
long wakeUpsOfThread (const juce::String& name);

/** A file from the checked-in test data of the calling suite's folder. */
juce::File testDataFile (const char* dataDir, const juce::String& relativePath);
}
