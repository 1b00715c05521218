/*
 * Builds and drives the settings page of one transfer function or one transfer-function average.
 * buildControls creates the controls under fixed names, and the later methods look them up by
 * those names; most of them skip a control the page does not have. User input enters through
 * buttonClicked and comboBoxChanged, goes first to the handlers shared with the base page, and
 * then to the measurement or to CDataMgr. The refresh methods carry state the other way, from the
 * measurement into the controls. Device boxes have to be filled before channel boxes, because a
 * channel list is built from the device text on show.
 */
#include "ui/configurator/CConfigResponse.h"

#include "app/ConfigStore.h"
#include "app/Localiser.h"
#include "data/CDataMgr.h"
#include "data/CMeasurementAvg.h"
#include "data/CMeasurementLive.h"
#include "data/MeasurementGroup.h"
#include "ui/configurator/AnalysisChoices.h"

#include <optional>

CConfigResponse::CConfigResponse (const juce::String& tabName, const juce::String& measurementId)
    : MeasurementSettingsPage (tabName, measurementId)
{
    // Through this registration the panel can call globalSettingsChanged, which runs refresh, so
    // the page follows the global settings shown below it.
    globalPanel.setListener (this);
}

CConfigResponse::~CConfigResponse()
{
    // refresh takes the same lock, so the panel cannot be detached in the middle of a refresh. The
    // panel is a member and is destroyed before the base class part, hence it leaves the page
    // here. An average never added it, and then the removal does nothing.
    const juce::ScopedLock sl (pageLock);
    removeChildComponent (&globalPanel);
}

