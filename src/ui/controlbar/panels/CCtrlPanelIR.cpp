/*
 * Connects the impulse controls with the view that owns the capture. A choice of tab rebuilds the
 * TF Pair list, whose selection goes to the row and the view; a choice of filter rebuilds the band
 * list. Other choices are stored as settings, and the view is called without a value where it has
 * to react, the getSelected methods giving the current ones. Item ids carry the meaning in most
 * lists, as a size, a count or a table index, so they must stay in step with those getters and the
 * stored settings. Status texts pass through a locked string and a timer before they reach the
 * label.
 */
#include "ui/controlbar/panels/CCtrlPanelIR.h"

#include "app/ConfigStore.h"
#include "data/CDataMgr.h"
#include "dsp/COctaveBands.h"
#include "dsp/OptionNames.h"
#include "ui/controlbar/panels/CMeasurementCtrlIR.h"
#include "ui/controlbar/panels/PanelArt.h"
#include "ui/controlbar/panels/TabListNames.h"
#include "ui/widgets/ComponentLookup.h"
#include "ui/widgets/MagicButton.h"

namespace
{
const juce::String section { "IRAnalysis" };
const juce::String fftKey { "FFT" }, averagingKey { "Avg" }, filterKey { "Filter" }, bandKey { "Band" };
const juce::String titleName { "Impulse Response" };
const juce::String broadband { "Broadband" };
constexpr int defaultRate = 48000;
// The same number is the item's id in the filter list, the stored setting and the fraction given
// to makeBands.
constexpr int octaveFilter = 1, thirdOctaveFilter = 3;
// Band ids start here: 1 is Broadband and table entry i has id i + 2, since a combo box reserves
// id 0 for no selection. The setting holds the id less one, so 0 is Broadband and 1 the first
// band.
constexpr int broadbandId = 1;

/** The capture sizes largest first; 0 stands for five seconds at the current rate. */
constexpr int captureSizes[] { 524288, 262144, 0, 131072, 65536, 32768, 16384, 8192, 4096, 2048, 1024, 512, 256, 128 };

int rateOrDefault (int rate)
{
    // Zero or a negative rate means that none is known yet.
    return rate > 0 ? rate : defaultRate;
}

int globalSampleRate()
{
    // Asks for an existing manager, so that reading the rate does not create one.
    auto* manager = CDataMgr::getInstanceIfExists();
    return rateOrDefault (manager != nullptr ? manager->getSampleRate() : 0);
}

int storedInt (const juce::String& key, int defaultValue)
{
    int value = defaultValue;
    ConfigStore::getInstance()->getInt ({ section }, key, value, defaultValue);
    return value;
}

bool hasItem (const juce::ComboBox& combo, int id)
{
    // Selecting an id that is not in the list would leave the box blank, so stored values are
    // tested with this before they are selected.
    return combo.indexOfItemId (id) >= 0;
}
}

CCtrlPanelIR::CCtrlPanelIR (Owner* impulseView)
    : ICtrlPanelIR ("CtrlPanel"), view (impulseView)
{
    readColours();
    // The tables are made once for 48 kHz and never rebuilt; updateBandList leaves out what
    // another rate cannot carry. They must exist before buildControls, which ends by filling the
    // band list from them.
    octaveBands = makeBands (octaveFilter, (float) defaultRate, bandTableLowHz, bandTableHighHz);
    thirdOctaveBands = makeBands (thirdOctaveFilter, (float) defaultRate, bandTableLowHz, bandTableHighHz);
    buildControls();
    // Registered last, when the controls that a message would refill are there.
    ChangeMessageHub::getInstance()->addListener (this);
}

CCtrlPanelIR::~CCtrlPanelIR()
{
    ChangeMessageHub::getInstance()->removeListener (this);
    stopTimer();
    // Taken off before the viewport lets go of its content, because the scroll bar may change its
    // visibility then and would start a new layout.
    viewport.getVerticalScrollBar().removeComponentListener (this);
    // The content is a member of the panel and not the viewport's to delete.
    viewport.setViewedComponent (nullptr, false);
    content.removeAllChildren();
    removeAllChildren();
}

//==============================================================================
juce::ComboBox& CCtrlPanelIR::addCombo (juce::ComboBox* combo, juce::Rectangle<int> bounds)
{
    // The array takes ownership; the content component only shows the box.
    controls.add (combo);
    combo->setBounds (bounds);
    combo->addListener (this);
    content.addAndMakeVisible (combo);
    return *combo;
}

