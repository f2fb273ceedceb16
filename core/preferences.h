#pragma once
// The user's preferences: one property pack, read with defaults, saved whole
// to the settings store (organisation "Tamrel", application "Orvik"). The
// values the 3-D view reads while it draws are cached in plain fields by
// Load(). Passwords of remote computers live in the desktop credential store,
// never in the settings store.

#include "core/datapack.h"

#include <QBrush>
#include <QColor>
#include <QHash>
#include <QStringList>
#include <QVector>

class QListWidget;
class QTableWidgetItem;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// One mouse and key binding of a 3-D view action.
struct SAccelerator
{
    bool m_bLeftButton = false;
    bool m_bMiddleButton = false;
    bool m_bRightButton = false;
    // 0 press without dragging, 1 drag in any direction, 2 drag up, 3 drag down.
    int m_nDragKind = 0;
    // Qt key codes that must be held, in display order.
    QVector<int> m_qKeys;
    // Qt key codes that may be held in addition.
    QVector<int> m_qToleratedKeys;

    SAccelerator() = default;
    SAccelerator(bool bLeft, bool bMiddle, bool bRight, int nDragKind);
    SAccelerator(bool bLeft, bool bMiddle, bool bRight, int nDragKind, int nKey);
    SAccelerator(bool bLeft, bool bMiddle, bool bRight, int nDragKind, int nKey1, int nKey2);

    // Whether the input satisfies the binding: the three buttons exactly as
    // held; the drag (0 none, 2 up, 3 down) as the binding asks (kind 1 any
    // drag); every key of m_qKeys held (the modifiers by eModifiers); each
    // modifier that is down required or tolerated, none that is up
    // required; and, unless no key or exactly as many keys as required are
    // held, every held key required or tolerated. The caller passes the
    // application's keyboard modifiers.
    bool Matches(bool bLeft, bool bMiddle, bool bRight, int nDrag, const QVector<int>& qHeld,
                 Qt::KeyboardModifiers eModifiers) const;
};

// The display text of a binding, as the preferences dialog shows it.
QString GetAcceleratorText(const SAccelerator& sAccelerator);

class CPreferences : public CDataPack
{
public:
    static constexpr int NavigationActionCount = 30;
    static constexpr int AcceleratorPresetCount = 5;

    CPreferences();
    CPreferences(const CPreferences& o);
    ~CPreferences() override;
    static CPreferences& Instance();

    // Copies the pack (remote computers included), the render scale and the
    // user-variable table, then refreshes the cached values. The background
    // presets and the accelerator table are the same in every instance.
    CPreferences& operator=(const CPreferences& o);

    // Rebuilds the background brush and reads every cached key.
    virtual void Load();
    void UpdateBackgroundBrush();
    // "Color.BG.%1"; white for an index outside the presets.
    QColor GetViewBackgroundColor(int nIndex) const;

    // Write and read the settings store (every caller passes "Tamrel" and
    // "Orvik"). Passwords go to and come from the credential store.
    void Save(const QString& sOrganisation, const QString& sApplication);
    void Restore(const QString& sOrganisation, const QString& sApplication);

    void SetRecentDirectory(const QString& sDirectory);

    // The user's formula variables, kept from one run of the program to the
    // next: the name, the formula (references by variable name, with their
    // times), the location of the values and the names the formula uses.
    // Storing a name that is in the table replaces that entry; Save writes
    // the table.
    void StoreVariable(const QString& sName, const QString& sFormula, qint32 nLocation,
                       const QStringList& qUsedVariables);
    // The index of the entry of that name; -1 for none.
    int FindStoredVariable(const QString& sName) const;

    // Font increment: "Data.FontInc" points when bApply is true, 0 otherwise;
    // a resulting size below 1 becomes 1.
    void ApplyFontIncToWidget(QWidget* pWidget, bool bApply) const;
    void ApplyFontIncToTableItem(QTableWidgetItem* pItem, bool bApply) const;
    void ApplyFontIncToTreeItem(QTreeWidgetItem* pItem, bool bApply) const;
    void ApplyFontIncToTree(QTreeWidget* pTree, bool bApply) const;
    void ApplyFontIncToList(QListWidget* pList, bool bApply) const;

    // Remote computers, one sub-pack per id under "Remote". A new computer
    // gets the last id plus one (1 for an empty list).
    qint64 AddRemoteComputer(const QString& sName, const QString& sHost, qint64 nPort, const QString& sUser,
                             qint64 nAuthenticationType, const QString& sPassword, const QString& sKeyFile);
    void RemoveRemoteComputer(qint64 nId);

    const SAccelerator& GetAccelerator(int nAction, int nPreset) const { return m_sAccelerators[nAction][nPreset]; }
    const QBrush& GetBackgroundBrush() const { return m_qBackgroundBrush; }

    // Cached values, read directly by the 3-D view and the selectables.
    bool m_bUseDisplayLists = true;
    bool m_bHighlightSelectInAnalyze = false;
    bool m_bHighlightSelectOutline = false;
    qint64 m_nPointSize = 8;
    float m_fLineThickness = 2.0f;
    qint64 m_nSelectionArea = 4;
    bool m_bShowAxes = true;
    int m_nRotationAxisVisibility = 1;
    bool m_bShowScaling = false;
    QColor m_qAxesColor;
    QColor m_qHighlightColor;
    QColor m_qSelectColor;
    QColor m_qOutlineColor;
    QColor m_qPreviewColor;
    bool m_bUseOutlineColor = true;
    double m_dMouseSensitivity = 0.06;
    double m_dKeyboardSensitivity = 0.1;
    qint64 m_nZoomSensitivity = 50;
    bool m_bZoomOnMouse = true;
    bool m_bFlipZoomDirection = false;
    qint64 m_nKeyPreset = 0;
    qint64 m_nDefaultColormap = 17;

    // Set by the screenshot renderer while it renders an enlarged image.
    double m_dRenderScale = 1.0;

    // The user formula variables, one entry per variable in each list.
    QStringList m_qUserVariableIds;
    QStringList m_qUserVariablePositions;
    QStringList m_qUserVariableNames;
    QStringList m_qUserVariableFormulas;
    QVector<QStringList> m_qUserVariableUsedVariables;

private:
    void FillAccelerators();
    // A copy of the pack without any "Remote.%1.Password" entry.
    CDataPack WithoutPasswords() const;
    void SavePasswords();

    QVector<QColor> m_qBackgroundPresets;
    QBrush m_qBackgroundBrush;
    SAccelerator m_sAccelerators[NavigationActionCount][AcceleratorPresetCount];
    // The passwords this instance knows to be in the credential store, by
    // key; bookkeeping of the store, not copied by operator=.
    QHash<QString, QString> m_qStoredSecrets;
};
