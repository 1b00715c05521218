#include "TestSupport.h"

#include <clocale>
#include <cstdlib>

namespace vantor::test
{
ScopedFreshHome::ScopedFreshHome()
{
    if (const char* current = std::getenv ("HOME"))
        previousHome = current;

    home = juce::File::createTempFile ("home");
    home.createDirectory();
    ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
}

ScopedFreshHome::~ScopedFreshHome()
{
    ::setenv ("HOME", previousHome.c_str(), 1);
    home.deleteRecursively();
}

juce::File ScopedFreshHome::getDataFolder() const
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory).getChildFile ("Vantor v8");
}

ScopedDecimalCommaLocale::ScopedDecimalCommaLocale()
{
    if (const char* current = std::setlocale (LC_ALL, nullptr))
        previous = current;

    for (const char* name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "C.UTF-8@comma" })
    {
        if (std::setlocale (LC_ALL, name) != nullptr)
        {
            const auto* conventions = std::localeconv();
            if (conventions != nullptr && std::string (conventions->decimal_point) == ",")
            {
                active = true;
                return;
            }
        }
    }
    std::setlocale (LC_ALL, previous.c_str());
}

ScopedDecimalCommaLocale::~ScopedDecimalCommaLocale()
{
    std::setlocale (LC_ALL, previous.c_str());
}

bool runMessageLoopUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() >= end)
            return condition();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }
    return true;
}

void runMessageLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

juce::File testDataFile (const char* dataDir, const juce::String& relativePath)
{
    return juce::File (juce::String (dataDir)).getChildFile (relativePath);
}
}
