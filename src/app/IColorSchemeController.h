#pragma once

#include <juce_graphics/juce_graphics.h>

/** The colour schemes (skins) of the user interface: the two built-in schemes and the
    user's schemes from the "Skins" folder; one is current and applied to the application's
    look-and-feel. Names are compared case-sensitively. Message thread only. */
class IColorSchemeController
{
public:
    /** Told after a selection, a colour change, a rename of the current scheme or a copy that
        became current. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void colorSchemeChanged (const juce::String& schemeName) = 0;
    };

    virtual ~IColorSchemeController() = default;

    /** Adds the schemes of the "Skins" folder. A legacy "default.xml" selects the scheme it
        names and is deleted: its name is returned so that the caller can keep the choice
        (empty when no such file selected one). */
    virtual juce::String loadSchemes() = 0;
    /** Makes the scheme current, applies it and tells the listener; false for an unknown name. */
    virtual bool selectScheme (const juce::String& name) = 0;
    virtual const juce::String& getCurrentSchemeName() const = 0;
    virtual int getNumSchemes() const = 0;
    /** Empty for an index out of range. */
    virtual juce::String getSchemeName (int index) const = 0;
    virtual juce::StringArray getSchemeNames() const = 0;
    /** True for "Default Dark" and "Default Light", which can be neither changed, renamed nor
        deleted. */
    virtual bool isBuiltInScheme (const juce::String& name) const = 0;
    virtual void deleteScheme (const juce::String& name) = 0;
    /** The current scheme's colour; black when it lacks the id. */
    virtual juce::Colour getColour (int id) const = 0;
    /** Changes one colour of the current scheme, saves and applies it. */
    virtual void setColour (int id, juce::Colour colour) = 0;
    /** Saves a copy of the current scheme under the name and makes it current; false (and
        nothing changes) when the name cannot name a new scheme file or the write fails. */
    virtual bool saveCurrentSchemeAs (const juce::String& newName) = 0;
    /** false (and nothing changes) for a built-in or unknown old name, a new name that cannot
        name the scheme's file, or a failed write. */
    virtual bool renameScheme (const juce::String& oldName, const juce::String& newName) = 0;
    /** Selects the next scheme, after the last the first. */
    virtual void selectNextScheme() = 0;
    /** One listener; a second call replaces the first. */
    virtual void setListener (Listener* listener) = 0;
};
