#include "core/preferences.h"

#include "core/credentialstore.h"
#include "core/userprompt.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QListWidget>
#include <QRadialGradient>
#include <QSet>
#include <QSettings>
#include <QTableWidgetItem>
#include <QTreeWidget>
#include <QWidget>

namespace {

const QString s_sPasswordKey = QStringLiteral("Remote.%1.Password");

// Tells the user once per run that passwords cannot be kept between runs.
void TellNoCredentialStore()
{
    static bool s_bTold = false;
    if (s_bTold)
        return;
    s_bTold = true;
    UserPrompt()->Warning(
        QCoreApplication::translate("CPreferences", "Credential Store"),
        QCoreApplication::translate("CPreferences",
                                    "The desktop credential store is not available. Passwords of remote computers "
                                    "are kept in memory only and are lost when Orvik ends."));
}

QFont IncreasedFont(QFont qFont, qint64 nIncrement)
{
    if (qFont.pointSize() > 0) {
        qFont.setPointSize(int(qMax<qint64>(1, qFont.pointSize() + nIncrement)));
    } else if (qFont.pixelSize() > 0) {
        qFont.setPixelSize(int(qMax<qint64>(1, qFont.pixelSize() + nIncrement)));
    }
    return qFont;
}

} // namespace

SAccelerator::SAccelerator(bool bLeft, bool bMiddle, bool bRight, int nDragKind)
    : m_bLeftButton(bLeft)
    , m_bMiddleButton(bMiddle)
    , m_bRightButton(bRight)
    , m_nDragKind(nDragKind)
{
}

SAccelerator::SAccelerator(bool bLeft, bool bMiddle, bool bRight, int nDragKind, int nKey)
    : SAccelerator(bLeft, bMiddle, bRight, nDragKind)
{
    m_qKeys.append(nKey);
}

SAccelerator::SAccelerator(bool bLeft, bool bMiddle, bool bRight, int nDragKind, int nKey1, int nKey2)
    : SAccelerator(bLeft, bMiddle, bRight, nDragKind)
{
    m_qKeys.append(nKey1);
    m_qKeys.append(nKey2);
}

bool SAccelerator::Matches(bool bLeft, bool bMiddle, bool bRight, int nDrag, const QVector<int>& qHeld,
                           Qt::KeyboardModifiers eModifiers) const
{
    if (bLeft != m_bLeftButton || bMiddle != m_bMiddleButton || bRight != m_bRightButton)
        return false;
    if (nDrag != m_nDragKind && !(m_nDragKind == 1 && nDrag != 0))
        return false;
    for (int nKey : m_qKeys)
        if (nKey != Qt::Key_Shift && nKey != Qt::Key_Control && nKey != Qt::Key_Alt && !qHeld.contains(nKey))
            return false;
    const struct
    {
        int nKey;
        Qt::KeyboardModifier eModifier;
    } qModifiers[] = {{Qt::Key_Alt, Qt::AltModifier},
                      {Qt::Key_Control, Qt::ControlModifier},
                      {Qt::Key_Shift, Qt::ShiftModifier}};
    for (const auto& m : qModifiers) {
        const bool bRequired = m_qKeys.contains(m.nKey);
        if (eModifiers.testFlag(m.eModifier)) {
            if (!bRequired && !m_qToleratedKeys.contains(m.nKey))
                return false;
        } else if (bRequired) {
            return false;
        }
    }
    if (qHeld.isEmpty() || qHeld.size() == m_qKeys.size())
        return true;
    for (int nKey : qHeld)
        if (!m_qKeys.contains(nKey) && !m_qToleratedKeys.contains(nKey))
            return false;
    return true;
}

