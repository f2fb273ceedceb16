#pragma once
// What a panel offers the selectable manager's deletion signal: one slot that
// is told about a selectable while it is still registered, so that the panel
// can forget it before anything reaches a deleted object.

class ISelectable;

class ISelectableHandler
{
public:
    virtual ~ISelectableHandler() = default;
    virtual void SlotSelectableDeleted(ISelectable* pSelectable) = 0;
};