void CConfigResponse::buildControls (CMeasurement* measurement)
{
    // A measurement that has gone is shown as a live transfer function with the defaults.
    auto* average = dynamic_cast<CMeasurementAvg*> (measurement);
    // live is true exactly when average is null, so the branches for an average may use the
    // pointer without another test.
    const bool live = average == nullptr;
    const int width = getWidth();
    // A live page has two more rows on the right, FFT at 55 and averaging at 80, so its remaining
    // boxes start at 105 instead of 55. The tick boxes are 25 high against 20 for the combo boxes
    // and sit 4 higher to line up: the weighting row has its box at 105 + 50 = 155 and its tick
    // box at 101 + 50 = 151.
    const int colourY = live ? 105 : 80, invertedY = live ? 149 : 124, boxY = live ? 105 : 55, toggleY = live ? 101 : 51;

    addGroup ("Group", "Measurement Settings", { 5, 5, width - 10, live ? 210 : 182 });
    addNameDelayColourAndPlot (measurement, 70, live, colourY);
    addToggle ("ChkInverted", { 70, invertedY, 100, 25 });
    // The texts start right of the tick box the labels overlap.
    addLabel ("Inverted", { 85, invertedY + 3, 60, 20 }, juce::Justification::centredLeft).setBorderSize ({ 1, 9, 1, 0 });
    if (average != nullptr)
    {
        // The state is set without a notification, so building the page is not taken for a click.
        addToggle ("ChkCohWeight", { 70, invertedY + 19, 100, 25 }).setToggleState (average->isCoherenceWeighted(), juce::dontSendNotification);
        addLabel ("Coherence Weighted", { 85, invertedY + 22, 130, 20 }, juce::Justification::centredLeft).setBorderSize ({ 1, 9, 1, 0 });
    }

    if (live)
    {
        AnalysisChoices::addFFTSizes (addComboBox ("CboFFT", "FFT:", { width - 155, 55, 90, 20 }), true);
        AnalysisChoices::addAveragings (addComboBox ("CboAvg", "Averaging:", { width - 155, 80, 90, 20 }));
    }
    AnalysisChoices::addSmoothings (addComboBox ("CboSmoothPhase", "Phase Smoothing:", { width - 155, boxY, 90, 20 }));
    AnalysisChoices::addSmoothings (addComboBox ("CboSmoothgMag", "Mag Smoothing:", { width - 155, boxY + 25, 90, 20 }));
    AnalysisChoices::addWeightings (addComboBox ("CboWeighting", "Weighting:", { width - 155, boxY + 50, 90, 20 }));
    if (live)
    {
        auto& type = addComboBox ("CboMagAvgType", "Mag Avg Type:", { width - 155, boxY + 75, 90, 20 });
        // refresh and comboBoxChanged depend on these ids: 2 stands for the flag being set, 1 for
        // it being clear.
        type.addItem ("Polar", 1);
        type.addItem ("Complex", 2);
    }

    addUseGlobalHeading();
    if (live)
    {
        addToggle ("ChkFFT", { width - 45, 51, 25, 25 });
        addToggle ("ChkAvg", { width - 45, 76, 25, 25 });
    }
    addToggle ("ChkPhase", { width - 45, toggleY, 25, 25 });
    addToggle ("ChkMag", { width - 45, toggleY + 25, 25, 25 });
    addToggle ("ChkWeighting", { width - 45, toggleY + 50, 25, 25 });
    if (live)
        addToggle ("ChkMagAvgType", { width - 45, toggleY + 75, 25, 25 });

    if (live)
    {
        // The blocks are stacked with gaps of 5: the settings group ends at 5 + 210 = 215, this
        // one runs from 220 to 325, and the global panel starts at 330.
        addGroup ("Input", "Input Settings", { 5, 220, width - 10, 105 });
        addLabel ("Measurement Signal:", { 15, 240, 200, 20 }, juce::Justification::centredLeft);
        addComboBox ("CboDeviceMea", "Device:", { 70, 265, 145, 20 });
        addComboBox ("CboChMea", "Channel:", { 70, 290, 145, 20 });
        addLabel ("Reference Signal:", { 316, 240, 200, 20 }, juce::Justification::centredLeft);
        auto& referenceDevice = addComboBox ("CboDeviceRef", "Device:", { 371, 265, 145, 20 });
        addComboBox ("CboChRef", "Channel:", { 371, 290, 145, 20 });
        // The flag has to be read before refreshChannelLists runs below, which uses it to decide
        // whether the reference device follows the measurement device. It is read only here, so a
        // changed setting takes effect when the controls are built again.
        ConfigStore::getInstance()->getBool ({ "SettingsResp" }, "MultiDevice", multiDevice, false);
        referenceDevice.setEnabled (multiDevice);
        globalPanel.setBounds (5, 330, width - 10, 105);
        addAndMakeVisible (globalPanel);
        // Devices come first: the channel lists are made from the text these boxes show.
        refreshDeviceLists();
        refreshChannelLists();
    }
    else
    {
        addContributors (*average, { 5, 192, width - 10, 279 }, { 25, 222, width - 50, 229 });
        // This needs the list that addContributors has just made; without it the method would
        // return at once.
        refreshContributorRows();
    }

    if (measurement == nullptr)
        showDefaults();
}

// Runs only for a null measurement, for which buildControls has taken the live branch. All the
// controls named here therefore exist, and the lookups are not tested. refresh leaves the page
// alone when it finds no measurement, so it does not overwrite these states.
void CConfigResponse::showDefaults()
{
    findControl<juce::ComboBox> ("CboFFT")->setSelectedId (1, juce::dontSendNotification);
    findControl<juce::ComboBox> ("CboAvg")->setSelectedId (1, juce::dontSendNotification);
    findControl<juce::ComboBox> ("CboWeighting")->setSelectedItemIndex (0, juce::dontSendNotification);
    findControl<juce::ComboBox> ("CboMagAvgType")->setSelectedId (1, juce::dontSendNotification);
    for (const auto* name : { "ChkFFT", "ChkAvg", "ChkPhase", "ChkMag", "ChkWeighting", "ChkMagAvgType" })
        findControl<juce::Button> (name)->setToggleState (true, juce::dontSendNotification);
    findControl<juce::ComboBox> ("CboWeighting")->setEnabled (false);
    findControl<juce::ComboBox> ("CboMagAvgType")->setEnabled (false);
}

