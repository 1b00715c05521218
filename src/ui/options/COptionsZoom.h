#pragma once

#include "app/ComponentEx.h"
#include "ui/options/IOptionsTab.h"

/** The "Zoom" page of the Options dialog: the twelve zoom presets of the zoom command, four
    frequency ranges (Hz), four absolute time ranges (ms) and four relative time ranges (ms,
    one value v for -v .. v).

    Applying stores the rows in order (frequency, absolute time, relative time); a row whose
    two values are equal (or a relative row of 0) is refused with the "InvalidZoomRange" alert
    and the focus on it: the rows before it stay stored, the later ones are not applied.
    The editors are "Frequency0Min", "Frequency0Max", ..., "Relative Time3Min".
    Message thread only. */
class COptionsZoom : public ComponentEx,
                     public IOptionsTab
{
public:
    COptionsZoom() = default;

    /** Builds the page on the first call. */
    void resized() override;
    bool apply() override;

    /** The group names, by preset type. */
    static juce::String groupName (int type);

private:
    void addPresetRow (int type, int row, int y);
    void showPresetRow (int type, int row);
    void alertInvalidZoomRange (const juce::String& editorId);
    void focusEditor (const juce::String& editorId);
    juce::TextEditor* findEditor (const juce::String& editorId);

    bool notBuilt = true;
    juce::OwnedArray<juce::Component> controls;

    JUCE_DECLARE_NON_COPYABLE (COptionsZoom)
};
