/*
 * Keeps two XML documents in memory, the working configuration and a small pointer document, and
 * answers path and key lookups from them. Construction finds or creates the Config folder, applies
 * the pointer file, which can name a stored configuration to copy over the working file, and then
 * parses the working file. Edits change the trees in memory and reach the disk with save or
 * saveAs. The methods that copy, delete or rename configurations work on files and leave the
 * loaded document alone. Locked methods call one another, so the lock must be re-entrant.
 */
#include "app/ConfigStore.h"

#include "app/Numbers.h"
#include "app/OutsideXml.h"
#include "app/SafeFiles.h"
#include "app/SingletonHolder.h"
#include "app/VantorConstants.h"

namespace
{
SingletonHolder<ConfigStore> storeHolder;

const juce::String xmlExtension { ".xml" };
// XML names are case-sensitive, so this entry is distinct from the pointer document's root "A".
const juce::String pointerEntryTag { "a" };

// Stricter than XML, which also allows a leading underscore or colon: "Source1" passes, while
// "_Source", "1Source" and "My Source" do not.
bool isValidPathName (const juce::String& name)
{
    return name.isNotEmpty() && juce::CharacterFunctions::isLetter (name[0])
        && ! name.containsAnyOf (" \t\r\n") && juce::XmlElement::isValidXmlName (name);
}

bool writeDocument (const juce::XmlElement& document, const juce::File& file)
{
    if (! file.getParentDirectory().createDirectory())
        return false;
    // Through a temporary sibling that replaces the target only when complete.
    return vantor::SafeFiles::writeTextAtomically (file, document.toString());
}

void makeWritable (const juce::File& file)
{
    if (file.existsAsFile())
        file.setReadOnly (false);
}
}

ConfigStore* ConfigStore::getInstance()
{
    return storeHolder.getOrCreate ([]
    {
        return std::make_unique<ConfigStore> (juce::File::getSpecialLocation (juce::File::userDocumentsDirectory));
    });
}

void ConfigStore::deleteInstance()
{
    storeHolder.reset();
}

// An empty clock falls back to the system time. The paths must be set up before loading, which
// needs the Config folder and the parsed pointer document.
ConfigStore::ConfigStore (const juce::File& documentsFolder, Clock clockToUse)
    : clock (clockToUse ? std::move (clockToUse) : Clock ([] { return std::time (nullptr); }))
{
    initPaths (documentsFolder);
    loadWorkingConfig();
}

// Unsaved edits are not written here, so save must be called before. The working file is deleted
// if the discard flag is set.
ConfigStore::~ConfigStore()
{
    const juce::ScopedLock sl (lock);
    if (discardWorkingOnExit && workingFileName.isNotEmpty() && configFolder != juce::File())
        configFolder.getChildFile (workingFileName).deleteFile();
}

//==============================================================================
void ConfigStore::initPaths (const juce::File& documentsFolder)
{
    // When either folder cannot be created, configFolder stays an empty File. The other methods
    // test for that value and then fail or return nothing.
    const auto dataFolder = documentsFolder.getChildFile (vantor::kProductTitle);
    if (! dataFolder.createDirectory())
        return;

    const auto folder = dataFolder.getChildFile ("Config");
    if (! folder.createDirectory())
        return;

    configFolder = folder;
    pointerFile = configFolder.getChildFile (toFileName (pointerName));

    if (! pointerFile.existsAsFile())
        createPointerFile();

    if (pointerFile.existsAsFile())
    {
        makeWritable (pointerFile);
        pointerDocument = vantor::OutsideXml::parse (pointerFile);
        // A pointer file that cannot be parsed is overwritten with a fresh one and read once more.
        // If that fails too, pointerDocument stays null and the store works without it.
        if (pointerDocument == nullptr && createPointerFile())
            pointerDocument = vantor::OutsideXml::parse (pointerFile);
    }
}

// Also replaces the content of an existing file. The new entry names the working file itself,
// which applyPointerFile takes as nothing to copy.
bool ConfigStore::createPointerFile()
{
    if (! pointerFile.existsAsFile() && ! pointerFile.create().wasOk())
        return false;

    makeWritable (pointerFile);
    juce::XmlElement document ("A");
    setXmlChildText (document, pointerEntryTag, toFileName (workingName));
    return writeDocument (document, pointerFile);
}

