// The "Multi Component Gas" page of the Tirsa solver dock: models,
// databases, tabulation and the mixture's components with their fractions.

#include "modules/tirsa/tirsasolverdatadock.h"

#include "core/numbertext.h"
#include "core/preferences.h"
#include "core/userprompt.h"
#include "docks/listdialog.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "modules/tirsa/tirsadocktext.h"
#include "modules/tirsa/tirsakeywords.h"
#include "modules/tirsa/tirsasimulation.h"
#include "ui_tirsasolverdatadock.h"

#include <QAbstractItemView>
#include <QTableWidgetItem>

namespace {

// Builds the key of the flag that puts a component into the mixture. The id is the component's
// index in GetMulvComponentList(), so id 5 gives "Equillibrium.Active.5.data". The odd spelling is
// part of the stored settings and has to stay, also because resetComponentsTable removes these
// keys by their common start.
QString TirsaActiveKey(qint64 nId) { return QString("Equillibrium.Active.%1.data").arg(nId); }
// The fraction is stored apart from the active flag, so a component can be switched off and keep
// its number. WriteGasSections in the input writer builds the same key from a literal of its own;
// a change here has to be made there too.
QString TirsaFractionKey(qint64 nId) { return QString("Equillibrium.ComponentFraction.%1.data").arg(nId); }

// Empty for the tabulation's unset value 0, else the number.
QString TirsaTabulationText(double dValue) { return TirsaDockOptionalNumberText(dValue, 0.0); }

// Names go in with bEditable false, because ComponentIdOfRow finds a row's id through the name it
// shows, and an edited name would lead to another id or to none. Setting the flags as a whole also
// drops the drag and drop flags that a new item starts with.
QTableWidgetItem* NewTirsaComponentItem(const QString& sText, bool bEditable)
{
    auto* pItem = new QTableWidgetItem(sText);
    Qt::ItemFlags eFlags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (bEditable)
        eFlags |= Qt::ItemIsEditable;
    pItem->setFlags(eFlags);
    CPreferences::Instance().ApplyFontIncToTableItem(pItem, false);
    return pItem;
}

} // namespace

// ---------------------------------------------------------------------------
// The fields that only the refresh fills.

void CTirsaSolverDataDock::RefreshGasFields(const CTirsaSolver& qSolver)
{
    Ui_CTirsaSolverDataDock& qUi = *m_pUi;
    // The old state is kept and put back instead of plain false, so that a refresh running inside
    // another one does not end the outer one's guard too early.
    const bool bKept = m_bRefreshing;
    m_bRefreshing = true;
    qUi.m_pThermoDatabaseE->setText(qSolver.GetThermoDatabase());
    qUi.m_pTransportDatabaseE->setText(qSolver.GetTransportDatabase());
    qUi.m_pTablePathE->setText(qSolver.GetTablePath());
    qUi.m_pSchmidtE->setText(TirsaDockOptionalNumberText(qSolver.GetSchmidtValue()));
    qUi.m_pTurbulentSchmidtE->setText(TirsaDockOptionalNumberText(qSolver.GetTurbSchmidtValue()));
    qUi.m_pTabulateCB->setChecked(qSolver.IsCreateTable());
    ShowTabulationFields(qSolver.IsCreateTable());
    // A stored 0 shows as an empty field here; StoreTypedNumber does the reverse and stores 0 for
    // an emptied field.
    qUi.m_pTabulatePMinE->setText(TirsaTabulationText(qSolver.GetDouble("Equillibrium.MinPressure", 0)));
    qUi.m_pTabulatePMaxE->setText(TirsaTabulationText(qSolver.GetDouble("Equillibrium.MaxPressure", 0)));
    qUi.m_pTabulatePNumberOfPointsE->setText(
        TirsaTabulationText(qSolver.GetDouble("Equillibrium.NumberOfPointsPressure", 0)));
    qUi.m_pTabulateTMinE->setText(TirsaTabulationText(qSolver.GetDouble("Equillibrium.MinTemperture", 0)));
    qUi.m_pTabulateTMaxE->setText(TirsaTabulationText(qSolver.GetDouble("Equillibrium.MaxTemperture", 0)));
    qUi.m_pTabulateTNumberOfPointsE->setText(
        TirsaTabulationText(qSolver.GetDouble("Equillibrium.NumberOfPointsTemperture", 0)));
    qUi.m_pMolarFractionsCB->setChecked(qSolver.IsMolar());
    const QVector<int> qDistributions = GetTirsaDistributionTypeValues();
    // setText and setChecked above trigger none of this page's textEdited and clicked slots, but
    // setCurrentIndex does run the currentIndexChanged slot when the index changes, so
    // m_bRefreshing must still be true here. A stored value that the list does not hold gives -1,
    // which leaves the box without a selection.
    qUi.m_pDistributionTypeCB->setCurrentIndex(qDistributions.indexOf(
        int(qSolver.GetInt("Equillibrium.DistributionType", qDistributions.value(0)))));
    m_bRefreshing = bKept;
}

