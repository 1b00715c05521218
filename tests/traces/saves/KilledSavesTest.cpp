// A save killed part-way leaves the old file or the new one, and its temporary file is neither
// listed as a configuration, a trace or a curve nor kept beyond the next start.

#include "app/ConfigStore.h"
#include "app/SafeFiles.h"
#include "traces/CTargetCurveSpectrum.h"
#include "traces/CTraceFile.h"
#include "traces/CurveFiles.h"

#include "TestSupport.h"

namespace
{
/** The trace files a folder listing shows: ".srf", ".trf" and ".ref", any letter case. */
juce::StringArray listedTraces (const juce::File& folder)
{
    juce::StringArray names;
    // Hidden files are listed too, because ignoreHiddenFiles is not passed. A hidden temporary
    // that ended in a trace extension would therefore show up here and fail the comparison.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles))
        for (const auto* extension : { ".srf", ".trf", ".ref" })
            if (entry.getFile().getFileExtension().equalsIgnoreCase (extension))
                names.add (entry.getFile().getFileName());
    return names;
}

// Asks the program's own finder instead of matching extensions here, so a leftover counts exactly
// when the program would offer it as a curve.
juce::StringArray curveNames (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& file : vantor::CurveFiles::findCurveFiles (folder))
        names.add (file.getFileName());
    return names;
}

int filesIn (const juce::File& folder)
{
    // Counts hidden files as well. Callers subtract, or compare with, a count that passes
    // ignoreHiddenFiles, and the difference is the number of hidden files.
    return folder.getNumberOfChildFiles (juce::File::findFiles);
}
}

TEST (KilledSaves, TwentyKillsDuringSavesLeaveNoListedLeftovers)
{
    vantor::test::ScopedFreshHome home;
    const auto documents = home.getHome().getChildFile ("Documents");
    const auto data = documents.getChildFile ("Vantor v8");
    const auto source = home.getHome().getChildFile ("Source.crv");
    juce::String curveText ("Band: 1\r\n");
    // Frequencies run from 5 to 20000 in steps of 5 and levels cycle through 0 to 12, so i = 14
    // gives "70", a tab and "1".
    for (int i = 1; i <= 4000; ++i)
        curveText << juce::String (i * 5) << "\t" << juce::String (i % 13) << "\r\n";
    ASSERT_TRUE (source.replaceWithText (curveText));

    // The fixed seed repeats the same delays on each run, though where a kill lands still depends
    // on the machine.
    juce::Random random (29);
    int hiddenSeen = 0;
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE (round);
        juce::ChildProcess saver;
        ASSERT_TRUE (saver.start (juce::StringArray { VANTOR_SAVE_LOOP, documents.getFullPathName(), source.getFullPathName() },
                                  juce::ChildProcess::wantStdOut));

        juce::String output;
        char buffer[64];
        EXPECT_TRUE (vantor::test::runMessageLoopUntil ([&]
        {
            const auto numRead = saver.readProcessOutput (buffer, sizeof (buffer));
            if (numRead > 0)
                output += juce::String (buffer, (size_t) numRead);
            // Also stops when the process has ended, so a saver that returns an error code fails
            // the assertion below at once instead of using up the 30 seconds.
            return output.contains ("saved") || ! saver.isRunning();
        }, 30000));
        // "saved" means all three files were written in full once, so from here on every check may
        // demand that they exist and load.
        ASSERT_TRUE (output.contains ("saved")) << output;

        // A different point of the save cycle each round.
        juce::Thread::sleep (random.nextInt (40));
        ASSERT_TRUE (saver.kill());
        // The folders are read next, so the process has to be gone before they are counted.
        saver.waitForProcessToFinish (5000);

        // A running total of sightings: a leftover that stays in its folder is counted again in
        // each later round.
        for (const auto& folder : { data.getChildFile ("Config"), data.getChildFile ("Traces"), data.getChildFile ("TargetCurves") })
            hiddenSeen += filesIn (folder) - folder.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles);

        ConfigStore store (documents);
        auto configs = store.getStoredConfigNames();
        configs.sort (false);
        EXPECT_EQ (configs, juce::StringArray ({ "Loop", "VantorConfig" }));
        EXPECT_TRUE (store.isValidConfigFile ("Loop"));

        EXPECT_EQ (listedTraces (data.getChildFile ("Traces")), juce::StringArray ("Loop.srf"));
        EXPECT_NE (CTraceFile::readTraceFile (data.getChildFile ("Traces/Loop.srf"), {}), nullptr);

        EXPECT_EQ (curveNames (data.getChildFile ("TargetCurves")), juce::StringArray ("Loop.crv"));
        CTargetCurveSpectrum curve;
        EXPECT_TRUE (curve.load (data.getChildFile ("TargetCurves/Loop.crv").getFullPathName()));
    }

    // The start-up clean-up takes every leftover away.
    vantor::SafeFiles::removeStaleTemporaries (data);
    // Equal counts mean that no hidden file is left. The folders need not be empty, since the
    // visible Loop files stay.
    for (const auto& folder : { data.getChildFile ("Config"), data.getChildFile ("Traces"), data.getChildFile ("TargetCurves") })
        EXPECT_EQ (filesIn (folder), folder.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles))
            << folder.getFullPathName();
    // Recorded and not asserted, because whether a kill lands inside a write is chance.
    RecordProperty ("temporaries left by kills", hiddenSeen);
}