juce::Label& CCtrlPanelIR::addLabel (const juce::String& text, juce::Rectangle<int> bounds)
{
    auto* label = addOwned (controls, new juce::Label ("Lbl", text));
    label->setFont (juce::Font (14.0f));
    label->setJustificationType (juce::Justification::centredRight);
    label->setBounds (bounds);
    content.addAndMakeVisible (label);
    return *label;
}

juce::Label& CCtrlPanelIR::attachLabel (const juce::String& text, juce::ComboBox& combo, int extraRightBorder)
{
    auto& label = addLabel (text, { 0, combo.getY(), 50, 20 });
    auto border = label.getBorderSize();
    // The wider right border keeps the right-justified text clear of the box. It is set before
    // attaching, because the attached label works out its width from text and border.
    border.setRight (border.getRight() + extraRightBorder);
    label.setBorderSize (border);
    label.attachToComponent (&combo, true);
    return label;
}

juce::ImageButton& CCtrlPanelIR::addImageButton (const juce::String& name, juce::Rectangle<int> bounds, int connectedEdges, bool toggles)
{
    auto* button = addOwned (controls, new juce::ImageButton (name));
    button->setBounds (bounds);
    button->setConnectedEdges (connectedEdges);
    // A toggling button has already changed its state when buttonClicked is called, which
    // therefore reads the new state.
    button->setClickingTogglesState (toggles);
    button->addListener (this);
    content.addAndMakeVisible (button);
    return *button;
}

void CCtrlPanelIR::buildControls()
{
    setSize (panelWidth, 100);
    titleButton = addOwned (controls, new MagicButton (titleName));
    titleButton->setButtonText (titleName);
    titleButton->setBounds (7, 10, 170, 19);
    titleButton->addListener (this);
    addAndMakeVisible (titleButton);

    // The height of 19 is a start value that resized replaces.
    viewport.setBounds (5, 45, 179, 19);
    viewport.setScrollBarThickness (scrollBarThickness);
    viewport.setScrollBarsShown (true, false, false, false);
    viewport.getVerticalScrollBar().addComponentListener (this);
    addAndMakeVisible (viewport);

    using B = juce::Button;
    fftCombo = &addCombo (new juce::ComboBox ("CboFFT"), { 51, 0, 120, 20 });
    attachLabel ("FFT:", *fftCombo, 5);
    updateFFTList();

    averagingCombo = &addCombo (new juce::ComboBox ("CboAvg"), { 51, 25, 120, 20 });
    attachLabel ("Avg:", *averagingCombo, 5);
    averagingCombo->addItem (OptionNames::averagingNone, 1);
    // The id is the count itself, so getSelectedAverages needs no table: 2, 4, 8 and so on up to
    // 256, with 1 for none.
    for (int count = 2; count <= 256; count *= 2)
        averagingCombo->addItem (juce::String (count), count);
    averagingCombo->setSelectedId (1, juce::dontSendNotification);

    // The cast back is sound because addCombo returns the very object made in this line.
    tabCombo = static_cast<ComboBoxWithItemValue<juce::Uuid>*> (&addCombo (new ComboBoxWithItemValue<juce::Uuid> ("CboGroup"), { 51, 63, 98, 20 }));
    attachLabel ("Tab:", *tabCombo, 5);
    configButton = &addImageButton ("BtnConfig", { 152, 63, 20, 19 }, 0, false);

    addLabel ("TF Pair:", { 0, 88, 50, 20 });
    pairCombo = &addCombo (new juce::ComboBox ("CboMeas"), { getWidth() - 135, 88, 98, 20 });
    // The tab list is still empty here, so no pair is found and applySelection runs before the row
    // is made; that is why it tests the row for null.
    updateMeasurementList();

    // Four buttons of 41 pixels stand side by side at x 7, 48, 89 and 130 and end at 171.
    // layoutForScrollBar narrows them together.
    startButton = &addImageButton ("BtnStart", { 7, 113, 41, 19 }, B::ConnectedOnRight, true);
    stopButton = &addImageButton ("BtnStop", { 48, 113, 41, 19 }, B::ConnectedOnLeft | B::ConnectedOnRight, false);
    recordButton = &addImageButton ("BtnRecord", { 89, 113, 41, 19 }, B::ConnectedOnLeft | B::ConnectedOnRight, true);
    continuousButton = addOwned (controls, new juce::TextButton ("Cont"));
    continuousButton->setButtonText ("Cont");
    continuousButton->setBounds (130, 113, 41, 19);
    continuousButton->setConnectedEdges (B::ConnectedOnLeft);
    continuousButton->setClickingTogglesState (true);
    continuousButton->addListener (this);
    content.addAndMakeVisible (continuousButton);

    statusLabel = addOwned (controls, new juce::Label ("Status", {}));
    statusLabel->setFont (juce::Font (13.0f));
    statusLabel->setJustificationType (juce::Justification::centred);
    statusLabel->setBounds (7, 137, 164, 18);
    content.addAndMakeVisible (statusLabel);

    row = addOwned (controls, new CMeasurementCtrlIR (*this));
    row->setTopLeftPosition (7, 160);
    content.addAndMakeVisible (row);

    // Leaves 17 pixels below the row for a separating line: a row 80 high ends at 240, the filters
    // start at 257 and paintOverChildren draws at 248.
    const int y = row->getHeight() + 177;
    addLabel ("Filters:", { 0, y, 50, 20 });
    filterCombo = &addCombo (new juce::ComboBox ("CboFilters"), { getWidth() - 135, y, 120, 20 });
    filterCombo->addItem ("Octave", octaveFilter);
    filterCombo->addItem ("1/3 Octave", thirdOctaveFilter);
    filterCombo->setSelectedId (octaveFilter, juce::dontSendNotification);
    addLabel ("Band:", { 0, y + 25, 50, 20 });
    bandCombo = &addCombo (new juce::ComboBox ("CboBand"), { getWidth() - 135, y + 25, 120, 20 });

    // The band box starts at y + 25 and is 20 high, so the content ends at its lower edge.
    content.setSize (179, y + 45);
    // Comes after all controls are made: showing content taller than the viewport can bring up the
    // scroll bar, whose listener lays out the buttons, the row and the status label without
    // testing them for null.
    viewport.setViewedComponent (&content, false);
    updateButtonImages();
    // Last, since it selects stored values in lists that must be filled first.
    restoreSettings();
}

