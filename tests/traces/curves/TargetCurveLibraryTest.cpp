/*
 * Checks the library of target curves, which reads a user folder after filling it from a factory
 * folder. The tests cover the copying, the defaults for missing style lines, saving changed curves
 * back, import and removal. A curve file needs a "Band:" line to load. findByName() hands out the
 * library's own shared objects, so a change made through one is what saveAll() writes, and a curve
 * stays usable after its removal while someone holds it.
 */
#include "traces/TargetCurveLibrary.h"

#include "app/CColorPool.h"
#include "app/ConfigStore.h"
#include "traces/CTargetCurveSpectrum.h"

#include "CurveTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Sets up a fresh home with a path for the user's curves and one for the factory's; neither folder
// is created here. The destructor body runs before the members are destroyed, so the home still
// exists while the two singletons are deleted.
struct Folders
{
    // Curves without a colour take one from the process-wide pool, which lives on the
    // configuration of this fresh home: both go with it.
    ~Folders()
    {
        // The pool goes first because it lives on the configuration store deleted next.
        CColorPool::deleteInstance();
        ConfigStore::deleteInstance();
    }

    // Must stay the first member: members are initialised in the order of declaration, and both
    // paths below are built from it.
    vantor::test::ScopedFreshHome home;
    juce::File user = home.getHome().getChildFile ("TargetCurves");
    juce::File factory = home.getHome().getChildFile ("program").getChildFile ("TargetCurves");
};

const char* flatCurve = "Line:3\r\nColor:ff00c0c0\r\nShow:1\r\nBand:3\r\n100\t70\r\n1000\t70\r\n";
}

TEST (TargetCurveLibrary, FactoryCurvesAreCopiedOnlyWhereTheUserHasNone)
{
    Folders folders;
    curvetest::writeFile (folders.factory.getChildFile ("Flat.crv"), flatCurve);
    curvetest::writeFile (folders.factory.getChildFile ("House.CRV"), flatCurve);
    // This one would not load as a target curve. Copying goes by the extension alone, in any case,
    // and does not look at the contents.
    curvetest::writeFile (folders.factory.getChildFile ("NoBand.crv"), "100\t70\n");
    curvetest::writeFile (folders.factory.getChildFile ("Readme.txt"), "not a curve");

    copyFactoryTargetCurves (folders.user, folders.factory);
    EXPECT_EQ (curvetest::fileNames (folders.user), juce::StringArray ({ "Flat.crv", "House.CRV", "NoBand.crv" }));

    // The user's own version stays, whatever its case; a deleted factory curve comes back.
    curvetest::writeFile (folders.user.getChildFile ("Flat.crv"), "mine");
    // Only the case of the name changes. Where file names are case-sensitive, a plain test for
    // House.CRV would miss it and a second copy would appear.
    folders.user.getChildFile ("House.CRV").moveFileTo (folders.user.getChildFile ("house.crv"));
    folders.user.getChildFile ("NoBand.crv").deleteFile();
    copyFactoryTargetCurves (folders.user, folders.factory);
    // fileNames() sorts with regard to case, so "house.crv" comes after the names with a capital.
    EXPECT_EQ (curvetest::fileNames (folders.user), juce::StringArray ({ "Flat.crv", "NoBand.crv", "house.crv" }));
    EXPECT_EQ (curvetest::readBytes (folders.user.getChildFile ("Flat.crv")), "mine");

    // A missing factory folder copies nothing but still makes the user's folder.
    const auto other = folders.home.getHome().getChildFile ("Other");
    copyFactoryTargetCurves (other, folders.home.getHome().getChildFile ("nowhere"));
    EXPECT_TRUE (other.isDirectory());
}

TEST (TargetCurveLibrary, LoadingCopiesFactoryCurvesSortsAndFillsMissingStyle)
{
    Folders folders;
    curvetest::writeFile (folders.factory.getChildFile ("Flat.crv"), flatCurve);
    curvetest::writeFile (folders.user.getChildFile ("bass.crv"), "Band:3\n50\t80\n");   // no colour, no width
    // A width of 0 is treated like a missing one: both this curve and "bass" end up with 4.
    curvetest::writeFile (folders.user.getChildFile ("Thin.crv"), "Band:1\nLine:0\nColor:ff112233\n50\t80\n");
    curvetest::writeFile (folders.user.getChildFile ("NoBand.crv"), "50\t80\n");
    // Subfolders are not searched, so "Deep" must not appear in the list.
    curvetest::writeFile (folders.user.getChildFile ("Nested").getChildFile ("Deep.crv"), flatCurve);

    TargetCurveLibrary library (folders.user, folders.factory);
    // The library sorts without regard to case, unlike fileNames(), so "bass" comes first.
    EXPECT_EQ (library.getNames(), juce::StringArray ({ "bass", "Flat", "Thin" }));
    EXPECT_TRUE (folders.user.getChildFile ("Flat.crv").existsAsFile());

    auto bass = library.findByName ("BASS");
    ASSERT_NE (bass, nullptr);
    // Files load in name order: "bass" is the first curve, so it takes trace colour 0.
    EXPECT_EQ (bass->getColour().toPixelARGB().getARGB(), CColorPool::getInstance()->getTraceColour (0).getARGB());
    EXPECT_EQ (bass->getLineWidth(), 4.0f);
    EXPECT_EQ (bass->getFilePath(), folders.user.getChildFile ("bass.crv").getFullPathName());

    auto thin = library.findByName ("thin");
    ASSERT_NE (thin, nullptr);
    EXPECT_EQ (thin->getLineWidth(), 4.0f);
    EXPECT_EQ (thin->getColour().toPixelARGB().getARGB(), 0xff112233u);
    EXPECT_EQ (library.findByName (""), nullptr);
    EXPECT_EQ (library.findByName ("NoBand"), nullptr);
}

