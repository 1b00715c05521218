/*
 * Runs a delay search behind a modal dialog and turns its outcome into label texts. A one-shot
 * timer or the find button calls startSearch, which stops an earlier worker, clears the old result
 * and starts run on the worker thread. The worker publishes its finder under finderLock so that
 * stopSearch can cancel it, and sends progress and the outcome back to the message thread as
 * posted calls. showResult then fills the labels and enables insertion. Closing and destruction
 * both go through stopSearch, which waits for the worker, so the members it uses outlive it.
 */
#include "engine/CDelayFinderDlg.h"

#include "app/ConfigKeys.h"
#include "app/ConfigStore.h"
#include "app/Localiser.h"
#include "app/Numbers.h"
#include "dsp/NumericHelpers.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace Keys = ConfigKeys::DelaySettings;
constexpr int contentWidth = 300, contentHeight = 205;
constexpr float labelFontHeight = 14.0f;
// The widest texts the value and distance columns hold (a delay is at most a second).
const char* const widestValue = "-1000.00 ms";
const char* const widestDistance = "(-1125.33 ft)";
constexpr int firstSearchDelayMs = 100;
constexpr int closeWaitStepMs = 100;

// The array owns the label and the parent merely shows it. The role becomes the component's name,
// which findLabel searches; the id may repeat between labels.
juce::Label& makeLabel (juce::Component& parent, juce::OwnedArray<juce::Label>& labels, const juce::String& id,
                        const juce::String& role, const juce::String& text, juce::Rectangle<int> bounds)
{
    auto* label = labels.add (new juce::Label (role, text));
    label->setComponentID (id);
    label->setFont (juce::Font (labelFontHeight));
    // Every text in the one size: the layout makes room rather than letting a label shrink it.
    label->setMinimumHorizontalScale (1.0f);
    label->setBorderSize ({ 1, 2, 1, 2 });
    label->setBounds (bounds);
    parent.addAndMakeVisible (label);
    return *label;
}
/** The width a label needs for the text in the dialog's font. */
int widthFor (const juce::String& text)
{
    // The 4 covers the label's left and right borders of 2 pixels each, and the 2 is spare room
    // against rounding. Trailing blanks are not measured.
    return (int) std::ceil (juce::Font (labelFontHeight).getStringWidthFloat (text.trimEnd())) + 4 + 2;
}
}

/** The dialog's widgets: the delay rows in columns as wide as their widest texts, the content
    widened where the columns need it. */
class CDelayFinderDlg::Content : public juce::Component
{
public:
    Content (double& progressValue, const juce::String& fftSizeText, bool etc)
        : progressBar (progressValue)
    {
        setSize (contentWidth, contentHeight);
        progressBar.setBounds (10, 15, 280, 30);
        addAndMakeVisible (progressBar);

        makeLabel (*this, labels, "fftsize", "fftsize", fftSizeText, { 10, 60, 200, 19 });
        makeLabel (*this, labels, "Label", "etcLabel", "ETC", { 225, 60, 40, 20 });
        etcToggle.setComponentID ("ETC");
        etcToggle.setToggleState (etc, juce::dontSendNotification);
        etcToggle.setBounds (260, 53, 40, 30);
        addAndMakeVisible (etcToggle);

        const struct { const char* role; const char* text; int y; const char* valueId; } rows[] {
            { "measured", "Measured Delay: ", 95, "delaym" },
            { "current", "Current Delay Setting: ", 125, "delayc" },
            { "delta", "Delta Delay: ", 145, "delayc" },
        };
        int captionWidth = 0;
        for (const auto& row : rows)
            captionWidth = std::max (captionWidth, widthFor (row.text));
        // The value column starts where the widest caption ends and the distance column where the
        // widest value ends, so no text runs into its neighbour whichever font is in use.
        const int valueX = 10 + captionWidth, distanceX = valueX + widthFor (widestValue), distanceWidth = widthFor (widestDistance);
        for (const auto& row : rows)
        {
            makeLabel (*this, labels, "delaym", juce::String (row.role) + "Caption", row.text, { 10, row.y, captionWidth, 19 });
            makeLabel (*this, labels, row.valueId, row.role, {}, { valueX, row.y, distanceX - valueX, 19 });
            makeLabel (*this, labels, "delaym", juce::String (row.role) + "Distance", {}, { distanceX, row.y, distanceWidth, 19 });
        }
        // The widest of three needs wins: the default width, the delay rows with a margin of 10,
        // and the FFT text with 75 pixels kept free for the ETC label and toggle.
        const int width = std::max ({ contentWidth, distanceX + distanceWidth + 10, 10 + widthFor (fftSizeText) + 10 + 75 });
        setSize (width, contentHeight);
        progressBar.setBounds (10, 15, width - 20, 30);
        // Indices 0 and 1 are the FFT size and ETC labels because they were made first; a label
        // added before them would break these two lines.
        labels[0]->setSize (width - 10 - 75 - 10, 19);
        labels[1]->setTopLeftPosition (width - 75, 60);
        etcToggle.setTopLeftPosition (width - 40, 53);

        // Three buttons of 80 with gaps of 5 take 250 pixels, so at the default width of 300 they
        // start at 25, 110 and 195.
        int x = (getWidth() - 250) / 2;
        for (auto* button : { &insertButton, &findButton, &cancelButton })
        {
            button->setBounds (x, 176, 80, 19);
            addAndMakeVisible (button);
            x += 85;
        }
        insertButton.setEnabled (false);
    }

