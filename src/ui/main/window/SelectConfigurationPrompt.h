#pragma once

#include "ui/main/window/TitleBar.h"

/** "Select Config": the list of stored configurations to load. Undecorated desktop window;
    "OK" ends its modal state with the selected row, "Back" with backResult. */
class SelectConfigurationPrompt : public juce::Component,
                                  private juce::Button::Listener,
                                  private juce::ListBoxModel
{
public:
    static constexpr int backResult = -1;
    static constexpr int width = 300, height = 425;

    explicit SelectConfigurationPrompt (const juce::StringArray& configurationNames);

    juce::ListBox& getList() noexcept { return list; }
    juce::Button& getOkButton() noexcept { return okButton; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void buttonClicked (juce::Button* button) override;
    int getNumRows() override { return names.size(); }
    void paintListBoxItem (int row, juce::Graphics& g, int rowWidth, int rowHeight, bool selected) override;
    void selectedRowsChanged (int lastRowSelected) override;

    juce::StringArray names;
    TitleBar titleBar { "Select Config" };
    juce::Label title { "title", "Select a stored configuration:" };
    juce::ListBox list { "Configuration List", this };
    juce::TextButton backButton { "Back" }, okButton { "OK" };
};
