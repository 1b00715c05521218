#pragma once

// What the X display of the test command shows, for tests that look at the windows of another
// program (the application under test) or at the whole screen. Every call ends by its deadline:
// a tool that hangs is killed, so a test fails instead of stalling the run.

#include <juce_gui_basics/juce_gui_basics.h>

namespace vantor::test
{
/** Runs a program to its end, serving the message loop meanwhile. False when it cannot start,
    fails, or outlives the deadline (it is then killed). Its standard output goes to output
    when given: a few lines, which must fit the pipe. */
bool runProgram (const juce::StringArray& command, int timeoutMs = 10000, juce::String* output = nullptr);

/** The X id of a window of exactly that title, a shown one when there is one; empty when there
    is none. The framework builds a top-level window in two steps and throws the X window of the
    first away: for a moment two windows carry the title, and only one of them is ever shown. */
juce::String findWindowTitled (const juce::String& title);

/** The X id of a shown (mapped) window of exactly that title; empty when none shows. */
juce::String findShownWindowTitled (const juce::String& title);

/** The window's place and size on the screen, as X reports it; empty when it is gone. */
juce::Rectangle<int> windowGeometry (const juce::String& xWindowId);

/** What the display shows of that window ("root": the whole screen), written as
    "<folder>/<name>.png" (the folder made when missing) and returned; invalid on failure. */
juce::Image screenshotOfWindow (const juce::String& xWindowId, const juce::File& folder, const juce::String& name);

/** Whether both images are valid, of one size and alike in every pixel. */
bool sameImages (const juce::Image& a, const juce::Image& b);

/** Like screenshotOfWindow, once the window has finished painting: shots are taken until two in
    a row are the same (a window that keeps moving, a live meter, gives its last shot at the
    deadline). */
juce::Image settledScreenshotOfWindow (const juce::String& xWindowId, const juce::File& folder, const juce::String& name,
                                       int timeoutMs = 5000);

/** How many pixels of the image's area have exactly that colour. */
int countPixelsOfColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour);

/** How many plot areas the live graph of a main window of 900 x 600 shows in a shot of that
    window: the dark data areas met along a few columns in the middle of the graph (grid lines
    and the axis labels between plots break them). What each column met goes to detail. */
int countPlotAreas (const juce::Image& shot, juce::String& detail);
}