//==============================================================================
void CCtrlPanelIR::updateFFTList()
{
    if (fftCombo == nullptr)
        return;
    const int rate = globalSampleRate();
    fftCombo->clear (juce::dontSendNotification);
    const float samplesPerMs = (float) rate / 1000.0f;
    for (const int listed : captureSizes)
    {
        // Five seconds at the rate: the one size that is no power of two.
        const int size = listed > 0 ? listed : rate * 5;
        // At 48000 Hz there are 48 samples per millisecond: 262144 samples last 5461 ms, and the
        // five-second entry reads "240k / 5000 ms".
        const auto label = listed > 0 ? OptionNames::sizeLabel (size) : juce::String::formatted ("%.0fk", size / 1000.0);
        fftCombo->addItem (label + juce::String::formatted (" / %d ms", (int) ((float) size / samplesPerMs)), size);
    }
    const int stored = storedInt (fftKey, defaultFFTSize);
    // A stored five-second size fits one rate: 240000 from 48 kHz is missing at 44.1 kHz, where
    // the entry is 220500, and the default is shown instead. The selection is silent, so the
    // setting is not overwritten and is found again when the rate returns.
    fftCombo->setSelectedId (hasItem (*fftCombo, stored) ? stored : defaultFFTSize, juce::dontSendNotification);
}

void CCtrlPanelIR::updateBandList()
{
    if (bandCombo == nullptr)
        return;
    const int rate = rateOrDefault (bandSampleRate);
    const bool at48 = rate == defaultRate;
    const double nyquist = rate * 0.5;
    const int filter = getSelectedFilterFraction();
    bandCombo->clear (juce::dontSendNotification);
    const std::vector<CBandOctave>* table = nullptr;
    double limit = 0.0;
    if (filter == octaveFilter)
    {
        table = &octaveBands;
        // At 44100 Hz the limit is 8820 Hz, so the 16 kHz octave band is left out. At 48000 Hz it
        // is 9600 Hz, and that band stays through the exception below.
        limit = nyquist * 0.4;
    }
    else if (filter == thirdOctaveFilter)
    {
        table = &thirdOctaveBands;
        // At 48000 Hz this gives 17520 Hz, below the 20 kHz band that the exception keeps.
        limit = nyquist * 0.73;
    }
    else
    {
        // With no known filter the list stays empty, even without Broadband.
        return;
    }

    bandCombo->addItem (broadband, broadbandId);
    for (size_t i = 0; i < table->size(); ++i)
    {
        const auto& band = (*table)[i];
        // At 48 kHz the top octave and third-octave bands stay although their centres lie
        // above the analysis limit.
        const bool keptAt48 = at48 && ((filter == octaveFilter && band.nominalCentre == 16000.0)
                                       || (filter == thirdOctaveFilter && band.nominalCentre == 20000.0));
        // The id comes from the table index and not from the place in the list, so
        // getSelectedBandCentre finds the entry again even when bands before it were left out.
        if (limit >= band.exactCentre || keptAt48)
            bandCombo->addItem (bandLabel (band.nominalCentre), (int) i + 2);
    }
    // A rebuilt list starts at Broadband without a notification; restoreSettings then selects the
    // stored band.
    bandCombo->setSelectedId (broadbandId, juce::dontSendNotification);
}