void CConfigResponse::refresh()
{
    // Shared with the destructor, which detaches the global panel under it.
    const juce::ScopedLock sl (pageLock);
    auto* measurement = findMeasurement();
    if (measurement == nullptr)
        return;
    refreshCommon (*measurement);
    auto* live = dynamic_cast<CMeasurementLive*> (measurement);
    // An average has neither this box nor a live measurement, so both are tested. The item ids
    // serve as FFT sizes here, and comboBoxChanged reads them back the same way.
    if (auto* fft = findControl<juce::ComboBox> ("CboFFT"); fft != nullptr && live != nullptr)
        fft->setSelectedId (live->getFFTSize(), juce::dontSendNotification);
    // The argument picks the curve: true gives the magnitude smoothing, false the phase smoothing.
    if (auto* magnitude = findControl<juce::ComboBox> ("CboSmoothgMag"))
        magnitude->setSelectedId (measurement->getSmoothingMenuId (true), juce::dontSendNotification);
    if (auto* phase = findControl<juce::ComboBox> ("CboSmoothPhase"))
        phase->setSelectedId (measurement->getSmoothingMenuId (false), juce::dontSendNotification);
    // isMagAvgPolar answers the non-polar ("Complex") flag. The box's own handler stores the
    // same value again when the notification comes.
    if (auto* type = findControl<juce::ComboBox> ("CboMagAvgType"); type != nullptr && live != nullptr)
        type->setSelectedId (live->isMagAvgPolar() ? 2 : 1, juce::sendNotificationAsync);
    if (auto* inverted = findControl<juce::Button> ("ChkInverted"))
        inverted->setToggleState (measurement->isInverted(), juce::dontSendNotification);
}

// Leaves the channel boxes alone. A caller that changes the devices has to follow with
// refreshChannelLists, as buildControls does.
void CConfigResponse::refreshDeviceLists()
{
    auto* live = findLiveMeasurement();
    if (live == nullptr)
        return;
    if (auto* box = findControl<juce::ComboBox> ("CboDeviceMea"))
        fillDeviceBox (*box, live->getMeasurementSourceName());
    if (auto* box = findControl<juce::ComboBox> ("CboDeviceRef"))
        fillDeviceBox (*box, live->getReferenceSourceName());
}

CConfigResponse::InputBoxes CConfigResponse::findInputBoxes() const
{
    // The values fill InputBoxes by position, so their order must match its declaration:
    // measurement device, measurement channel, reference device, reference channel. All four have
    // the same type, and the compiler would accept a swapped pair.
    return { findControl<juce::ComboBox> ("CboDeviceMea"), findControl<juce::ComboBox> ("CboChMea"),
             findControl<juce::ComboBox> ("CboDeviceRef"), findControl<juce::ComboBox> ("CboChRef") };
}

void CConfigResponse::refreshChannelLists()
{
    auto* live = findLiveMeasurement();
    const auto boxes = findInputBoxes();
    if (live == nullptr || ! boxes.complete())
        return;

    // With one device for both signals the reference box shows the measurement device,
    // a device that has gone included.
    if (! multiDevice)
        fillDeviceBox (*boxes.referenceDevice, boxes.measurementDevice->getText());
    // Both the device on show and the stored source are passed, because they can differ: after the
    // user picks another device this runs before applyInputs, while the measurement still holds
    // the old source and a channel belonging to it.
    fillChannelBox (*boxes.measurementChannel, boxes.measurementDevice->getText(), live->getMeasurementSourceName(),
                    live->getMeasurementChannelName());
    fillChannelBox (*boxes.referenceChannel, boxes.referenceDevice->getText(), live->getReferenceSourceName(),
                    live->getReferenceChannelName());
}

// Sends the four texts as one set, so a change in one box also stores what the other three show.
// The boxes must be up to date before the call.
void CConfigResponse::applyInputs()
{
    auto* measurement = findMeasurement();
    const auto boxes = findInputBoxes();
    if (measurement != nullptr && boxes.complete())
        CDataMgr::getInstance()->setInputsByName (measurement->getName(), boxes.measurementDevice->getText(),
                                                  boxes.measurementChannel->getText(), boxes.referenceDevice->getText(),
                                                  boxes.referenceChannel->getText());
}

