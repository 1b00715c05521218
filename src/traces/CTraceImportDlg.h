#pragma once

#include "traces/ITrace.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The "ASCII Import" dialog: trace type, FFT size, sample rate, interpolation, name and file
    of a text file of frequency / value rows (TraceAscii::importAsciiTrace). On a successful
    import the new trace, renamed to the entered name, goes to the listener and the dialog
    closes; failures show the localised alerts "ImportFileFail" and "ImportFail" and leave it
    open. Escape, from a field or the window, closes it importing nothing. Message thread only; show it with show() (it deletes itself when closed). */
class CTraceImportDlg : public juce::DialogWindow
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void traceImported (std::shared_ptr<ITrace> trace) = 0;
    };

    /** makeTraceId gives the new trace its id (the data manager's counter). */
    CTraceImportDlg (Listener* listener, std::function<juce::String (int)> makeTraceId);
    ~CTraceImportDlg() override;

    /** Opens it modeless on the desktop, centred, and returns at once. */
    static CTraceImportDlg* show (Listener* listener, std::function<juce::String (int)> makeTraceId);

    void closeButtonPressed() override;
    bool escapeKeyPressed() override;

    /** The content, for tests and the look-up of controls by component id. */
    class Content;
    Content& getContent() noexcept { return *content; }

private:
    Content* content;   // owned by the window

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CTraceImportDlg)
};

class CTraceImportDlg::Content : public juce::Component
{
public:
    Content (CTraceImportDlg& owner, Listener* listener, std::function<juce::String (int)> makeTraceId);
    ~Content() override;

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** Refills the FFT combo for the type, keeping its text when offered ("32k" / "MTW" when
        empty), then the rate combo. */
    void typeChanged();
    /** Refills the rate combo for the FFT size, keeping its text when offered ("48000" else). */
    void fftChanged();
    /** Checks the entries and imports; true when a trace went to the listener. */
    bool importNow();

    juce::ComboBox type, fft, rate;
    juce::ToggleButton linear { "Linear" }, spline { "B-Spline" };
    juce::TextEditor name, file;
    juce::TextButton browse { "Browse" }, import { "Import" }, cancel { "Cancel" };

private:
    void browseForFile();

    CTraceImportDlg& owner;
    Listener* listener;
    std::function<juce::String (int)> makeTraceId;
    juce::OwnedArray<juce::Label> labels;
    std::unique_ptr<juce::FileChooser> chooser;
};
