/*
 * Asks for a preset name, and for a slot when one is given, and reports the outcome through the
 * modal result. The inner content component builds the controls and calls back into the dialog;
 * accept() reads the controls, keeps the values in the dialog and asks the preset manager whether
 * the name is free. The dialog stores no preset itself: its caller reads the name and slot after
 * result 0. A repeating timer brings the focus back to the name editor.
 */
#include "ui/main/CNewViewDlg.h"

#include "app/Localiser.h"
#include "ui/main/CViewMgr.h"

class CNewViewDlg::Content : public juce::Component
{
public:
    Content (CNewViewDlg& ownerDialog, const juce::String& initialName, int slot) : owner (ownerDialog)
    {
        const bool withSlot = slot >= 0;
        nameLabel.setComponentID ("Lbl");
        nameLabel.setName ("Lbl");
        nameLabel.setText ("Name:", juce::dontSendNotification);
        nameLabel.setJustificationType (juce::Justification::centredRight);
        nameLabel.setBounds (0, 10, 60, 20);
        addAndMakeVisible (nameLabel);

        name.setName ("TxtName");
        name.setComponentID ("TxtName");
        name.setFont (juce::Font (14.0f));
        name.setInputRestrictions (maximumNameLength);
        name.setText (initialName, false);
        name.setBounds (65, 10, 200, 20);
        name.onReturnKey = [this] { owner.accept(); };
        // The editor holds the keys: Escape closes from it too.
        name.onEscapeKey = [this] { owner.exitModalState (1); };
        addAndMakeVisible (name);

        if (withSlot)
        {
            slotLabel.setName ("Lbl");
            slotLabel.setComponentID ("Lbl");
            slotLabel.setText ("Slot:", juce::dontSendNotification);
            slotLabel.setJustificationType (juce::Justification::centredRight);
            slotLabel.setBounds (0, 35, 60, 20);
            addAndMakeVisible (slotLabel);

            slots.setName ("CboSlot");
            slots.setComponentID ("CboSlot");
            auto* manager = CViewMgr::getInstance();
            for (int i = 0; i < CViewMgr::numUserSlots; ++i)
            {
                const auto preset = manager->getViewName (i);
                // Combo box item ids must not be 0, so slot i gets id i + 1. The text counts from
                // one as well: an empty slot 0 reads "1 : --Empty--".
                slots.addItem (juce::String (i + 1) + " : " + (preset.isEmpty() ? juce::String ("--Empty--") : preset), i + 1);
            }
            // A slot past the last user slot selects the last item: 12 becomes index 8.
            slots.setSelectedItemIndex (juce::jlimit (0, CViewMgr::numUserSlots - 1, slot), juce::dontSendNotification);
            slots.setBounds (65, 35, 200, 20);
            addAndMakeVisible (slots);
        }

        // Without the slot row the buttons move up by 25 pixels, the same amount by which the
        // content gets shorter (100 to 75).
        const int buttonY = withSlot ? 70 : 45;
        ok.setButtonText ("OK");
        ok.setName ("OK");
        ok.setBounds (72, buttonY, 60, 20);
        ok.onClick = [this] { owner.accept(); };
        addAndMakeVisible (ok);
        cancel.setButtonText ("Cancel");
        cancel.setName ("Cancel");
        cancel.setBounds (142, buttonY, 60, 20);
        cancel.onClick = [this] { owner.exitModalState (1); };
        addAndMakeVisible (cancel);

        setSize (contentWidth, withSlot ? heightWithSlot : heightWithoutSlot);
    }

    CNewViewDlg& owner;
    juce::Label nameLabel, slotLabel;
    juce::TextEditor name;
    juce::ComboBox slots;
    juce::TextButton ok, cancel;
};

CNewViewDlg::CNewViewDlg (const juce::String& initialName, int slotToOffer)
    : juce::DialogWindow ("New View", juce::Colours::grey, true, true), slot (slotToOffer)
{
    setBackgroundColour (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
    setUsingNativeTitleBar (false);
    content = new Content (*this, initialName, slotToOffer);
    // The window owns the content from here on and takes its size, which the content's constructor
    // has already set. The member pointer is only for access.
    setContentOwned (content, true);
    setResizable (false, false);
    startTimer (focusIntervalMs);
}

CNewViewDlg::~CNewViewDlg()
{
    stopTimer();
}

void CNewViewDlg::accept()
{
    // Name and slot are stored before the check, so they can hold a refused entry; they count only
    // after result 0.
    viewName = content->name.getText().trim();
    // Without a slot row the combo box has no items, and slot keeps its negative value.
    if (slot >= 0)
        slot = content->slots.getSelectedItemIndex();
    if (CViewMgr::getInstance()->isNameFree (viewName))
    {
        exitModalState (0);
        return;
    }
    content->name.grabKeyboardFocus();
    Localiser::getInstance()->showAlertAsync ("ViewInvalidName");
}

void CNewViewDlg::closeButtonPressed()
{
    exitModalState (1);
}

// While another modal component is on top, isCurrentlyModal() is false, so the editor does not
// pull the keys away from it.
void CNewViewDlg::timerCallback()
{
    // An alert box closing, or the window manager, may take the focus elsewhere.
    if (isShowing() && isCurrentlyModal() && ! content->name.hasKeyboardFocus (false))
        content->name.grabKeyboardFocus();
}
