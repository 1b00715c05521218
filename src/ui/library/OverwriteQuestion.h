#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** The one question asked before anything the user keeps is replaced by a trace or folder of
    the same name (a move or drop into a folder, Save As): a warning box with "Overwrite" and
    "Skip". The box is asynchronous: overwrite runs later, and only when the user answers
    "Overwrite"; what it touches must be held safely (SafePointer, copies). */
void askToOverwriteTrace (const juce::String& name, std::function<void()> overwrite);