TEST (TargetCurveLibrary, SharedCurvesAreSavedBackToTheirFiles)
{
    Folders folders;
    curvetest::writeFile (folders.user.getChildFile ("Flat.crv"), flatCurve);
    TargetCurveLibrary library (folders.user, folders.factory);

    auto flat = library.findByName ("Flat");
    ASSERT_NE (flat, nullptr);
    EXPECT_EQ (library.findByName ("flat"), flat);   // the library's own object
    CColorF red;
    red.setFromColour (juce::Colours::red);
    flat->setColour (red);
    flat->setShown (false);
    library.saveAll();

    const auto text = curvetest::readBytes (folders.user.getChildFile ("Flat.crv"));
    // The points are written anew with six decimals, so 70 becomes 70.000000, while the order of
    // the header lines and the CR LF line ends stay as they were.
    EXPECT_EQ (text, "Line:3\r\nColor:ffff0000\r\nShow:0\r\nBand:3\r\n100.000000\t70.000000\r\n1000.000000\t70.000000\r\n");
    EXPECT_EQ (curvetest::fileNames (folders.user), juce::StringArray ("Flat.crv"));
}

TEST (TargetCurveLibrary, ImportAndRemove)
{
    Folders folders;
    curvetest::writeFile (folders.user.getChildFile ("Room.crv"), flatCurve);
    const auto source = curvetest::writeFile (folders.home.getHome().getChildFile ("Room.TXT"), "Band:6\n100\t60\n");
    const auto noBand = curvetest::writeFile (folders.home.getHome().getChildFile ("Plain.txt"), "100\t60\n");
    TargetCurveLibrary library (folders.user, folders.factory);

    // "Room" is taken, so the same source becomes Room1 and, the second time, Room2. The
    // upper-case extension is accepted and the copy gets ".crv".
    ASSERT_TRUE (library.importFile (source.getFullPathName()));
    ASSERT_TRUE (library.importFile (source.getFullPathName()));
    EXPECT_FALSE (library.importFile (noBand.getFullPathName()));
    EXPECT_EQ (library.getNames(), juce::StringArray ({ "Room", "Room1", "Room2" }));
    // A band of 6 shows that the new curve holds the source's contents and not those of the
    // existing Room, which has 3.
    EXPECT_EQ (library.findByName ("Room2")->getBand(), 6);
    EXPECT_EQ (curvetest::fileNames (folders.user), juce::StringArray ({ "Room.crv", "Room1.crv", "Room2.crv" }));

    // Keeps shared ownership of the curve across its removal, for the check at the end.
    auto held = library.findByName ("room1");
    library.remove ("ROOM1");
    // Unknown and empty names are ignored.
    library.remove ("Missing");
    library.remove ("");
    EXPECT_EQ (library.getNames(), juce::StringArray ({ "Room", "Room2" }));
    EXPECT_EQ (curvetest::fileNames (folders.user), juce::StringArray ({ "Room.crv", "Room2.crv" }));
    EXPECT_EQ (held->getPointCount(), 1);   // a graph that still holds it keeps drawing it
}

TEST (TargetCurveLibrary, TheShippedFactoryCurvesLoad)
{
    Folders folders;
    const auto shipped = juce::File (VANTOR_RESOURCES_DIR).getChildFile ("TargetCurves");
    const auto files = shipped.findChildFiles (juce::File::findFiles, false, "*.crv");
    // Without any files the count below would match at zero and the loop would check nothing.
    ASSERT_FALSE (files.isEmpty());

    TargetCurveLibrary library (folders.user, shipped);
    // The user folder starts empty, so equal counts mean that each shipped file was copied, was
    // accepted and got a name of its own.
    EXPECT_EQ (library.getNames().size(), files.size());
    for (const auto& name : library.getNames())
    {
        auto curve = library.findByName (name);
        EXPECT_EQ (curve->getBand(), 3) << name;
        EXPECT_EQ (curve->getPointCount(), 31) << name;
        EXPECT_TRUE (curve->isShown()) << name;
    }
}