juce::String CCtrlPanelIR::bandLabel (double nominalCentreHz)
{
    const bool kilo = nominalCentreHz >= 1000.0;
    const double value = kilo ? nominalCentreHz / 1000.0 : nominalCentreHz;
    // Two decimals at most, trailing zeros dropped: "1.25 kHz", "31.5 Hz", "1 kHz".
    auto text = juce::String (value, 2);
    // Zeros go first and the point second: "100.00" becomes "100." and then "100". Trimming both
    // kinds in one pass would eat the zeros of the whole number and leave "1".
    if (text.containsChar ('.'))
        text = text.trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
    return text + (kilo ? " kHz" : " Hz");
}

void CCtrlPanelIR::restoreSettings()
{
    // The selections made here are silent, so restoring neither writes the settings back nor calls
    // the view.
    updateFFTList();
    if (averagingCombo != nullptr)
    {
        // Every count the list offers comes back, 256 included.
        const int averages = storedInt (averagingKey, 1);
        averagingCombo->setSelectedId (hasItem (*averagingCombo, averages) ? averages : 1, juce::dontSendNotification);
    }
    if (filterCombo != nullptr)
    {
        const int filter = storedInt (filterKey, octaveFilter);
        // A stored value other than 3 counts as octave.
        filterCombo->setSelectedId (filter == thirdOctaveFilter ? thirdOctaveFilter : octaveFilter, juce::dontSendNotification);
    }
    // The filter is selected before this, because it decides which bands are listed.
    updateBandList();
    if (bandCombo != nullptr)
    {
        // Turns the stored number back into an id: 0 gives 1, Broadband, and 4 gives 5, the
        // table's entry 3. A band not offered at the present rate falls back to Broadband.
        const int band = storedInt (bandKey, 0) + 1;
        bandCombo->setSelectedId (hasItem (*bandCombo, band) ? band : broadbandId, juce::dontSendNotification);
    }
}

void CCtrlPanelIR::selectBroadband()
{
    if (bandCombo != nullptr)
        bandCombo->setSelectedId (broadbandId, juce::dontSendNotification);
}

void CCtrlPanelIR::setSampleRate (int sampleRate)
{
    // The same rate again must not rebuild the list, as that would throw the selected band back to
    // Broadband.
    if (sampleRate == bandSampleRate)
        return;
    bandSampleRate = sampleRate;
    updateBandList();
}

//==============================================================================
void CCtrlPanelIR::setGroups (const juce::StringPairArray& tabs)
{
    const juce::ScopedLock sl (panelLock);
    if (tabCombo == nullptr)
        return;
    const auto previousText = tabCombo->getText();
    const auto previousId = tabCombo->getSelectedValue();

    // Silent, so that emptying the list is not taken for a choice of the user.
    tabCombo->clear (juce::dontSendNotification);
    const auto& keys = tabs.getAllKeys();
    const auto& names = tabs.getAllValues();
    for (int i = 0; i < keys.size(); ++i)
    {
        const juce::Uuid id (keys[i]);
        tabCombo->addItem (TabListNames::shownName (id, names[i]), id);
    }

    if (! previousId.has_value())
        return;
    tabCombo->selectItemByValue (*previousId);
    // An unchanged text means that the tab is still there under its name, so pair list and view
    // are left alone.
    if (tabCombo->getText() != previousText)
    {
        // Renamed or gone: the TF Pair list follows (a tab that is gone leaves it empty).
        tabCombo->selectItemByValue (*previousId);
        updateMeasurementList();
    }
}

void CCtrlPanelIR::selectGroup (const juce::Uuid& tabId)
{
    if (tabCombo == nullptr)
        return;
    // The tab is selected first, because updateMeasurementList reads it back from the box.
    tabCombo->selectItemByValue (tabId);
    updateMeasurementList();
}

