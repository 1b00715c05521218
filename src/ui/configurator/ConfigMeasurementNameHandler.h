#pragma once

#include "ui/configurator/ConfigMeasurementSettings.h"

/** The rules for renaming an existing measurement from a name editor. Within a tab names are
    unique ignoring case (a change of letter case alone is allowed); across tabs one name is
    one measurement, so taking a name that another tab uses means taking its inputs and
    colour (the adopt question), and renaming a measurement whose name other tabs share asks
    whether to rename them all. Refusals are bubbles beside the editor; questions are
    non-blocking "Singularity of Names" boxes, and their answers do nothing for an editor or
    host that has gone meanwhile. Message thread. */
class ConfigMeasurementNameHandler
{
public:
    /** Applies the editor's trimmed text as the new name of the tab's measurement named
        oldName. False when the name was refused (shown already); true otherwise, also before
        a question is answered. The listener (may be null) hears of each change made. */
    static bool changeName (const juce::String& tabName, const juce::String& oldName,
                     ConfigMeasurementSettings::Listener* listener, juce::TextEditor& editor);

    /** "OK" renames with the other measurement's inputs and colour taken; "Cancel" renames
        nothing and sends the editor Escape, so it shows the kept name again. */
    static void askAssumeExisting (const juce::String& measurementId, const juce::String& newName,
                            juce::TextEditor* editor, ConfigMeasurementSettings::Listener* listener);

    /** "Yes" renames every measurement of the old name, "No" this one only, "Cancel" none. */
    static void askChangeAll (const juce::String& oldName, const juce::String& newName, const juce::String& measurementId,
                       ConfigMeasurementSettings::Listener* listener);

    static inline const juce::String questionTitle { "Singularity of Names" };
    static inline const juce::String emptyNameText { "Please enter a valid name." };
    static inline const juce::String takenNameText { "This measurement name already exists, please specify a unique name." };
    /** The adopt question, also asked when a measurement is renamed in the measurement tree. */
    static inline const juce::String adoptQuestionText {
        "To use this name, the inputs must match existing measurements with the same name.\n\n"
        "Would you like this measurement's inputs to be set to those of the existing measurement's definition?" };

    /** The answers of the two questions; each lives as long as its box. */
    class AssumeExistingHandler;
    class ChangeAllHandler;
};
