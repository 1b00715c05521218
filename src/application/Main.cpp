/*
 * Defines the program's entry point through JUCE's macro, which runs App.
 */
#include "App.h"

START_JUCE_APPLICATION (App)
