// The trace library as the application keeps it: folders made at start, the model's section
// in the configuration and the index files written when the program quits.

#include "RunningApp.h"
#include "TraceFileHeader.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
using namespace vantor::test;

/** The first screen row (top to bottom) holding a pixel of exactly that colour, -1 for none. */
int firstRowOf (const juce::Image& screen, juce::Colour colour)
{
    // Rows are the outer loop, so the first match is the topmost one whatever its column. The full
    // ARGB value must match: a pixel blended with its surroundings does not count. An invalid
    // image has no rows and gives -1.
    for (int y = 0; y < screen.getHeight(); ++y)
        for (int x = 0; x < screen.getWidth(); ++x)
            if (screen.getPixelAt (x, y).getARGB() == colour.getARGB())
                return y;
    return -1;
}

// No configuration is written before the start here, so the section checked at the end holds the
// values the program chooses for itself.
TEST (Application, MakesTheTraceFoldersAndKeepsTheLibrarySection)
{
    // Declared before the app, so it is destroyed after it: the home outlives the running program,
    // also when an ASSERT leaves the test early.
    ScopedFreshHome home;
    const auto dataFolder = home.getDataFolder();
    const auto traces = dataFolder.getChildFile ("Traces");
    const auto spectrumSession = traces.getChildFile ("Spectrum/Session Data");
    const auto responseSession = traces.getChildFile ("Transfer Function/Session Data");

    RunningApp app;
    ASSERT_TRUE (app.started());
    // Checked while the program still runs, which proves that the start makes the folders and not
    // the quit.
    ASSERT_TRUE (waitFor ([&] { return spectrumSession.isDirectory() && responseSession.isDirectory(); }, 20000))
        << "start-up made no session folders";
    ASSERT_TRUE (waitFor ([] { return windowTitledExists (mainWindowTitle); }, 10000));

    app.requestQuit();
    // The configuration is read only after the process has ended, so what is parsed below is its
    // final state.
    ASSERT_EQ (app.waitForExit (10000), 0);
    EXPECT_TRUE (spectrumSession.isDirectory());
    EXPECT_TRUE (responseSession.isDirectory());

    const auto document = juce::parseXML (dataFolder.getChildFile ("Config/VantorConfig.xml"));
    ASSERT_NE (document, nullptr);
    // This pointer and the section below point into the tree that document owns, so document must
    // stay alive while they are used.
    const auto* configuration = document->getChildByName ("Vantor-Config");
    ASSERT_NE (configuration, nullptr);
    const auto* section = configuration->getChildByName ("TraceDirectoryModel");
    ASSERT_NE (section, nullptr);
    // Tags and texts are joined in document order, so one comparison covers names, values, order
    // and any additional child. The search path is expected with a closing slash, the two session
    // paths without one.
    juce::StringArray children;
    for (const auto* child : section->getChildIterator())
        children.add (child->getTagName() + "=" + child->getAllSubText());
    EXPECT_EQ (children.joinIntoString ("|"),
               "PromptSessionFolder=1|TraceSearchPath=" + traces.getFullPathName() + "/"
                   + "|SpectrumSessionPath=" + spectrumSession.getFullPathName()
                   + "|ResponseSessionPath=" + responseSession.getFullPathName());
}

TEST (Application, RestoresTheLibraryRootAndWritesItsOrderAtQuit)
{
    ScopedFreshHome home;
    const auto dataFolder = home.getDataFolder();
    const auto library = home.getHome().getChildFile ("Lib");
    const auto spectrum = library.getChildFile ("Spectrum");
    // Creating a file also creates its missing parent folders, so Lib and Spectrum exist before
    // the index is written there. Both traces are empty files.
    spectrum.getChildFile ("b.srf").create();
    spectrum.getChildFile ("a.srf").create();

    // The user's configuration names another root, and an order for its spectrum tree.
    dataFolder.getChildFile ("Config").createDirectory();
    // The 0 differs from the 1 that a fresh start stores, so finding it again after quitting shows
    // that it was read. No ResponseSessionPath is given: the wait below expects that folder at its
    // default place under the data folder, not in Lib.
    dataFolder.getChildFile ("Config/VantorConfig.xml").replaceWithText (
        "<Root><Vantor-Config><Info><ConfigVersion>1.0</ConfigVersion></Info>"
        "<TraceDirectoryModel><PromptSessionFolder>0</PromptSessionFolder><TraceSearchPath>"
        + library.getFullPathName() + "</TraceSearchPath><SpectrumSessionPath>" + spectrum.getFullPathName()
        + "/Today</SpectrumSessionPath></TraceDirectoryModel></Vantor-Config></Root>");
    // The order b, gone, a is not alphabetical, and gone.srf is never created.
    spectrum.getChildFile ("index.xml").replaceWithText (
        "<traceTreeScanner><map><mapItem path=\"" + spectrum.getFullPathName() + "\"><traceFolderScanner path=\""
        + spectrum.getFullPathName() + "\"><index><items><item fileName=\"b.srf\"/><item fileName=\"gone.srf\"/>"
        "<item fileName=\"a.srf\"/></items></index></traceFolderScanner></mapItem></map></traceTreeScanner>");

    // Configuration and index must be in place before this line, as the program takes them up when
    // it starts.
    RunningApp app;
    ASSERT_TRUE (app.started());
    ASSERT_TRUE (waitFor ([&] { return spectrum.getChildFile ("Today").isDirectory()
                                    && dataFolder.getChildFile ("Traces/Transfer Function/Session Data").isDirectory(); }, 20000));
    app.requestQuit();
    ASSERT_EQ (app.waitForExit (10000), 0);

    // Read at start, the vanished trace dropped, written back at quit.
    const auto index = juce::parseXML (spectrum.getChildFile ("index.xml"));
    ASSERT_NE (index, nullptr);
    juce::StringArray names;
    for (const auto* item : index->getChildByName ("map")->getFirstChildElement()
                                 ->getChildByName ("traceFolderScanner")->getChildByName ("index")
                                 ->getChildByName ("items")->getChildIterator())
        names.add (item->getStringAttribute ("fileName"));
    // The new session folder joins the end once a pass has seen it.
    names.removeString ("Today");
    // From b, gone, a only the missing file drops out. A list sorted by name would read
    // a.srf,b.srf and fail here.
    EXPECT_EQ (names.joinIntoString (","), "b.srf,a.srf");

    const auto document = juce::parseXML (dataFolder.getChildFile ("Config/VantorConfig.xml"));
    ASSERT_NE (document, nullptr);
    const auto* section = document->getChildByName ("Vantor-Config")->getChildByName ("TraceDirectoryModel");
    ASSERT_NE (section, nullptr);
    EXPECT_EQ (section->getChildElementAllSubText ("PromptSessionFolder", {}), "0");
    EXPECT_EQ (section->getChildElementAllSubText ("TraceSearchPath", {}), library.getFullPathName());
}

