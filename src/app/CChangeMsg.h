#pragma once

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

/** A change notification: a kind and a few key/value texts.

    Kinds: 0 measurement and tab structure, 1 trace and plot appearance, 2 configuration,
    devices and layout. Keys compare ignoring letter case; setting a key again replaces its
    value. Senders build one on the stack and send it through ChangeMessageHub; listeners
    get it by const reference and copy what they keep. */
class CChangeMsg
{
public:
    enum Kind : int
    {
        kindMeasurement = 0,
        kindAppearance = 1,
        kindConfiguration = 2
    };

    explicit CChangeMsg (int kind = kindMeasurement) : kind (kind) {}
    virtual ~CChangeMsg() = default;

    CChangeMsg (const CChangeMsg&) = default;
    CChangeMsg& operator= (const CChangeMsg&) = default;

    int getKind() const noexcept { return kind; }
    void setKind (int newKind) noexcept { kind = newKind; }

    void setValue (const juce::String& key, const juce::String& value);
    /** The value under the key, or an empty text. */
    juce::String getValue (const juce::String& key) const;
    bool hasKey (const juce::String& key) const;

    const std::vector<std::pair<juce::String, juce::String>>& getProperties() const noexcept { return properties; }

private:
    int kind;
    std::vector<std::pair<juce::String, juce::String>> properties;
};

/** The keys that senders put into change messages. */
namespace ChangeKeys
{
inline const juce::String meas { "Meas" };
inline const juce::String group { "Group" };
inline const juce::String groups { "Groups" };
inline const juce::String changeSource { "ChangeSource" };
inline const juce::String changeDestination { "ChangeDestination" };
inline const juce::String moveDirection { "MoveDirection" };
inline const juce::String groupInsertionIndex { "GroupInsertionIndex" };
inline const juce::String colour { "Colour" };
inline const juce::String dbOffset { "dBOffset" };
inline const juce::String name { "Name" };
inline const juce::String invert { "Invert" };
inline const juce::String smoothing { "Smoothing" };
inline const juce::String weighting { "Weighting" };
inline const juce::String preferredPlot { "PreferredPlot" };
inline const juce::String traceId { "traceId" };
inline const juce::String zOrder { "ZOrder" };
inline const juce::String visibility { "Visibility" };
inline const juce::String showing { "Showing" };
inline const juce::String config { "Config" };
inline const juce::String cohBlanking { "CohBlanking" };
inline const juce::String calibrationOffset { "CalibrationOffset" };
inline const juce::String gain { "Gain" };
inline const juce::String phantom { "Phantom" };
inline const juce::String device { "Device" };
inline const juce::String numPlots { "NumPlots" };

/** Values of "Groups". */
inline const juce::String groupCreated { "GroupCreated" };
inline const juce::String groupCopied { "GroupCopied" };
inline const juce::String groupMoved { "GroupMoved" };
inline const juce::String groupRenamed { "GroupRenamed" };
inline const juce::String groupDeleted { "GroupDeleted" };
inline const juce::String groupActivated { "GroupActivated" };
inline const juce::String groupMigrated { "GroupMigrated" };
/** Value of "Meas" when every transfer-function measurement changed. */
inline const juce::String allResponse { "AllResponse" };
}