// Switches the number fields and their labels together. Visibility is all that changes: the
// numbers stay in the fields and in the settings, and show again when the box is ticked.
void CTirsaSolverDataDock::ShowTabulationFields(bool bShow)
{
    Ui_CTirsaSolverDataDock& qUi = *m_pUi;
    for (QWidget* pWidget : QList<QWidget*>{qUi.m_pTabulatePMaxE, qUi.m_pTabulatePMinE,
                                            qUi.m_pTabulatePNumberOfPointsE, qUi.m_pTabulateTMaxE,
                                            qUi.m_pTabulateTMinE, qUi.m_pTabulateTNumberOfPointsE,
                                            qUi.m_pTabulatePMinT, qUi.m_pTabulatePMaxT,
                                            qUi.m_pTabulateNumberOfPointsT, qUi.m_pTabulatePressureT,
                                            qUi.m_pTabulateTemperatureT})
        pWidget->setVisible(bShow);
}

// ---------------------------------------------------------------------------
// Models, numbers, check boxes and paths.

void CTirsaSolverDataDock::StoreModel(const char* szKey, const QVector<int>& qValues, int nPosition)
{
    // A position outside the list stands for the first entry, the default.
    const qint64 nDefault = qValues.value(0);
    // With a list of three values, position 2 stores the third one, while -1 (no selection) and 3
    // store the first.
    const qint64 nValue = nPosition >= 0 && nPosition < qValues.size() ? qValues[nPosition] : nDefault;
    StoreInt(szKey, nValue, nDefault);
}

void CTirsaSolverDataDock::on_m_pThermodynamicsModelCB_currentIndexChanged(int nIndex)
{
    StoreModel("Equillibrium.ThermodynamicsModel", GetTirsaThermodynamicsModelValues(), nIndex);
}
void CTirsaSolverDataDock::on_m_pTransportModelCB_currentIndexChanged(int nIndex)
{
    StoreModel("Equillibrium.TransportModel", GetTirsaTransportModelValues(), nIndex);
}
void CTirsaSolverDataDock::on_m_pKineticsModelCB_currentIndexChanged(int nIndex)
{
    StoreModel("Equillibrium.KineticsModel", GetTirsaKineticsModelValues(), nIndex);
}
void CTirsaSolverDataDock::on_m_pDistributionTypeCB_currentIndexChanged(int nIndex)
{
    StoreModel("Equillibrium.DistributionType", GetTirsaDistributionTypeValues(), nIndex);
}
void CTirsaSolverDataDock::on_m_pReverseReactionsCB_currentIndexChanged(int nIndex)
{
    // The fallback 0 is the same one that WriteGasSections uses when it reads this key, where 1
    // selects "gibbs" and every other value "arrhenius".
    StoreListValue("Equillibrium.ReverseReactions", GetTirsaReverseReactionsValues(), nIndex, 0);
}