// Uses up the entry: it is removed from the document in memory, and the next save writes the
// pointer file without it. An entry "Tour.xml" thus copies that configuration over the working
// file once; until a save, the entry on disk remains and would apply again at the next start.
void ConfigStore::applyPointerFile()
{
    if (pointerDocument == nullptr)
        return;

    auto* entry = pointerDocument->getChildByName (pointerEntryTag);
    if (entry == nullptr)
        return;

    const auto named = entry->getAllSubText().trim();
    pointerDocument->removeChildElement (entry, true);

    // An entry that is not a plain name inside the Config folder is ignored.
    if (named.isNotEmpty() && ! named.equalsIgnoreCase (toFileName (workingName)))
        copyConfig (named, workingName);
}

// Replaces the loaded document, so unsaved edits are dropped and element pointers handed out
// earlier become invalid. After a failure the document is null, and the getters return their
// defaults.
bool ConfigStore::loadWorkingConfig()
{
    const juce::ScopedLock sl (lock);
    applyPointerFile();
    workingFileName = toFileName (workingName);

    // A missing or invalid working file is replaced with the default configuration; loading gives
    // up if that cannot be written either.
    if (! isValidConfigFile (workingFileName) && ! createDefaultConfig())
    {
        workingDocument.reset();
        return false;
    }

    const auto file = configFolder.getChildFile (workingFileName);
    makeWritable (file);
    workingDocument = vantor::OutsideXml::parse (file);
    return workingDocument != nullptr;
}

// Writes the smallest document that isValidConfigFile accepts: the configuration element with Info
// and ConfigVersion inside. Nothing is loaded here; loadWorkingConfig parses the file afterwards.
bool ConfigStore::createDefaultConfig()
{
    if (configFolder == juce::File())
        return false;
    if (workingFileName.isEmpty())
        workingFileName = toFileName (workingName);

    const auto file = configFolder.getChildFile (workingFileName);

    juce::XmlElement root ("Root");
    auto* info = root.createNewChildElement (configurationTag)->createNewChildElement ("Info");
    // Read once, so that Created and Modified are equal in a new file.
    const auto now = nowText();
    setXmlChildText (*info, "ConfigVersion", "1.0");
    setXmlChildText (*info, "Desc", "Default config");
    setXmlChildText (*info, "Created", now);
    setXmlChildText (*info, "Modified", now);

    // Written over the old file in one step: an invalid file is replaced, never lost half-way.
    return writeDocument (root, file);
}

juce::String ConfigStore::nowText() const
{
    return vantor::Numbers::formatDateTimeC (clock());
}

//==============================================================================
juce::XmlElement* ConfigStore::getRoot (const juce::String& firstName) const
{
    if (firstName == "A")
        return pointerDocument.get();
    if (workingDocument == nullptr)
        return nullptr;
    return workingDocument->getChildByName (configurationTag);
}

// Tries the start element itself, then its direct children, then each subtree in document order,
// so a near match wins over a deep one. A bare "FFT" would return the first one met in the
// document, which is why paths begin with a section. The result still belongs to its document and
// becomes invalid when the element is removed.
juce::XmlElement* ConfigStore::findElement (const juce::String& name, juce::XmlElement* start) const
{
    const juce::ScopedLock sl (lock);
    // Null means the store's own root, not an empty search. Callers searching another document
    // must not pass null.
    if (start == nullptr)
        start = getRoot (name);
    if (start == nullptr)
        return nullptr;

    if (start->getTagName() == name)
        return start;
    if (auto* child = start->getChildByName (name))
        return child;

    for (auto* child : start->getChildIterator())
        if (auto* found = findElement (name, child))
            return found;

    return nullptr;
}

// Each name is searched from the element found before it, at any depth: { "Sources", "Source1",
// "Channel2" } works without naming the "Channels" level. An empty path gives the configuration
// element.
juce::XmlElement* ConfigStore::findPath (const Path& path) const
{
    const juce::ScopedLock sl (lock);
    auto* current = getRoot (path.isEmpty() ? juce::String() : path[0]);

    // A name that is not found makes the next one search from its document's root,
    // so a later name is found anywhere.
    for (const auto& name : path)
        current = findElement (name, current);

    return current;
}