void CCtrlPanelIR::updateMeasurementList()
{
    if (pairCombo == nullptr)
        return;
    // Noted before the list is cleared, to find the same pair again by its name.
    const auto previousText = pairCombo->getText();
    const auto tabId = getSelectedGroupUuid();
    pairCombo->clear (juce::dontSendNotification);

    int keptIndex = -1;
    if (auto* manager = CDataMgr::getInstanceIfExists(); manager != nullptr && ! tabId.isNull())
    {
        // Held while the group's members are read and released before a selection is made below,
        // so the view is not called under the manager's lock.
        const juce::ScopedLock sl (manager->getLock());
        if (auto* group = manager->findGroupByUuid (tabId.toString()))
        {
            const auto& members = group->getMeasurementList();
            const int count = group->getMeasurementNames().size();
            for (int i = 0; i < count; ++i)
            {
                auto* measurement = members.getMeasurement (i);
                if (measurement == nullptr || measurement->getKind() != CMeasurement::transferFunction)
                    continue;
                const auto name = measurement->getName();
                // The id is the member's index plus one, counted over all kinds of measurement:
                // with transfer functions at 0 and 2 and something else at 1, the ids are 1 and 3.
                pairCombo->addItem (name, i + 1);
                if (name == previousText)
                    keptIndex = i;
            }
        }
    }

    // Selecting the first pair notifies at once, so comboBoxChanged has run applySelection before
    // this method returns.
    if (keptIndex > 0)
        pairCombo->setSelectedId (keptIndex + 1, juce::dontSendNotification);
    else if (pairCombo->getNumItems() > 0)
        pairCombo->setSelectedId (pairCombo->getItemId (0), juce::sendNotificationSync);
    else
        applySelection();   // nothing to select: row and view let go of the old pair
}

void CCtrlPanelIR::applySelection()
{
    const auto tabId = getSelectedGroupUuid();
    const auto name = getSelectedMeasurementName();
    if (row != nullptr)
        row->setMeasurement (tabId, name);
    if (view != nullptr)
        view->setSourceMeasurement (tabId, name);
}

juce::Uuid CCtrlPanelIR::getSelectedGroupUuid() const
{
    if (tabCombo == nullptr)
        return juce::Uuid::null();
    // No selection gives the null id, which the callers test with isNull.
    return tabCombo->getSelectedValue().value_or (juce::Uuid::null());
}

juce::String CCtrlPanelIR::getSelectedMeasurementName() const
{
    // Id 0 means that no item is selected, whatever text the box shows.
    return pairCombo != nullptr && pairCombo->getSelectedId() != 0 ? pairCombo->getText() : juce::String();
}

//==============================================================================
float CCtrlPanelIR::getSelectedBandCentre() const
{
    if (filterCombo == nullptr || bandCombo == nullptr)
        return 0.0f;
    const int band = bandCombo->getSelectedId();
    // No selection and Broadband both give 0, which stands for no single band.
    if (band <= broadbandId)
        return 0.0f;
    const int filter = getSelectedFilterFraction();
    const auto* table = filter == octaveFilter ? &octaveBands : filter == thirdOctaveFilter ? &thirdOctaveBands : nullptr;
    // Undoes the + 2 of updateBandList: id 5 is entry 3 of the table for the selected filter.
    const int index = band - 2;
    if (table == nullptr || index >= (int) table->size())
        return 0.0f;
    return (float) (*table)[(size_t) index].nominalCentre;
}

int CCtrlPanelIR::getSelectedFilterFraction() const
{
    return filterCombo != nullptr ? filterCombo->getSelectedId() : 0;
}

int CCtrlPanelIR::getSelectedAverages() const
{
    return averagingCombo != nullptr ? averagingCombo->getSelectedId() : 0;
}

int CCtrlPanelIR::getSelectedFFTSize() const
{
    // The id is the size in samples, the five-second one included.
    return fftCombo != nullptr ? fftCombo->getSelectedId() : 0;
}

//==============================================================================
void CCtrlPanelIR::setControlsEnabled (bool enabled)
{
    // Start, Stop and Cont are not in this list, so a running capture can still be ended while the
    // rest is disabled.
    for (juce::Component* c : std::initializer_list<juce::Component*> { titleButton, fftCombo, averagingCombo, tabCombo, pairCombo,
                                                                        recordButton, row, filterCombo, bandCombo })
        if (c != nullptr)
            c->setEnabled (enabled);
    // The configure button also needs notifications to be on, since its click does its work
    // through the listeners.
    if (configButton != nullptr)
        configButton->setEnabled (enabled && areNotificationsEnabled());
}

void CCtrlPanelIR::releaseStartButton()
{
    if (startButton != nullptr)
        startButton->setToggleState (false, juce::dontSendNotification);
}

void CCtrlPanelIR::releaseContinuousButton()
{
    if (continuousButton != nullptr)
        continuousButton->setToggleState (false, juce::dontSendNotification);
}

