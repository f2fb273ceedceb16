#pragma once
// A selectable: the pickable representative of one part of a simulation in
// one 3-D view. ISelectable is the interface, CSelectable its base
// implementation; both keep their settings in their own property pack.

#include "core/datapack.h"

#include <QJsonArray>
#include <QList>
#include <QObject>

class ISelectable : public QObject, public CDataPack
{
    Q_OBJECT
public:
    ISelectable() = default;
    ~ISelectable() override = default;

    virtual void SetRegistered(bool bRegistered) = 0;
    virtual bool IsRegistered() const = 0;

    // Relations. The relation operations keep both sides up to date.
    virtual ISelectable* GetParent() const = 0;
    virtual void SetParent(ISelectable* pParent, bool bAttached) = 0;
    virtual bool IsAttached() const = 0;
    virtual void SetAttached(bool bAttached) = 0;
    virtual QList<ISelectable*> GetChildren() const = 0;
    virtual void AddChild(ISelectable* pChild, bool bAttached) = 0;
    virtual void RemoveChild(ISelectable* pChild) = 0;

    virtual bool IsMainSelectable() const = 0;
    virtual void SetMainSelectable(bool bMain) = 0;
    virtual bool IsSelected() const = 0;
    virtual void SetSelected(bool bSelected) = 0;

    virtual qint64 GetColumnCount() const = 0;
    virtual void SetColumnCount(qint64 nCount) = 0;
    virtual qint64 GetMask() const = 0;
    virtual void SetMask(qint64 nMask) = 0;

    virtual qint64 GetSimulationId() const = 0;
    virtual void SetSimulationId(qint64 nId) = 0;
    virtual qint64 GetViewId() const = 0;
    virtual qint64 GetItemId() const = 0;
    virtual void SetItemId(qint64 nId) = 0;
    virtual qint64 GetId() const = 0;

    // Marks the drawables out of date so that the next paint rebuilds them.
    virtual void Invalidate() = 0;

    // The same selectable, of the same class and mask, for another view and
    // item; registered.
    virtual ISelectable* Clone(qint64 nViewId, qint64 nItemId) const = 0;
    // Display type of the selectable's drawables: 1 wireframe, 2 shaded.
    virtual void SetDisplayType(int nType, int nFlags) = 0;
    virtual int GetDisplayType() const = 0;
    // The display states of the selectable's drawables; the reader refuses
    // bytes that do not fit its drawables.
    virtual QByteArray SaveDrawableStates() const = 0;
    virtual bool LoadDrawableStates(const QByteArray& qStates, double dVersion) = 0;
    virtual void SetCanCalculatePlaneIntersection(bool bCan) = 0;
    virtual void SetCanCalculateISOSurface(bool bCan) = 0;
    virtual void SetCanCalculateScalarExtreme(bool bCan) = 0;
};

class CSelectable : public ISelectable
{
    Q_OBJECT
public:
    // Takes the next serial selectable id. With bRegister the selectable
    // registers itself with the selectable manager as the last step; kinds
    // pass false and register themselves once they are complete.
    CSelectable(qint64 nMask, qint64 nSimulationId, qint64 nViewId, qint64 nItemId, bool bRegister);
    ~CSelectable() override;

    void SetRegistered(bool bRegistered) override { m_bRegistered = bRegistered; }
    bool IsRegistered() const override { return m_bRegistered; }

    ISelectable* GetParent() const override { return m_pParent; }
    void SetParent(ISelectable* pParent, bool bAttached) override;
    bool IsAttached() const override { return m_bAttached; }
    void SetAttached(bool bAttached) override { m_bAttached = bAttached; }
    QList<ISelectable*> GetChildren() const override { return m_qChildren; }
    void AddChild(ISelectable* pChild, bool bAttached) override;
    void RemoveChild(ISelectable* pChild) override;

    bool IsMainSelectable() const override;
    void SetMainSelectable(bool bMain) override;
    bool IsSelected() const override { return m_bSelected; }
    void SetSelected(bool bSelected) override { m_bSelected = bSelected; }

    qint64 GetColumnCount() const override;
    void SetColumnCount(qint64 nCount) override;
    qint64 GetMask() const override { return m_nMask; }
    void SetMask(qint64 nMask) override;

    qint64 GetSimulationId() const override { return m_nSimulationId; }
    void SetSimulationId(qint64 nId) override { m_nSimulationId = nId; }
    qint64 GetViewId() const override { return m_nViewId; }
    qint64 GetItemId() const override { return m_nItemId; }
    void SetItemId(qint64 nId) override { m_nItemId = nId; }
    qint64 GetId() const override { return m_nId; }

    void Invalidate() override;

    ISelectable* Clone(qint64 nViewId, qint64 nItemId) const override;
    void SetDisplayType(int nType, int nFlags) override;
    int GetDisplayType() const override { return m_nDisplayType; }
    QByteArray SaveDrawableStates() const override;
    bool LoadDrawableStates(const QByteArray& qStates, double dVersion) override;
    void SetCanCalculatePlaneIntersection(bool bCan) override;
    void SetCanCalculateISOSurface(bool bCan) override;
    void SetCanCalculateScalarExtreme(bool bCan) override;
    // JSON forms of the drawable states: one object per drawable; the reader
    // applies an array only when its count agrees with the drawables.
    static QJsonArray WriteDrawableStates(const ISelectable* pSelectable);
    static bool ReadDrawableStates(ISelectable* pSelectable, const QJsonArray& qStates, double dVersion);

protected:
    // Copies what every clone shares (pack, display type) and registers it.
    void FinishClone(CSelectable* pClone) const;
    int m_nDisplayType = 2;
    ISelectable* m_pParent = nullptr;
    bool m_bRegistered = true;
    QList<ISelectable*> m_qChildren;
    QList<ISelectable*> m_qAttachedChildren;
    qint64 m_nSimulationId;
    qint64 m_nViewId;
    qint64 m_nItemId;
    qint64 m_nId;
    bool m_bSelected = false;
    qint64 m_nMask;
    bool m_bAttached = false;
};