// The two document elements are tested first, because the configuration element's own parent lies
// outside the subtree searched at the end.
juce::XmlElement* ConfigStore::findParent (juce::XmlElement* element) const
{
    if (workingDocument != nullptr && workingDocument->containsChildElement (element))
        return workingDocument.get();
    if (pointerDocument != nullptr && pointerDocument->containsChildElement (element))
        return pointerDocument.get();
    if (auto* configuration = getRoot ({}))
        return configuration->findParentElementOf (element);
    return nullptr;
}

bool ConfigStore::createPath (const Path& path)
{
    const juce::ScopedLock sl (lock);
    if (path.isEmpty())
        return false;

    // All names are checked before the first element is created, so a bad name leaves the tree
    // unchanged.
    for (const auto& name : path)
        if (! isValidPathName (name.trim()))
            return false;

    auto* current = getRoot (path[0].trim());
    for (const auto& untrimmed : path)
    {
        if (current == nullptr)
            return false;

        const auto name = untrimmed.trim();
        // An element that exists at any depth below is reused; a new one is added just when the
        // search finds nothing.
        auto* found = findElement (name, current);
        current = found != nullptr ? found : current->createNewChildElement (name);
    }
    return true;
}

bool ConfigStore::setValue (const Path& path, const juce::String& key, const juce::String& text)
{
    const juce::ScopedLock sl (lock);
    if (! juce::XmlElement::isValidXmlName (key))
        return false;

    // The result is left unchecked because findPath decides. An empty path fails here but still
    // finds the configuration element, so the key is then stored directly under it.
    createPath (path);
    auto* section = findPath (path);
    if (section == nullptr)
        return false;

    // The old element goes with all its children, so a key must not be the name of a subsection.
    // The new one is added at the end, which changes the order of the children.
    if (auto* old = section->getChildByName (key))
        section->removeChildElement (old, true);

    auto* element = section->createNewChildElement (key);
    // Empty text leaves an element without content. getValue then finds the key and returns an
    // empty string, not the default.
    if (text.isNotEmpty())
        element->addTextElement (text);
    return true;
}

bool ConfigStore::setFloat (const Path& path, const juce::String& key, float value)
{
    return setValue (path, key, vantor::Numbers::formatFixed (value, 2));
}

bool ConfigStore::getValue (const Path& path, const juce::String& key, juce::String& out, const juce::String& defaultValue) const
{
    const juce::ScopedLock sl (lock);
    // Set before any return, so that out holds the default whenever the result is false.
    out = defaultValue;

    auto* section = findPath (path);
    if (section == nullptr)
        return false;

    auto* element = section->getChildByName (key);
    if (element == nullptr)
        return false;

    out = element->getAllSubText().trim();
    return true;
}

// The result says whether the key exists, not whether its text is a number.
bool ConfigStore::getInt (const Path& path, const juce::String& key, int& out, int defaultValue) const
{
    juce::String text;
    const bool found = getValue (path, key, text, juce::String (defaultValue));
    out = vantor::Numbers::parseLeadingInt (text);
    return found;
}

bool ConfigStore::getBool (const Path& path, const juce::String& key, bool& out, bool defaultValue) const
{
    juce::String text;
    const bool found = getValue (path, key, text, defaultValue ? "1" : "0");
    out = vantor::Numbers::parseLeadingInt (text) != 0;
    return found;
}

bool ConfigStore::getFloat (const Path& path, const juce::String& key, float& out, float defaultValue) const
{
    double value = 0.0;
    const bool found = getDouble (path, key, value, defaultValue);
    out = (float) value;
    return found;
}

// The result is true for a key holding "1e400" as well, although out then receives the default.
bool ConfigStore::getDouble (const Path& path, const juce::String& key, double& out, double defaultValue) const
{
    juce::String text;
    const bool found = getValue (path, key, text, vantor::Numbers::formatSignificant (defaultValue));
    // A number beyond range ("1e400") is no setting anybody made: the default stands.
    out = vantor::Numbers::parseFiniteLeadingDouble (text).value_or (defaultValue);
    return found;
}

// Names come in document order and may repeat. False means that the path was not found or that the
// element has no children. Text counts as a child with an empty tag name, so the path of a filled
// value yields one empty string.
bool ConfigStore::getChildNames (const Path& path, juce::StringArray& out) const
{
    const juce::ScopedLock sl (lock);
    out.clear();
    if (auto* element = findPath (path))
        for (auto* child : element->getChildIterator())
            out.add (child->getTagName());
    return ! out.isEmpty();
}

