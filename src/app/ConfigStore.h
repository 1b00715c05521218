#pragma once

#include <juce_core/juce_core.h>

#include <ctime>
#include <functional>
#include <memory>

/** The process-wide keeper of the application's settings.

    All settings live in one XML document, the working configuration
    "~/Documents/Vantor v8/Config/VantorConfig.xml", read when the store is first used and
    written only when somebody asks (save, saveAs, copyConfig, deleteConfig). A setting is
    addressed by a path of element names (its section) and a key: the key is a child element
    of the section whose text is the value. Models hand over whole sections with
    replaceSection.

    Beside the working configuration live named stored configurations (copies under a
    user's name) and the pointer file "Vantor.xml", whose "a" entry names a configuration
    that the next load copies over the working one.

    Look-ups are lenient: a path element missing from its place is searched anywhere below
    the configuration element, depth first. Numbers are written and read with a dot
    whatever the locale. Every file is written through a temporary file that then replaces
    the target.

    Thread-safe: every operation holds the store's (re-entrant) lock. Elements returned by
    findElement / findPath belong to the store and stay valid only until their section is
    replaced or removed. */
class ConfigStore
{
public:
    /** A list of element names; a first name "A" addresses the pointer document. */
    using Path = juce::StringArray;

    /** Gives the current time; the store formats it for "Created" and "Modified". */
    using Clock = std::function<std::time_t()>;

    /** The store of the user's data folder, created and loaded on first use. */
    static ConfigStore* getInstance();

    /** Releases the store without saving; deletes the working file when
        setDiscardWorkingOnExit (true) was called. */
    static void deleteInstance();

    /** A store on the given Documents folder (tests use their own); makes its folders,
        reads the pointer file and loads the working configuration. */
    explicit ConfigStore (const juce::File& documentsFolder, Clock clock = {});
    ~ConfigStore();

    bool setValue (const Path& path, const juce::String& key, const juce::String& text);
    /** Stored with two decimals: 0.126 becomes "0.13". */
    bool setFloat (const Path& path, const juce::String& key, float value);

    /** True when the key was found; out gets the default first, then the trimmed text. */
    bool getValue (const Path& path, const juce::String& key, juce::String& out, const juce::String& defaultValue) const;
    /** The typed getters convert whatever text is present: a present key that is not a
        number reads as 0 (false), not as the default. */
    bool getInt (const Path& path, const juce::String& key, int& out, int defaultValue) const;
    bool getBool (const Path& path, const juce::String& key, bool& out, bool defaultValue) const;
    bool getFloat (const Path& path, const juce::String& key, float& out, float defaultValue) const;
    bool getDouble (const Path& path, const juce::String& key, double& out, double defaultValue) const;

    /** Tags of the element's children in document order; true when there are any. */
    bool getChildNames (const Path& path, juce::StringArray& out) const;

    /** Makes every element of the path that is missing; false for an invalid name. */
    bool createPath (const Path& path);
    /** Deletes the element at the path with its subtree. */
    void removePath (const Path& path);
    /** Replaces every child of the configuration element that has the section's tag. */
    void replaceSection (std::unique_ptr<juce::XmlElement> section);

    /** The lenient search: the element named so, starting at start (or at the root of
        that name's document), depth first; nullptr when absent. */
    juce::XmlElement* findElement (const juce::String& name, juce::XmlElement* start = nullptr) const;
    juce::XmlElement* findPath (const Path& path) const;

    /** Writes the working file (stamping "Modified") and the pointer file; the result of
        the working file's write. */
    bool save();
    bool saveAs (const juce::String& name, bool overwrite);
    bool copyConfig (const juce::String& fromName, const juce::String& toName);
    bool deleteConfig (const juce::String& name);
    /** Gives a stored configuration another letter case of its name ("Stage A" to "stage a")
        by moving its file in one step; copying onto a name that resolves to the same file would
        copy nothing. False when the names differ otherwise, the file is missing, is the working
        or the pointer file, or the move fails. The same name is true at once. */
    bool recaseConfig (const juce::String& name, const juce::String& newCase);

    juce::StringArray getStoredConfigNames() const;
    juce::String getCurrentConfigName() const;
    static juce::StringArray getReservedNames();
    bool isValidConfigFile (const juce::String& nameOrFileName) const;

    /** When set, releasing the store deletes the working file, so that the next start
        creates the default configuration. */
    void setDiscardWorkingOnExit (bool shouldDiscard);
    bool getDiscardWorkingOnExit() const;

    juce::File getConfigFolder() const;
    juce::File getWorkingFile() const;
    juce::File getPointerFile() const;

    /** Appends ".xml" unless the name already ends in it (compared case-sensitively). */
    static juce::String toFileName (const juce::String& name);
    /** Drops the last ".xml" of a name that ends in it. */
    static juce::String toConfigName (const juce::String& fileName);

    static inline const juce::String workingName { "VantorConfig" };
    static inline const juce::String pointerName { "Vantor" };
    static inline const juce::String configurationTag { "Vantor-Config" };

private:
    void initPaths (const juce::File& documentsFolder);
    bool createPointerFile();
    void applyPointerFile();
    bool loadWorkingConfig();
    bool createDefaultConfig();
    juce::XmlElement* getRoot (const juce::String& firstName) const;
    juce::XmlElement* findParent (juce::XmlElement* element) const;
    juce::File resolveConfigFile (const juce::String& name) const;
    juce::String nowText() const;

    juce::CriticalSection lock;
    juce::File configFolder;
    juce::String workingFileName;
    juce::File pointerFile;
    std::unique_ptr<juce::XmlElement> pointerDocument;
    std::unique_ptr<juce::XmlElement> workingDocument;
    bool discardWorkingOnExit = false;
    Clock clock;

    JUCE_DECLARE_NON_COPYABLE (ConfigStore)
};

/** Deletes the element's first child of that tag and appends a new one holding the text;
    false for an empty tag or text. */
bool setXmlChildText (juce::XmlElement& element, const juce::String& tag, const juce::String& text);
