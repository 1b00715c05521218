#pragma once

/** A page that shows values kept elsewhere and reads them again when told that another page
    changed them. */
class IRefreshable
{
public:
    virtual ~IRefreshable() = default;
    virtual void refresh() = 0;
};
