/*
 * Shows the application preferences in a paged dialog and edits them on a private copy,
 * m_qPreferences, taken from the shared CPreferences instance when the dialog is built. Control
 * handlers write into that copy, mostly twice: under a text key and in the matching member, which
 * the display methods read. Apply lets the module pages validate and add their values, then
 * replaces the shared instance, saves it and notifies the main window; Cancel leaves the shared
 * instance as it was. Remote computers are kept under numbered keys, and a table row is turned
 * back into its id by its position in the id list.
 */
#include "docks/preferencesdialog.h"

#include "core/nametables.h"
#include "core/userprompt.h"
#include "grid/memorymanager.h"
#include "mainwindow/widgetmanager.h"
#include "remote/remotecomputerdialog.h"
#include "simulation/moduleinterface.h"
#include "ui_preferencesdialog.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSet>
#include <QSignalBlocker>

#include <algorithm>

namespace {
// 2^30 bytes, the unit of the memory limit field and of the sizes shown as GB.
constexpr qint64 PreferencesGigabyte = qint64(1) << 30;
// Index into the colormap name list, used both as the default passed when storing and as the
// fallback for a stored index the list does not have.
constexpr int PreferencesDefaultColormap = 17;
const char* const s_szRemoteKey = "Remote.%1.%2";

// Builds the key of one field of a remote computer: id 3 and "Port" give "Remote.3.Port". The
// first part is also the pack name by which the ids are listed.
QString RemoteKey(qint64 nId, const char* szField)
{
    return QString(s_szRemoteKey).arg(nId).arg(szField);
}

// Shows a colour as the button's background. The name has the form #rrggbb, so red gives
// "background-color: #ff0000" and an alpha value is not shown.
void ShowButtonColor(QPushButton* pButton, const QColor& qColor)
{
    pButton->setStyleSheet(QString("background-color: %1").arg(qColor.name()));
}

// Writes the seven values of a remote computer under its id, in the order
// the list keeps them.
void StoreRemoteComputer(CPreferences& qPreferences, qint64 nId, const CRemoteComputerDialog& qDialog)
{
    // These field names must stay the same as those read when the table is filled and when an
    // entry is opened for editing; a name changed in one place alone would read back as the
    // default.
    qPreferences.SetString(RemoteKey(nId, "Name"), qDialog.GetName(), QString());
    qPreferences.SetString(RemoteKey(nId, "Host"), qDialog.GetHost(), QString());
    qPreferences.SetInt(RemoteKey(nId, "Port"), qDialog.GetPort(), 0);
    qPreferences.SetString(RemoteKey(nId, "User"), qDialog.GetUser(), QString());
    qPreferences.SetInt(RemoteKey(nId, "AuthenticationType"), qDialog.GetAuthenticationType(), 0);
    qPreferences.SetString(RemoteKey(nId, "Password"), qDialog.GetPassword(), QString());
    qPreferences.SetString(RemoteKey(nId, "KeyFile"), qDialog.GetKeyFile(), QString());
}
} // namespace

QString FormatMemorySize(qint64 nBytes)
{
    // Two significant digits in units of 2^30 bytes: 1610612736 bytes give "1.5 GB", and 12.3
    // units give "12 GB".
    return QString("%1 GB").arg(QString::number(double(nBytes) / double(PreferencesGigabyte), 'g', 2));
}

CPreferencesDialog::CPreferencesDialog(QWidget* pParent) : QDialog(pParent), m_pUi(new Ui::CPreferencesDialog)
{
    // Besides creating the widgets, setupUi connects the on_<widget>_<signal> methods by name.
    // Renaming a widget or a handler breaks that link without a compile error. It has to run
    // before Initialise, which fills these widgets.
    m_pUi->setupUi(this);
    CPreferences::Instance().ApplyFontIncToWidget(this, false);
    CPreferences::Instance().ApplyFontIncToList(m_pUi->m_pListWidget, false);
    Initialise();
}

CPreferencesDialog::~CPreferencesDialog()
{
    // The Ui object is a plain holder without a Qt parent, so it is deleted by hand; the widgets
    // it points to belong to the dialog.
    delete m_pUi;
}

// The preset as an index that is valid for the key tables: a stored value below 0 or from
// AcceleratorPresetCount up counts as preset 0. The stored value itself is not changed here.
int CPreferencesDialog::KeyPreset() const
{
    const qint64 nPreset = m_qPreferences.m_nKeyPreset;
    return nPreset >= 0 && nPreset < CPreferences::AcceleratorPresetCount ? int(nPreset) : 0;
}