// Runs on every keystroke, so it has to put up with half-typed text: text that does not parse, or
// a negative number such as -5, stores nothing and leaves the last stored value in force. An empty
// field skips the parsing and stores dDefault, which is why dValue starts with it.
void CTirsaSolverDataDock::StoreTypedNumber(QLineEdit* pEdit, const char* szKey, double dDefault)
{
    if (m_bRefreshing)
        return;
    double dValue = dDefault;
    if (!pEdit->text().isEmpty() && (!ParseFiniteNumber(pEdit->text(), dValue) || dValue < 0))
        return;
    StoreDouble(szKey, dValue, dDefault);
}

void CTirsaSolverDataDock::on_m_pSchmidtE_textEdited()
{
    // Clearing the field stores the marker TirsaDockNotSet. The tabulation fields below use 0 as
    // their unset value instead, so typing 0 there has the same effect as clearing them.
    StoreTypedNumber(m_pUi->m_pSchmidtE, "Equillibrium.SchmidtValue", TirsaDockNotSet);
}
void CTirsaSolverDataDock::on_m_pTurbulentSchmidtE_textEdited()
{
    StoreTypedNumber(m_pUi->m_pTurbulentSchmidtE, "Equillibrium.TurbSchmidtValue", TirsaDockNotSet);
}
void CTirsaSolverDataDock::on_m_pTabulatePMinE_textEdited()
{
    StoreTypedNumber(m_pUi->m_pTabulatePMinE, "Equillibrium.MinPressure", 0);
}
void CTirsaSolverDataDock::on_m_pTabulatePMaxE_textEdited()
{
    StoreTypedNumber(m_pUi->m_pTabulatePMaxE, "Equillibrium.MaxPressure", 0);
}
void CTirsaSolverDataDock::on_m_pTabulatePNumberOfPointsE_textEdited()
{
    StoreTypedNumber(m_pUi->m_pTabulatePNumberOfPointsE, "Equillibrium.NumberOfPointsPressure", 0);
}
void CTirsaSolverDataDock::on_m_pTabulateTMinE_textEdited()
{
    // The key is spelled "Temperture" in the refresh above and in the input writer as well; all
    // places have to change together or the stored number is no longer found.
    StoreTypedNumber(m_pUi->m_pTabulateTMinE, "Equillibrium.MinTemperture", 0);
}
void CTirsaSolverDataDock::on_m_pTabulateTMaxE_textEdited()
{
    StoreTypedNumber(m_pUi->m_pTabulateTMaxE, "Equillibrium.MaxTemperture", 0);
}
void CTirsaSolverDataDock::on_m_pTabulateTNumberOfPointsE_textEdited()
{
    StoreTypedNumber(m_pUi->m_pTabulateTNumberOfPointsE, "Equillibrium.NumberOfPointsTemperture", 0);
}

// Returns true only when the stored value really changed. Without a simulation, or when the box
// already agrees with the settings, no action is started and so no undo step arises.
bool CTirsaSolverDataDock::StoreCheckBox(const char* szKey, bool bChecked)
{
    CTirsaSimulation* pSimulation = FindSimulation();
    if (!pSimulation || pSimulation->GetSolver().GetBool(szKey, false) == bChecked)
        return false;
    pSimulation->startAction();
    pSimulation->GetSolver().SetBool(szKey, bChecked, false);
    pSimulation->endAction(false);
    return true;
}

void CTirsaSolverDataDock::on_m_pTabulateCB_clicked(bool bChecked)
{
    // A true result means that StoreCheckBox has just found the simulation, which is why
    // FindSimulation() is used here without a test. The fields follow the stored value, not the
    // click.
    if (StoreCheckBox("Equillibrium.CreateTable", bChecked))
        ShowTabulationFields(FindSimulation()->GetSolver().IsCreateTable());
}
void CTirsaSolverDataDock::on_m_pMolarFractionsCB_clicked(bool bChecked)
{
    StoreCheckBox("Equillibrium.Molar", bChecked);
}
void CTirsaSolverDataDock::on_m_pKineticsTimeSplitCB_clicked(bool bChecked)
{
    ChangeSettings([bChecked](CTirsaSolver& qSolver) { qSolver.SetBool("Kinetics.TimeSplit", bChecked, false); });
}

