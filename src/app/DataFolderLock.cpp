#include "DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

DataFolderLock::DataFolderLock (const juce::File& dataFolder)
{
    if (! dataFolder.createDirectory().wasOk())
        return;
    // Close-on-exec: a program started from here (the restart) must not inherit the lock.
    descriptor = ::open (dataFolder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor >= 0 && ::flock (descriptor, LOCK_EX | LOCK_NB) != 0)
    {
        ::close (descriptor);
        descriptor = -1;
    }
}

DataFolderLock::~DataFolderLock()
{
    if (descriptor >= 0)
        ::close (descriptor);
}
