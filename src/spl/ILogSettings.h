#pragma once

#include <juce_core/juce_core.h>

/** The settings every SPL log is written with: the program's logging interface (the level
    ledger) hands them to the level logger, which keeps them. */
class ILogSettings
{
public:
    virtual ~ILogSettings() = default;

    virtual void setDecimalComma (bool on) = 0;
    virtual bool getDecimalComma() const = 0;
    /** Seconds between rows; 0 or less keeps the current interval. */
    virtual void setInterval (int seconds) = 0;
    virtual int getInterval() const = 0;
    virtual void setRootPath (const juce::String& path) = 0;
    virtual juce::String getRootPath() const = 0;
    virtual void setOperator (const juce::String& text) = 0;
    virtual juce::String getOperator() const = 0;
    virtual void setCompany (const juce::String& text) = 0;
    virtual juce::String getCompany() const = 0;
    virtual void setVenue (const juce::String& text) = 0;
    virtual juce::String getVenue() const = 0;
};
