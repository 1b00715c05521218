/*
 * Builds a dialog panel, collects trace files from a table or from setFiles, and turns them into
 * one averaged trace. Controls are kept in one owning array and found again by component name, so
 * those names work as keys and must match between constructor, lookups and buttonClicked.
 * makeAverage leaves its result in averagedTrace and then ends the modal state; a failed attempt
 * leaves that result null and the dialog open. Files loaded just for the average are removed from
 * the data manager on success and failure alike.
 */
#include "ui/library/CTraceAverageCtrl.h"

#include "app/Localiser.h"
#include "data/CDataMgr.h"
#include "traces/CColorF.h"
#include "traces/ITrace.h"

namespace
{
constexpr int panelWidth = 450, panelHeight = 300;
}

CTraceAverageCtrl::CTraceAverageCtrl (int panelMode, const juce::String& defaultName, juce::uint32 initialColour)
    : mode (panelMode), name (defaultName), colour (initialColour)
{
    traceFileTable = std::make_unique<TraceFileTable>();
    traceFileTable->setBounds (10, 10, 200, 280);
    addAndMakeVisible (*traceFileTable);
    // The proxy refers to the table, so it has to be destroyed before the table, here and in
    // setFiles.
    selectFileProxy = std::make_unique<SelectFileProxy> (*traceFileTable, &ITraceFileTable::selectFile);

    auto* count = own (new juce::Label ("AverageCount", {}));
    count->setJustificationType (juce::Justification::centredRight);
    count->setBounds (190, 10, 250, 20);
    // Added hidden; setFiles shows it when a count takes the table's place.
    addChildComponent (count);

    auto* nameEditor = own (new juce::TextEditor ("TxtName"));
    nameEditor->setInputRestrictions (32);
    nameEditor->setSelectAllWhenFocused (true);
    nameEditor->setText (defaultName, juce::dontSendNotification);
    nameEditor->moveCaretToEnd();
    nameEditor->setBounds (290, 40, 150, 20);
    addAndMakeVisible (nameEditor);

    auto* colourButton = own (new juce::DrawableButton ("BtnColor", juce::DrawableButton::ImageRaw));
    colourButton->setColour (juce::DrawableButton::backgroundColourId, juce::Colour (colour));
    colourButton->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (colour));
    colourButton->setBounds (290, 70, 20, 20);
    colourButton->addListener (this);
    addAndMakeVisible (colourButton);

    for (auto [text, control] : { std::pair<const char*, juce::Component*> { "Name:", nameEditor }, { "Color:", colourButton } })
    {
        auto* label = own (new juce::Label ("Label", text));
        label->setFont (getLookAndFeel().getLabelFont (*label));
        label->setJustificationType (juce::Justification::centredRight);
        // Attached on the left, the label follows its control, so setFiles doesn't move it
        // separately.
        label->attachToComponent (control, true);
    }

    const auto addToggle = [this] (const juce::String& toggleName, juce::Rectangle<int> bounds, bool on)
    {
        // The visible text is a separate label; the button gets only a name, by which toggleState
        // finds it.
        auto* toggle = own (new juce::ToggleButton (juce::String()));
        toggle->setName (toggleName);
        toggle->setToggleState (on, juce::dontSendNotification);
        toggle->setBounds (bounds);
        addAndMakeVisible (toggle);
        return toggle;
    };
    if (mode == spectrumMode)
    {
        addLabel ("Average as:", { 190, 100, 100, 20 }, juce::Justification::centredRight);
        addToggle ("ChkDB", { 290, 97, 20, 20 }, false)->setRadioGroupId (1);
        addLabel ("dB", { 310, 100, 100, 20 }, juce::Justification::centredLeft);
        addToggle ("ChkPow", { 350, 97, 20, 20 }, true)->setRadioGroupId (1);
        addLabel ("Power", { 370, 100, 100, 20 }, juce::Justification::centredLeft);
    }
    else
    {
        addToggle ("ChkCohWeighted", { 290, 94, 40, 30 }, true);
        addLabel ("Coherence Weighted", { 310, 100, 130, 20 }, juce::Justification::centredLeft);
    }

    for (auto [buttonName, x] : { std::pair<const char*, int> { "OK", 335 }, { "Cancel", 390 } })
    {
        auto* button = own (new juce::TextButton (buttonName));
        button->setBounds (x, 271, 50, 19);
        button->addListener (this);
        addAndMakeVisible (button);
    }
    // Triggers resized, which needs the OK and Cancel buttons to be children already.
    setSize (panelWidth, panelHeight);
}