void CPreferencesDialog::Initialise()
{
    // Must come first: everything below reads from this copy, and handlers triggered while the
    // controls are filled write into it.
    m_qPreferences = CPreferences::Instance();
    m_pUi->m_pListWidget->setCurrentRow(0);

    const QStringList& qActions = GetNavigationActionNames();
    QTableWidget* pTable = m_pUi->m_pAcceleratorKeysTable;
    pTable->setRowCount(CPreferences::NavigationActionCount);
    for (int i = 0; i < CPreferences::NavigationActionCount; ++i) {
        // value() gives an empty text if the name list is shorter than the action count. The table
        // takes ownership of both items.
        auto* pName = new QTableWidgetItem(qActions.value(i));
        auto* pKeys = new QTableWidgetItem(QString());
        m_qPreferences.ApplyFontIncToTableItem(pName, false);
        m_qPreferences.ApplyFontIncToTableItem(pKeys, false);
        pTable->setItem(i, 0, pName);
        pTable->setItem(i, 1, pKeys);
    }
    // Setting the index from code does not emit activated, so the preset handler does not run and
    // the key column has to be filled by the explicit call that follows.
    m_pUi->m_pAcceleratorKeysE->setCurrentIndex(KeyPreset());
    UpdateAcceleratorKeysTable();
    UpdateControls();

    const qint64 nLimit = m_qPreferences.GetInt("Data.MemoryLimitByte", 0);
    // Whole gigabytes, cut to 0..100 before narrowing to int: a limit of 8589934592 bytes shows 2,
    // a negative one shows 0.
    m_pUi->m_pMemoryLimitE->setValue(int(qBound<qint64>(0, nLimit / PreferencesGigabyte, 100)));
    m_pUi->m_pMemoryWarn->setVisible(nLimit != 0);
    // A negative limit shows "Unlimited" and is saved so.
    if (nLimit < 0)
        on_m_pMemoryLimitE_valueChanged(m_pUi->m_pMemoryLimitE->value());
    // The slot is called directly above because the box may already hold 0, in which case setValue
    // emits nothing. It stores 0 and hides the warning again.
    UpdateMemoryFields();
    UpdateRemoteComputerTable();

    const QVector<IModuleInterface*>& qModules = CModuleInterface::GetModuleList();
    // Modules are looked up by id from 0 to 5, which fixes the order of their pages. An id without
    // a module, or a module that offers no page, is passed over.
    for (qint64 nId = 0; nId <= 5; ++nId) {
        IModuleInterface* pModule = CModuleInterface::FindModuleById(qModules, nId);
        if (!pModule || !pModule->HasPreferencesPage())
            continue;
        // The page gets the address of the working copy, not the shared instance, so the copy has
        // to outlive the page's use of it.
        QWidget* pPage = pModule->CreatePreferencesPage(&m_qPreferences);
        if (!pPage)
            continue;
        // List entry and stack page are added together because the row number is used directly as
        // the page index. The page and id lists also grow in step: entry i of one belongs to entry
        // i of the other, as Apply expects.
        new QListWidgetItem(QIcon(":/Icons/preferences.png"), pModule->GetName(), m_pUi->m_pListWidget);
        m_pUi->m_pStack->addWidget(pPage);
        m_qModulePages.append(pPage);
        m_qModuleIds.append(nId);
    }
}

