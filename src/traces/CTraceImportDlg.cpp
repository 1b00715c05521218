/*
 * Shows a small window for importing a text trace and passes the finished trace to a listener. The
 * three combo boxes form a chain: a change of trace type refills the FFT sizes, and the FFT choice
 * in turn decides which sample rates are offered. The item ids are the numbers themselves, so the
 * import reads its parameters straight from the selected ids. A failed check or import leaves the
 * window open with its entries intact; success, Cancel, Escape and the close button all end in the
 * same close routine, which hides the window and deletes it later.
 */
#include "traces/CTraceImportDlg.h"

#include "app/Localiser.h"
#include "dsp/FftSizeLabels.h"
#include "traces/TraceAscii.h"

namespace
{
constexpr int spectrumId = 1, responseId = 2;
constexpr int radioGroup = 4711;
const int fftSizes[] = { 32768, 16384, 8192, 4096, 2048, 1024, 512, 256, 128 };
const int rates[] = { 96000, 48000, 44100, 32000, 22050, 16000, 11025, 8000, 5512, 4000 };

/** The file chosen last in this process: the next browse starts there. */
juce::File& lastChosenFile()
{
    static juce::File file;
    return file;
}

/** Refills the combo and selects the item of that text, else of the fallback text. */
void refill (juce::ComboBox& box, const std::vector<std::pair<juce::String, int>>& items, const juce::String& fallback)
{
    // The text has to be read before clear() empties the box. Matching is by text, so a choice
    // survives the refill when the new list still holds it: 44100 stays 44100, while 96000 falls
    // back to 48000 once only 48000 and 44100 are offered. If neither text is in the list, nothing
    // is selected and the id reads 0.
    auto wanted = box.getText();
    if (wanted.isEmpty())
        wanted = fallback;
    box.clear (juce::dontSendNotification);
    for (const auto& [text, id] : items)
        box.addItem (text, id);
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText (i) == wanted)
            return box.setSelectedItemIndex (i, juce::sendNotificationSync);
    for (int i = 0; i < box.getNumItems(); ++i)
        if (box.getItemText (i) == fallback)
            return box.setSelectedItemIndex (i, juce::sendNotificationSync);
}
}

CTraceImportDlg::Content::Content (CTraceImportDlg& dialog, Listener* importListener, std::function<juce::String (int)> idMaker)
    : owner (dialog), listener (importListener), makeTraceId (std::move (idMaker))
{
    const std::pair<juce::Component*, const char*> controls[] = {
        { &type, "CboType" }, { &fft, "CboFFT" }, { &rate, "CboSR" }, { &linear, "RdoLinear" }, { &spline, "RdoSpline" },
        { &name, "TxtName" }, { &file, "TxtFile" }, { &browse, "Browse" }, { &import, "Import" }, { &cancel, "Cancel" } };
    for (const auto& [component, id] : controls)
    {
        component->setComponentID (id);
        addAndMakeVisible (component);
    }
    // The order matters: resized() places these labels by index, 0 for the trace type to 5 for the
    // file.
    for (const char* text : { "Trace Type:", "FFT Size:", "Sample Rate:", "Interpolation Type:", "Name:", "File:" })
        addAndMakeVisible (labels.add (new juce::Label ({}, text)));

    linear.setRadioGroupId (radioGroup);
    spline.setRadioGroupId (radioGroup);
    linear.setToggleState (true, juce::dontSendNotification);
    // The handlers must be in place before the type is selected below. That synchronous selection
    // runs typeChanged(), which gives the FFT and rate boxes their first contents.
    type.onChange = [this] { typeChanged(); };
    fft.onChange = [this] { fftChanged(); };
    browse.onClick = [this] { browseForFile(); };
    import.onClick = [this] { importNow(); };
    cancel.onClick = [this] { owner.closeButtonPressed(); };
    // The fields keep Escape from the window: it cancels from them as from the window.
    for (auto* field : { &name, &file })
        field->onEscapeKey = [this] { owner.closeButtonPressed(); };
    type.addItem ("Spectrum", spectrumId);
    type.addItem ("Transfer Function", responseId);
    type.setSelectedId (spectrumId, juce::sendNotificationSync);
    setSize (340, 190);
}

CTraceImportDlg::Content::~Content() = default;

void CTraceImportDlg::Content::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void CTraceImportDlg::Content::resized()
{
    // The 340 x 190 content leaves 324 x 178 after the margins. Six rows of 24 use 144 from the
    // top, and the buttons take 26 of the remaining 34 from the bottom.
    auto area = getLocalBounds().reduced (8, 6);
    const auto row = [&area] { return area.removeFromTop (24); };
    const auto label = [this] (int index, juce::Rectangle<int>& r) { labels[index]->setBounds (r.removeFromLeft (120)); };

    for (int i = 0; i < 3; ++i)
    {
        auto r = row();
        label (i, r);
        (i == 0 ? type : i == 1 ? fft : rate).setBounds (r.removeFromLeft (160).reduced (0, 2));
    }
    auto r = row();
    label (3, r);
    linear.setBounds (r.removeFromLeft (80));
    spline.setBounds (r.removeFromLeft (90));
    r = row();
    label (4, r);
    name.setBounds (r.reduced (0, 2));
    r = row();
    label (5, r);
    // Browse is cut from the right first so that the path field gets what remains: 204 after the
    // label, less 60 and a gap of 4, is 140.
    browse.setBounds (r.removeFromRight (60).reduced (0, 2));
    file.setBounds (r.withTrimmedRight (4).reduced (0, 2));
    auto buttons = area.removeFromBottom (26).withSizeKeepingCentre (170, 22);
    import.setBounds (buttons.removeFromLeft (80));
    cancel.setBounds (buttons.removeFromRight (80));
}

