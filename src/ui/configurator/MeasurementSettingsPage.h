#pragma once

#include "app/ComponentEx.h"
#include "traces/CColorSelectorDlg.h"
#include "ui/configurator/ConfigMeasurementSettings.h"
#include "ui/configurator/ContributorsListBox.h"
#include "ui/widgets/ComponentLookup.h"

class CMeasurement;
class CMeasurementAvg;
class CMeasurementLive;
class MeasurementGroup;

/** What the spectrum and the transfer-function settings pages share. A page edits one
    measurement, found again by its tab name and id for every action (a tab or measurement
    gone meanwhile makes the action do nothing), and applies each change at once. Its
    controls are built on the first layout with a size, placed at fixed positions and found by
    component name; later layouts move nothing. It reloads its values when it becomes visible,
    after each of its tick boxes and when the host asks (refresh).

    Shared here: the name and delay fields (Return applies, Escape puts the stored value
    back), the colour swatch with the colour dialog, the plot spinner, the use-global tick
    boxes with their combo boxes, averaging and weighting, the device and channel lists and
    the contributors list of an average. Message thread only. */
class MeasurementSettingsPage : public ComponentEx,
                                public ConfigMeasurementSettings,
                                protected juce::Button::Listener,
                                protected juce::ComboBox::Listener,
                                protected juce::TextEditor::Listener,
                                protected juce::Slider::Listener,
                                protected ContributorsListBox::Listener,
                                protected CColorSelectorDlg::Listener
{
public:
    ~MeasurementSettingsPage() override;

    const juce::String& getTabName() const noexcept       { return tabName; }
    const juce::String& getMeasurementId() const noexcept { return measurementId; }

    /** Reloads the controls from the measurement, without change notifications. */
    virtual void refresh() = 0;

    void resized() override;
    void visibilityChanged() override;

protected:
    MeasurementSettingsPage (const juce::String& tabName, const juce::String& measurementId);

    /** Makes the controls (measurement null: it has gone). Runs once, under the page lock;
        refresh follows. */
    virtual void buildControls (CMeasurement* measurement) = 0;

    MeasurementGroup* findTab() const;
    CMeasurement* findMeasurement() const;
    CMeasurementLive* findLiveMeasurement() const;
    CMeasurementAvg* findAverage() const;

    template <typename Type>
    Type* findControl (const juce::String& name) const
    {
        return dynamic_cast<Type*> (findChildByName (const_cast<MeasurementSettingsPage*> (this), name));
    }

    //==============================================================================
    // Building. Every control belongs to the page; the page listens to each.
    juce::Label& addLabel (const juce::String& text, juce::Rectangle<int> bounds, juce::Justification justification,
                           float fontHeight = 0.0f);
    juce::GroupComponent& addGroup (const juce::String& name, const juce::String& text, juce::Rectangle<int> bounds);
    juce::TextEditor& addTextEditor (const juce::String& name, const juce::String& labelText, juce::Rectangle<int> bounds);
    juce::ComboBox& addComboBox (const juce::String& name, const juce::String& labelText, juce::Rectangle<int> bounds,
                                 float labelFontHeight = 0.0f);
    juce::ToggleButton& addToggle (const juce::String& name, juce::Rectangle<int> bounds);
    /** "TxtName", "TxtDelay" (live only), "BtnColor" at colourY and "SpnPlot" below it, in
        the column at x. */
    void addNameDelayColourAndPlot (CMeasurement* measurement, int x, bool live, int colourY);
    /** The "Use" / "Global" heading of the use-global column. */
    void addUseGlobalHeading();
    /** The "Contributing Measurements" box with the average's candidates (the tab's live
        measurements of its family, in tab order), its contributors ticked. */
    ContributorsListBox& addContributors (CMeasurementAvg& average, juce::Rectangle<int> groupBounds, juce::Rectangle<int> listBounds);

    //==============================================================================
    /** Name, delay, swatch, averaging, weighting and the use-global tick boxes with the
        enablement of their combo boxes. */
    void refreshCommon (CMeasurement& measurement);

    /** The input devices (ids 1, 2, ...); the measurement's device selected, appended
        disabled when it is not among them. */
    static void fillDeviceBox (juce::ComboBox& box, const juce::String& measurementDevice);
    /** The device's channels (ids 1, 2, ...; ignored ones disabled). On the measurement's own
        device its channel is selected, else the second channel (the first on a one-channel
        device); on another device the first. */
    static void fillChannelBox (juce::ComboBox& box, const juce::String& deviceText, const juce::String& measurementDevice,
                                const juce::String& measurementChannel);

    //==============================================================================
    /** The colour swatch and the use-global tick boxes; true when the button was one of them. */
    bool handleSharedButton (juce::Button& button);
    /** Averaging, weighting and smoothing boxes; true when the box was one of them. */
    bool handleSharedComboBox (juce::ComboBox& box);

    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void textEditorEscapeKeyPressed (juce::TextEditor& editor) override;
    void sliderValueChanged (juce::Slider* slider) override;
    void colourChosen (CColorSelectorDlg& dialog) override;
    void contributorTicked (const juce::String& name) override;
    void contributorUnticked (const juce::String& name) override;

    /** After the plot changed (the spectrum page tells the views). */
    virtual void preferredPlotChanged() {}
    /** After a tick or untick was applied, with the number of contributors before it. */
    virtual void contributorsChanged (int contributorsBefore, bool ticked) {}

    /** Guards the reload, the contributor handlers and the destructor. */
    juce::CriticalSection pageLock;

private:
    void showStoredText (juce::TextEditor& editor);
    void applyContributorTick (const juce::String& name, bool ticked);

    const juce::String tabName, measurementId;
    bool needsBuild = true;
    juce::OwnedArray<juce::Component> controls;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeasurementSettingsPage)
};