QString GetAcceleratorText(const SAccelerator& sAccelerator)
{
    bool bJoin = true;
    QString sText;
    for (int i = 0; i < sAccelerator.m_qKeys.size(); ++i) {
        int nKey = sAccelerator.m_qKeys[i];
        if (nKey == Qt::Key_Control) {
            nKey = Qt::CTRL;
            bJoin = false;
        } else if (nKey == Qt::Key_Alt) {
            nKey = Qt::ALT;
            bJoin = false;
        } else if (nKey == Qt::Key_Shift) {
            nKey = Qt::SHIFT;
            bJoin = false;
        } else if (nKey == int(Qt::CTRL) || nKey == int(Qt::ALT) || nKey == int(Qt::SHIFT)) {
            bJoin = false;
        }
        const QString sPart = QKeySequence(nKey).toString(QKeySequence::PortableText);
        if (i == 0)
            sText = sPart;
        else
            sText = QString(bJoin ? "%1 + %2" : "%1 %2").arg(sText, sPart);
    }
    const struct
    {
        bool bSet;
        const char* szWords;
    } qButtons[] = {{sAccelerator.m_bLeftButton, "Left Mouse Button"},
                    {sAccelerator.m_bMiddleButton, "Middle Mouse Button"},
                    {sAccelerator.m_bRightButton, "Right Mouse Button"}};
    for (const auto& qButton : qButtons) {
        if (!qButton.bSet)
            continue;
        if (sText.isEmpty())
            sText = qButton.szWords;
        else
            sText = QString(bJoin ? "%1 + %2" : "%1 %2").arg(sText, QString(qButton.szWords));
    }
    const char* szDrag = nullptr;
    switch (sAccelerator.m_nDragKind) {
    case 1: szDrag = "Drag"; break;
    case 2: szDrag = "Drag Up"; break;
    case 3: szDrag = "Drag Down"; break;
    default: break;
    }
    if (szDrag)
        sText = sText.isEmpty() ? QString("Drag") : QString("%1 + %2").arg(sText, QString(szDrag));
    if (sText.length() > 1 && sText.endsWith('+'))
        sText.chop(1);
    return sText;
}

CPreferences::CPreferences()
{
    m_qBackgroundPresets << QColor("#6992b6") << QColor("#517196") << QColor("#103879") << QColor("#ffffff");
    m_dRenderScale = 1.0;
    FillAccelerators();
    Load();
}

CPreferences::CPreferences(const CPreferences& o)
    : CPreferences()
{
    *this = o;
}

CPreferences::~CPreferences() = default;

CPreferences& CPreferences::Instance()
{
    static CPreferences s_qPreferences;
    return s_qPreferences;
}

CPreferences& CPreferences::operator=(const CPreferences& o)
{
    if (this == &o)
        return *this;
    QByteArray qData = o.Serialize();
    Deserialize(qData, -1);
    Load();
    m_dRenderScale = o.m_dRenderScale;
    m_qUserVariableIds = o.m_qUserVariableIds;
    m_qUserVariablePositions = o.m_qUserVariablePositions;
    m_qUserVariableNames = o.m_qUserVariableNames;
    m_qUserVariableFormulas = o.m_qUserVariableFormulas;
    m_qUserVariableUsedVariables = o.m_qUserVariableUsedVariables;
    return *this;
}

