#pragma once

#include "app/IModeledObject.h"
#include "app/ISignalGeneratorModel.h"
#include "ui/widgets/ConfigurableComponent.h"
#include "ui/widgets/MagicButton.h"

/** The signal-generator block of the control bar and of the impulse-response view: the
    generator's kind, its on/off switch and its level in whole dB (-99..0), stepped with "+"
    and "-" (repeating after 300 ms, then every 200 ms while held) or typed into the level.

    It works through an ISignalGeneratorModel; only the kind choice goes round it, writing the
    local "SignalGenerator" settings ("Type", "File") and rebuilding the local generator. Full
    size 186 x 90, compact 186 x 29 (the model's compact flag): the compact block shows the
    kind on its On button, and a click on its level asks for the generator's configuration.

    Asks its configuration listeners for {"signalGenerator": ""} from the options button, the
    compact level and the question shown when the generator does not start.

    Message thread. Model notifications may come from any thread: they only post a refresh
    (never a lock), so a notifier holding the engine's lock cannot deadlock with the block. */
class CSignalGeneratorCtrl : public ConfigurableComponent,
                             public IModeledObject,
                             private juce::Button::Listener,
                             private juce::ComboBox::Listener,
                             private juce::Label::Listener,
                             private IDataModel::Listener,
                             private juce::AsyncUpdater
{
public:
    static constexpr int width = 186, fullHeight = 90, compactHeight = 29;
    static constexpr int minLevel = -99, maxLevel = 0;
    static constexpr juce::uint32 onColour = 0xFFEA0012;
    static constexpr int borderColourId = 0x1500, fillColourId = 0x1501;
    static inline const juce::String fileChooserTitle { "Load File" };
    static inline const juce::String audioFilePatterns { "*.wav;*.aiff;*.aif" };
    static inline const juce::String startFailureQuestion {
        "The signal generator failed to start.  Would you like to configure it?" };

    explicit CSignalGeneratorCtrl (const juce::String& componentName = {});
    ~CSignalGeneratorCtrl() override;

    /** Takes only an ISignalGeneratorModel (any other model is ignored) and shows it; null
        detaches the block from its model. */
    void setModel (IDataModel* newModel) override;
    void setNotificationsEnabled (bool enabled) override;

    bool isCompact() const noexcept { return compact; }
    int getLevel() const noexcept { return level; }

    void paint (juce::Graphics& g) override;
    void lookAndFeelChanged() override;
    void mouseDown (const juce::MouseEvent& event) override;

    /** The children, for the window that hosts the block and for its tests. */
    juce::TextButton& getOnButton() noexcept { return onButton; }
    juce::TextButton& getUpButton() noexcept { return upButton; }
    juce::TextButton& getDownButton() noexcept { return downButton; }
    juce::Label& getLevelLabel() noexcept { return levelLabel; }
    juce::ComboBox& getTypeCombo() noexcept { return typeCombo; }
    juce::Button& getOptionsButton() noexcept { return optionsButton; }

    static juce::String levelText (int decibels) { return juce::String (decibels) + " dB"; }

private:
    void layout();
    void updateFromModel();
    void showType (const juce::String& typeName);
    void stepLevel (int step);
    void applyLevel (int decibels);
    void showStartFailurePrompt();
    void requestConfiguration();
    void chooseType (int typeId);
    void storeTypeAndRebuild (int typeId);
    void readColours();
    ISignalGeneratorModel* getGeneratorModel() const;

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* combo) override;
    void labelTextChanged (juce::Label*) override {}
    void editorShown (juce::Label* label, juce::TextEditor& editor) override;
    void editorHidden (juce::Label* label, juce::TextEditor& editor) override;
    void modelChanged (IDataModel* model) override;
    void handleAsyncUpdate() override;

    MagicButton optionsButton { "Signal Generator Options" };
    juce::ComboBox typeCombo { "Pink Noise" };
    juce::TextButton onButton { "On" };
    juce::Label levelLabel { "Level" };
    juce::TextButton downButton { "-" };
    juce::TextButton upButton { "+" };

    bool compact = false;
    int level = -138;   // what a zero gain reads as, until a model says otherwise
    juce::Colour borderColour, fillColour;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CSignalGeneratorCtrl)
};