void CCtrlPanelIR::start()
{
    if (view == nullptr)
        return;
    // The record toggle chooses between recording and capture, and stop reads it again to end the
    // right one. It must therefore not change in between.
    if (recordButton->getToggleState())
    {
        // Cont is locked while recording, because pressing it would reset the record toggle.
        continuousButton->setEnabled (false);
        const auto error = view->startRecording();
        if (error.isNotEmpty())
        {
            // stop comes before the alert, so the buttons are usable again by the time the error
            // is shown.
            stop();
            startAlert.show (error);
        }
        return;
    }
    // Locked during a capture, which keeps the toggle off until stop has read it.
    recordButton->setEnabled (false);
    // A failed capture is stopped by the view, which enables the controls again.
    startAlert.show (view->startCapture());
}

void CCtrlPanelIR::stop()
{
    // Start is still down when the Stop button or a failed recording leads here.
    releaseStartButton();
    if (view != nullptr)
    {
        if (recordButton->getToggleState())
            view->stopRecording();
        else
            view->stopCapture();
    }
    // Both are enabled whichever of the two was running, as start disables one or the other.
    recordButton->setEnabled (true);
    continuousButton->setEnabled (true);
}

void CCtrlPanelIR::applyContinuous()
{
    if (view != nullptr)
        view->setContinuous (continuousButton->getToggleState());
    // Recording and continuous capture exclude each other; buttonClicked does the reverse when
    // Record is pressed.
    recordButton->setToggleState (false, juce::dontSendNotification);
}

//==============================================================================
void CCtrlPanelIR::storeSetting (const juce::String& key, int value)
{
    ConfigStore::getInstance()->setValue ({ section }, key, juce::String (value));
}

void CCtrlPanelIR::comboBoxChanged (juce::ComboBox* combo)
{
    // The lock is re-entrant, and it has to be: updateMeasurementList may select a pair with a
    // synchronous notification, which enters this method again.
    const juce::ScopedLock sl (panelLock);
    if (combo == nullptr)
        return;
    if (combo == fftCombo)
    {
        storeSetting (fftKey, fftCombo->getSelectedId());
        if (view != nullptr)
            view->setFFTSize();
    }
    else if (combo == averagingCombo)
    {
        storeSetting (averagingKey, averagingCombo->getSelectedId());
    }
    else if (combo == tabCombo)
    {
        // Row and view follow the new tab first; the activation below comes after them.
        updateMeasurementList();
        const auto tabId = getSelectedGroupUuid();
        auto* manager = CDataMgr::getInstanceIfExists();
        // The group is activated only while the parent is visible, so a panel on a hidden view can
        // change its list without switching the active tab.
        if (manager == nullptr || getParentComponent() == nullptr || ! getParentComponent()->isVisible() || tabId.isNull())
            return;
        // The name is taken from the manager and not from the list, where it may be shown
        // differently. It is copied so that the activation runs without the lock.
        juce::String tabName;
        {
            const juce::ScopedLock dl (manager->getLock());
            if (auto* group = manager->findGroupByUuid (tabId.toString()))
                tabName = group->getName();
        }
        if (tabName.isNotEmpty())
            manager->activateGroup (tabName);
    }
    else if (combo == pairCombo)
    {
        applySelection();
    }
    else if (combo == filterCombo)
    {
        storeSetting (filterKey, filterCombo->getSelectedId());
        updateBandList();
    }
    else if (combo == bandCombo)
    {
        // Broadband, id 1, is stored as 0; restoreSettings adds the one again.
        storeSetting (bandKey, bandCombo->getSelectedId() - 1);
        if (view != nullptr)
            view->selectAnalysisBand();
    }
}

void CCtrlPanelIR::buttonClicked (juce::Button* button)
{
    if (button == titleButton)
    {
        juce::StringPairArray properties;
        properties.set ("optionsTab", juce::String (4));
        notifyListeners (this, properties);
    }
    else if (button == configButton)
    {
        juce::StringPairArray properties;
        if (tabCombo->getText().isNotEmpty())
            properties.set ("groupName", tabCombo->getText());
        notifyListeners (this, properties);
        // Read again once the listeners have returned, so the boxes show what is stored by then.
        restoreSettings();
    }
    else if (button == startButton)
    {
        // The click has already toggled the button: down means start, up means stop.
        if (startButton->getToggleState())
            start();
        else
            stop();
    }
    else if (button == stopButton)
    {
        stop();
    }
    else if (button == recordButton)
    {
        // Cont goes up silently, so the view has to be told separately.
        continuousButton->setToggleState (false, juce::dontSendNotification);
        if (view != nullptr)
            view->setContinuous (false);
    }
    else if (button == continuousButton)
    {
        applyContinuous();
    }
}