    juce::Label* findLabel (const juce::String& role) const
    {
        // Looks up by name, since several labels share a component id. An unknown role gives
        // nullptr, which setText ignores.
        for (auto* label : labels)
            if (label->getName() == role)
                return label;
        return nullptr;
    }

    void setText (const juce::String& role, const juce::String& text)
    {
        if (auto* label = findLabel (role))
            label->setText (text, juce::dontSendNotification);
    }

    juce::ProgressBar progressBar;
    juce::OwnedArray<juce::Label> labels;
    juce::ToggleButton etcToggle;
    juce::TextButton insertButton { "Insert" }, findButton { "Find Delay" }, cancelButton { "Cancel" };
};

// The rate is corrected while the request is copied, because the request is const afterwards and
// the FFT duration below divides by it. Writing the test as "not greater than zero" catches NaN
// too.
CDelayFinderDlg::CDelayFinderDlg (const Request& r, std::unique_ptr<Listener> delayListener)
    : juce::DialogWindow ("Delay Finder", juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                          true, true),
      juce::Thread ("DelayFinder"),
      request ([&r] { auto q = r; if (! (q.sampleRate > 0.0f)) q.sampleRate = 48000.0f; return q; }()),
      listener (std::move (delayListener))
{
    float temperature = 68.0f;
    bool etc = false;
    // Without a store the defaults stand: feet, 68 degrees and ETC off. The speed must be known
    // before the first distance text is made.
    if (auto* store = ConfigStore::getInstance())
    {
        store->getBool ({ Keys::section }, Keys::speedOfSoundMetric, metric, false);
        store->getFloat ({ Keys::section }, Keys::speedOfSoundTemperature, temperature, 68.0f);
        store->getBool ({ Keys::section }, Keys::etc, etc, false);
    }
    speed = speedOfSound (metric, temperature);

    // For 65536 points at 48000 Hz this reads 64k and 1365 ms; both figures are cut to whole
    // numbers.
    const auto fftText = "FFT Size: " + juce::String (request.fftSize / 1024) + "k / "
                         + juce::String ((int) ((float) request.fftSize / (request.sampleRate / 1000.0f))) + " ms ("
                         + juce::String (request.frames) + " frames)";
    content = new Content (progress, fftText, etc);
    setContentOwned (content, true);
    content->setText ("current", delayText (request.currentDelayMs));
    content->setText ("currentDistance", distanceText (request.currentDelayMs, metric, speed));
    for (auto* button : { (juce::Button*) &content->etcToggle, (juce::Button*) &content->insertButton,
                          (juce::Button*) &content->findButton, (juce::Button*) &content->cancelButton })
        button->addListener (this);
    setUsingNativeTitleBar (false);
    setResizable (false, false);
}

