/*
 * Overrides one environment variable for a scope; the constructor saves the old state before it
 * writes, because the destructor depends on it.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

/** Sets or clears an environment variable for a test and restores it afterwards. */
class ScopedEnvironment
{
public:
    ScopedEnvironment (const char* nameToSet, const juce::String& value) : name (nameToSet)
    {
        /* The text is copied, as setenv may invalidate getenv's pointer. The flag tells an empty
           value from an unset one. */
        if (auto* old = ::getenv (name))
            previous = old, hadValue = true;
        if (value.isEmpty())
            ::unsetenv (name);
        else
            ::setenv (name, value.toRawUTF8(), 1);
    }
    ~ScopedEnvironment()
    {
        if (hadValue)
            ::setenv (name, previous.c_str(), 1);
        else
            ::unsetenv (name);
    }

private:
    /* Only the pointer is kept, so the name must outlive this object. */
    const char* name;
    std::string previous;
    bool hadValue = false;
};