// Fills the controls from the working copy, at start and after the colours are reset. Check boxes
// react to clicked, which setChecked does not emit, but spin boxes react to valueChanged, so their
// handlers may run here and write to the copy.
void CPreferencesDialog::UpdateControls()
{
    const CPreferences& p = m_qPreferences;
    ShowStoredChoice(m_pUi->m_pThemeCB, "GUI.Theme", 0);
    {
        // Without the blocker, clear and addItems would emit index changes and the handler would
        // overwrite m_nDefaultColormap. Since p refers to the same object, the stored choice would
        // be lost before setCurrentIndex reads it.
        const QSignalBlocker qBlock(m_pUi->m_pDefaultColormapCB);
        m_pUi->m_pDefaultColormapCB->clear();
        m_pUi->m_pDefaultColormapCB->addItems(GetColormapNames());
        m_pUi->m_pDefaultColormapCB->setCurrentIndex(int(p.m_nDefaultColormap));
    }
    // A stored colormap outside the list shows and saves the default.
    if (m_pUi->m_pDefaultColormapCB->currentIndex() < 0) {
        m_pUi->m_pDefaultColormapCB->setCurrentIndex(PreferencesDefaultColormap);
        on_m_pDefaultColormapCB_currentIndexChanged(m_pUi->m_pDefaultColormapCB->currentIndex());
    }
    ShowButtonColor(m_pUi->m_pBGColorB1, p.GetViewBackgroundColor(0));
    ShowButtonColor(m_pUi->m_pBGColorB2, p.GetViewBackgroundColor(1));
    ShowButtonColor(m_pUi->m_pBGColorB3, p.GetViewBackgroundColor(2));
    ShowButtonColor(m_pUi->m_pHighlightColorB, p.m_qHighlightColor);
    ShowButtonColor(m_pUi->m_pSelectColorB, p.m_qSelectColor);
    ShowButtonColor(m_pUi->m_pOutlineColorB, p.m_qOutlineColor);
    ShowButtonColor(m_pUi->m_pAxesColorB, p.m_qAxesColor);
    ShowButtonColor(m_pUi->m_pPreviewColorB, p.m_qPreviewColor);
    m_pUi->m_pHighlightSelectInAnalyze->setChecked(p.m_bHighlightSelectInAnalyze);
    m_pUi->m_pHighlightSelectOutline->setChecked(p.m_bHighlightSelectOutline);
    m_pUi->m_pUseOutlineColorCB->setChecked(p.m_bUseOutlineColor);
    m_pUi->m_pShowAxesCB->setChecked(p.m_bShowAxes);
    m_pUi->m_pShowScaling->setChecked(p.m_bShowScaling);
    m_pUi->m_pZoomOnMouseCB->setChecked(p.m_bZoomOnMouse);
    m_pUi->m_pFlipDirectionCB->setChecked(p.m_bFlipZoomDirection);
    // The bound keeps a huge 64-bit value from wrapping when it is narrowed to int; the spin box
    // then applies its own range.
    m_pUi->m_pPointSizeE->setValue(int(qBound<qint64>(-1000000, p.m_nPointSize, 1000000)));
    m_pUi->m_pZoomSensitivityE->setValue(int(qBound<qint64>(-1000000, p.m_nZoomSensitivity, 1000000)));
    m_pUi->m_pLineThicknessE->setValue(double(m_qPreferences.m_fLineThickness));
    // Sensitivities are stored as fractions and shown as hundredths: 0.06 shows 6. The handlers
    // multiply by 0.01 to go back.
    m_pUi->m_pMouseSensitivityE->setValue(int(qBound(-1e6, p.m_dMouseSensitivity * 100.0, 1e6)));
    m_pUi->m_pKeyboardSensitivityE->setValue(int(qBound(-1e6, p.m_dKeyboardSensitivity * 100.0, 1e6)));
    ShowStoredChoice(m_pUi->m_pPhantomDetailLevelCB, "Kovra.PhantomDetail", 0);
    m_pUi->m_pFontIncE->setValue(int(qBound<qint64>(-100, p.GetInt("Data.FontInc", 0), 100)));
}

// Selects the stored index in a box that must already hold its entries, because their count is the
// range check. With three entries, a stored 2 is selected, while a stored 7 or -1 gives nDefault.
void CPreferencesDialog::ShowStoredChoice(QComboBox* pBox, const char* szKey, int nDefault)
{
    const qint64 nStored = m_qPreferences.GetInt(QLatin1String(szKey), nDefault);
    const bool bInList = nStored >= 0 && nStored < pBox->count();
    pBox->setCurrentIndex(bInList ? int(nStored) : nDefault);
    // Out of the list: the default is shown, and saved by Apply (the box
    // may show it already, so its slot need not run).
    if (!bInList)
        m_qPreferences.SetInt(QLatin1String(szKey), nDefault, nDefault);
}

