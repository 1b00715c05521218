/*
 * Offers the channels being logged, or a log file, as the source to show, and passes the choice to
 * one listener. rebuild() fills the combo box and entries together, so item ID n stands for
 * entries[n - 1], and it runs again whenever the logger reports a change. Selections made with
 * dontSendNotification stay silent; the others reach comboBoxChanged(), which tells the listener
 * of a live channel or opens the file chooser. lastLiveId keeps the live item to go back to when
 * the chooser is cancelled.
 */
#include "ui/spl/SPLHistorySourceSelectionComponent.h"

#include "data/CDataMgr.h"
#include "spl/SourceLookup.h"
#include "ui/widgets/OpenFileChooser.h"

#include <optional>

namespace SPLHistory
{
namespace
{
// Negative, so it can meet neither the channel IDs, which start at 1, nor 0, which the combo box
// uses for no selection.
constexpr int fileItemId = -1;
}

SourceSelectionComponent::SourceSelectionComponent (ISPLLogger& l) : logger (l)
{
    setName ("Source Selection");
    for (auto* caption : { &sourceCaption, &pathCaption })
        addAndMakeVisible (caption);
    addAndMakeVisible (combo);
    addAndMakeVisible (path);
    addAndMakeVisible (browse);
    // An attached caption sits left of its control and moves with it, so resized() only leaves
    // room for the captions.
    sourceCaption.attachToComponent (&combo, true);
    pathCaption.attachToComponent (&path, true);
    browse.setSize (60, 19);
    browse.addListener (this);
    combo.addListener (this);
    logger.addListener (this);
    lookAndFeelChanged();
    rebuild();
}

SourceSelectionComponent::~SourceSelectionComponent()
{
    logger.removeListener (this);
    // From here on a file chooser still open finds a null reference in its callback and does
    // nothing.
    masterReference.clear();
}

// IDs are given out anew on each run, so the selection is kept as device and channel: if the first
// of three channels stops logging, the selected item 3 comes back as item 2. When the selected
// channel itself is gone, nothing is selected. The listener is not told in either case.
void SourceSelectionComponent::rebuild()
{
    const int selected = combo.getSelectedId();
    std::optional<Entry> remembered;
    // IDs 0 (no selection) and -1 (the file item) fall outside the range and leave nothing
    // remembered.
    if (juce::isPositiveAndBelow (selected - 1, (int) entries.size()))
        remembered = entries[(size_t) selected - 1];

    combo.clear (juce::dontSendNotification);
    entries.clear();

    auto* manager = CDataMgr::getInstanceIfExists();
    if (logger.isLogging() && manager != nullptr)
    {
        for (int deviceId : manager->getActiveSourceIds())
        {
            auto* record = manager->findSourceById (deviceId);
            if (record == nullptr)
                continue;
            const auto names = record->getChannelNames();
            bool headed = false;
            for (int j = 0; j < names.size(); ++j)
            {
                // Channel positions map to the device input channels the logger knows.
                const int channel = SourceLookup::getChannelAt (*record, j);
                if (record->isChannelIgnored (names[j]) || channel < 0 || ! logger.isChannelLogging (deviceId, channel))
                    continue;
                // The heading waits for the first channel that passes the test, so a device
                // without one adds no empty section.
                if (! headed)
                {
                    combo.addSectionHeading (record->getName());
                    headed = true;
                }
                // The entry goes in before the item, so the new size is the item's ID: the first
                // channel gets 1 and belongs to entries[0].
                entries.push_back ({ deviceId, channel });
                combo.addItem (names[j], (int) entries.size());
            }
        }
    }
    combo.addSectionHeading ("Static");
    combo.addItem ("File...", fileItemId);

    if (selected == fileItemId)
        combo.setSelectedId (fileItemId, juce::dontSendNotification);
    else if (remembered.has_value())
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].deviceId == remembered->deviceId && entries[i].channel == remembered->channel)
                combo.setSelectedId ((int) i + 1, juce::dontSendNotification);
}

// The text is kept even when the label is hidden, so getCurrentPath() gives the logger's root path
// while a live channel is selected.
void SourceSelectionComponent::showPath (const juce::String& text, bool visible)
{
    currentPath = text;
    path.setFullText (text);
    path.setVisible (visible);
}

void SourceSelectionComponent::selectLiveSource (int deviceId, int channel)
{
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].deviceId == deviceId && entries[i].channel == channel)
        {
            combo.setSelectedId ((int) i + 1, juce::dontSendNotification);
            // Kept here too, so that cancelling the file chooser can return to a channel selected
            // by the program.
            lastLiveId = (int) i + 1;
            showPath (logger.getRootPath(), false);
            return;
        }
}

void SourceSelectionComponent::showFile (const juce::String& text)
{
    // Must stay silent: a notification would run comboBoxChanged(), which opens the file chooser
    // for this item.
    combo.setSelectedId (fileItemId, juce::dontSendNotification);
    showPath (text, true);
}

