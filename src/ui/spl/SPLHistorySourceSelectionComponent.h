#pragma once

#include "spl/ISPLLogger.h"
#include "ui/widgets/LeftTruncatingLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace SPLHistory
{
/** The top row of the history window: which log it shows, a logged channel of an input
    device or a log file. */
class ISourceSelectionComponent : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void fileSelected (const juce::String& /*path*/) {}
        virtual void liveSourceSelected (int /*deviceId*/, int /*channel*/) {}
    };

    virtual void setListener (Listener* listener) = 0;
    /** Selects the channel's item without telling the listener; nothing when it is not listed. */
    virtual void selectLiveSource (int deviceId, int channel) = 0;
    /** Selects "File..." without telling the listener and shows the path. */
    virtual void showFile (const juce::String& path) = 0;
};

/** "Source:" lists the channels being logged now, under their device's name (the data
    manager's sources, newest first), then "Static" with "File..."; "Browse..." and "File..."
    open the file chooser "SPL History Log" in the log folder. The list is rebuilt whenever
    logging changes. Message thread. */
class SourceSelectionComponent : public ISourceSelectionComponent,
                                 private juce::Button::Listener,
                                 private juce::ComboBox::Listener,
                                 private ISPLLogger::Listener
{
public:
    explicit SourceSelectionComponent (ISPLLogger& logger);
    ~SourceSelectionComponent() override;

    void setListener (ISourceSelectionComponent::Listener* newListener) override { listener = newListener; }
    void selectLiveSource (int deviceId, int channel) override;
    void showFile (const juce::String& path) override;

    juce::ComboBox& getComboBox() { return combo; }
    LeftTruncatingLabel& getPathLabel() { return path; }
    juce::String getCurrentPath() const { return currentPath; }

    void resized() override;
    void parentHierarchyChanged() override;
    void lookAndFeelChanged() override;

private:
    struct Entry
    {
        int deviceId, channel;
    };

    void rebuild();
    void chooseFile();
    void showPath (const juce::String& text, bool visible);

    void buttonClicked (juce::Button* button) override;
    void comboBoxChanged (juce::ComboBox* box) override;
    void loggingChanged (bool on) override;
    void channelLoggingChanged (int deviceId, int channel, bool on) override;

    ISPLLogger& logger;
    juce::Label sourceCaption { "source", "Source:" }, pathCaption { "path label", "File Path:" };
    juce::ComboBox combo { "source combo box" };
    LeftTruncatingLabel path { "path value" };
    juce::TextButton browse { "Browse..." };
    std::vector<Entry> entries;
    juce::String currentPath;
    int lastLiveId = 0;
    ISourceSelectionComponent::Listener* listener = nullptr;
    juce::WeakReference<SourceSelectionComponent>::Master masterReference;
    friend class juce::WeakReference<SourceSelectionComponent>;
};
}
