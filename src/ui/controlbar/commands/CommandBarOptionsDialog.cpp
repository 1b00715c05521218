/*
 * Builds the rows of names and command choosers for the command bar's buttons and reports the
 * result through a modal exit code. The content fills its choosers from the command manager once,
 * when it is made; the opener then presets rows with setRow and, after the dialog ends, reads them
 * with getRows. User edits reach the listener callbacks, which set the shared modified flag, and
 * that flag decides between exit codes 1 and 0.
 */
#include "ui/controlbar/commands/CommandBarOptionsDialog.h"

#include "ui/widgets/BubbleMessage.h"

#include <map>

namespace CommandBar
{
namespace
{
// Pixel layout inside 570 x 370: names span x 85 to 305 and commands 315 to 535. The tenth row (i
// = 9) starts at y = 35 + 25 * 9 = 260, which leaves room for OK at y = 316.
constexpr int fieldWidth = 220, fieldHeight = 20;
constexpr int labelWidth = 60, labelHeight = 19;
constexpr int nameX = 85, commandX = 315, firstRowY = 35, rowStep = 25, headingY = 11;

// The scroll commands' short names say only the direction ("Left"); the chooser says more.
bool isScrollCommand (juce::CommandID id)
{
    return id >= 9014 && id <= 9017;
}
}

//==============================================================================
OptionsDialog::ContentComponent::ContentComponent (juce::ApplicationCommandManager& manager)
    : juce::Component (title), commandManager (manager)
{
    for (auto* heading : { &nameHeading, &commandHeading })
    {
        heading->setSize (fieldWidth, fieldHeight);
        heading->setJustificationType (juce::Justification::centred);
        addAndMakeVisible (*heading);
    }

    for (int i = 0; i < rowCount; ++i)
    {
        auto& editor = nameEditors[(size_t) i];
        editor.setName ("Command Bar Name");
        editor.setSize (fieldWidth, fieldHeight);
        editor.addListener (this);
        addAndMakeVisible (editor);

        auto& chooser = choosers[(size_t) i];
        // The chooser keeps a reference to its row's editor. The editors sit in a fixed array
        // declared before the choosers, so they neither move nor die first.
        chooser = std::make_unique<PairedComboBox> ("Command Bar Command", editor);
        chooser->setSize (fieldWidth, fieldHeight);
        chooser->addListener (this);
        addAndMakeVisible (*chooser);

        auto& label = rowLabels[(size_t) i];
        label.setName ("Command Command Label " + juce::String (i));
        label.setText ("Button " + juce::String (i + 1), juce::dontSendNotification);
        label.setSize (labelWidth, labelHeight);
        // Once attached, the label joins the editor's parent and follows the editor on its left,
        // so resized() has no need to place it.
        label.attachToComponent (&editor, true);
    }
    fillChooserItems();

    okButton.setSize (labelWidth, labelHeight);
    okButton.addListener (this);
    addAndMakeVisible (okButton);
    // Comes last because it triggers resized(), which dereferences every chooser.
    setSize (width, height);
}

OptionsDialog::ContentComponent::~ContentComponent()
{
    for (auto& label : rowLabels)
        label.attachToComponent (nullptr, false);
}

void OptionsDialog::ContentComponent::fillChooserItems()
{
    // Commands with a default key, by category in the order categories first appear, each
    // category's commands by id; only those that have a target now.
    juce::StringArray categories;
    // The map orders its keys alphabetically, so the separate list is what keeps the categories in
    // first-seen order.
    std::map<juce::String, juce::Array<juce::CommandID>> byCategory;
    for (int i = 0; i < commandManager.getNumCommands(); ++i)
    {
        const auto* info = commandManager.getCommandForIndex (i);
        if (info == nullptr || info->defaultKeypresses.isEmpty())
            continue;
        categories.addIfNotAlreadyThere (info->categoryName);
        byCategory[info->categoryName].addUsingDefaultSort (info->commandID);
    }

    juce::PopupMenu items;
    for (const auto& category : categories)
    {
        items.addSectionHeader (category);
        for (auto id : byCategory[category])
        {
            juce::ApplicationCommandInfo current (id);
            if (commandManager.getTargetForCommand (id, current) == nullptr)
                continue;
            // The item id is the command id itself, so getSelectedId() gives the command directly
            // and 0 means no choice. A scroll command named "Left" is listed as "Scroll Left".
            items.addItem (id, (isScrollCommand (id) ? "Scroll " : "") + current.shortName);
        }
    }
    for (auto& chooser : choosers)
        *chooser->getRootMenu() = items;
}

void OptionsDialog::ContentComponent::setRow (int row, juce::CommandID commandId, const juce::String& text)
{
    if (! juce::isPositiveAndBelow (row, rowCount))
        return;
    // Without this flag comboBoxChanged would replace the given text with the command's
    // description and set modified.
    choosers[(size_t) row]->setSelectedId (commandId, juce::dontSendNotification);
    nameEditors[(size_t) row].setText (text, false);
}

void OptionsDialog::ContentComponent::getRows (juce::Array<juce::CommandID>& commandIds, juce::StringArray& texts) const
{
    commandIds.clearQuick();
    texts.clearQuick();
    for (int i = 0; i < rowCount; ++i)
    {
        const int id = choosers[(size_t) i]->getSelectedId();
        // Skipped rows leave no gap: with commands in rows 0 and 3 only, both lists hold two
        // entries. An index in them is therefore not a row number, but it matches between the two.
        if (id == 0)
            continue;
        commandIds.add (id);
        texts.add (nameEditors[(size_t) i].getText());
    }
}

void OptionsDialog::ContentComponent::resized()
{
    for (int i = 0; i < rowCount; ++i)
    {
        const int y = firstRowY + rowStep * i;
        nameEditors[(size_t) i].setTopLeftPosition (nameX, y);
        choosers[(size_t) i]->setTopLeftPosition (commandX, y);
    }
    nameHeading.setTopLeftPosition (nameX, headingY);
    commandHeading.setTopLeftPosition (commandX, headingY);
    okButton.setTopLeftPosition (getWidth() - labelWidth - 35, getHeight() - labelHeight - 35);
}

void OptionsDialog::ContentComponent::buttonClicked (juce::Button* button)
{
    if (button != &okButton)
        return;
    // Checks the rows without a command too and stops at the first empty name, leaving the dialog
    // open with the bubble at that editor.
    for (auto& editor : nameEditors)
        if (editor.getText().isEmpty())
            return showBubbleMessage (editor, emptyNameText, bubbleMilliseconds);
    if (auto* dialog = findParentComponentOfClass<OptionsDialog>())
        dialog->exitModalState (modified ? 1 : 0);
}

void OptionsDialog::ContentComponent::comboBoxChanged (juce::ComboBox* box)
{
    auto* chooser = dynamic_cast<PairedComboBox*> (box);
    if (chooser == nullptr)
        return;
    // An id the manager doesn't know leaves the name as it is; the row still counts as modified.
    if (const auto* info = commandManager.getCommandForID (chooser->getSelectedId()))
        chooser->getPairedEditor().setText (info->description.isNotEmpty() ? info->description : info->shortName, true);
    modified = true;
}

//==============================================================================
OptionsDialog::OptionsDialog (juce::ApplicationCommandManager& commandManager)
    : juce::DialogWindow (title, juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                          true, true),
      content (commandManager)
{
    setName (title);
    setUsingNativeTitleBar (false);
    // The content is a member, so the window must not delete it; the second argument sizes the
    // window to fit it.
    setContentNonOwned (&content, true);
}

OptionsDialog::~OptionsDialog()
{
    // Members are destroyed before the base window, which must have let go of the content by then.
    clearContentComponent();
}

void OptionsDialog::closeButtonPressed()
{
    exitModalState (content.isModified() ? 1 : 0);
}

bool OptionsDialog::escapeKeyPressed()
{
    closeButtonPressed();
    return true;
}
}
