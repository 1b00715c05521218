#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The tick list in which the user picks the contributors of an average: one row per candidate
    measurement of the tab (fixed when the list is made), ticked when the measurement
    contributes. The list only reports the user's ticks; its owner (a settings page or the
    new-average dialog) applies them. Rows are told apart by name, letter case significant.
    Message thread only. */
class ContributorsListBox : public juce::ListBox,
                            private juce::ListBoxModel,
                            private juce::Button::Listener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** The user ticked the row of that name. */
        virtual void contributorTicked (const juce::String& name) = 0;
        /** The user unticked it. */
        virtual void contributorUnticked (const juce::String& name) = 0;
    };

    /** Every row enabled and unticked. */
    explicit ContributorsListBox (const juce::StringArray& names);
    ~ContributorsListBox() override;

    /** The listener (not owned, may be null) must outlive the list or be cleared first. */
    void setListener (Listener* newListener) noexcept { listener = newListener; }

    /** Ticks exactly the rows whose names are in the list. */
    void setTickedNames (const juce::StringArray& names);
    /** The ticked names, from the last row to the first. */
    juce::StringArray getTickedNames() const;
    /** Enables or disables the row of that name; an unknown name is ignored. */
    void setRowEnabled (const juce::String& name, bool enabled);

    const juce::StringArray& getNames() const noexcept { return names; }
    bool isRowEnabled (int row) const { return row >= 0 && row < names.size() && enabled[(size_t) row]; }

    /** The tick box of a row while the row is on the screen; null otherwise (tests). */
    juce::ToggleButton* getToggleForRow (int row) const;

    void lookAndFeelChanged() override;

private:
    int getNumRows() override;
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool selected, juce::Component* existing) override;
    void buttonClicked (juce::Button* button) override;

    const juce::StringArray names;
    std::vector<bool> enabled, ticked;
    Listener* listener = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ContributorsListBox)
};
