#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The file chooser of the curve dialogs: the desktop's own (zenity, kdialog) when one is
    installed, else the framework's. Extensions match ignoring case in both: the framework's
    chooser compares patterns ignoring case, and for the desktop's each letter of a pattern
    becomes a bracket of both cases ("*.crv" gives "*.[cC][rR][vV]").

    Returns at once; onChosen gets the chosen files later, none when the user cancelled. One
    chooser at a time, kept alive until its callback has run. Message thread only. */
namespace CurveFileChooser
{
void chooseFiles (const juce::String& title, const juce::File& start, const juce::String& patterns, bool several,
                  std::function<void (const juce::Array<juce::File>&)> onChosen);

/** The patterns as the desktop's chooser needs them to match ignoring case. */
juce::String patternsIgnoringCase (const juce::String& patterns);
}
