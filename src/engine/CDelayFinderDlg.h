#pragma once

#include "engine/CDelayFinder.h"
#include "engine/IDelayFinderProgress.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <memory>

/** The modal "Delay Finder" dialog: runs a CDelayFinder on its worker thread, shows the
    progress, the measured delay, the measurement's current delay and their difference, each also
    as a distance at the speed of sound ("DelaySettings": "SpeedOfSoundMetric", in m, or ft from
    "SpeedOfSoundTemperature" in degrees F), and offers to insert the measured delay.

    The first search starts 100 ms after opening; "Find Delay" searches again; "Insert" (enabled
    only after a successful search) hands the measured delay to the listener and closes; the
    "ETC" toggle (stored as "DelaySettings"/"ETC") makes the finder search the impulse's
    envelope. Closing cancels a running search, which ends at once.

    Threads: the worker only runs the finder; it posts every label and progress change to the
    message thread (the dialog is reached through a SafePointer there) and never waits for the
    message thread, so closing, which waits for the worker on the message thread, cannot
    deadlock. Everything else runs on the message thread. */
class CDelayFinderDlg : public juce::DialogWindow,
                        private juce::Thread,
                        private juce::Button::Listener,
                        private IDelayFinderProgress,
                        private juce::Timer
{
public:
    /** Applies an inserted delay to the measurement the dialog was opened for. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void delayFound (float delayMs) = 0;
    };

    /** What the opener passes; a rate that is not positive means 48000 Hz. */
    struct Request
    {
        int fftSize = 65536;
        juce::String referenceDevice;
        int referenceChannel = 0;
        juce::String measurementDevice;
        int measurementChannel = 1;
        float sampleRate = 48000.0f;
        int bitDepth = 24;
        int frames = 4;
        float currentDelayMs = 0.0f;
    };

    /** The listener is owned by the dialog. */
    CDelayFinderDlg (const Request& request, std::unique_ptr<Listener> listener);
    ~CDelayFinderDlg() override;

    void closeButtonPressed() override;

    /** The texts a delay and its distance are shown with: "10.00 ms", "(11.27 ft)". */
    static juce::String delayText (float ms);
    static juce::String distanceText (float ms, bool metric, float speedOfSound);

    // For tests and the snapshot tool: the widgets by role.
    juce::Component& getContent() { return *getContentComponent(); }
    juce::String getLabelText (const juce::String& role) const;
    juce::Button& getButton (const juce::String& text) const;
    double getProgress() const noexcept { return progress; }
    bool isSearching() const { return isThreadRunning(); }

private:
    class Content;

    void timerCallback() override;
    void buttonClicked (juce::Button* button) override;
    void run() override;
    bool frameDone (int frame, int total) override;

    void startSearch();
    void stopSearch();
    void showResult (float measured);
    void closeDialog();

    const Request request;
    std::unique_ptr<Listener> listener;
    Content* content = nullptr;   // owned as the content component
    bool metric = false;
    float speed = 0.0f;           // of sound, in m/s when metric, else ft/s
    double progress = 0.0;        // read by the progress bar on the message thread
    float measuredDelay = 0.0f;
    bool found = false;
    std::atomic<bool> cancelled { false };
    juce::CriticalSection finderLock;   // the finder pointer, for a cancel from the message thread
    CDelayFinder* finder = nullptr;
    std::atomic<bool> searchEnvelope { false };   // the "ETC" setting as the search started
    bool closing = false;

    friend CDelayFinderDlg* showDelayFinderDialog (juce::Component*, int, const juce::String&, int, const juce::String&, int,
                                                   float, int, int, float, std::unique_ptr<Listener>);
};

/** Builds the dialog (300 x 205 content), centres it on the parent, starts the 100 ms timer
    and runs it modally; it deletes itself when closed. The listener passes to the dialog. */
CDelayFinderDlg* showDelayFinderDialog (juce::Component* parent, int fftSize, const juce::String& referenceDevice,
                                        int referenceChannel, const juce::String& measurementDevice, int measurementChannel,
                                        float sampleRate, int bitDepth, int frames, float currentDelay,
                                        std::unique_ptr<CDelayFinderDlg::Listener> listener);