void CTraceImportDlg::Content::typeChanged()
{
    std::vector<std::pair<juce::String, int>> items;
    const bool response = type.getSelectedId() == responseId;
    // The entry with id 1 exists for transfer functions only. Going back to a spectrum while it is
    // selected finds no match, so refill() picks 32768.
    if (response)
        items.push_back ({ fftSizeToString (1), 1 });
    for (auto size : fftSizes)
        items.push_back ({ fftSizeToString (size), size });
    refill (fft, items, fftSizeToString (response ? 1 : 32768));
    fftChanged();
}

void CTraceImportDlg::Content::fftChanged()
{
    std::vector<std::pair<juce::String, int>> items;
    if (fft.getSelectedId() == 1)
    {
        items = { { "48000", 48000 }, { "44100", 44100 } };
    }
    else
    {
        for (auto r : rates)
            items.push_back ({ juce::String (r), r });
    }
    refill (rate, items, "48000");
}

void CTraceImportDlg::Content::browseForFile()
{
    // The chooser is a member because launchAsync returns at once and the object must outlive this
    // call.
    chooser = std::make_unique<juce::FileChooser> ("Load File", lastChosenFile(), "*");
    // The window may be closed and deleted while the chooser is open; the callback then finds null
    // and does nothing. A cancelled choice gives an empty File and changes nothing either.
    juce::Component::SafePointer<Content> safe (this);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [safe] (const juce::FileChooser& fc)
    {
        if (safe == nullptr || fc.getResult() == juce::File())
            return;
        lastChosenFile() = fc.getResult();
        safe->file.setText (fc.getResult().getFullPathName());
        // A name already entered is kept; only an empty field takes the file's name.
        if (safe->name.getText().isEmpty())
            safe->name.setText (fc.getResult().getFileNameWithoutExtension());
    });
}

bool CTraceImportDlg::Content::importNow()
{
    const auto path = file.getText().trim();
    // The absolute-path test comes first because juce::File expects a full path and asserts on a
    // relative one.
    if (! juce::File::isAbsolutePath (path) || ! juce::File (path).existsAsFile())
    {
        Localiser::getInstance()->showAlertAsync ("ImportFileFail");
        return false;
    }
    const auto traceName = name.getText().trim();
    if (traceName.isEmpty())
    {
        getLookAndFeel().playAlertSound();
        name.grabKeyboardFocus();
        return false;
    }
    // The ids are passed as numbers, for example 4096 and 48000. A linear toggle that is off means
    // spline, as the two buttons share a radio group.
    auto trace = TraceAscii::importAsciiTrace (juce::File (path), type.getSelectedId() == spectrumId, fft.getSelectedId(),
                                               rate.getSelectedId(), linear.getToggleState(), makeTraceId);
    if (trace == nullptr)
    {
        Localiser::getInstance()->showAlertAsync ("ImportFail");
        return false;
    }
    // The import call is not given the entered name, so it is set here, before the listener sees
    // the trace.
    trace->setName (traceName);
    if (listener != nullptr)
        listener->traceImported (trace);
    // Closing only schedules the deletion, so this object is still valid for the return.
    owner.closeButtonPressed();
    return true;
}

//==============================================================================
CTraceImportDlg::CTraceImportDlg (Listener* listener, std::function<juce::String (int)> makeTraceId)
    : juce::DialogWindow ("ASCII Import", juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId), true, true)
{
    setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, false);
    content = new Content (*this, listener, std::move (makeTraceId));
    // The window takes ownership of the content and sizes itself to fit it, which is why show()
    // can centre it using its current size.
    setContentOwned (content, true);
}

CTraceImportDlg::~CTraceImportDlg() = default;

// Returns without waiting for the user. The window deletes itself after closing, so the caller
// must not delete it or rely on the pointer beyond that.
CTraceImportDlg* CTraceImportDlg::show (Listener* listener, std::function<juce::String (int)> makeTraceId)
{
    auto* dialog = new CTraceImportDlg (listener, std::move (makeTraceId));
    dialog->centreWithSize (dialog->getWidth(), dialog->getHeight());
    dialog->setVisible (true);
    return dialog;
}

// The framework's own Escape only hides the window, which then stays behind for good.
bool CTraceImportDlg::escapeKeyPressed()
{
    closeButtonPressed();
    return true;
}

void CTraceImportDlg::closeButtonPressed()
{
    // Deleted once the current event (a button click) has finished with it.
    juce::Component::SafePointer<CTraceImportDlg> safe (this);
    setVisible (false);
    // If closing is requested twice before the message runs, the second callback finds a null
    // pointer, and deleting null does nothing.
    juce::MessageManager::callAsync ([safe] { delete safe.getComponent(); });
}
