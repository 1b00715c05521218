#pragma once

#include "app/IModeledObject.h"

#include <juce_gui_basics/juce_gui_basics.h>

class IIconFactory;

/** The data library panel as its trace control panel sees it: the session strip and the two
    trace trees (session folder, library folder) of one trace kind. Selection operations use
    the active tree: the library tree when it has a selection, else the session tree. Paths
    are full path texts. Message thread only. */
class IDataLibrary : public juce::Component,
                     public IModeledObject
{
public:
    /** The one receiver of the panel's events (the trace control panel). */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        /** An item, or the session folder, is to be renamed or moved on disk. */
        virtual void itemRenamed (const juce::File& newFile, const juce::File& oldFile) = 0;
        virtual void contextMenuRequested() = 0;
        virtual void selectionChanged() = 0;
        /** The panel itself made this folder the session folder (drop or rename). */
        virtual void sessionFolderChanged (const juce::String& path) = 0;
        virtual void sessionIconDoubleClicked() = 0;
        /** Focus moved to that component inside the panel: false keeps the tree selections. */
        virtual bool canDeselectFor (juce::Component* component) = 0;
    };

    virtual void setListener (Listener* listener) = 0;
    virtual void deselectAll() = 0;
    virtual int getNumSelectedItems() = 0;
    virtual juce::String getSelectedPath (int index) = 0;
    virtual juce::StringArray getSelectedPaths() = 0;
    virtual void refresh (const juce::String& pathToSelect, bool startRename) = 0;
    virtual void unmarkShownFile (const juce::String& path) = 0;
    virtual void removePath (const juce::String& path) = 0;
    virtual void createSessionSubfolder (const juce::String& name) = 0;
    virtual void renameSelected() = 0;
    virtual void renamePath (const juce::String& newPath, const juce::String& oldPath) = 0;
    virtual void addPath (const juce::String& path) = 0;
    virtual void setLibraryFolder (const juce::String& path) = 0;
    virtual juce::String getLibraryFolder() = 0;
    virtual void setSessionFolder (const juce::String& path) = 0;
    virtual juce::String getSessionFolder() = 0;
    virtual void addSessionItem (const juce::String& name) = 0;
    virtual juce::String getSelectedFolder() = 0;
    virtual void setIconFactory (IIconFactory* factory) = 0;
    /** "DataLibraryState" with "TraceTreeViewState" and "SessionTreeViewState"; owned by the caller. */
    virtual std::unique_ptr<juce::XmlElement> getState() = 0;
    virtual void restoreState (const juce::XmlElement* state) = 0;
};