CTraceAverageCtrl::~CTraceAverageCtrl()
{
    selectFileProxy.reset();
    // Attached labels go before the controls they follow.
    for (int i = controls.size(); --i >= 0;)
        if (auto* label = dynamic_cast<juce::Label*> (controls[i]))
            label->attachToComponent (nullptr, false);
}

void CTraceAverageCtrl::addLabel (const juce::String& text, juce::Rectangle<int> bounds, juce::Justification justification)
{
    auto* label = own (new juce::Label ("Label", text));
    label->setFont (getLookAndFeel().getLabelFont (*label));
    label->setJustificationType (justification);
    label->setBounds (bounds);
    addAndMakeVisible (label);
}

// Searches direct children only and returns the first match. The text labels share the name
// "Label", so this can't tell them apart.
juce::Component* CTraceAverageCtrl::findChild (const juce::String& childName) const
{
    for (auto* child : getChildren())
        if (child->getName() == childName)
            return child;
    return nullptr;
}

bool CTraceAverageCtrl::toggleState (const juce::String& toggleName) const
{
    auto* toggle = dynamic_cast<juce::Button*> (findChild (toggleName));
    // A missing toggle counts as on, which selects power averaging or coherence weighting.
    return toggle == nullptr || toggle->getToggleState();
}

void CTraceAverageCtrl::setFiles (const juce::StringArray& paths)
{
    // The absolute-path test comes first because a juce::File should not be built from a relative
    // path. Accepted paths are added to those of earlier calls.
    for (auto& path : paths)
        if (juce::File::isAbsolutePath (path) && juce::File (path).existsAsFile())
            preselectedFiles.add (path);
    if (traceFileTable == nullptr)
        return;

    if (preselectedFiles.size() > 1)
    {
        // The table's right edge is 10 + 200 = 210, so in mode 1 the name field moves from x = 290
        // to 80 and the panel shrinks from 450 x 300 to 240 x 150. Mode 2 shifts by 240.
        const int shift = traceFileTable->getRight() + (mode == 2 ? 30 : 0);
        selectFileProxy.reset();
        removeChildComponent (traceFileTable.get());
        traceFileTable.reset();

        auto* count = dynamic_cast<juce::Label*> (findChild ("AverageCount"));
        count->setText (juce::String (preselectedFiles.size()) + " traces selected for averaging", juce::dontSendNotification);
        count->setVisible (true);
        for (auto* child : getChildren())
        {
            auto* label = dynamic_cast<juce::Label*> (child);
            // Attached labels have already moved with their control; shifting them too would move
            // them twice.
            if (label == nullptr || label->getAttachedComponent() == nullptr)
                child->setTopLeftPosition (child->getX() - shift, child->getY());
        }
        setSize (getWidth() - shift, getHeight() / 2);
    }
    else if (preselectedFiles.size() == 1)
    {
        const juce::File file (preselectedFiles[0]);
        traceFileTable->setFolder (file.getParentDirectory().getFullPathName());
        selectFileProxy->start (file, 1);
        // Emptying the list makes makeAverage read the table's ticks, so the user can still change
        // the choice.
        preselectedFiles.clear();
    }
}

juce::String CTraceAverageCtrl::getTraceName() const
{
    auto* editor = dynamic_cast<juce::TextEditor*> (findChild ("TxtName"));
    return editor != nullptr ? editor->getText().trim() : juce::String();
}