void CPreferences::FillAccelerators()
{
    const int Ctrl = Qt::Key_Control;
    const int Shift = Qt::Key_Shift;
    const int Alt = Qt::Key_Alt;
    const int Option = 0x010000E1;
    const bool L = true;
    const bool _ = false;

    for (int p = 0; p < AcceleratorPresetCount; ++p) {
        m_sAccelerators[0][p] = SAccelerator(_, _, _, 0, Qt::Key_Space);
        m_sAccelerators[9][p] = SAccelerator(L, _, _, 1, Ctrl, Alt);
        m_sAccelerators[13][p] = SAccelerator(_, _, _, 0, Shift, Qt::Key_F2);
        m_sAccelerators[14][p] = SAccelerator(_, _, _, 0, Option, Qt::Key_R);
        m_sAccelerators[15][p] = SAccelerator(_, _, _, 0, Alt);
        const int nScreenKeys[] = {Qt::Key_7, Qt::Key_8, Qt::Key_9};
        for (int i = 0; i < 3; ++i) {
            m_sAccelerators[17 + i][p] = SAccelerator(_, _, _, 0, nScreenKeys[i]);
            m_sAccelerators[17 + i][p].m_qToleratedKeys = {Qt::Key_PageUp, Ctrl, Qt::Key_PageDown};
        }
        const int nArrows[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};
        for (int i = 0; i < 4; ++i) {
            m_sAccelerators[20 + i][p] = SAccelerator(_, _, _, 0, Ctrl, nArrows[i]);
            m_sAccelerators[24 + i][p] = SAccelerator(_, _, _, 0, Ctrl, Shift);
            m_sAccelerators[24 + i][p].m_qKeys.append(nArrows[i]);
        }
        m_sAccelerators[28][p] = SAccelerator(L, _, _, 0, Alt);
        m_sAccelerators[29][p] = SAccelerator(_, _, _, 0, Qt::Key_F);
    }

    // Presets 0 to 4.
    for (int p = 0; p < 4; ++p) {
        m_sAccelerators[1][p] = SAccelerator(_, _, _, 0, Qt::Key_Plus);
        m_sAccelerators[2][p] = SAccelerator(_, _, _, 0, Qt::Key_Minus);
    }
    m_sAccelerators[1][4] = SAccelerator(_, L, _, 2);
    m_sAccelerators[2][4] = SAccelerator(_, L, _, 3);

    m_sAccelerators[3][0] = SAccelerator(_, _, L, 1, Shift);
    m_sAccelerators[3][1] = SAccelerator(L, _, _, 1);
    m_sAccelerators[3][2] = SAccelerator(L, _, _, 1);
    m_sAccelerators[3][3] = SAccelerator(_, _, L, 1);
    m_sAccelerators[3][4] = SAccelerator(_, _, L, 1);

    m_sAccelerators[4][0] = SAccelerator(_, _, L, 1, Ctrl);
    m_sAccelerators[4][1] = SAccelerator(_, L, _, 1);
    m_sAccelerators[4][2] = SAccelerator(L, _, _, 1, Ctrl);
    m_sAccelerators[4][3] = SAccelerator(L, _, _, 1);
    m_sAccelerators[4][4] = SAccelerator(L, _, _, 1);

    m_sAccelerators[5][0] = SAccelerator(_, _, L, 0, Ctrl, Shift);
    m_sAccelerators[5][1] = SAccelerator(_, _, L, 0, Ctrl, Shift);
    m_sAccelerators[5][2] = SAccelerator(L, _, _, 0, Ctrl);
    m_sAccelerators[5][3] = SAccelerator(L, _, _, 0, Ctrl);
    m_sAccelerators[5][4] = SAccelerator(_, _, _, 0, Qt::Key_O);

    m_sAccelerators[6][0] = SAccelerator(L, _, _, 1);
    m_sAccelerators[6][1] = SAccelerator(L, _, _, 1, Alt);
    m_sAccelerators[6][2] = SAccelerator(_, _, L, 1);
    m_sAccelerators[6][3] = SAccelerator(_, _, L, 1, Alt);
    m_sAccelerators[6][4] = SAccelerator(L, _, _, 1);

    m_sAccelerators[7][0] = SAccelerator(L, _, _, 1, Shift);
    m_sAccelerators[7][1] = SAccelerator(L, _, _, 1, Alt, Shift);
    m_sAccelerators[7][2] = SAccelerator(_, _, L, 1, Shift);
    m_sAccelerators[7][3] = SAccelerator(_, _, L, 1, Alt, Shift);
    m_sAccelerators[7][4] = SAccelerator(L, _, _, 1, Shift);

    m_sAccelerators[8][0] = SAccelerator(_, L, _, 1, Shift);
    m_sAccelerators[8][1] = SAccelerator(_, _, L, 1, Shift);
    m_sAccelerators[8][2] = SAccelerator(_, L, _, 1, Shift);
    m_sAccelerators[8][3] = SAccelerator(_, L, _, 1, Shift);
    m_sAccelerators[8][4] = SAccelerator(_, L, _, 1, Shift);

    m_sAccelerators[10][0] = SAccelerator(L, _, _, 0);
    m_sAccelerators[10][1] = SAccelerator(L, _, _, 0);
    m_sAccelerators[10][2] = SAccelerator(_, _, L, 0);
    m_sAccelerators[10][3] = SAccelerator(L, _, _, 0);
    m_sAccelerators[10][4] = SAccelerator(L, _, _, 0);

    m_sAccelerators[11][0] = SAccelerator(_, _, L, 0);
    m_sAccelerators[11][1] = SAccelerator(_, _, L, 0);
    m_sAccelerators[11][2] = SAccelerator(_, _, L, 0, Alt);
    m_sAccelerators[11][3] = SAccelerator(_, _, L, 0);
    m_sAccelerators[11][4] = SAccelerator(_, _, L, 0);

    for (int p = 0; p < 4; ++p)
        m_sAccelerators[12][p] = SAccelerator(_, L, _, 0);
    m_sAccelerators[12][4] = SAccelerator(_, _, _, 0, Ctrl, Qt::Key_F);

    for (int p = 0; p < AcceleratorPresetCount; ++p)
        m_sAccelerators[16][p] = SAccelerator(_, L, _, 1, Ctrl);
    m_sAccelerators[16][3] = SAccelerator(L, _, _, 0, Ctrl);

    for (int p = 0; p < AcceleratorPresetCount; ++p)
        for (int nAction : {6, 7, 10})
            m_sAccelerators[nAction][p].m_qToleratedKeys = {Ctrl};
}

