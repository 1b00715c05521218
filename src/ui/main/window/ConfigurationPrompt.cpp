/*
 * Lays out three exclusive options, a "do not show again" box and an OK button, and packs the
 * choice into one integer. Clicks on the options only adjust the box; OK reads all toggle states
 * through getResult and ends the modal state with that value. The box can stay ticked only
 * together with the continue option.
 */
#include "ui/main/window/ConfigurationPrompt.h"

#include "ui/main/SplashImage.h"

ConfigurationPrompt::ConfigurationPrompt()
    : logo (vantor::makeLogoImage())
{
    setName ("Configuration Prompt");
    addAndMakeVisible (titleBar);
    addAndMakeVisible (title);
    for (auto* option : { &continueButton, &createButton, &selectButton })
    {
        option->setRadioGroupId (9);
        option->addListener (this);
        addAndMakeVisible (option);
    }
    // Matches the box, which starts enabled; without a preset option, OK could return noOption.
    continueButton.setToggleState (true, juce::dontSendNotification);
    addAndMakeVisible (dontAskAgain);
    okButton.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    okButton.addListener (this);
    addAndMakeVisible (okButton);
    setSize (width, height);
}

int ConfigurationPrompt::getResult() const
{
    // Continuing with the box ticked gives 1 | 0x100 = 0x101; creating a new configuration gives
    // 2.
    const int option = continueButton.getToggleState() ? continueCurrent
                     : createButton.getToggleState()   ? createNew
                     : selectButton.getToggleState()   ? selectPrevious
                                                       : noOption;
    return option | (dontAskAgain.getToggleState() ? dontAskAgainFlag : 0);
}

void ConfigurationPrompt::paint (juce::Graphics& g)
{
    g.fillAll (findColour (juce::TabbedComponent::backgroundColourId));
    g.drawImageAt (logo, 400, 55);
}

void ConfigurationPrompt::resized()
{
    const int w = getWidth(), h = getHeight();
    // Five rows of height c with gaps of 10 below the title bar: at height 245, c is 185 / 6 = 30
    // and the rows start at 35, 75, 115, 155 and 195.
    const int c = (h - 60) / 6;
    titleBar.setBounds (0, 0, w, 25);
    title.setBounds (10, 35, w, c);
    continueButton.setBounds (10, c + 45, w, c);
    createButton.setBounds (10, 2 * c + 55, w, c);
    selectButton.setBounds (10, 3 * c + 65, w, c);
    dontAskAgain.setBounds (40, 4 * c + 75, w, c);
    // Only the text is clickable: a click beside an option must not pick it.
    for (auto* toggle : { &continueButton, &createButton, &selectButton, &dontAskAgain })
        toggle->changeWidthToFitText();
    okButton.setBounds (w - 55, h - 30, 45, 20);
}

void ConfigurationPrompt::buttonClicked (juce::Button* button)
{
    if (button == &okButton)
        return exitModalState (getResult());
    // Only continuing can be remembered: the other choices lead on to more questions.
    const bool continuing = button == &continueButton;
    // Disabling alone would leave an earlier tick standing, and getResult would still add the
    // flag.
    if (! continuing)
        dontAskAgain.setToggleState (false, juce::dontSendNotification);
    dontAskAgain.setEnabled (continuing);
}
