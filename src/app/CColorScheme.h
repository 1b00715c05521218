#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** A named table of colours by integer colour id: one skin.

    Ids stand at most once (setColour replaces, addColour appends unchecked) and keep their
    order, which is the order of the "color" elements in a saved file:

        <scheme name="...">
          <colors>
            <color id="1329408">ff1a1a1e</color>
            ...

    Ids are decimal, colours the framework's colour text. A scheme loaded from or saved to a
    file remembers that file (getFile), so writes and deletes reach the scheme's own file
    whatever its name says. */
class CColorScheme
{
public:
    explicit CColorScheme (const juce::String& schemeName) : name (schemeName) {}
    CColorScheme (const CColorScheme&) = default;
    /** Copies name and colours; the file stays this scheme's own. */
    CColorScheme& operator= (const CColorScheme& other);
    virtual ~CColorScheme() = default;

    /** A scheme from a "scheme" element (tag compared exactly) with a non-empty "name" and a
        "colors" child holding at least one element; nullptr otherwise. Elements with id 0 or
        without text are skipped; a repeated id keeps its last colour. */
    static std::unique_ptr<CColorScheme> fromXml (const juce::XmlElement& element);
    std::unique_ptr<juce::XmlElement> createXml() const;

    void addColour (int id, juce::Colour colour);
    void setColour (int id, juce::Colour colour);
    /** Opaque black when the scheme lacks the id. */
    juce::Colour getColour (int id) const;
    bool hasColour (int id) const { return ids.contains (id); }
    int getNumColours() const { return colours.size(); }
    int getNumIds() const { return ids.size(); }

    /** Sets every colour on the look-and-feel in stored order, when the scheme is usable
        (as many colours as ids, at least one). Ids the scheme lacks keep their colour. */
    void applyTo (juce::LookAndFeel& lookAndFeel) const;

    const juce::String& getName() const { return name; }
    void setName (const juce::String& newName) { name = newName; }

    juce::File getFile() const { return file; }
    void setFile (const juce::File& ownFile) { file = ownFile; }

private:
    juce::String name;
    juce::Array<int> ids;
    juce::Array<juce::Colour> colours;   // parallel to ids
    juce::File file;
};