// Rewrites the key column for the current preset. It reads m_nKeyPreset through KeyPreset, so that
// member must be updated before the call. setItem deletes the item it replaces.
void CPreferencesDialog::UpdateAcceleratorKeysTable()
{
    QTableWidget* pTable = m_pUi->m_pAcceleratorKeysTable;
    const int nPreset = KeyPreset();
    for (int i = 0; i < CPreferences::NavigationActionCount && i < pTable->rowCount(); ++i) {
        auto* pItem = new QTableWidgetItem(GetAcceleratorText(m_qPreferences.GetAccelerator(i, nPreset)));
        m_qPreferences.ApplyFontIncToTableItem(pItem, false);
        pTable->setItem(i, 1, pItem);
    }
}

void CPreferencesDialog::UpdateMemoryFields()
{
    const IVector3D nUsage = CMemoryManager::Instance()->GetUsage();
    m_pUi->m_pTotalMemoryE->setText(FormatMemorySize(nUsage.i));
    m_pUi->m_pFreeMemoryE->setText(FormatMemorySize(nUsage.j));
    m_pUi->m_pUsedMemoryE->setText(FormatMemorySize(nUsage.k));
}

// Rebuilds the table so that row n shows the n-th id of GetPackKeyIds. The remove and edit
// handlers rely on this match, so the table must be refilled after each change to the list and its
// rows must not be reordered.
void CPreferencesDialog::UpdateRemoteComputerTable()
{
    QTableWidget* pTable = m_pUi->m_pRemoteComputerTable;
    const QVector<qint64> qIds = m_qPreferences.GetPackKeyIds("Remote");
    pTable->clearContents();
    pTable->setRowCount(qIds.size());
    for (int nRow = 0; nRow < qIds.size(); ++nRow) {
        const qint64 nId = qIds.at(nRow);
        // The password itself is never shown.
        const QStringList qCells{m_qPreferences.GetString(RemoteKey(nId, "Name"), QString()),
                                 m_qPreferences.GetString(RemoteKey(nId, "Host"), QString()),
                                 QString::number(m_qPreferences.GetInt(RemoteKey(nId, "Port"), 0)),
                                 m_qPreferences.GetString(RemoteKey(nId, "User"), QString()),
                                 m_qPreferences.GetInt(RemoteKey(nId, "AuthenticationType"), 0) != 0 ? "Key File"
                                                                                                      : "Password"};
        for (int nColumn = 0; nColumn < qCells.size(); ++nColumn) {
            auto* pItem = new QTableWidgetItem(qCells.at(nColumn));
            // Leaving out the editable flag keeps cells from being changed in place; edits go
            // through the dialog opened by activating a row.
            pItem->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
            pTable->setItem(nRow, nColumn, pItem);
        }
    }
}

// A click on the row that is already current emits no currentRowChanged, so clicks are handled as
// well to bring its page to the front.
void CPreferencesDialog::on_m_pListWidget_clicked(const QModelIndex& qIndex)
{
    m_pUi->m_pStack->setCurrentIndex(qIndex.row());
}

void CPreferencesDialog::on_m_pListWidget_currentRowChanged(int nRow)
{
    m_pUi->m_pStack->setCurrentIndex(nRow);
}

void CPreferencesDialog::on_m_pCancelB_clicked()
{
    reject();
}

void CPreferencesDialog::on_m_pOKB_clicked()
{
    on_m_pApplyB_clicked();
    accept();
}

// Modules are found again by id, and one that is no longer there is skipped. A page that fails
// validation ends the method before the shared preferences are replaced or saved, though pages
// handled earlier have already written to the working copy.
void CPreferencesDialog::on_m_pApplyB_clicked()
{
    const QVector<IModuleInterface*>& qModules = CModuleInterface::GetModuleList();
    for (int i = 0; i < m_qModuleIds.size(); ++i) {
        IModuleInterface* pModule = CModuleInterface::FindModuleById(qModules, m_qModuleIds.at(i));
        if (!pModule)
            continue;
        if (!pModule->ValidatePreferencesPage(m_qModulePages.at(i)))
            return;
        pModule->ApplyPreferencesPage(&m_qPreferences, m_qModulePages.at(i));
    }
    CPreferences& qGlobal = CPreferences::Instance();
    // The shared instance is replaced as a whole, and only then saved and announced, so the main
    // window's slot finds the new values in place. The direct connection runs that slot before
    // invokeMethod returns.
    qGlobal = m_qPreferences;
    qGlobal.Save("Tamrel", "Orvik");
    if (QWidget* pMainWindow = CWidgetManager::Instance()->GetWidget(1))
        QMetaObject::invokeMethod(pMainWindow, "SlotUpdatePreferences", Qt::DirectConnection);
}