void CPreferences::Load()
{
    UpdateBackgroundBrush();
    m_bUseDisplayLists = GetBool("Basic.UseDisplayLists", true);
    m_bHighlightSelectInAnalyze = GetBool("Display.HighlightSelectInAnalyze", false);
    m_bHighlightSelectOutline = GetBool("Display.HighlightSelectOutline", false);
    m_nPointSize = GetInt("Display.PointSize", 8);
    m_fLineThickness = float(GetDouble("Display.LineThickness", 2.0));
    m_nSelectionArea = GetInt("Basic.SelectionArea", 4);
    m_bShowAxes = GetBool("Display.ShowAxes", true);
    const qint64 nAxis = GetInt("Display.RotationAxisVisibility", 1);
    m_nRotationAxisVisibility = (nAxis >= 0 && nAxis <= 2) ? int(nAxis) : 1;
    m_bShowScaling = GetBool("Display.ShowScaling", false);
    m_qAxesColor = GetColor("Color.AxesColor", QColor(Qt::red));
    m_qHighlightColor = GetColor("Color.HighlightColor", QColor(Qt::white));
    m_qSelectColor = GetColor("Color.SelectColor", QColor(Qt::magenta));
    m_qOutlineColor = GetColor("Color.OutlineColor", QColor("#3399ff"));
    m_qPreviewColor = GetColor("Color.PreviewColor", QColor("#ff9933"));
    m_bUseOutlineColor = GetBool("Basic.UseOutlineColor", true);
    m_dMouseSensitivity = GetDouble("Basic.MouseSensitivity", 0.06);
    m_dKeyboardSensitivity = GetDouble("Basic.KeyboardSensitivity", 0.1);
    m_nZoomSensitivity = GetInt("Basic.ZoomSensitivity", 50);
    m_bZoomOnMouse = GetBool("Basic.ZoomOnMouse", true);
    m_bFlipZoomDirection = GetBool("Basic.FlipZoomDirection", false);
    m_nKeyPreset = GetInt("Basic.KeyPreset", 0);
    m_nDefaultColormap = GetInt("Display.DefaultColormap", 17);
}

QColor CPreferences::GetViewBackgroundColor(int nIndex) const
{
    const QColor qDefault = (nIndex >= 0 && nIndex < m_qBackgroundPresets.size()) ? m_qBackgroundPresets[nIndex]
                                                                                 : QColor(Qt::white);
    return GetColor(QString("Color.BG.%1").arg(nIndex), qDefault);
}

void CPreferences::UpdateBackgroundBrush()
{
    QRadialGradient qGradient(QPointF(0.5, 0.5), 1.0, QPointF(0.5, 0.5));
    qGradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    qGradient.setColorAt(0.0, GetViewBackgroundColor(0));
    qGradient.setColorAt(0.4, GetViewBackgroundColor(1));
    qGradient.setColorAt(0.8, GetViewBackgroundColor(2));
    m_qBackgroundBrush = QBrush(qGradient);
}

CDataPack CPreferences::WithoutPasswords() const
{
    CDataPack qCopy(*this);
    for (const QString& sKey : qCopy.GetPackKeys("Remote"))
        qCopy.SetString(s_sPasswordKey.arg(sKey), QString(), QString());
    return qCopy;
}

void CPreferences::SavePasswords()
{
    ICredentialStore* pStore = CredentialStore();
    bool bFailed = false;
    QSet<QString> qPresent;
    for (const QString& sComputer : GetPackKeys("Remote")) {
        const QString sKey = s_sPasswordKey.arg(sComputer);
        qPresent.insert(sKey);
        const QString sPassword = GetString(sKey, QString());
        if (!sPassword.isEmpty()) {
            // Unchanged passwords are not written again on every save, and
            // none once the store refused one: the user is asked once a run.
            if (m_qStoredSecrets.value(sKey) == sPassword || CredentialStoreRefused())
                continue;
            if (pStore->WriteSecret(sKey, sPassword)) {
                m_qStoredSecrets.insert(sKey, sPassword);
            } else {
                m_qStoredSecrets.remove(sKey);
                NoteCredentialStoreRefused();
                bFailed = true;
            }
        } else if (m_qStoredSecrets.contains(sKey)) {
            pStore->RemoveSecret(sKey);
            m_qStoredSecrets.remove(sKey);
        }
    }
    // Computers removed since the last save or restore.
    const QStringList qKeys = m_qStoredSecrets.keys();
    for (const QString& sKey : qKeys) {
        if (qPresent.contains(sKey))
            continue;
        pStore->RemoveSecret(sKey);
        m_qStoredSecrets.remove(sKey);
    }
    if (bFailed)
        TellNoCredentialStore();
}

