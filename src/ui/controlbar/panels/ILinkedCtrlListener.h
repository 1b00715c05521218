#pragma once

class CLinkedCtrl;

/** Told when the user flips a link toggle. Message thread. */
class ILinkedCtrlListener
{
public:
    virtual ~ILinkedCtrlListener() = default;
    virtual void linkedCtrlChanged (CLinkedCtrl* control) = 0;
};