void CTraceAverageCtrl::makeAverage()
{
    // Cleared first, so that a failed attempt can't leave an earlier average to be picked up.
    averagedTrace.reset();
    name = getTraceName();
    if (name.isEmpty())
    {
        getLookAndFeel().playAlertSound();
        return;
    }
    // Files handed over by setFiles take precedence over the table.
    const auto files = ! preselectedFiles.isEmpty() ? preselectedFiles
                     : traceFileTable != nullptr    ? traceFileTable->getSelectedFiles()
                                                    : juce::StringArray();

    // Files already loaded are averaged as they are; the others are loaded for the average only.
    auto* manager = CDataMgr::getInstance();
    juce::StringArray ids;
    std::vector<std::shared_ptr<ITrace>> loadedHere;
    for (auto& file : files)
    {
        // Separates loads made by this call from traces that were already there; only the former
        // may be removed afterwards.
        bool loadedNow = false;
        if (auto trace = manager->loadTraceFileShared (file, loadedNow))
        {
            ids.add (trace->getId());
            if (loadedNow)
                loadedHere.push_back (trace);
        }
    }
    // Undoes this call's loads before showing the message. The dialog stays open for another try.
    const auto alert = [&] (const juce::String& key)
    {
        for (auto& trace : loadedHere)
            manager->removeTrace (trace);
        Localiser::getInstance()->showAlertAsync (key);
    };
    // Needs its own test: with nothing ticked both sizes are 0 and the next comparison is false.
    // With three files, no load ends here, while two loads end in "AvgTraceLoadFail".
    if (ids.isEmpty())
        return alert ("InvalidTraceAvgSelection");
    if (ids.size() < files.size())
        return alert ("AvgTraceLoadFail");

    averagedTrace = mode == spectrumMode ? manager->averageSpectrumTraces (ids, name, toggleState ("ChkPow"))
                                         : manager->averageResponseTraces (ids, name, toggleState ("ChkCohWeighted"));
    if (averagedTrace == nullptr)
        return alert ("AvgTraceFail");
    // Only now, since the averaging call is given ids and the manager has to find the traces
    // behind them.
    for (auto& trace : loadedHere)
        manager->removeTrace (trace);

    CColorF traceColour;
    traceColour.setFromColour (juce::Colour (colour));
    averagedTrace->setColour (traceColour);
    // Comes last, so the trace has its colour before the dialog's owner is told of success.
    closeDialog (1);
}

void CTraceAverageCtrl::closeDialog (int result)
{
    // Stored as well as passed on, so getModalResult works even when the panel isn't inside a
    // dialog window.
    modalResult = result;
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (result);
}

void CTraceAverageCtrl::buttonClicked (juce::Button* button)
{
    const auto buttonName = button->getName();
    if (buttonName == "OK")
        makeAverage();
    else if (buttonName == "Cancel")
        closeDialog (0);
    else if (buttonName == "BtnColor")
        openColourPicker (this, 0, juce::Colour (colour));
}

void CTraceAverageCtrl::colourChosen (CColorSelectorDlg& dialog)
{
    // Only the panel's own value and its button change here; the trace receives the colour in
    // makeAverage.
    colour = dialog.getSelectedColour().getARGB();
    if (auto* button = findChild ("BtnColor"))
    {
        button->setColour (juce::DrawableButton::backgroundColourId, juce::Colour (colour));
        button->setColour (juce::DrawableButton::backgroundOnColourId, juce::Colour (colour));
    }
}

void CTraceAverageCtrl::resized()
{
    auto* cancel = findChild ("Cancel");
    if (cancel == nullptr)
        return;
    // Keeps both buttons 10 pixels above the bottom edge: at 450 x 300 Cancel sits at (390, 271)
    // and OK at x = 335; at 240 x 150 they move to (180, 121) and x = 125.
    cancel->setTopLeftPosition (getWidth() - 60, getHeight() - 29);
    if (auto* ok = findChild ("OK"))
        ok->setTopLeftPosition (getWidth() - 115, getHeight() - 29);
}