void CPreferencesDialog::on_m_pAcceleratorKeysE_activated(int nIndex)
{
    m_qPreferences.SetInt("Basic.KeyPreset", nIndex, 0);
    m_qPreferences.m_nKeyPreset = nIndex;
    UpdateAcceleratorKeysTable();
}

// Asks for a colour, starting from qCurrent, and changes nothing when the prompt is declined. On
// acceptance the colour goes under its key, into qCurrent and onto the button. Callers passing a
// member of the working copy thereby get that member updated too.
void CPreferencesDialog::ChooseColor(QPushButton* pButton, const QString& sKey, QColor& qCurrent,
                                     const QColor& qDefault)
{
    QColor qColor = qCurrent;
    if (!UserPrompt()->GetColor(QString(), qColor))
        return;
    m_qPreferences.SetColor(sKey, qColor, qDefault);
    qCurrent = qColor;
    ShowButtonColor(pButton, qColor);
}

// nIndex must be 0, 1 or 2, since it picks the button without a check. The current colour is a
// local copy here, so the new one is kept only through its key, for example "Color.BG.1".
void CPreferencesDialog::ChooseBackgroundColor(int nIndex)
{
    QPushButton* pButtons[] = {m_pUi->m_pBGColorB1, m_pUi->m_pBGColorB2, m_pUi->m_pBGColorB3};
    // A fresh instance answers the built-in preset of the index.
    const CPreferences qDefaults;
    QColor qCurrent = m_qPreferences.GetViewBackgroundColor(nIndex);
    ChooseColor(pButtons[nIndex], QString("Color.BG.%1").arg(nIndex), qCurrent, qDefaults.GetViewBackgroundColor(nIndex));
}

void CPreferencesDialog::on_m_pBGColorB1_clicked()
{
    ChooseBackgroundColor(0);
}

void CPreferencesDialog::on_m_pBGColorB2_clicked()
{
    ChooseBackgroundColor(1);
}

void CPreferencesDialog::on_m_pBGColorB3_clicked()
{
    ChooseBackgroundColor(2);
}

void CPreferencesDialog::on_m_pHighlightColorB_clicked()
{
    ChooseColor(m_pUi->m_pHighlightColorB, "Color.HighlightColor", m_qPreferences.m_qHighlightColor, QColor(Qt::white));
}

void CPreferencesDialog::on_m_pSelectColorB_clicked()
{
    ChooseColor(m_pUi->m_pSelectColorB, "Color.SelectColor", m_qPreferences.m_qSelectColor, QColor(Qt::magenta));
}

void CPreferencesDialog::on_m_pOutlineColorB_clicked()
{
    ChooseColor(m_pUi->m_pOutlineColorB, "Color.OutlineColor", m_qPreferences.m_qOutlineColor, QColor("#3399ff"));
}

void CPreferencesDialog::on_m_pAxesColorB_clicked()
{
    ChooseColor(m_pUi->m_pAxesColorB, "Color.AxesColor", m_qPreferences.m_qAxesColor, QColor(Qt::red));
}

void CPreferencesDialog::on_m_pPreviewColorB_clicked()
{
    ChooseColor(m_pUi->m_pPreviewColorB, "Color.PreviewColor", m_qPreferences.m_qPreviewColor, QColor("#ff9933"));
}

void CPreferencesDialog::on_m_pUseOutlineColorCB_clicked(bool bChecked)
{
    m_qPreferences.SetBool("Basic.UseOutlineColor", bChecked, true);
    m_qPreferences.m_bUseOutlineColor = bChecked;
}

void CPreferencesDialog::on_m_pShowAxesCB_clicked(bool bChecked)
{
    m_qPreferences.SetBool("Display.ShowAxes", bChecked, true);
    m_qPreferences.m_bShowAxes = bChecked;
}

void CPreferencesDialog::on_m_pShowScaling_clicked(bool bChecked)
{
    m_qPreferences.SetBool("Display.ShowScaling", bChecked, false);
    m_qPreferences.m_bShowScaling = bChecked;
}

void CPreferencesDialog::on_m_pZoomOnMouseCB_clicked(bool bChecked)
{
    m_qPreferences.SetBool("Basic.ZoomOnMouse", bChecked, true);
    m_qPreferences.m_bZoomOnMouse = bChecked;
}

