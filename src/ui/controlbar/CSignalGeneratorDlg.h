#pragma once

#include "app/AlwaysOnTopSuspender.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class ISignalGenerator;

/** The modal "Signal Generator" dialog (content 500 x 266): the generator's kind and its
    parameters, the output level, the output destination with its main and aux channels, and
    the On switch. Every change applies at once: a new kind is built from the controls and
    handed to SignalGeneratorEngine::setOutput, so a running output switches without
    stopping, and the "SignalGenerator" keys are written as it goes. OK and Cancel only close
    it; nothing is reverted.

    Controls are found by their component id ("CboType", "On", "SpnLevel", "CboDevice",
    "CboCh1", "CboCh2", "OK", "Cancel", and each kind's own). Only the current kind's controls
    exist; choosing another kind builds its controls from the settings. The output choices are
    locked while the generator runs.

    Open with show(): centred, modal, deleted when dismissed. Message thread only; the engine's
    locks guard the switch-over against the audio thread. */
class CSignalGeneratorDlg : public juce::DialogWindow
{
public:
    static constexpr int contentWidth = 500, contentHeight = 266;
    static constexpr int sectionTop = 90;
    static inline const juce::String title { "Signal Generator" };
    static inline const juce::String lockedOutputText { "The generator must be turned off to change the output selections." };

    /** Opens the dialog over the component (or centred on the screen); returns it. */
    static CSignalGeneratorDlg* show (juce::Component* over = nullptr);

    CSignalGeneratorDlg();
    ~CSignalGeneratorDlg() override;

    /** The control of that component id in the content, or null. */
    juce::Component* findControl (const juce::String& id) const;

    void closeButtonPressed() override;
    bool escapeKeyPressed() override;

private:
    class Content;
    enum Kind { fileKind = 1, sineKind = 2, dualSineKind = 3, sweepKind = 4, pinkNoiseKind = 5 };

    // Building
    void buildFixedControls();
    void fillDevices();
    void fillChannels();
    void buildSection (int kind);
    void buildPinkNoiseSection();
    void buildSweepSection();
    void buildSineSection (bool dual);
    void buildFileSection();
    void writeOutputKeys();

    // Applying
    bool applyCurrentKind();
    bool applyPinkNoise();
    bool applySweep();
    bool applySine (bool dual);
    bool applyFile();
    bool attach (std::unique_ptr<ISignalGenerator> generator);
    void updatePinkEnabling();
    void updateOutputEnabling();
    void updateFileInformation();

    // Reactions
    void onToggled();
    void okPressed();
    void typeChanged();
    void outputChanged (bool deviceChanged);
    void levelChanged();
    void pinkOptionClicked (juce::Button* clicked);
    void bandChanged (bool startMoved);
    void frequencyMoved (int tone, bool fromSpinner);
    void browse();

    // Controls
    template <typename T> T* control (const juce::String& id) const { return dynamic_cast<T*> (findControl (id)); }
    juce::Slider& addSpinner (const juce::String& id, const juce::String& label, const juce::String& unit,
                              juce::Rectangle<int> bounds, double low, double high, double step, double value, bool inSection);
    juce::ComboBox& addCombo (const juce::String& id, const juce::String& label, juce::Rectangle<int> bounds, bool inSection);
    juce::ToggleButton& addToggle (const juce::String& id, const juce::String& text, juce::Rectangle<int> bounds, bool state);
    void addLabel (const juce::String& text, juce::Rectangle<int> bounds, bool inSection,
                   juce::Justification justification = juce::Justification::centredRight);
    template <typename T> T& own (std::unique_ptr<T> component, bool inSection);
    double sliderValue (const juce::String& id) const;
    bool toggleState (const juce::String& id) const;
    int selectedId (const juce::String& id) const;
    int currentKind() const { return selectedId ("CboType"); }

    std::unique_ptr<Content> content;
    std::vector<std::unique_ptr<juce::Component>> fixedControls, sectionControls;
    AlwaysOnTopSuspender alwaysOnTopSuspender;

    JUCE_DECLARE_WEAK_REFERENCEABLE (CSignalGeneratorDlg)
};
