// The tab view cache on its own: what a tab switch puts back, how the window's mode carries
// over, and the "TabViewCache" section it writes and reads.

#include "RecordingViewAdjuster.h"

#include "ui/main/TabViewCache.h"

namespace
{
using namespace vantor::test;

// Drives a TabViewCache against a recording window and compares the calls that a tab switch makes,
// as one comma-joined string. A test hands records to the cache, selects a tab, and then reads the
// recorded calls or the changed record. The storage tests go through the ConfigStore singleton:
// they write or plant a section, then look at its elements or at what a cache reads from it.
// Recorded calls pile up, so forget() has to come before the switch under test. The window's calls
// stand before the graph's in the joined string, so it does not show how the two interleave.
class TabViewCacheTest : public ViewConfigurationTest
{
protected:
    /** A record in the live mode with these live plots and captured traces. */
    static std::unique_ptr<TabViewRecord> liveRecord (const juce::String& name, const juce::String& plots,
                                                      std::vector<TabViewTraceEntry> traces = {})
    {
        auto record = std::make_unique<TabViewRecord> (name);
        // The text may mix ordinary kinds with a live IR kind of 4 to 6. The record keeps it as
        // given, and selecting the tab splits it.
        record->liveView.setPlotsFromText (plots);
        record->capturedTraces = std::move (traces);
        return record;
    }

    // Puts the XML in place of whatever the section holds. Its root element has to carry the
    // section's name, because the cache looks there, and the text must be well-formed, since
    // juce::parseXML gives null otherwise.
    static void storeSection (const juce::String& xml)
    {
        ConfigStore::getInstance()->removePath ({ TabViewCache::sectionName });
        ConfigStore::getInstance()->replaceSection (juce::parseXML (xml));
    }

    // Builds the children of one TabView element, without its Traces. The fixed values, such as a
    // width of 240 and a hidden data bar, differ from the recorder's initial -1 and shown, so a
    // test can tell that they came from the section. An empty lirType leaves that key out and
    // makes the record incomplete.
    static juce::String tabView (const juce::String& name, const juce::String& mode, const juce::String& livePlots,
                                 const juce::String& lirType = "<LirType>4</LirType>")
    {
        return "<Name>" + name + "</Name><Mode>" + mode + "</Mode><StandardView>1</StandardView><DatabarVisible>0</DatabarVisible>"
               "<DatabarWidth>240</DatabarWidth><DatabarState/><ControlBarVisible>1</ControlBarVisible>"
               "<SplMeterVisible>0</SplMeterVisible><UserBarVisible>1</UserBarVisible><LirVisible>1</LirVisible>" + lirType
               + "<LivePlots>" + livePlots + "</LivePlots><ImpulsePlots>8;9</ImpulsePlots>";
    }