// The file item is handled first and needs no listener. For a live item without a listener nothing
// changes, not even the path or lastLiveId.
void SourceSelectionComponent::comboBoxChanged (juce::ComboBox*)
{
    const int id = combo.getSelectedId();
    if (id == fileItemId)
    {
        chooseFile();
        return;
    }
    if (! juce::isPositiveAndBelow (id - 1, (int) entries.size()) || listener == nullptr)
        return;
    showPath (logger.getRootPath(), false);
    lastLiveId = id;
    const auto entry = entries[(size_t) id - 1];
    listener->liveSourceSelected (entry.deviceId, entry.channel);
}

void SourceSelectionComponent::buttonClicked (juce::Button*)
{
    chooseFile();
}

void SourceSelectionComponent::chooseFile()
{
    // The callback may run after this component is deleted, so it holds a weak reference and
    // checks it before touching a member.
    juce::WeakReference<SourceSelectionComponent> self (this);
    OpenFileChooser::chooseFile ("SPL History Log", juce::File (logger.getRootPath()), "*",
                                 [self] (const juce::File& chosen)
                                 {
                                     if (self == nullptr)
                                         return;
                                     auto& me = *self.get();
                                     // Going back sends a notification, so comboBoxChanged()
                                     // handles it like a user's choice. If the chooser was opened
                                     // by the button with a live item selected, cancelling changes
                                     // nothing.
                                     if (chosen == juce::File())
                                     {
                                         // Cancelled: back to the live item chosen last, if any.
                                         if (me.lastLiveId > 0 && me.combo.getSelectedId() == fileItemId)
                                             me.combo.setSelectedId (me.lastLiveId, juce::sendNotificationAsync);
                                         return;
                                     }
                                     me.showPath (chosen.getFullPathName(), true);
                                     // The button can be pressed while a live channel is selected.
                                     // The combo box then follows silently, as a notification
                                     // would open the chooser a second time.
                                     if (me.combo.getSelectedId() != fileItemId)
                                         me.combo.setSelectedId (fileItemId, juce::dontSendNotification);
                                     if (me.listener != nullptr)
                                         me.listener->fileSelected (chosen.getFullPathName());
                                 });
}

// The argument is not needed, as rebuild() asks the logger for its present state.
void SourceSelectionComponent::loggingChanged (bool)
{
    rebuild();
}

void SourceSelectionComponent::channelLoggingChanged (int, int, bool)
{
    rebuild();
}

// Runs on removal from a parent too, hence the parent test. ID 0 means nothing is selected yet, so
// an earlier selectLiveSource() or showFile() is not overridden.
void SourceSelectionComponent::parentHierarchyChanged()
{
    // The window opens on the first logged channel.
    if (getParentComponent() != nullptr && combo.getSelectedId() == 0 && ! entries.empty())
        combo.setSelectedId (1, juce::sendNotificationAsync);
}

// Also called by the constructor, to set the first colours and borders. The path label takes the
// combo box's colours so that the two look alike.
void SourceSelectionComponent::lookAndFeelChanged()
{
    path.setColour (juce::Label::backgroundColourId, combo.findColour (juce::ComboBox::backgroundColourId));
    path.setColour (juce::Label::outlineColourId, combo.findColour (juce::ComboBox::outlineColourId));
    path.setColour (juce::Label::textColourId, combo.findColour (juce::ComboBox::textColourId));
    // Captions keep the look-and-feel's border but leave 10 more pixels before their control.
    for (auto* caption : { &sourceCaption, &pathCaption })
    {
        // Read from the look and feel and not from the caption, so the 10 pixels don't add up over
        // repeated calls.
        const auto border = getLookAndFeel().getLabelBorderSize (*caption);
        caption->setBorderSize ({ border.getTop(), border.getLeft(), border.getBottom(), border.getRight() + 10 });
    }
}

void SourceSelectionComponent::resized()
{
    const auto font = getLookAndFeel().getLabelFont (sourceCaption);
    const int b = juce::roundToInt (font.getStringWidthFloat ("Source:"));
    const int c = juce::roundToInt (font.getStringWidthFloat ("File Path:"));
    // The combo box gets one share of the free width and the path two. With a width of 710 and
    // captions of 50 and 60, a is 160: the combo box spans 70 to 230, the path 310 to 630 and the
    // button 640 to 700.
    const int a = (getWidth() - c - b - 120) / 3;
    combo.setBounds (b + 20, (getHeight() - 22) / 2, a, 22);
    path.setBounds (b + a + c + 40, (getHeight() - 20) / 2, 2 * a, 20);
    browse.setTopLeftPosition (getWidth() - 70, (getHeight() - browse.getHeight()) / 2);
}
}
