#pragma once

#include "spl/BroadbandMeterIMamModel.h"
#include "ui/spl/BroadbandMeterIMamComponent.h"
#include "ui/spl/BroadbandMeterLookAndFeelComboBox.h"
#include "ui/spl/BroadbandMeterMamMeter.h"
#include "ui/widgets/BubbleMessageTrigger.h"
#include "ui/widgets/ComboBoxWithItemValue.h"
#include "ui/widgets/FrameDecorator.h"
#include "ui/widgets/FullnessComponent.h"
#include "ui/widgets/ITintableDrawable.h"

namespace BroadbandMeter
{
/** The maximum-average display: the venue as title, the period's level in large digits, a
    status line with warnings (a blinking warning sign on a violation), the limit rule, twelve
    squares for the room left under the limit and the Leq buffer bar. Shows only what its
    IMamModel reports; picks the model's meter device. Message thread. */
class MamComponent : public IMamComponent,
                     public IDataModel::Listener,
                     public IMamModel::LevelListener,
                     public juce::ComboBox::Listener,
                     private juce::Timer,
                     public BubbleMessageTrigger::Delegate
{
public:
    static constexpr juce::uint32 levelGreen = 0xff009934;
    static constexpr int blinkMilliseconds = 500;

    MamComponent();
    ~MamComponent() override;

    /** Attaches the model tree's IMamModel (not owned); another model is not attached. */
    void setModel (IDataModel* model) override;
    void setDevices (const std::vector<std::pair<juce::String, juce::String>>& devices) override;
    void setIconSource (IIconFactory* icons) override;
    void setListener (IMamComponent::Listener* l) override { listener = l; }

    // What the display shows (tests).
    juce::Label& getTitleLabel() { return title; }
    juce::Label& getLevelLabel() { return level; }
    juce::Label& getStatusLabel() { return status; }
    juce::Label& getTypeLabel() { return type; }
    MamMeter& getSquares() { return squares; }
    FullnessComponent& getFillBar() { return fillBar; }
    ComboBoxWithItemValue<juce::String>& getSelector() { return selector; }
    juce::Component* getWarningIcon();
    juce::Rectangle<int> getLogoBounds() const { return logoBounds; }
    bool isBlinking() const { return isTimerRunning(); }

    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void lookAndFeelChanged() override;

    // IDataModel::Listener
    void modelChanged (IDataModel* model) override;
    // IMamModel::LevelListener
    void levelChanged (float levelDb) override;
    void positionChanged (int squares) override;
    void warning (bool shortTermAboveLimit) override;
    void violation (bool shortTermAboveLimit) override;
    void normal() override;
    void underRange() override;
    void inRange() override;
    void fillChanged (int percent) override;
    // juce::ComboBox::Listener
    void comboBoxChanged (juce::ComboBox* box) override;
    // BubbleMessageTrigger::Delegate
    juce::String getBubbleText() override;

private:
    class IconComponent;
    void timerCallback() override;
    void detach();
    void showWarningIcon (juce::uint32 colour);
    void rewriteType();

    FrameDecorator frame { *this };
    std::unique_ptr<ITintableDrawable> logo;
    std::unique_ptr<IconComponent> warningIcon;
    juce::Label title { "MAM Title", {} };
    juce::Font titleFont;
    ComboBoxWithItemValue<juce::String> selector;
    LookAndFeelComboBox selectorLook;
    juce::Font selectorFont;
    juce::Label level { "MAM Level", {} };
    juce::Font levelFont;
    juce::Label status { "MAM Status", "Under Range" };
    juce::String weightingName;
    int limit = 0, period = 0;
    juce::Label type { "MAM Type", {} };
    BubbleMessageTrigger bubbleTrigger { *this };
    FullnessComponent fillBar;
    MamMeter squares;
    IMamComponent::Listener* listener = nullptr;
    juce::Rectangle<int> logoBounds;
    IMamModel* attached = nullptr;
};
}