void ConfigStore::removePath (const Path& path)
{
    const juce::ScopedLock sl (lock);
    if (auto* element = findPath (path))
        if (auto* parent = findParent (element))
            parent->removeChildElement (element, true);
}

void ConfigStore::replaceSection (std::unique_ptr<juce::XmlElement> section)
{
    const juce::ScopedLock sl (lock);
    auto* configuration = getRoot ({});
    if (configuration == nullptr || section == nullptr)
        return;

    // Copies of the section are removed until none is left. The new one must be added after the
    // loop, or the loop would remove it as well.
    const auto tag = section->getTagName();
    while (auto* old = configuration->getChildByName (tag))
        configuration->removeChildElement (old, true);

    // The configuration element owns the section from here on. On the early return above, the
    // unique_ptr deletes it.
    configuration->addChildElement (section.release());
}

//==============================================================================
bool ConfigStore::save()
{
    const juce::ScopedLock sl (lock);
    bool result = false;

    if (workingDocument != nullptr)
    {
        // Stamped in memory before writing, so the new time stays there even if the write fails.
        setValue ({ "Info" }, "Modified", nowText());
        result = writeDocument (*workingDocument, configFolder.getChildFile (workingFileName));
    }

    if (pointerDocument != nullptr && pointerFile != juce::File())
    {
        struct ByTag
        {
            static int compareElements (const juce::XmlElement* a, const juce::XmlElement* b)
            {
                return a->getTagName().compare (b->getTagName());
            }
        } byTag;
        pointerDocument->sortChildElements (byTag);
        writeDocument (*pointerDocument, pointerFile);
    }
    return result;
}

// Writes a copy under another name; the store goes on working with its working file. The working
// and pointer files are refused as targets, ignoring case, since some file systems treat
// "tour.xml" and "Tour.xml" as one file.
bool ConfigStore::saveAs (const juce::String& name, bool overwrite)
{
    const juce::ScopedLock sl (lock);
    if (workingDocument == nullptr || name.isEmpty())
        return false;

    // Stores the working file first, which also gives the copy a fresh Modified time. A failure
    // here does not stop the copy.
    save();

    const auto target = resolveConfigFile (name);
    if (target == juce::File())
        return false;
    if (target.getFileName().equalsIgnoreCase (workingFileName)
        || target.getFullPathName().equalsIgnoreCase (pointerFile.getFullPathName()))
        return false;

    // With overwrite the old file is replaced only once the new one is complete.
    if (target.exists() && ! overwrite)
        return false;

    return writeDocument (*workingDocument, target);
}

// Copies the bytes on disk without checking them as a configuration, and unsaved edits are not
// included. After copying onto the working name, loadWorkingConfig must run, or the next save
// overwrites the copy with the old document.
bool ConfigStore::copyConfig (const juce::String& fromName, const juce::String& toName)
{
    const juce::ScopedLock sl (lock);
    const auto source = resolveConfigFile (fromName);
    const auto target = resolveConfigFile (toName);
    if (source == juce::File() || target == juce::File())
        return false;
    if (target.getFullPathName().equalsIgnoreCase (pointerFile.getFullPathName()))
        return false;
    if (source == target)
        return true;
    if (! source.existsAsFile())
        return false;

    juce::MemoryBlock content;
    if (! source.loadFileAsData (content))
        return false;
    return vantor::SafeFiles::writeBytesAtomically (target, content.getData(), content.getSize());
}

bool ConfigStore::deleteConfig (const juce::String& name)
{
    const juce::ScopedLock sl (lock);
    const auto file = resolveConfigFile (name);
    if (file == juce::File())
        return false;
    if (file.getFullPathName().equalsIgnoreCase (pointerFile.getFullPathName()))
        return false;

    file.deleteFile();
    // Tests the outcome, so deleting a configuration that does not exist also returns true.
    return ! file.exists();
}