    // Declared before the cache that is built on it, so it is destroyed after it. Both go before
    // the base class destructor deletes the singletons.
    RecordingViewAdjuster window;
    TabViewCache cache { window };
};

TEST_F (TabViewCacheTest, ATabsLiveLayoutComesBackWithItsLiveIRPlotAndItsTraces)
{
    struct Case { const char* plots; const char* expected; };
    // Kinds 4 to 6 are live IR plots and take no place among the numbered plots. In "2;4;3" the 4
    // drops out, so two plots remain, 3 moves up to index 1, and the live IR is switched on with
    // kind 4. "0;1" has none, so it is switched off and 4 goes along as the default kind.
    const Case cases[] = {
        { "2;4;3", "standard 1,plots 2,kind 2@0,kind 3@1,liveIR 1 4,clear" },
        { "0;1", "standard 1,plots 2,kind 0@0,kind 1@1,liveIR 0 4,clear" },
        { "6;2", "standard 1,plots 1,kind 2@0,liveIR 1 6,clear" },
    };
    for (const auto& c : cases)
    {
        // The cases share one tab name, so the earlier record is dropped before the next is
        // adopted and selected.
        cache.clear();
        window.forget();
        cache.adoptRecord (liveRecord ("Tab", c.plots));
        cache.selectTab ("Tab");
        EXPECT_EQ (window.allCalls().joinIntoString (","), c.expected) << c.plots;
    }

    // Captured traces are restored last first, so that the first ends in front.
    cache.clear();
    window.forget();
    cache.adoptRecord (liveRecord ("Tab", "0", { { "/a.trc", 2, 1.5f, "A", true }, { "/b.trc", 1, 0.0f, {}, false } }));
    cache.selectTab ("Tab");
    // Just the graph's calls are compared here, so "standard 1" is absent. The two spaces in the
    // entry of /b.trc surround its empty weighting name.
    EXPECT_EQ (window.graph.calls.joinIntoString (","),
               "plots 1,kind 0@0,liveIR 0 4,clear,restore /b.trc 1 0.00  0,restore /a.trc 2 1.50 A 1");
}

TEST_F (TabViewCacheTest, TheImpulseViewCarriesOverWithTheLeftTabsImpulseLayout)
{
    auto left = liveRecord ("Left", "0");
    left->mode = TabViewCache::impulseMode;
    // The impulse text leaves out the overview, which sits at index 0. Two kinds thus make three
    // plots: 8 goes to index 1 and 12 to index 2.
    left->impulseView.setPlotsFromText ("8;12");
    cache.adoptRecord (std::move (left));
    cache.adoptRecord (liveRecord ("Right", "2;3"));
    // A tab last shown in the impulse view shows it with its layout below the overview.
    cache.selectTab ("Left");
    EXPECT_EQ (window.allCalls().joinIntoString (","), "showImpulse,plots 3,kind 8@1,kind 12@2");

    window.forget();
    // Right was adopted as a live tab, but the window's current mode wins over the mode in the
    // record. Its impulse layout becomes Left's "8;12", which the window still shows, so there is
    // nothing to apply.
    cache.selectTab ("Right");
    EXPECT_TRUE (window.allCalls().isEmpty()) << "the window's impulse view is left as it is";
    EXPECT_EQ (cache.getMode(), TabViewCache::impulseMode);
    EXPECT_EQ (cache.getRecord ("Right")->impulseView.getPlotsText(), "8;12");

    // Both tabs in the impulse view: each gets its own impulse layout back.
    auto right = cache.takeRecord ("Right");
    // Right is out of the cache while its layout changes, and taking it also ended its being the
    // current tab. Adopting and selecting it again makes it current with a layout of its own.
    right->impulseView.setPlotsFromText ("9");
    cache.adoptRecord (std::move (right));
    cache.selectTab ("Right");
    // Drops the calls of selecting Right, so that the next check sees just the switch to Left.
    window.forget();
    cache.selectTab ("Left");
    // No showImpulse is expected, since the window is in that view already.
    EXPECT_EQ (window.allCalls().joinIntoString (","), "plots 3,kind 8@1,kind 12@2");
    window.forget();
    cache.selectTab ("Right");
    EXPECT_EQ (window.allCalls().joinIntoString (","), "plots 2,kind 9@1");

    // Back in the live mode, a tab last shown in the impulse view enters live and is applied.
    cache.setMode (TabViewCache::liveMode);
    window.forget();
    // Left was last shown in the impulse view, yet the cache's mode decides. Kind 0 at index 0
    // comes from Left's live text "0".
    cache.selectTab ("Left");
    EXPECT_EQ (cache.getMode(), TabViewCache::liveMode);
    EXPECT_TRUE (window.graph.calls.contains ("kind 0@0"));
}

TEST_F (TabViewCacheTest, AMultiSpectrumTabNeedsMeasurementsElseTakesTheFirstPreset)
{
    auto record = liveRecord ("Tab", "0");
    // A live layout that is not the standard view stands for multi-spectrum. The window refuses
    // slot 9 while tabHasMeasurements is false, and the cache then falls back to the preset in
    // slot 0.
    record->liveView.setStandardView (false);
    cache.adoptRecord (std::move (record));
    cache.selectTab ("Tab");
    EXPECT_EQ (window.allCalls().joinIntoString (","), "standard 1,clear,plots 1,kind 1@0") << "preset 1, \"Spectrograph\"";

    // The fallback left the record as it was: selecting the same tab again applies it, now as
    // multi-spectrum, which sets no plot count and no kinds.
    window.tabHasMeasurements = true;
    window.forget();
    cache.selectTab ("Tab");
    EXPECT_EQ (window.allCalls().joinIntoString (","), "standard 0,clear");
}

TEST_F (TabViewCacheTest, WritingStoresEveryRecordsKeysInOrderWithTwoDecimalOffsets)
{
    for (const bool decimalComma : { false, true })
    {
        ScopedDecimalCommaLocale comma;
        if (decimalComma && ! comma.isActive())
            continue;
        // Starts the pass without a stored section or records, so that no value checked below can
        // be left over from the pass before.
        ConfigStore::getInstance()->removePath ({ TabViewCache::sectionName });
        cache.clear();
        cache.adoptRecord (liveRecord ("Tab", "2;4;3", { { "/traces/a.trc", 2, 1.5f, "A-weighting", true } }));
        cache.addRecord ("Other");
        // SelectedTab is written from the current tab, so a tab has to be selected before the
        // write.
        cache.selectTab ("Tab");
        cache.write ("Vantor");

        const ConfigStore::Path host { "TabViewCache", "HostWindow-1" };
        EXPECT_EQ (childTags (host).joinIntoString (","), "Name,SelectedTab,TabView-1,TabView-2");
        EXPECT_EQ (valueAt (host, "SelectedTab"), "Tab");
        const ConfigStore::Path tab { "TabViewCache", "HostWindow-1", "TabView-1" };
        EXPECT_EQ (childTags (tab).joinIntoString (","),
                   "Name,Mode,StandardView,DatabarVisible,DatabarWidth,DatabarState,ControlBarVisible,SplMeterVisible,"
                   "UserBarVisible,LirVisible,LirType,LivePlots,ImpulsePlots,Traces");
        // The stored text keeps the live IR kind 4 in its place, although applying the record
        // takes it out of the numbered plots.
        EXPECT_EQ (valueAt (tab, "LivePlots"), "2;4;3");
        // The test sets no impulse layout, so this is the default of a single plot, again without
        // the overview.
        EXPECT_EQ (valueAt (tab, "ImpulsePlots"), "8");
        EXPECT_EQ (valueAt (tab, "DatabarWidth"), "-1");
        const ConfigStore::Path trace { "TabViewCache", "HostWindow-1", "TabView-1", "Traces", "Trace-1" };
        EXPECT_EQ (childTags (trace).joinIntoString (","), "TracePath,TracePreferredPlot,TraceOffset,TraceWeightingName,TraceInverted");
        // The offset 1.5 is stored with two digits after a decimal point.
        EXPECT_EQ (valueAt (trace, "TraceOffset"), "1.50") << (decimalComma ? "under a decimal-comma locale" : "");
        EXPECT_EQ (valueAt (trace, "TraceInverted"), "1");
    }
}

TEST_F (TabViewCacheTest, AWindowKeepsItsHostElementAndANewOneIsNumberedAfterTheOthers)
{
    storeSection ("<TabViewCache><HostWindow-1><Name>A</Name></HostWindow-1><HostWindow-2><Name>B</Name></HostWindow-2></TabViewCache>");
    cache.addRecord ("Tab");
    // The stored element is found by its Name child. It is removed and the new one appended under
    // the same tag, hence the order 2, 1. B's element stays, though this cache holds nothing of
    // it.
    cache.write ("A");
    EXPECT_EQ (childTags ({ "TabViewCache" }).joinIntoString (","), "HostWindow-2,HostWindow-1")
        << "replaced under its old element name";
    EXPECT_EQ (valueAt ({ "TabViewCache", "HostWindow-1", "TabView-1" }, "Name"), "Tab");
    // C matches no stored name, and the numbers 1 and 2 are in use, so its element gets 3.
    cache.write ("C");
    EXPECT_EQ (childTags ({ "TabViewCache" }).joinIntoString (","), "HostWindow-2,HostWindow-1,HostWindow-3");
    EXPECT_EQ (valueAt ({ "TabViewCache", "HostWindow-3" }, "Name"), "C");
}

TEST_F (TabViewCacheTest, ReadingTakesCompleteRecordsClampsModesAndSelectsTheStoredTab)
{
    // The records for "Vantor" sit in the second host element, so the tab Elsewhere must not show
    // up. A carries the unknown mode 7, NoType passes an empty lirType, and B has a live IR kind
    // of 9, one full trace and one with just a path.
    storeSection ("<TabViewCache><HostWindow-1><Name>Other</Name><TabView-1>" + tabView ("Elsewhere", "0", "0") + "</TabView-1>"
                  "</HostWindow-1><HostWindow-2><Name>Vantor</Name><SelectedTab>B</SelectedTab>"
                  "<TabView-1>" + tabView ("A", "7", "0;1") + "</TabView-1>"
                  "<TabView-2>" + tabView ("NoType", "0", "0", {}) + "</TabView-2>"
                  "<TabView-3>" + tabView ("B", "1", "2;4;3", "<LirType>9</LirType>")
                  + "<Traces><Trace-1><TracePath>/t/x.trc</TracePath><TracePreferredPlot>2</TracePreferredPlot>"
                    "<TraceOffset>-3.25</TraceOffset><TraceWeightingName/><TraceInverted>0</TraceInverted></Trace-1>"
                    "<Trace-2><TracePath>/t/partial.trc</TracePath></Trace-2></Traces></TabView-3>"
                  "<Foreign><Name>F</Name></Foreign></HostWindow-2></TabViewCache>");
    cache.read ("Vantor");
    EXPECT_EQ (cache.getTabNames().joinIntoString (","), "A,B") << "a record lacking LirType and foreign children are skipped";
    // The stored SelectedTab decides, although A comes first.
    EXPECT_EQ (cache.getCurrentTabName(), "B");

    auto a = cache.getRecord ("A");
    EXPECT_EQ (a->mode, TabViewCache::liveMode) << "an unknown mode reads as the live view";
    EXPECT_EQ (a->liveView.getPlotsText(), "0;1");
    EXPECT_FALSE (a->dataBarVisible);
    EXPECT_EQ (a->dataBarWidth, 240);
    EXPECT_FALSE (a->splMeterVisible);

    auto b = cache.getRecord ("B");
    EXPECT_EQ (b->mode, TabViewCache::impulseMode);
    EXPECT_EQ (b->liveIRType, 4) << "a live IR kind outside 4-6 reads as 4";
    EXPECT_EQ (b->impulseView.getPlotsText(), "8;9");
    ASSERT_EQ (b->capturedTraces.size(), 1u) << "a trace entry lacking keys is skipped";
    EXPECT_EQ (b->capturedTraces[0].filePath, "/t/x.trc");
    EXPECT_EQ (b->capturedTraces[0].preferredPlot, 2);
    EXPECT_FLOAT_EQ (b->capturedTraces[0].dbOffset, -3.25f);

    // What was read is written back the same way.
    cache.write ("Vantor");
    // A second cache reads the section back, since the first still holds the records in memory and
    // would prove nothing about what was written.
    TabViewCache again (window);
    again.read ("Vantor");
    EXPECT_EQ (again.getTabNames().joinIntoString (","), "A,B");
    EXPECT_EQ (again.getRecord ("B")->capturedTraces.size(), 1u);
    EXPECT_EQ (again.getRecord ("B")->liveView.getPlotsText(), "2;4;3");
}

TEST_F (TabViewCacheTest, RecordsFollowTheirTabsAndMoveBetweenWindows)
{
    cache.adoptRecord (liveRecord ("Tab", "2;3", { { "/a.trc", 1, 0.0f, {}, false } }));
    // Makes Tab current before it is renamed. The rename carries the selection along, which is why
    // taking "Renamed" further down leaves no current tab.
    cache.selectTab ("Tab");
    cache.copyRecord ("Tab", "Copy");
    cache.renameRecord ("Tab", "Renamed");
    EXPECT_EQ (cache.getTabNames().joinIntoString (","), "Renamed,Copy");
    EXPECT_EQ (cache.getRecord ("Copy")->capturedTraces.size(), 1u) << "a copy is deep";

    RecordingViewAdjuster otherWindow;
    TabViewCache other (otherWindow);
    other.addRecord ("Renamed");
    // Ownership of the record moves from one cache to the other, so its layout arrives with it.
    other.adoptRecord (cache.takeRecord ("Renamed"));
    EXPECT_EQ (cache.getCurrentTabName(), "") << "the taken record was current";
    EXPECT_EQ (other.getTabNames().joinIntoString (","), "Renamed") << "the adopted record replaces the fresh one";
    EXPECT_EQ (other.getRecord ("Renamed")->liveView.getPlotsText(), "2;3");
    // A second take finds no record under that name and gives null.
    EXPECT_EQ (cache.takeRecord ("Renamed"), nullptr);
}
}