// The index lists b, c, a, and their colours are first, second, third. From top to bottom the
// colours must appear in just that order; sorted by name they would come as third, first, second.
TEST (Application, TheDataBarShowsTheLibraryInTheUsersOrder)
{
    ScopedFreshHome home;
    const auto dataFolder = home.getDataFolder();
    const auto spectrum = home.getHome().getChildFile ("Lib/Spectrum");
    // Three traces whose icons the user tells apart by colour, ordered unlike their names.
    const juce::Colour first (0xff12c456), second (0xff5612c4), third (0xffc45612);
    writeTraceHeader (spectrum.getChildFile ("a.srf"), third);
    writeTraceHeader (spectrum.getChildFile ("b.srf"), first);
    writeTraceHeader (spectrum.getChildFile ("c.srf"), second);
    dataFolder.getChildFile ("Config").createDirectory();
    dataFolder.getChildFile ("Config/VantorConfig.xml").replaceWithText (
        "<Root><Vantor-Config><Info><ConfigVersion>1.0</ConfigVersion></Info>"
        "<TraceDirectoryModel><PromptSessionFolder>1</PromptSessionFolder><TraceSearchPath>"
        + spectrum.getParentDirectory().getFullPathName() + "</TraceSearchPath><SpectrumSessionPath>" + spectrum.getFullPathName()
        + "/Today</SpectrumSessionPath></TraceDirectoryModel></Vantor-Config></Root>");
    spectrum.getChildFile ("index.xml").replaceWithText (
        "<traceTreeScanner><map><mapItem path=\"" + spectrum.getFullPathName() + "\"><traceFolderScanner path=\""
        + spectrum.getFullPathName() + "\"><index><items><item fileName=\"b.srf\"/><item fileName=\"c.srf\"/>"
        "<item fileName=\"a.srf\"/></items></index></traceFolderScanner></mapItem></map></traceTreeScanner>");

    RunningApp app;
    ASSERT_TRUE (app.started());
    // Kept outside the lambda so that the failure message and the distance checks see the rows of
    // the last valid screenshot.
    int rows[3] {};
    auto shownInOrder = [&]
    {
        auto screen = screenshotOfWindow ("root", juce::File (VANTOR_ARTEFACT_DIR), "dataBar");
        // A failed screenshot counts as not shown yet, and the wait tries again.
        if (! screen.isValid())
            return false;
        rows[0] = firstRowOf (screen, first);
        rows[1] = firstRowOf (screen, second);
        rows[2] = firstRowOf (screen, third);
        // Testing only the first row against 0 is enough. A colour not found gives -1, which
        // breaks the chain: with rows 100, -1, 144 the comparison 100 < -1 fails.
        return rows[0] >= 0 && rows[0] < rows[1] && rows[1] < rows[2];
    };
    EXPECT_TRUE (waitFor (shownInOrder, 30000)) << rows[0] << " " << rows[1] << " " << rows[2];
    // One row each, 22 pixels apart.
    EXPECT_EQ (rows[1] - rows[0], 22);
    // Rows are screen positions, so only their differences are checked: 100, 122, 144 would pass
    // wherever the window stands.
    EXPECT_EQ (rows[2] - rows[1], 22);
    app.requestQuit();
    EXPECT_EQ (app.waitForExit (10000), 0);
}
}