void CCtrlPanelIR::changeMessageReceived (const CChangeMsg& message)
{
    if (CChangeMessageInvoker::repostOffMessageThread (*this, message))
        return;
    const juce::ScopedLock sl (panelLock);
    if (message.getKind() != CChangeMsg::kindConfiguration)
        return;
    // The milliseconds in the labels and the five-second size depend on that rate; the other lists
    // do not need refilling.
    if (message.hasKey ("Device"))
        updateFFTList();   // the global sample rate may have changed
    else if (message.hasKey ("Config"))
        restoreSettings();
}

void CCtrlPanelIR::setNotificationsEnabled (bool enabled)
{
    ConfigurableComponent::setNotificationsEnabled (enabled);
    if (configButton != nullptr)
        configButton->setEnabled (enabled);
}

//==============================================================================
void CCtrlPanelIR::setStatusText (const juce::String& text)
{
    const juce::ScopedLock sl (statusLock);
    pendingStatus = text;
    // The timer is not restarted for later texts. They replace the waiting one, so a steady stream
    // shows its latest text at intervals instead of putting the display off for ever.
    if (! statusPending)
    {
        statusPending = true;
        startTimer (statusDelayMs);
    }
}

void CCtrlPanelIR::timerCallback()
{
    juce::String text;
    {
        const juce::ScopedLock sl (statusLock);
        // Stopped under the lock: otherwise a text set between clearing the flag and stopping
        // would have its new timer stopped too.
        stopTimer();
        if (! std::exchange (statusPending, false))
            return;
        text = pendingStatus;
    }
    // The label is changed after the lock is released, so a thread that sets a text does not wait
    // for it.
    statusLabel->setText (text, juce::dontSendNotification);
    statusLabel->repaint();
}

juce::String CCtrlPanelIR::getStatusText() const
{
    // Gives the text on the label, which may be older than one still waiting for the timer.
    return statusLabel->getText();
}

//==============================================================================
void CCtrlPanelIR::componentVisibilityChanged (juce::Component& component)
{
    if (&component == &viewport.getVerticalScrollBar())
        layoutForScrollBar (component.isVisible());
}

void CCtrlPanelIR::layoutForScrollBar (bool shown)
{
    // The controls give the scroll bar its width while it shows.
    const int t = shown ? scrollBarThickness : 0;
    // With a bar 12 pixels thick these boxes shrink from 120 to 112, and the tab and pair boxes
    // below from 98 to 90.
    for (auto* combo : { fftCombo, averagingCombo, filterCombo, bandCombo })
        combo->setSize (shown ? 124 - t : 120, combo->getHeight());
    for (auto* combo : { static_cast<juce::ComboBox*> (tabCombo), pairCombo })
        combo->setSize (shown ? 102 - t : 98, combo->getHeight());
    // Each of the four buttons gives up a quarter of the thickness: 12 pixels turn 41 into 38, and
    // the group becomes 12 narrower. The loop sets them edge to edge from Start's left side.
    const int buttonWidth = 41 - t / 4;
    int x = startButton->getX();
    for (juce::Button* button : { static_cast<juce::Button*> (startButton), static_cast<juce::Button*> (stopButton),
                                  static_cast<juce::Button*> (recordButton), static_cast<juce::Button*> (continuousButton) })
    {
        button->setBounds (x, button->getY(), buttonWidth, button->getHeight());
        x += buttonWidth;
    }
    // With a thickness of 12 this is -8. The tab box then ends at 51 + 90 = 141 and the configure
    // button moves from 152 to 144, which keeps the gap of 3 pixels between them.
    const int shift = shown ? 4 - scrollBarThickness : 0;
    configButton->setTopLeftPosition (152 + shift, configButton->getY());
    row->setTopLeftPosition (7 + shift, row->getY());
    statusLabel->setSize (164 - t, statusLabel->getHeight());
    // The marks are centred for a given button width, so the new width needs new images.
    updateButtonImages();
    repaint();
}

void CCtrlPanelIR::resized()
{
    // The viewport keeps its place and width and ends 3 pixels above the panel's lower edge: at y
    // 45 a panel 600 high gives 552. A panel lower than 48 gives 0 and not a negative height.
    viewport.setBounds (viewport.getX(), viewport.getY(), viewport.getWidth(), juce::jmax (0, getHeight() - viewport.getY() - 3));
}

void CCtrlPanelIR::visibilityChanged()
{
    if (isVisible())
    {
        sendLookAndFeelChange();
        // A text that came while hidden is shown now.
        const juce::ScopedLock sl (statusLock);
        if (statusPending)
            startTimer (statusDelayMs);
    }
    else
    {
        // The pending flag is left set, so a waiting text is picked up when the panel is shown
        // again.
        stopTimer();
    }
}

