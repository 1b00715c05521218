#pragma once

#include "TestSupport.h"

#include "ui/library/TraceDirectoryModel.h"

/** Remembers what a watched folder reported, in order: "added:a.srf", "removed:a.srf",
    "renamed:new.srf<old.srf", "order". */
class RecordingMonitor : public ITraceDirectoryModel::DirectoryMonitor
{
public:
    void fileAdded (const juce::String& name, bool isFolder) override
    {
        events.add ("added:" + name);
        if (isFolder)
            addedFolders.add (name);
    }
    void fileRemoved (const juce::String& name) override                             { events.add ("removed:" + name); }
    void fileRenamed (const juce::String& newName, const juce::String& oldName) override { events.add ("renamed:" + newName + "<" + oldName); }
    void orderChanged() override                                                     { events.add ("order"); }

    int count (const juce::String& event) const
    {
        int n = 0;
        for (const auto& e : events)
            n += e == event ? 1 : 0;
        return n;
    }

    juce::StringArray events;
    juce::StringArray addedFolders;   // the added names reported as folders
};

/** A trace library in a fresh temporary folder ("<temp>/Lib") with the model pointed at it. */
class LibraryFixture : public ::testing::Test
{
protected:
    LibraryFixture()
    {
        base.createDirectory();
        library = base.getChildFile ("Lib");
        spectrum = library.getChildFile ("Spectrum");
        response = library.getChildFile ("Transfer Function");
        spectrum.createDirectory();
        response.createDirectory();
        model.setProperty (ITraceDirectoryModel::traceSearchPath, library.getFullPathName());
    }

    ~LibraryFixture() override
    {
        base.deleteRecursively();
    }

    static void touch (const juce::File& file)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText ("trace");
    }

    /** The names of a parsed index file, path by path: "path: a,b" per line. */
    static juce::String describeIndexFile (const juce::File& file);

    vantor::test::ScopedFreshHome home;
    juce::File base { juce::File::createTempFile ("library") };
    juce::File library, spectrum, response;
    TraceDirectoryModel model;
};