void CTirsaSolverDataDock::StorePath(QLineEdit* pEdit, const char* szKey)
{
    // editingFinished also comes when the field merely loses the focus. The modified flag tells
    // real typing apart, and setText in a refresh clears it, so a path that was only displayed is
    // not stored again.
    if (!pEdit->isModified())
        return;
    // The flag is cleared only after a successful change; otherwise the typed path stays marked
    // and the next editingFinished tries again.
    if (ChangeSettings([&](CTirsaSolver& qSolver) { qSolver.SetString(szKey, pEdit->text(), QString()); }))
        pEdit->setModified(false);
}

void CTirsaSolverDataDock::on_m_pThermoDatabaseE_editingFinished()
{
    StorePath(m_pUi->m_pThermoDatabaseE, "Equillibrium.ThermoDatabase");
}
void CTirsaSolverDataDock::on_m_pTransportDatabaseE_editingFinished()
{
    StorePath(m_pUi->m_pTransportDatabaseE, "Equillibrium.TransportDatabase");
}
void CTirsaSolverDataDock::on_m_pReactionDatabaseE_editingFinished()
{
    StorePath(m_pUi->m_pReactionDatabaseE, "Equillibrium.ReactionDatabase");
}
void CTirsaSolverDataDock::on_m_pCanteraDBFileE_editingFinished()
{
    StorePath(m_pUi->m_pCanteraDBFileE, "Equillibrium.CanteraDatabase");
}
void CTirsaSolverDataDock::on_m_pTablePathE_editingFinished()
{
    StorePath(m_pUi->m_pTablePathE, "Equillibrium.TablePath");
}

// fnStore is the field's own editingFinished slot, so a chosen path and a typed one are stored in
// the same way. A cancelled dialog gives an empty path and leaves the field as it was.
void CTirsaSolverDataDock::BrowsePath(QLineEdit* pEdit, const QString& sTitle, const QString& sDirectory,
                                      const QString& sFilter, void (CTirsaSolverDataDock::*fnStore)())
{
    const QString sPath = UserPrompt()->GetOpenFileName(sTitle, FirstDialogDirectory(sDirectory), sFilter);
    if (sPath.isEmpty())
        return;
    pEdit->setText(sPath);
    // Needed after setText, which resets the modified flag; without this line StorePath would
    // return at once and the chosen path would be shown but never stored.
    pEdit->setModified(true);
    (this->*fnStore)();
}

void CTirsaSolverDataDock::on_m_pThermoDatabaseB_clicked()
{
    BrowsePath(m_pUi->m_pThermoDatabaseE, tr("Select Thermo Database Path"), QString(), QString(),
               &CTirsaSolverDataDock::on_m_pThermoDatabaseE_editingFinished);
}
void CTirsaSolverDataDock::on_m_pTransportDatabaseB_clicked()
{
    BrowsePath(m_pUi->m_pTransportDatabaseE, tr("Select Transport Database Path"), QString(), QString(),
               &CTirsaSolverDataDock::on_m_pTransportDatabaseE_editingFinished);
}
void CTirsaSolverDataDock::on_m_pReactionDatabaseB_clicked()
{
    BrowsePath(m_pUi->m_pReactionDatabaseE, tr("Select Reaction Database Path"), QString(), QString(),
               &CTirsaSolverDataDock::on_m_pReactionDatabaseE_editingFinished);
}
void CTirsaSolverDataDock::on_m_pTablePathB_clicked()
{
    BrowsePath(m_pUi->m_pTablePathE, tr("Select Table Path"), QString(), QString(),
               &CTirsaSolverDataDock::on_m_pTablePathE_editingFinished);
}
void CTirsaSolverDataDock::on_m_pCanteraDBFileB_clicked()
{
    BrowsePath(m_pUi->m_pCanteraDBFileE, tr("Select cantera db file"), m_pUi->m_pCanteraDBFileE->text(),
               tr("All Files (*)"), &CTirsaSolverDataDock::on_m_pCanteraDBFileE_editingFinished);
}

