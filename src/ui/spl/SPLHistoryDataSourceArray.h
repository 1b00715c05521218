#pragma once

#include "ui/spl/SPLHistoryDataSource.h"

namespace SPLHistory
{
/** The ordered sources one graph draws; index 0 is the front source, drawn on top. The array
    does not own its sources. Each change is told to the listeners before it is made, so that
    they still find the source at its old index. Message thread. */
class DataSourceArray
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void sourceAdded (IDataSource*) {}
        virtual void sourceRemoved (IDataSource*) {}
        virtual void sourceBroughtToFront (IDataSource*) {}
        virtual void sourcesRotated() {}
    };

    int size() const { return (int) sources.size(); }
    IDataSource* operator[] (int index) const;
    int indexOf (const IDataSource* source) const;
    bool contains (const IDataSource* source) const { return indexOf (source) >= 0; }

    /** Inserts at the front unless present; listeners hear sourceAdded after the insertion. */
    void add (IDataSource* source);
    /** When present: listeners hear sourceRemoved, then it goes. */
    void remove (IDataSource* source);
    /** Nothing for the front source or one not present. */
    void bringToFront (IDataSource* source);
    /** With two or more sources the front one goes to the end. */
    void rotate();

    void addListener (Listener* listener);
    void removeListener (Listener* listener);

private:
    std::vector<IDataSource*> sources;
    std::vector<Listener*> listeners;
};
}