CDelayFinderDlg::~CDelayFinderDlg()
{
    // The timer goes first so that it cannot start another search once the worker has been
    // stopped.
    juce::Timer::stopTimer();
    stopSearch();
}

juce::String CDelayFinderDlg::delayText (float ms)
{
    return vantor::Numbers::formatFixed (ms, 2) + " ms";
}

juce::String CDelayFinderDlg::distanceText (float ms, bool inMetres, float speedOfSoundValue)
{
    // The speed is per second, so the delay is turned into seconds first: 10 ms at 343 m/s gives
    // "(3.43 m)". A negative delay keeps its sign.
    return "(" + vantor::Numbers::formatFixed (ms / 1000.0f * speedOfSoundValue, 2) + (inMetres ? " m)" : " ft)");
}

juce::String CDelayFinderDlg::getLabelText (const juce::String& role) const
{
    const auto* label = content->findLabel (role);
    return label != nullptr ? label->getText() : juce::String();
}

// A text that matches neither the toggle, "Insert" nor "Find Delay" yields the cancel button, so
// the reference is valid for whatever text is passed.
juce::Button& CDelayFinderDlg::getButton (const juce::String& text) const
{
    if (text == "ETC")
        return content->etcToggle;
    for (auto* button : { &content->insertButton, &content->findButton })
        if (button->getButtonText() == text)
            return *button;
    return content->cancelButton;
}

//==============================================================================
void CDelayFinderDlg::timerCallback()
{
    // Stopping the timer makes it fire once; otherwise it would restart the search at each
    // interval.
    juce::Timer::stopTimer();
    startSearch();
}

void CDelayFinderDlg::startSearch()
{
    // The old worker must have ended before the result fields are reset and cancelled is lowered
    // again, or it would miss its cancellation and go on.
    stopSearch();
    progress = 0.0;
    found = false;
    measuredDelay = 0.0f;
    content->insertButton.setEnabled (false);
    for (const auto* role : { "measured", "measuredDistance", "delta", "deltaDistance" })
        content->setText (role, {});
    cancelled = false;
    // The toggle is read here, on the message thread, so the worker needs no access to the widget
    // and a later click does not alter a running search.
    searchEnvelope = content->etcToggle.getToggleState();
    startThread();
}

void CDelayFinderDlg::stopSearch()
{
    // The flag is raised before the lock is taken. A worker that has not published its finder yet
    // sees the flag right after doing so, and one that has is cancelled here, so neither order
    // loses the request.
    cancelled = true;
    {
        const juce::ScopedLock sl (finderLock);
        if (finder != nullptr)
            finder->cancel();
    }
    // The worker never waits for this thread, and a cancelled finder returns at its next wait.
    while (isThreadRunning())
        waitForThreadToExit (closeWaitStepMs);
}

// Worker thread.
void CDelayFinderDlg::run()
{
    // The finder lives on this thread's stack. The pointer to it is cleared under finderLock
    // before run returns, so stopSearch cannot call into a destroyed object.
    CDelayFinder search (request.referenceDevice, request.referenceChannel, request.measurementDevice,
                         request.measurementChannel, request.sampleRate, request.bitDepth);
    {
        const juce::ScopedLock sl (finderLock);
        finder = &search;
    }
    if (cancelled)
        search.cancel();
    float measured = 0.0f;
    const bool ok = search.find (&measured, request.fftSize, searchEnvelope, request.frames, this);
    {
        const juce::ScopedLock sl (finderLock);
        finder = nullptr;
    }

    const auto alertKey = CDelayFinder::failureAlertKey (search.getFailure());
    juce::Component::SafePointer<CDelayFinderDlg> safe (this);
    juce::MessageManager::callAsync ([safe, ok, measured, alertKey]
    {
        // By the time this runs the dialog may be deleted or closing; in both cases the outcome,
        // alerts included, is dropped.
        if (safe == nullptr || safe->cancelled)
            return;
        if (ok)
            safe->showResult (measured);
        else if (alertKey.isNotEmpty())
            if (auto* localiser = Localiser::getInstance())
                localiser->showAlertAsync (alertKey);
    });
}