void CConfigResponse::refreshContributorRows()
{
    auto* list = findControl<ContributorsListBox> ("ListOfContributors");
    const auto* tab = findTab();
    if (list == nullptr || tab == nullptr)
        return;

    // An average combines one FFT size: the lowest ticked row sets it.
    std::optional<int> referenceSize;
    // With nothing ticked, or when the first ticked name is not a live transfer function of this
    // tab, referenceSize stays empty and the loop below enables every row it handles.
    if (const auto ticked = list->getTickedNames(); ! ticked.isEmpty())
        if (const auto* first = dynamic_cast<CMeasurementLive*> (tab->findMeasurementByName (ticked[0])))
            referenceSize = first->getFFTSize();

    const auto names = tab->getMeasurementNames();
    // Counts down from the last name to index 0 and does nothing for an empty list. Averages fail
    // the cast and are left as they are. If the first ticked row has size 4096, rows of 4096 stay
    // enabled and one of 8192 is disabled.
    for (int i = names.size(); --i >= 0;)
        if (const auto* member = dynamic_cast<CMeasurementLive*> (tab->findMeasurementByName (names[i])))
            list->setRowEnabled (names[i], ! referenceSize.has_value() || member->getFFTSize() == *referenceSize);
}

void CConfigResponse::contributorsChanged (int contributorsBefore, bool ticked)
{
    // Only the step from none to one tick, or from one to none, can change which rows fit. With
    // two rows of 4096 ticked, removing either leaves 4096 as the size, so the rows need no
    // update.
    if ((ticked && contributorsBefore == 0) || (! ticked && contributorsBefore == 1))
        refreshContributorRows();
}

void CConfigResponse::buttonClicked (juce::Button* button)
{
    if (handleSharedButton (*button))
        return;
    auto* measurement = findMeasurement();
    if (measurement == nullptr)
        return;
    const bool on = button->getToggleState();
    if (button->getName() == "ChkInverted")
        measurement->setInverted (on);
    else if (auto* average = dynamic_cast<CMeasurementAvg*> (measurement); average != nullptr && button->getName() == "ChkCohWeight")
        average->setCoherenceWeighted (on);
    // Reads the state back from the measurement, so the controls show what it actually holds.
    refresh();
}

void CConfigResponse::comboBoxChanged (juce::ComboBox* box)
{
    if (handleSharedComboBox (*box))
        return;
    const auto name = box->getName();
    if (name == "CboDeviceMea" || name == "CboDeviceRef")
    {
        // The order matters: applyInputs reads the channel boxes, and calling it first would store
        // the new device together with a channel chosen from the old device's list.
        refreshChannelLists();
        applyInputs();
        return;
    }
    if (name == "CboChMea" || name == "CboChRef")
    {
        applyInputs();
        return;
    }

    auto* live = findLiveMeasurement();
    if (live == nullptr)
        return;
    auto& manager = *CDataMgr::getInstance();
    if (name == "CboFFT")
    {
        const int newSize = box->getSelectedId();
        // A measurement that feeds an average is not changed yet. The old size goes along so that
        // the box can return to it if the answer is no.
        if (manager.isContributor (getMeasurementId()))
            askRemoveFromAverages (newSize, live->getFFTSize());
        else
            manager.setFFTSize (newSize, getMeasurementId());
    }
    else if (name == "CboMagAvgType")
    {
        live->setMagAvgPolar (box->getSelectedId() == 2);   // the non-polar ("Complex") flag
    }
}

void CConfigResponse::askRemoveFromAverages (int newSize, int oldSize)
{
    // The Configurator may close while the question is open: the box is held safely.
    juce::Component::SafePointer<juce::ComboBox> fftBox (findControl<juce::ComboBox> ("CboFFT"));
    // The id is captured by value instead of a pointer to the page or the measurement, since
    // either may be gone when the answer arrives. "Yes" therefore works even after the page has
    // closed; only "No" needs the box.
    const auto measurementId = getMeasurementId();
    Localiser::getInstance()->askYesNoAsync ("WillBeRemovedFromAvg", [fftBox, measurementId, newSize, oldSize] (bool yes)
    {
        if (yes)
            CDataMgr::getInstance()->setFFTSize (newSize, measurementId);
        else if (fftBox != nullptr)
            fftBox->setSelectedId (oldSize, juce::dontSendNotification);
    });
}
