#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

/** The user-facing texts, alerts and yes/no questions of the application.

    Texts come by key from "localization.xml" next to the executable (a document element
    holding "Strings", whose children are the texts, tag = key), with the caller's default
    when a key is missing. Alerts and questions carry the title "Vantor v8".

    An alert that repeats the previous alert's text within 1000 ms is dropped, so that a
    fault raised by several controls at once shows once; a dropped non-blocking alert runs
    its completion action at once, as if the box had been closed. A dropped alert does not
    renew the time. Questions are never dropped.

    Boxes are shown on the message thread; a call from another thread is posted there (a
    modal request then becomes a non-blocking one). No lock is held while a box is open.
    The clock and the boxes can be replaced for tests. */
class Localiser
{
public:
    /** Milliseconds since the epoch. */
    using Clock = std::function<juce::int64()>;

    /** Shows the boxes; the default one uses the framework's alert windows. */
    class Presenter
    {
    public:
        virtual ~Presenter() = default;
        virtual void showAlert (const juce::String& text) = 0;
        virtual void showAlertAsync (const juce::String& text, std::function<void()> onClosed) = 0;
        virtual bool askYesNo (const juce::String& question) = 0;
        virtual void askYesNoAsync (const juce::String& question, std::function<void (bool)> onAnswer) = 0;
    };

    static Localiser* getInstance();
    /** Replaces the localiser, deleting the old one with its texts; nullptr at shutdown. */
    static void setInstance (Localiser* newLocaliser);

    Localiser();
    ~Localiser();

    /** Reads "localization.xml" from the executable's folder; true when it exists, parses
        and has "Strings". */
    bool load();
    bool loadFile (const juce::File& file);

    /** The text stored under the key (compared ignoring case, not trimmed), or the default. */
    juce::String getText (const juce::String& key, const juce::String& defaultText = {}) const;
    /** The text of a question key: the file's text, else a built-in English default. */
    juce::String getQuestionText (const juce::String& key) const;

    /** Modal alert; with textIsKey the text is looked up with the alert default. */
    void showAlert (const juce::String& textOrKey, bool textIsKey = true);
    /** Non-blocking alert; onClosed runs when the box closes or at once when dropped. */
    void showAlertAsync (const juce::String& textOrKey, std::function<void()> onClosed = {}, bool textIsKey = true);
    /** The warning that a gain-reporting input has not reported its gain yet: the text of
        "GainReporterNotReported" in a non-blocking box; closing it does nothing. */
    void showGainReporterNotReported();
    /** Modal question; true for "Yes". */
    bool askYesNo (const juce::String& key);
    /** Non-blocking question; the action gets true for "Yes", false for "No". */
    void askYesNoAsync (const juce::String& key, std::function<void (bool)> onAnswer);

    void setClock (Clock newClock);
    void setPresenter (std::unique_ptr<Presenter> newPresenter);

    static inline const juce::String fileName { "localization.xml" };
    static inline const juce::String alertDefault {
        "An error has occurred but the localization file was not found. Please contact customer support." };
    static inline const juce::String questionDefault {
        "The localization file is missing or out of date. Please contact customer support." };
    static constexpr juce::int64 repeatWindowMs = 1000;

private:
    /** Records the alert and answers true when it must be shown. */
    bool admitAlert (const juce::String& text);
    Presenter& getPresenter();

    juce::CriticalSection lock;
    std::unique_ptr<juce::XmlElement> document;
    juce::XmlElement* strings = nullptr;
    juce::int64 lastAlertTime = 0;
    juce::String lastAlertText;
    Clock clock;
    std::unique_ptr<Presenter> presenter;

    JUCE_DECLARE_NON_COPYABLE (Localiser)
};