void CPreferences::Save(const QString& sOrganisation, const QString& sApplication)
{
    QSettings qSettings(QSettings::NativeFormat, QSettings::UserScope, sOrganisation, sApplication);
    qSettings.setValue("data", WithoutPasswords().Serialize());
    SavePasswords();
    qSettings.setValue("variable/id", m_qUserVariableIds);
    qSettings.setValue("variable/name", m_qUserVariableNames);
    qSettings.setValue("variable/formula", m_qUserVariableFormulas);
    qSettings.setValue("variable/position", m_qUserVariablePositions);
    for (int i = 0; i < m_qUserVariableIds.size(); ++i)
        qSettings.setValue(QString("variable/usedvar%1").arg(i),
                           i < m_qUserVariableUsedVariables.size() ? m_qUserVariableUsedVariables[i] : QStringList());
    qSettings.sync();
}

void CPreferences::Restore(const QString& sOrganisation, const QString& sApplication)
{
    QSettings qSettings(QSettings::NativeFormat, QSettings::UserScope, sOrganisation, sApplication);
    QByteArray qData = qSettings.value("data", Serialize()).toByteArray();
    Deserialize(qData, -1);

    // Passwords come from the credential store. One found in clear in the
    // stored data (written by an older version) moves there at once, and the
    // settings file is rewritten without it.
    ICredentialStore* pStore = CredentialStore();
    bool bFoundInClear = false;
    bool bFailed = false;
    m_qStoredSecrets.clear();
    for (const QString& sComputer : GetPackKeys("Remote")) {
        const QString sKey = s_sPasswordKey.arg(sComputer);
        const QString sClear = GetString(sKey, QString());
        bFoundInClear = bFoundInClear || !sClear.isEmpty();
        QString sSecret;
        if (pStore->ReadSecret(sKey, sSecret) && !sSecret.isEmpty()) {
            SetString(sKey, sSecret, QString());
            m_qStoredSecrets.insert(sKey, sSecret);
        } else if (!sClear.isEmpty() && !CredentialStoreRefused()) {
            if (pStore->WriteSecret(sKey, sClear)) {
                m_qStoredSecrets.insert(sKey, sClear);
            } else {
                NoteCredentialStoreRefused();
                bFailed = true;
            }
        }
    }
    if (bFoundInClear) {
        qSettings.setValue("data", WithoutPasswords().Serialize());
        qSettings.sync();
    }
    if (bFailed)
        TellNoCredentialStore();

    Load();
    m_qUserVariableIds = qSettings.value("variable/id", m_qUserVariableIds).toStringList();
    m_qUserVariableNames = qSettings.value("variable/name", m_qUserVariableNames).toStringList();
    m_qUserVariableFormulas = qSettings.value("variable/formula", m_qUserVariableFormulas).toStringList();
    m_qUserVariablePositions = qSettings.value("variable/position", m_qUserVariablePositions).toStringList();
    QVector<QStringList> qUsed;
    for (int i = 0; i < m_qUserVariableIds.size(); ++i) {
        const QStringList qDefault = i < m_qUserVariableUsedVariables.size() ? m_qUserVariableUsedVariables[i]
                                                                             : QStringList();
        qUsed.append(qSettings.value(QString("variable/usedvar%1").arg(i), qDefault).toStringList());
    }
    m_qUserVariableUsedVariables = qUsed;
}

int CPreferences::FindStoredVariable(const QString& sName) const
{
    return m_qUserVariableNames.indexOf(sName);
}