void CPreferencesDialog::on_m_pFlipDirectionCB_clicked(bool bChecked)
{
    m_qPreferences.SetBool("Basic.FlipZoomDirection", bChecked, false);
    m_qPreferences.m_bFlipZoomDirection = bChecked;
}

// Of the two highlight modes at most one may be on. Switching this one on clears the other in key,
// member and check box; switching it off leaves the other alone, so both can be off.
void CPreferencesDialog::on_m_pHighlightSelectInAnalyze_clicked(bool bChecked)
{
    m_qPreferences.SetBool("Display.HighlightSelectInAnalyze", bChecked, false);
    m_qPreferences.m_bHighlightSelectInAnalyze = bChecked;
    if (bChecked && m_qPreferences.m_bHighlightSelectOutline) {
        m_qPreferences.SetBool("Display.HighlightSelectOutline", false, false);
        m_qPreferences.m_bHighlightSelectOutline = false;
        // setChecked does not emit clicked, so the other handler will not run. That is why its key
        // and member are written here.
        m_pUi->m_pHighlightSelectOutline->setChecked(false);
    }
}

void CPreferencesDialog::on_m_pHighlightSelectOutline_clicked(bool bChecked)
{
    m_qPreferences.SetBool("Display.HighlightSelectOutline", bChecked, false);
    m_qPreferences.m_bHighlightSelectOutline = bChecked;
    if (bChecked && m_qPreferences.m_bHighlightSelectInAnalyze) {
        m_qPreferences.SetBool("Display.HighlightSelectInAnalyze", false, false);
        m_qPreferences.m_bHighlightSelectInAnalyze = false;
        m_pUi->m_pHighlightSelectInAnalyze->setChecked(false);
    }
}

void CPreferencesDialog::on_m_pPointSizeE_valueChanged(int nValue)
{
    m_qPreferences.SetInt("Display.PointSize", nValue, 8);
    m_qPreferences.m_nPointSize = nValue;
}

void CPreferencesDialog::on_m_pZoomSensitivityE_valueChanged(int nValue)
{
    m_qPreferences.SetInt("Basic.ZoomSensitivity", nValue, 50);
    m_qPreferences.m_nZoomSensitivity = nValue;
}

// The increment is read back by its key in UpdateControls, so there is no member to keep in step.
void CPreferencesDialog::on_m_pFontIncE_valueChanged(int nValue)
{
    m_qPreferences.SetInt("Data.FontInc", nValue, 0);
}

void CPreferencesDialog::on_m_pMouseSensitivityE_valueChanged(int nValue)
{
    m_qPreferences.SetDouble("Basic.MouseSensitivity", nValue * 0.01, 0.06);
    m_qPreferences.m_dMouseSensitivity = nValue * 0.01;
}

void CPreferencesDialog::on_m_pKeyboardSensitivityE_editingFinished()
{
    // Stored only when the field shows another value than the stored one, so
    // that focus passing through the field changes nothing.
    const int nValue = m_pUi->m_pKeyboardSensitivityE->value();
    // Converts the stored fraction just as UpdateControls does, so an untouched field compares
    // equal: 0.1 gives 10. Typing 25 stores 0.25.
    if (nValue == int(m_qPreferences.m_dKeyboardSensitivity * 100.0))
        return;
    m_qPreferences.SetDouble("Basic.KeyboardSensitivity", nValue * 0.01, 0.1);
    m_qPreferences.m_dKeyboardSensitivity = nValue * 0.01;
}

void CPreferencesDialog::on_m_pLineThicknessE_valueChanged(double dValue)
{
    // OpenGL calls need a current context. Without one the line width call is skipped, and the
    // value is stored all the same.
    if (QOpenGLContext* pContext = QOpenGLContext::currentContext())
        pContext->functions()->glLineWidth(float(dValue));
    m_qPreferences.SetDouble("Display.LineThickness", dValue, 2.0);
    m_qPreferences.m_fLineThickness = float(dValue);
}

void CPreferencesDialog::on_m_pResetColorsB_clicked()
{
    // The colour keys written by this dialog all start with "Color.", the pack removed here. The
    // controls are refreshed last because they show what the copy holds after Load.
    m_qPreferences.RemovePack("Color");
    m_qPreferences.Load();
    UpdateControls();
}