// ---------------------------------------------------------------------------
// The components table.

int CTirsaSolverDataDock::ComponentIdOfRow(int nRow) const
{
    // Gives -1 both for a row without a name item and for a name that the component list does not
    // hold, so callers need a single test for a negative id.
    const QTableWidgetItem* pName = m_pUi->m_pComponentsTable->item(nRow, 0);
    return pName ? GetMulvComponentList().indexOf(pName->text()) : -1;
}

void CTirsaSolverDataDock::refreshComponentsTable()
{
    // setItem below raises itemChanged for each cell. With the flag set,
    // on_m_pComponentsTable_itemChanged returns at once and the displayed, rounded fractions are
    // not written back.
    const bool bKept = m_bRefreshing;
    m_bRefreshing = true;
    if (CTirsaSimulation* pSimulation = FindSimulation()) {
        const CTirsaSolver& qSolver = pSimulation->GetSolver();
        const QStringList& qComponents = GetMulvComponentList();
        // Only ids that the list names get a row; others stay stored.
        QVector<qint64> qShown;
        for (qint64 nId : qSolver.GetActiveComponents())
            if (nId < qComponents.size() && qSolver.GetBool(TirsaActiveKey(nId), false))
                qShown << nId;
        CTableWidget* pTable = m_pUi->m_pComponentsTable;
        pTable->setRowCount(qShown.size());
        for (int nRow = 0; nRow < qShown.size(); ++nRow) {
            const qint64 nId = qShown[nRow];
            pTable->setItem(nRow, 0, NewTirsaComponentItem(qComponents[int(nId)], false));
            // Ten significant digits are shown, so a stored third appears as 0.3333333333 while
            // the settings keep the full value. A component without a stored fraction shows 0.
            pTable->setItem(nRow, 1,
                            NewTirsaComponentItem(QString::number(qSolver.GetDouble(TirsaFractionKey(nId), 0), 'g', 10),
                                                  true));
        }
    }
    m_bRefreshing = bKept;
}

void CTirsaSolverDataDock::resetComponentsTable()
{
    CTirsaSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    // Its own undo step when run alone; inside "Set Default" part of that.
    pSimulation->startAction();
    CTirsaSolver& qSolver = pSimulation->GetSolver();
    // Both packs go before the defaults are written, so components outside the default mixture
    // keep neither their flag nor an old fraction. That differs from the remove button, which
    // clears the flag alone.
    qSolver.RemovePack("Equillibrium.ComponentFraction");
    qSolver.RemovePack("Equillibrium.Active");
    for (auto it = m_qDefaultFractions.cbegin(); it != m_qDefaultFractions.cend(); ++it) {
        // A default species the list does not hold is left out.
        const int nId = GetMulvComponentList().indexOf(it.key());
        if (nId < 0)
            continue;
        qSolver.SetDouble(TirsaFractionKey(nId), it.value(), 0);
        qSolver.SetBool(TirsaActiveKey(nId), true, false);
    }
    pSimulation->endAction(false);
    refreshComponentsTable();
}

void CTirsaSolverDataDock::on_m_pSetDefaultFractionB_clicked()
{
    CTirsaSimulation* pSimulation = FindSimulation();
    if (!pSimulation ||
        !UserPrompt()->Question(tr("Reset Fractions"), tr("Would you like to reset the components' fraction?")))
        return;
    // The earlier mixture and fractions come back with one undo.
    pSimulation->startAction();
    pSimulation->GetSolver().RemovePack("Equillibrium.ComponentFraction");
    resetComponentsTable();
    pSimulation->endAction(false);
}