// Accepts a new name that differs in letter case alone, such as "tour" to "Tour".
bool ConfigStore::recaseConfig (const juce::String& name, const juce::String& newCase)
{
    const juce::ScopedLock sl (lock);
    if (! name.equalsIgnoreCase (newCase) || ! vantor::SafeFiles::isPlainFileName (toFileName (newCase)))
        return false;
    const auto source = resolveConfigFile (name);
    if (source == juce::File() || ! source.existsAsFile())
        return false;
    if (source.getFileName().equalsIgnoreCase (workingFileName)
        || source.getFullPathName().equalsIgnoreCase (pointerFile.getFullPathName()))
        return false;

    const auto target = configFolder.getChildFile (toFileName (newCase));
    // File names are compared as strings, case included, because comparing File objects ignores
    // case on some platforms.
    if (source.getFileName() == target.getFileName())
        return true;
    // Where letter case matters another file may have the new name: it is never replaced.
    if (target.exists())
        return false;
    return source.moveFileTo (target);
}

// Parses each XML file in the folder, so the cost grows with their number. A pointer file as
// created above is left out, because it has no Info element.
juce::StringArray ConfigStore::getStoredConfigNames() const
{
    const juce::ScopedLock sl (lock);
    juce::StringArray names;
    if (configFolder == juce::File())
        return names;

    for (const auto& entry : juce::RangedDirectoryIterator (configFolder, false, "*" + xmlExtension, juce::File::findFiles))
    {
        const auto fileName = entry.getFile().getFileName();
        if (isValidConfigFile (fileName))
            names.add (toConfigName (fileName));
    }
    return names;
}

juce::String ConfigStore::getCurrentConfigName() const
{
    const juce::ScopedLock sl (lock);
    return toConfigName (workingFileName);
}

juce::StringArray ConfigStore::getReservedNames()
{
    return { "Vantor", "VantorConfig", "TraceCache" };
}

// Looks for the elements at any depth and does not check the version's value.
bool ConfigStore::isValidConfigFile (const juce::String& nameOrFileName) const
{
    const juce::ScopedLock sl (lock);
    const auto file = resolveConfigFile (nameOrFileName);
    if (! file.existsAsFile())
        return false;

    const auto document = vantor::OutsideXml::parse (file);
    if (document == nullptr)
        return false;

    auto* configuration = findElement (configurationTag, document.get());
    // The null test is essential: findElement with a null start would search the store's own
    // working document and could accept the wrong file.
    auto* info = configuration != nullptr ? findElement ("Info", configuration) : nullptr;
    return info != nullptr && findElement ("ConfigVersion", info) != nullptr;
}

void ConfigStore::setDiscardWorkingOnExit (bool shouldDiscard)
{
    const juce::ScopedLock sl (lock);
    discardWorkingOnExit = shouldDiscard;
}

bool ConfigStore::getDiscardWorkingOnExit() const
{
    const juce::ScopedLock sl (lock);
    return discardWorkingOnExit;
}

juce::File ConfigStore::getConfigFolder() const    { const juce::ScopedLock sl (lock); return configFolder; }
juce::File ConfigStore::getPointerFile() const     { const juce::ScopedLock sl (lock); return pointerFile; }

// Built from the fixed working name, so it does not depend on a successful load; the file itself
// may not exist.
juce::File ConfigStore::getWorkingFile() const
{
    const juce::ScopedLock sl (lock);
    return configFolder == juce::File() ? juce::File() : configFolder.getChildFile (toFileName (workingName));
}

// An empty File means that there is no name or no Config folder, or that the name was refused;
// callers must test for it before using the result.
juce::File ConfigStore::resolveConfigFile (const juce::String& name) const
{
    if (name.isEmpty() || configFolder == juce::File())
        return {};
    return vantor::SafeFiles::resolveChildFile (configFolder, toFileName (name));
}

// The test is case-sensitive: "Tour" and "Tour.xml" both give "Tour.xml", but "Tour.XML" becomes
// "Tour.XML.xml".
juce::String ConfigStore::toFileName (const juce::String& name)
{
    return name.endsWith (xmlExtension) ? name : name + xmlExtension;
}

juce::String ConfigStore::toConfigName (const juce::String& fileName)
{
    return fileName.endsWith (xmlExtension) ? fileName.dropLastCharacters (xmlExtension.length()) : fileName;
}

// Unlike ConfigStore::setValue, empty text is refused and the old child stays as it was.
bool setXmlChildText (juce::XmlElement& element, const juce::String& tag, const juce::String& text)
{
    if (tag.isEmpty() || text.isEmpty())
        return false;

    if (auto* old = element.getChildByName (tag))
        element.removeChildElement (old, true);

    element.createNewChildElement (tag)->addTextElement (text);
    return true;
}
