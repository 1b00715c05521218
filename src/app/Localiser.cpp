/*
 * Looks up user-facing texts in a loaded XML document and shows them in alert and question boxes
 * through a replaceable presenter. An alert passes from the calling thread to the message thread,
 * is resolved to its final text, goes through the repeat check in admitAlert and then reaches the
 * presenter; a question takes the same path without the repeat check. One lock guards the
 * document, the last alert, the clock and the presenter, and it is released before a box opens.
 */
#include "app/Localiser.h"

#include "app/OutsideXml.h"
#include "app/SingletonHolder.h"
#include "app/VantorConstants.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

namespace
{
SingletonHolder<Localiser> localiserHolder;

/** English texts for the questions, so that a question asks what it means even
    without the localisation file (answering it blindly can delete a configuration). */
const std::map<juce::String, juce::String>& builtInQuestions()
{
    // Built on the first call and shared afterwards. The find in getQuestionText is
    // case-sensitive, unlike the lookup in getText, so a key must be spelled here exactly as the
    // callers pass it.
    static const std::map<juce::String, juce::String> texts {
        { "ConfigRestore", "Restore the default configuration? The current configuration will be discarded and the program restarts." },
        { "ConfigRecall", "Load the selected configuration? Unsaved changes to the current configuration will be lost." },
        { "ConfigDelete", "Delete the selected configuration?" },
        { "ConfigExistingName", "A configuration of this name exists. Replace it?" },
        { "MicCurveDeletePrompt", "Delete the selected microphone correction curve?" },
        { "MicDeletePrompt", "Delete the selected microphone?" },
        { "MicNotSetPrompt", "No microphone is set for this input. Calibrate anyway?" },
        { "DeviceClearPrompt", "Clear the settings of this device?" },
        { "RemoveDevicePrompt", "Remove this device from the configuration?" },
        { "MTWSRWarning", "Multi-time-window analysis needs a sample rate of 48 kHz or 96 kHz. Continue?" },
        { "WillBeRemovedFromAvg", "This measurement will be removed from the averages that use it. Continue?" },
        { "Ref2GenWarning", "The reference is taken from the signal generator. Continue?" },
        { "MultiDeviceXferWarning", "The reference and measurement inputs are on different devices, whose clocks may drift. Continue?" },
        { "DeleteTraceFile", "Delete the selected trace file?" },
        { "DeleteTraceFolder", "Delete the selected folder and the traces in it?" },
        { "DeleteTraceFilesAndFolders", "Delete the selected trace files and folders?" },
        { "TraceRecapture", "Replace the captured trace with a new capture?" },
        { "TargetCurveDeletePrompt", "Delete the selected target curve?" },
        { "WeightingCurveDeletePrompt", "Delete the selected weighting curve?" },
        { "WeightingCurveReplacePrompt", "A weighting curve file of this name exists. Replace it?" },
        { "GainReporterNotReported", "The interface has not reported its gain yet. Continue?" },
        { "DoKillOpenASIO", "Another ASIO device is open. Close it and start this measurement?" },
    };
    return texts;
}

class AlertWindowPresenter final : public Localiser::Presenter
{
public:
    void showAlert (const juce::String& text) override
    {
        juce::AlertWindow::showMessageBox (juce::MessageBoxIconType::WarningIcon, vantor::kProductTitle, text, "OK");
    }

    void showAlertAsync (const juce::String& text, std::function<void()> onClosed) override
    {
        // The callback ignores the button number, since the box has a single button and closing it
        // in whatever way means the same. The test of onClosed is needed because calling an empty
        // std::function throws.
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, vantor::kProductTitle, text, "OK", nullptr,
                                                juce::ModalCallbackFunction::create ([onClosed] (int)
                                                {
                                                    if (onClosed)
                                                        onClosed();
                                                }));
    }

    bool askYesNo (const juce::String& question) override
    {
        // With a null callback the box runs modally and its own return value is the answer.
        return juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, vantor::kProductTitle, question,
                                                   "Yes", "No", nullptr, nullptr);
    }

    void askYesNoAsync (const juce::String& question, std::function<void (bool)> onAnswer) override
    {
        // With a callback the call returns at once and its return value says nothing, so it is
        // ignored; the answer arrives in the callback as 1 for the first button, "Yes", and 0 for
        // "No".
        juce::AlertWindow::showOkCancelBox (juce::MessageBoxIconType::QuestionIcon, vantor::kProductTitle, question, "Yes", "No",
                                            nullptr, juce::ModalCallbackFunction::create ([onAnswer] (int result)
                                            {
                                                if (onAnswer)
                                                    onAnswer (result == 1);
                                            }));
    }
};

bool isMessageThread()
{
    return juce::MessageManager::getInstance()->isThisTheMessageThread();
}
}

Localiser* Localiser::getInstance()                  { return localiserHolder.getOrCreate(); }
void Localiser::setInstance (Localiser* newLocaliser) { localiserHolder.reset (newLocaliser); }

// The default clock is wall time, which can be set forwards or backwards while the program runs;
// admitAlert has to cope with both.
Localiser::Localiser()
    : clock ([] { return juce::Time::currentTimeMillis(); })
{
}

Localiser::~Localiser() = default;

bool Localiser::load()
{
    const auto executable = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    return loadFile (executable.getParentDirectory().getChildFile (fileName));
}