void CPreferencesDialog::on_m_pMemoryLimitE_valueChanged(int nValue)
{
    // The product is formed in 64 bits, since 4 already gives 4294967296, more than a 32-bit int
    // holds. A value of 0 stores 0 and hides the warning.
    m_qPreferences.SetInt("Data.MemoryLimitByte", qint64(nValue) * PreferencesGigabyte, 0);
    m_pUi->m_pMemoryWarn->setVisible(nValue != 0);
}

void CPreferencesDialog::on_m_pClearMemoryB_clicked()
{
    CMemoryManager::Instance()->FreeUnusedItems();
    UpdateMemoryFields();
}

void CPreferencesDialog::on_m_pThemeCB_currentIndexChanged(int nIndex)
{
    m_qPreferences.SetInt("GUI.Theme", nIndex, 0);
}

void CPreferencesDialog::on_m_pDefaultColormapCB_currentIndexChanged(int nIndex)
{
    m_qPreferences.SetInt("Display.DefaultColormap", nIndex, PreferencesDefaultColormap);
    m_qPreferences.m_nDefaultColormap = nIndex;
}

void CPreferencesDialog::on_m_pPhantomDetailLevelCB_currentIndexChanged(int nIndex)
{
    m_qPreferences.SetInt("Kovra.PhantomDetail", nIndex, 0);
}

void CPreferencesDialog::on_m_pAddComputerB_clicked()
{
    CRemoteComputerDialog qDialog(nullptr);
    if (UserPrompt()->RunDialog(qDialog) != QDialog::Accepted)
        return;
    // The new id is not needed afterwards, because the table is rebuilt from the complete id list.
    const qint64 nId = m_qPreferences.AddRemoteComputer(qDialog.GetName(), qDialog.GetHost(), qDialog.GetPort(),
                                                        qDialog.GetUser(), qDialog.GetAuthenticationType(),
                                                        qDialog.GetPassword(), qDialog.GetKeyFile());
    Q_UNUSED(nId);
    UpdateRemoteComputerTable();
}

void CPreferencesDialog::on_m_pRemoveComputerB_clicked()
{
    const QVector<qint64> qIds = m_qPreferences.GetPackKeyIds("Remote");
    QVector<qint64> qRemove;
    // selectedItems returns one item per selected cell, so a fully selected row turns up once for
    // each column; contains keeps its id from being added again.
    for (const QTableWidgetItem* pItem : m_pUi->m_pRemoteComputerTable->selectedItems()) {
        const int nRow = pItem->row();
        if (nRow >= 0 && nRow < qIds.size() && !qRemove.contains(qIds.at(nRow)))
            qRemove.append(qIds.at(nRow));
    }
    if (qRemove.isEmpty())
        return;
    // Ids are collected before anything is removed, because a removal shifts the positions after
    // it. With ids 3, 5, 8 and rows 0 and 1 selected, 3 and 5 are removed whatever the list looks
    // like in between.
    for (qint64 nId : qRemove)
        m_qPreferences.RemoveRemoteComputer(nId);
    UpdateRemoteComputerTable();
}

void CPreferencesDialog::on_m_pRemoteComputerTable_itemActivated(QTableWidgetItem* pItem)
{
    const QVector<qint64> qIds = m_qPreferences.GetPackKeyIds("Remote");
    const int nRow = pItem ? pItem->row() : -1;
    if (nRow < 0 || nRow >= qIds.size())
        return;
    const qint64 nId = qIds.at(nRow);
    CRemoteComputerDialog qDialog(nullptr);
    // All seven stored values are put into the dialog, since accepting it writes all seven back; a
    // value left out here would be overwritten.
    qDialog.SetData(m_qPreferences.GetString(RemoteKey(nId, "Name"), QString()),
                    m_qPreferences.GetString(RemoteKey(nId, "Host"), QString()),
                    m_qPreferences.GetInt(RemoteKey(nId, "Port"), 0),
                    m_qPreferences.GetString(RemoteKey(nId, "User"), QString()),
                    m_qPreferences.GetInt(RemoteKey(nId, "AuthenticationType"), 0),
                    m_qPreferences.GetString(RemoteKey(nId, "Password"), QString()),
                    m_qPreferences.GetString(RemoteKey(nId, "KeyFile"), QString()));
    if (UserPrompt()->RunDialog(qDialog) != QDialog::Accepted)
        return;
    // Stored under the same id, so the entry is changed in place and no second one is added.
    StoreRemoteComputer(m_qPreferences, nId, qDialog);
    UpdateRemoteComputerTable();
}