// Worker thread: only posts the value.
bool CDelayFinderDlg::frameDone (int frame, int total)
{
    if (cancelled)
        return false;
    // Frame 2 of 4 gives 0.5; a total of zero gives 0 instead of a division by zero. Returning
    // false above asks the finder to stop.
    const double value = total > 0 ? (double) frame / (double) total : 0.0;
    juce::Component::SafePointer<CDelayFinderDlg> safe (this);
    juce::MessageManager::callAsync ([safe, value]
    {
        if (safe != nullptr)
            safe->progress = value;
    });
    return true;
}

void CDelayFinderDlg::showResult (float measured)
{
    measuredDelay = measured;
    found = true;
    // Positive when the measured delay is longer than the present setting: 12.5 ms against 10 ms
    // gives 2.5 ms.
    const float delta = measured - request.currentDelayMs;
    content->setText ("measured", delayText (measured));
    content->setText ("measuredDistance", distanceText (measured, metric, speed));
    content->setText ("delta", delayText (delta));
    content->setText ("deltaDistance", distanceText (delta, metric, speed));
    content->insertButton.setEnabled (true);
}

void CDelayFinderDlg::buttonClicked (juce::Button* button)
{
    if (button == &content->findButton)
    {
        startSearch();
    }
    else if (button == &content->insertButton)
    {
        // Only a completed search has a delay to insert.
        if (! found)
            return;
        // The listener is called before closing, since ending the modal state leads to the
        // dialog's deletion and the listener goes with it.
        if (listener != nullptr)
            listener->delayFound (measuredDelay);
        closeDialog();
    }
    else if (button == &content->etcToggle)
    {
        // Stores the choice for the next dialog; a search already running keeps the value it took
        // at its start.
        if (auto* store = ConfigStore::getInstance())
        {
            store->createPath ({ Keys::section });
            store->setValue ({ Keys::section }, Keys::etc, content->etcToggle.getToggleState() ? "1" : "0");
        }
    }
    else if (button == &content->cancelButton)
    {
        closeDialog();
    }
}

void CDelayFinderDlg::closeButtonPressed()
{
    closeDialog();
}

void CDelayFinderDlg::closeDialog()
{
    // Guards against a second close while the first is under way. Timer and worker are stopped
    // before the modal state ends, because that last step lets the dialog be deleted.
    if (closing)
        return;
    closing = true;
    setVisible (false);
    juce::Timer::stopTimer();
    stopSearch();
    exitModalState (1);
}

CDelayFinderDlg* showDelayFinderDialog (juce::Component* parent, int fftSize, const juce::String& referenceDevice,
                                        int referenceChannel, const juce::String& measurementDevice, int measurementChannel,
                                        float sampleRate, int bitDepth, int frames, float currentDelay,
                                        std::unique_ptr<CDelayFinderDlg::Listener> listener)
{
    CDelayFinderDlg::Request request;
    request.fftSize = fftSize;
    request.referenceDevice = referenceDevice;
    request.referenceChannel = referenceChannel;
    request.measurementDevice = measurementDevice;
    request.measurementChannel = measurementChannel;
    request.sampleRate = sampleRate;
    request.bitDepth = bitDepth;
    request.frames = frames;
    request.currentDelayMs = currentDelay;

    // The modal manager owns the dialog from enterModalState on, so the caller may use the
    // returned pointer only until the dialog closes and must not delete it.
    auto* dialog = new CDelayFinderDlg (request, std::move (listener));
    dialog->centreAroundComponent (parent, dialog->getWidth(), dialog->getHeight());
    dialog->setVisible (true);
    dialog->startTimer (firstSearchDelayMs);
    dialog->enterModalState (true, nullptr, true);
    return dialog;
}
