/*
 * Drops whole characters from a thread's name until its UTF-8 bytes fit, then names the thread.
 */
#include "ThreadNames.h"

juce::String ThreadNames::fitted (const juce::String& name)
{
    auto text = name;
    while ((int) text.getNumBytesAsUTF8() > maximumBytes)
        text = text.dropLastCharacters (1);
    return text.trimEnd();
}

void ThreadNames::nameCurrentThread (const juce::String& name)
{
    juce::Thread::setCurrentThreadName (fitted (name));
}