void CCtrlPanelIR::readColours()
{
    auto& lf = getLookAndFeel();
    fillColour = PanelArt::skinColour (lf, fillColourId, 0xFF35414D);
    frameColour = PanelArt::skinColour (lf, frameColourId, 0xFF5A6470);
}

void CCtrlPanelIR::lookAndFeelChanged()
{
    readColours();
    // The status background is looked up in the default look-and-feel, unlike the panel's other
    // colours, which come from its own.
    if (statusLabel != nullptr)
        statusLabel->setColour (juce::Label::backgroundColourId,
                                PanelArt::skinColour (juce::LookAndFeel::getDefaultLookAndFeel(), statusBackgroundColourId, 0xFF000000));
    updateButtonImages();
    repaint();
}

void CCtrlPanelIR::updateButtonImages()
{
    // Start stands for the whole set: the other buttons are used below without a test, so this
    // must not be called until all of them are made.
    if (startButton == nullptr)
        return;
    auto& lf = getLookAndFeel();
    using PanelArt::skinColour;
    const auto mark = skinColour (lf, markColourId, 0xFFFBFBFB);
    const auto background = lf.findColour (juce::TextButton::buttonColourId);
    const auto contrasting = background.contrasting (0.1f);

    const auto icon = PanelArt::configureIcon (mark);
    // The icon is captured by reference, so it must be drawn before this method returns.
    PanelArt::setButtonImages (*configButton, lf, mark, [&icon] (juce::Graphics& g, juce::Colour) { g.drawImageAt (icon, 2, 3); });

    // The halving is done in whole numbers: 41 gives 20, and the triangle runs from x 14 to its
    // tip at 26.
    const float half = (float) (startButton->getWidth() / 2);
    const PanelArt::ButtonFace startFaces[3] { { background, false, false, mark }, { contrasting, false, false, mark },
                                               { background, true, true, juce::Colour (0xFFFFFF00) } };
    PanelArt::setButtonImages (*startButton, lf, startFaces, [half] (juce::Graphics& g, juce::Colour colour) {
        juce::Path triangle;
        triangle.addTriangle (half - 6.0f, 5.0f, half - 6.0f, 13.0f, half + 6.0f, 9.0f);
        g.setColour (colour);
        g.fillPath (triangle);
    });

    const int stopHalf = stopButton->getWidth() / 2;
    PanelArt::setButtonImages (*stopButton, lf, skinColour (lf, stopColourId, 0xFFFBFBFB), [stopHalf] (juce::Graphics& g, juce::Colour colour) {
        g.setColour (colour);
        g.fillRect (stopHalf - 4, 5, 8, 8);
    });

    const auto recordColour = skinColour (lf, recordColourId, 0xFFFBFBFB);
    const int recordHalf = recordButton->getWidth() / 2;
    const PanelArt::ButtonFace recordFaces[3] { { background, false, false, recordColour }, { contrasting, false, false, recordColour },
                                                { background, true, true, juce::Colour (0xFFFF0000) } };
    PanelArt::setButtonImages (*recordButton, lf, recordFaces, [recordHalf] (juce::Graphics& g, juce::Colour colour) {
        g.setColour (colour);
        // The circle fills the same 8-pixel box as the Stop square, so the marks line up.
        g.fillEllipse ((float) (recordHalf - 4), 5.0f, 8.0f, 8.0f);
    });
}

//==============================================================================
void CCtrlPanelIR::paint (juce::Graphics& g)
{
    PanelArt::paintPanel (g, (float) panelWidth, (float) getHeight(), frameColour, fillColour);
    g.setColour (frameColour);
    // Lies between the title, which ends at 29, and the viewport, which starts at 45.
    g.drawLine (10.0f, 35.0f, 176.0f, 35.0f);
}

void CCtrlPanelIR::paintOverChildren (juce::Graphics& g)
{
    // These lines belong to the scrolled content but are drawn by the panel, on top of the
    // viewport that would cover them in paint.
    if (averagingCombo == nullptr || filterCombo == nullptr)
        return;
    const auto& bar = viewport.getVerticalScrollBar();
    // The lines end before the scroll bar while it shows.
    const float right = 176.0f - (bar.isVisible() ? (float) bar.getWidth() : 0.0f);
    // Turns a height in the content into one on the panel: with the viewport at 45 and scrolled by
    // 30 the shift is 15, so the line below the averaging box, at 54 in the content, is drawn at
    // 69.
    const int shift = viewport.getY() - viewport.getViewPositionY();
    g.setColour (frameColour);
    for (const int y : { averagingCombo->getBottom() + 9, filterCombo->getY() - 9 })
        g.drawLine (10.0f, (float) (y + shift), right, (float) (y + shift));
}