bool Localiser::loadFile (const juce::File& file)
{
    // Parsed before the lock is taken, so that lookups on other threads don't wait for the disk. A
    // missing file gives nullptr, which below discards the texts loaded before.
    auto parsed = file.existsAsFile() ? vantor::OutsideXml::parse (file) : nullptr;

    const juce::ScopedLock sl (lock);
    document = std::move (parsed);
    // Points into the tree that document owns, so the two must change together under the lock;
    // otherwise getText could walk a deleted tree.
    strings = document != nullptr ? document->getChildByName ("Strings") : nullptr;
    return strings != nullptr;
}

juce::String Localiser::getText (const juce::String& key, const juce::String& defaultText) const
{
    const juce::ScopedLock sl (lock);
    // The first matching child wins. An entry that is present but empty gives an empty text, not
    // the default.
    if (strings != nullptr)
        for (auto* entry : strings->getChildIterator())
            if (entry->getTagName().equalsIgnoreCase (key))
                return entry->getAllSubText();
    return defaultText;
}

juce::String Localiser::getQuestionText (const juce::String& key) const
{
    const auto& questions = builtInQuestions();
    const auto builtIn = questions.find (key);
    // The file's text comes first, then the built-in question, then questionDefault for a key that
    // neither of them has.
    return getText (key, builtIn != questions.end() ? builtIn->second : questionDefault);
}

bool Localiser::admitAlert (const juce::String& text)
{
    const juce::ScopedLock sl (lock);
    const auto now = clock();
    // Only the latest admitted text is remembered, so A, B, A in quick succession shows three
    // boxes. With A admitted at 5000, a repeat at 6000 is dropped and one at 6001 is shown. The
    // absolute difference matters when the clock is set back: a plain difference would be negative
    // and would drop repeats until the clock had caught up.
    if (text == lastAlertText && std::abs (now - lastAlertTime) <= repeatWindowMs)
        return false;

    lastAlertText = text;
    lastAlertTime = now;
    return true;
}

Localiser::Presenter& Localiser::getPresenter()
{
    const juce::ScopedLock sl (lock);
    // Made on first use, so a presenter set beforehand keeps the default from being created, and
    // setting nullptr brings the default back at the next box. The caller uses the reference after
    // the lock is released, so the presenter must not be replaced while one of its boxes is open.
    if (presenter == nullptr)
        presenter = std::make_unique<AlertWindowPresenter>();
    return *presenter;
}

void Localiser::showAlert (const juce::String& textOrKey, bool textIsKey)
{
    // From another thread this returns before the box is shown, so a caller there can't take the
    // return to mean that the user has seen the alert.
    if (! isMessageThread())
        return showAlertAsync (textOrKey, {}, textIsKey);

    const auto text = textIsKey ? getText (textOrKey, alertDefault) : textOrKey;
    if (admitAlert (text))
        getPresenter().showAlert (text);
}

void Localiser::showAlertAsync (const juce::String& textOrKey, std::function<void()> onClosed, bool textIsKey)
{
    if (! isMessageThread())
    {
        // The lambda copies its arguments and asks for the instance when it runs instead of
        // capturing this, because setInstance may delete this object before the message is
        // delivered.
        juce::MessageManager::callAsync ([textOrKey, onClosed, textIsKey]
        {
            Localiser::getInstance()->showAlertAsync (textOrKey, onClosed, textIsKey);
        });
        return;
    }

    // Resolved before the repeat check, so a key and a literal text that read the same count as
    // the same alert.
    const auto text = textIsKey ? getText (textOrKey, alertDefault) : textOrKey;
    if (admitAlert (text))
        getPresenter().showAlertAsync (text, std::move (onClosed));
    else if (onClosed)
        onClosed();
}

void Localiser::showGainReporterNotReported()
{
    // Uses getText and not getQuestionText: the built-in text ends in "Continue?", while this box
    // offers no choice. The false marks the text as already resolved, so it is not looked up again
    // as a key.
    showAlertAsync (getText ("GainReporterNotReported", questionDefault), {}, false);
}

bool Localiser::askYesNo (const juce::String& key)
{
    // A question needs an answer from the user: never asked from a worker thread.
    jassert (isMessageThread());
    // The assertion is inactive in release builds, where a call from a worker thread gets "No"
    // without a box.
    if (! isMessageThread())
        return false;
    return getPresenter().askYesNo (getQuestionText (key));
}

void Localiser::askYesNoAsync (const juce::String& key, std::function<void (bool)> onAnswer)
{
    if (! isMessageThread())
    {
        // The answer is delivered on the message thread, not on the thread that asked, so onAnswer
        // must not rely on the caller's thread or stack.
        juce::MessageManager::callAsync ([key, onAnswer] { Localiser::getInstance()->askYesNoAsync (key, onAnswer); });
        return;
    }
    getPresenter().askYesNoAsync (getQuestionText (key), std::move (onAnswer));
}

void Localiser::setClock (Clock newClock)
{
    const juce::ScopedLock sl (lock);
    clock = std::move (newClock);
}

void Localiser::setPresenter (std::unique_ptr<Presenter> newPresenter)
{
    const juce::ScopedLock sl (lock);
    presenter = std::move (newPresenter);
}