void CPreferences::StoreVariable(const QString& sName, const QString& sFormula, qint32 nLocation,
                                 const QStringList& qUsedVariables)
{
    if (sName.isEmpty())
        return;
    // The lists may be of different lengths as read from an older store:
    // they are made as long as the names before an entry is added.
    const int nCount = m_qUserVariableNames.size();
    auto Fit = [nCount](QStringList& q) {
        while (q.size() < nCount)
            q.append(QString());
        while (q.size() > nCount)
            q.removeLast();
    };
    Fit(m_qUserVariableIds);
    Fit(m_qUserVariablePositions);
    Fit(m_qUserVariableFormulas);
    m_qUserVariableUsedVariables.resize(nCount);
    int n = FindStoredVariable(sName);
    if (n < 0) {
        n = nCount;
        m_qUserVariableNames.append(sName);
        m_qUserVariableIds.append(QString());
        m_qUserVariablePositions.append(QString());
        m_qUserVariableFormulas.append(QString());
        m_qUserVariableUsedVariables.append(QStringList());
    }
    m_qUserVariableIds[n] = sName;
    m_qUserVariablePositions[n] = QString::number(nLocation);
    m_qUserVariableFormulas[n] = sFormula;
    m_qUserVariableUsedVariables[n] = qUsedVariables;
}

void CPreferences::SetRecentDirectory(const QString& sDirectory)
{
    SetString("IO.RecentDirectory", sDirectory, QString());
}

void CPreferences::ApplyFontIncToWidget(QWidget* pWidget, bool bApply) const
{
    if (!pWidget)
        return;
    const qint64 nIncrement = bApply ? GetInt("Data.FontInc", 0) : 0;
    const QObjectList qChildren = pWidget->children();
    pWidget->setFont(IncreasedFont(pWidget->font(), nIncrement));
    for (QObject* pChild : qChildren)
        if (QWidget* pChildWidget = qobject_cast<QWidget*>(pChild))
            ApplyFontIncToWidget(pChildWidget, bApply);
}

void CPreferences::ApplyFontIncToTableItem(QTableWidgetItem* pItem, bool bApply) const
{
    if (!pItem)
        return;
    const qint64 nIncrement = bApply ? GetInt("Data.FontInc", 0) : 0;
    const QVariant qFont = pItem->data(Qt::FontRole);
    pItem->setData(Qt::FontRole, IncreasedFont(qFont.isValid() ? qFont.value<QFont>() : QFont(), nIncrement));
}

void CPreferences::ApplyFontIncToTreeItem(QTreeWidgetItem* pItem, bool bApply) const
{
    if (!pItem)
        return;
    const qint64 nIncrement = bApply ? GetInt("Data.FontInc", 0) : 0;
    const int nColumns = pItem->treeWidget() ? pItem->treeWidget()->columnCount() : 1;
    for (int c = 0; c < nColumns; ++c)
        pItem->setFont(c, IncreasedFont(pItem->font(c), nIncrement));
}

void CPreferences::ApplyFontIncToTree(QTreeWidget* pTree, bool bApply) const
{
    if (!pTree)
        return;
    const qint64 nIncrement = bApply ? GetInt("Data.FontInc", 0) : 0;
    if (QTreeWidgetItem* pHeader = pTree->headerItem())
        for (int c = 0; c < pHeader->columnCount(); ++c)
            pHeader->setFont(c, IncreasedFont(pHeader->font(c), nIncrement));
    for (int i = 0; i < pTree->topLevelItemCount(); ++i)
        ApplyFontIncToTreeItem(pTree->topLevelItem(i), bApply);
}

void CPreferences::ApplyFontIncToList(QListWidget* pList, bool bApply) const
{
    if (!pList)
        return;
    const qint64 nIncrement = bApply ? GetInt("Data.FontInc", 0) : 0;
    for (int i = 0; i < pList->count(); ++i)
        pList->item(i)->setFont(IncreasedFont(pList->item(i)->font(), nIncrement));
}

qint64 CPreferences::AddRemoteComputer(const QString& sName, const QString& sHost, qint64 nPort, const QString& sUser,
                                       qint64 nAuthenticationType, const QString& sPassword, const QString& sKeyFile)
{
    const QVector<qint64> qIds = GetPackKeyIds("Remote");
    const qint64 nId = qIds.isEmpty() ? 1 : qIds.last() + 1;
    const QString sPrefix = QString("Remote.%1.").arg(nId);
    SetString(sPrefix + "Name", sName, QString());
    SetString(sPrefix + "Host", sHost, QString());
    SetInt(sPrefix + "Port", nPort, 0);
    SetString(sPrefix + "User", sUser, QString());
    SetInt(sPrefix + "AuthenticationType", nAuthenticationType, 0);
    SetString(sPrefix + "Password", sPassword, QString());
    SetString(sPrefix + "KeyFile", sKeyFile, QString());
    return nId;
}

void CPreferences::RemoveRemoteComputer(qint64 nId)
{
    if (GetPackKeyIds("Remote").contains(nId))
        RemovePack(QString("Remote.%1").arg(nId));
}