void CTirsaSolverDataDock::on_m_pAddComponentB_clicked()
{
    CTirsaSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    const QStringList& qComponents = GetMulvComponentList();
    const QVector<qint64> qActive = pSimulation->GetSolver().GetActiveComponents();
    // Candidates and names grow in step, so a row of the dialog leads back to an id. With five
    // components of which 0 and 2 are active, the candidates are 1, 3 and 4, and row 1 means id 3.
    QVector<qint64> qCandidates;
    QStringList qNames;
    for (int nId = 0; nId < qComponents.size(); ++nId) {
        if (qActive.contains(nId))
            continue;
        qCandidates << nId;
        qNames << qComponents[nId];
    }
    CListDialog qDialog;
    qDialog.setWindowTitle(tr("Append Components"));
    qDialog.SetColumnCount(1);
    qDialog.SetHeaderLabel(tr("Component"));
    qDialog.SetFilterVisible(true, Qt::CaseSensitive);
    qDialog.SetSelectionMode(QAbstractItemView::ExtendedSelection);
    qDialog.SetColumnTexts(qNames, 0, false);
    if (UserPrompt()->RunDialog(qDialog) != QDialog::Accepted || qDialog.m_qSelectedRowList.isEmpty())
        return;
    // The simulation may have gone while the dialog was open.
    pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    // Adding sets the flag alone. A component that was removed earlier comes back with the
    // fraction still stored for it, and a new one starts at 0.
    pSimulation->startAction();
    for (qint64 nRow : qDialog.m_qSelectedRowList)
        if (nRow >= 0 && nRow < qCandidates.size())
            pSimulation->GetSolver().SetBool(TirsaActiveKey(qCandidates[int(nRow)]), true, false);
    pSimulation->endAction(false);
    refreshComponentsTable();
}

void CTirsaSolverDataDock::on_m_pRemoveComponentB_clicked()
{
    CTirsaSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    // The selection is a list of cells, so a row with both cells selected turns up twice;
    // contains() keeps its id single. The ids are collected before anything changes, because the
    // refresh at the end replaces the items.
    QVector<int> qIds;
    for (QTableWidgetItem* pItem : m_pUi->m_pComponentsTable->selectedItems()) {
        const int nId = ComponentIdOfRow(pItem->row());
        if (nId >= 0 && !qIds.contains(nId))
            qIds << nId;
    }
    if (qIds.isEmpty())
        return;
    pSimulation->startAction();
    for (int nId : qIds)
        pSimulation->GetSolver().SetBool(TirsaActiveKey(nId), false, false);
    pSimulation->endAction(false);
    refreshComponentsTable();
}

void CTirsaSolverDataDock::on_m_pComponentsTable_itemChanged(QTableWidgetItem* pItem)
{
    // Only the fraction column is editable, and the flag keeps out changes made by the code
    // itself, both in a refresh and where this slot puts a text back.
    if (m_bRefreshing || !pItem || pItem->column() != 1)
        return;
    CTirsaSimulation* pSimulation = FindSimulation();
    if (!pSimulation)
        return;
    const int nId = ComponentIdOfRow(pItem->row());
    if (nId < 0)
        return;
    const double dStored = pSimulation->GetSolver().GetDouble(TirsaFractionKey(nId), 0);
    double dValue = 0;
    if (pItem->text().isEmpty() || !ParseFiniteNumber(pItem->text(), dValue) || dValue < 0 || dValue > 1) {
        // Putting the stored fraction back stores nothing: the text would
        // come back here and round the fraction in an undo step of its own.
        // Six decimals unless they would show another number (1e-7 as 0).
        QString sStored = QString::number(dStored, 'f', 6);
        // A stored 0.25 becomes "0.250000", reads back as the same number and is shown that way. A
        // stored third becomes "0.333333", which differs, so the form with ten significant digits
        // is taken.
        if (sStored.toDouble() != dStored)
            sStored = QString::number(dStored, 'g', 10);
        const bool bKept = m_bRefreshing;
        m_bRefreshing = true;
        pItem->setText(sStored);
        m_bRefreshing = bKept;
        return;
    }
    // Typing 0.50 over a stored 0.5 is no change and must not leave an empty undo step.
    if (dValue == dStored)
        return;
    pSimulation->startAction();
    pSimulation->GetSolver().SetDouble(TirsaFractionKey(nId), dValue, 0);
    pSimulation->endAction(false);
}
