#pragma once
// What the "Solver" docks of the unstructured solvers (Tirsa, Grusk) have in
// common: the simulation they show and its refresh guard, the undo bracket
// around every stored setting, the typed numbers and vectors, the Close
// button, and the "Output", "Table" and "Log" pages with their files, the
// settings of the file in the current row and the parameters each file
// receives per scope. A solver's dock gives its form's widgets of those
// pages, its parameter vocabulary and its scope dialog; the page slots are
// connected to the form by name like the dock's own.

#include "core/geometry.h"
#include "mainwindow/dockwidget.h"
#include "mainwindow/mimedatasupplier.h"

#include <QStringList>
#include <QVector>

#include <functional>

class CDataPack;
class CLineEdit;
class CTableWidget;
class CUnsScopeDialog;
class CUnsSimulation;
class ISelectable;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QTableWidgetItem;
struct SUnsParameterVocabulary;

// The widgets both solvers' forms hold under the same names: the steps and
// reference fields and the three file pages.
struct SUnsSolverDockWidgets
{
    QLineEdit* pTimeStepE = nullptr;
    QLineEdit* pSaveDirectoryE = nullptr;
    QLineEdit* pRefLengthE = nullptr;
    QLineEdit* pRefAreaE = nullptr;
    QLineEdit* pRefVelocityE = nullptr;
    QLineEdit* pRefMomentsLengthE = nullptr;
    QLineEdit* pRefMomentsPointE = nullptr;
    CTableWidget* pOutputFilesTable = nullptr;
    CTableWidget* pOutputParametersTable = nullptr;
    CTableWidget* pTableFilesTable = nullptr;
    CTableWidget* pTableParametersTable = nullptr;
    CTableWidget* pLogFilesTable = nullptr;
    CTableWidget* pLogParametersTable = nullptr;
    QTabWidget* pOutputTabWidget = nullptr;
    QTabWidget* pTableTabWidget = nullptr;
    QTabWidget* pLogTabWidget = nullptr;
    QSpinBox* pOutputWriteIntervalE = nullptr;
    QComboBox* pOutputPositionStampCB = nullptr;
    QComboBox* pOutputFileFormatCB = nullptr;
    QSpinBox* pTableWriteIntervalE = nullptr;
    QComboBox* pTablePositionStampCB = nullptr;
    QComboBox* pTableShapeCB = nullptr;
    QComboBox* pTableTypeCB = nullptr;
    // Starting point x, y, z, then end point x, y, z.
    CLineEdit* aPointE[6] = {};
    QLabel* pTableXT = nullptr;
    QLabel* pTableYT = nullptr;
    QLabel* pTableZT = nullptr;
    QLabel* pStartingPointT = nullptr;
    QLabel* pEndPointT = nullptr;
    QLabel* pBCNameT = nullptr;
    QLineEdit* pBCNameE = nullptr;
    QComboBox* pLogWriteIntervalCB = nullptr;
    QComboBox* pLogWriteToTerminalCB = nullptr;

    // The widgets of a form whose members carry these names.
    template<class Ui>
    static SUnsSolverDockWidgets Of(Ui& qUi)
    {
        SUnsSolverDockWidgets s;
        s.pTimeStepE = qUi.m_pTimeStepE;
        s.pSaveDirectoryE = qUi.m_pSaveDirectoryE;
        s.pRefLengthE = qUi.m_pRefLengthE;
        s.pRefAreaE = qUi.m_pRefAreaE;
        s.pRefVelocityE = qUi.m_pRefVelocityE;
        s.pRefMomentsLengthE = qUi.m_pRefMomentsLengthE;
        s.pRefMomentsPointE = qUi.m_pRefMomentsPointE;
        s.pOutputFilesTable = qUi.m_pOutputFilesTable;
        s.pOutputParametersTable = qUi.m_pOutputParametersTable;
        s.pTableFilesTable = qUi.m_pTableFilesTable;
        s.pTableParametersTable = qUi.m_pTableParametersTable;
        s.pLogFilesTable = qUi.m_pLogFilesTable;
        s.pLogParametersTable = qUi.m_pLogParametersTable;
        s.pOutputTabWidget = qUi.m_pOutputTabWidget;
        s.pTableTabWidget = qUi.m_pTableTabWidget;
        s.pLogTabWidget = qUi.m_pLogTabWidget;
        s.pOutputWriteIntervalE = qUi.m_pOutputWriteIntervalE;
        s.pOutputPositionStampCB = qUi.m_pOutputPositionStampCB;
        s.pOutputFileFormatCB = qUi.m_pOutputFileFormatCB;
        s.pTableWriteIntervalE = qUi.m_pTableWriteIntervalE;
        s.pTablePositionStampCB = qUi.m_pTablePositionStampCB;
        s.pTableShapeCB = qUi.m_pTableShapeCB;
        s.pTableTypeCB = qUi.m_pTableTypeCB;
        s.aPointE[0] = qUi.m_pStartingPointXE;
        s.aPointE[1] = qUi.m_pStartingPointYE;
        s.aPointE[2] = qUi.m_pStartingPointZE;
        s.aPointE[3] = qUi.m_pEndPointXE;
        s.aPointE[4] = qUi.m_pEndPointYE;
        s.aPointE[5] = qUi.m_pEndPointZE;
        s.pTableXT = qUi.m_pTableXT;
        s.pTableYT = qUi.m_pTableYT;
        s.pTableZT = qUi.m_pTableZT;
        s.pStartingPointT = qUi.m_pStartingPointT;
        s.pEndPointT = qUi.m_pEndPointT;
        s.pBCNameT = qUi.m_pBCNameT;
        s.pBCNameE = qUi.m_pBCNameE;
        s.pLogWriteIntervalCB = qUi.m_pLogWriteIntervalCB;
        s.pLogWriteToTerminalCB = qUi.m_pLogWriteToTerminalCB;
        return s;
    }
};

class CUnsSolverDataDock : public CDockWidget, public IMimeDataHandler
{
    Q_OBJECT
public:
    // Ids the list tables send with their signals.
    enum TableId_e {
        OutputFilesTable = 0,
        OutputParametersTable = 1,
        LogFilesTable = 2,
        LogParametersTable = 3,
        TableFilesTable = 4,
        TableParametersTable = 5,
        ComponentsTable = 6
    };
    // The three groups of files the solver writes, one page each.
    enum FileGroup_e { OutputGroup = 0, TableGroup = 1, LogGroup = 2 };
    // Item data of a parameters table row's first cell: the position in the
    // file's lists, the keyword and the scope the row was filled from.
    static constexpr int ParameterPositionRole = Qt::UserRole;
    static constexpr int ParameterKeywordRole = Qt::UserRole + 1;
    static constexpr int ParameterScopeRole = Qt::UserRole + 2;
    // The number of a setting that is not set.
    static constexpr double NotSet = 999999.0;

    ~CUnsSolverDataDock() override;

    // Shows the simulation; a hidden dock ignores it, a missing simulation
    // or one of another module closes the dock, the simulation already shown
    // is not refreshed again.
    void SetSimulation(qint64 nSimulationId);
    void SetItem(qint64 nViewId, qint64 nSimulationId) override;
    qint64 GetSimulationId() const { return m_nSimulationId; }
    // Fills every widget from the settings of the simulation shown.
    virtual void RefreshAll() = 0;

    // Drops on the parameter tables change nothing: parameters come from the
    // scope dialog only.
    void DropMimeData(qint64 nTableId, const QMimeData* pData) override;
    void ReceiveMouseClick(const DVector3D&) override {}

    // Three numbers split at sSeparator (empty parts kept), missing ones 0;
    // an empty text gives the not-set triple. False for more than three parts
    // or a part that is no number.
    static bool ParseVectorText(const QString& sText, const QString& sSeparator, DVector3D& dVector);
    // Six significant digits; the optional form shows a not-set number as
    // an empty text, a not-set vector (first component) too.
    static QString NumberText(double dValue);
    static QString OptionalNumberText(double dValue, double dNotSet = NotSet);
    static QString VectorText(const DVector3D& dValue);

    // Files tables, file settings and parameters tables of a page.
    void RefreshOutputFileList() { RefreshFilesTable(OutputGroup); }
    void RefreshTableFileList() { RefreshFilesTable(TableGroup); }
    void RefreshLogFileList() { RefreshFilesTable(LogGroup); }
    void RefreshOutputFileData() { RefreshFileData(OutputGroup); }
    void RefreshLogFileData() { RefreshFileData(LogGroup); }
    void RefreshOutputFileParameters() { RefreshFileParameters(OutputGroup); }
    void RefreshLogFileParameters() { RefreshFileParameters(LogGroup); }

public slots:
    void SlotRefreshAll();
    // A deleted selectable of the simulation shown refreshes the log page's
    // parameters.
    void SlotSelectableDeleted(ISelectable* pSelectable) override;
    // Removes the files or parameters of the selected rows of a list table
    // as one undo step; other tables go to DeleteOtherTableItems.
    void SlotDeleteItem(QList<QTableWidgetItem*> qItems, qlonglong nTableId);
    void on_m_pCloseB_clicked();

    // Steps and reference values (the iteration count and the residual-drop
    // box differ by solver).
    void on_m_pStepsE_valueChanged(int nValue);
    void on_m_pTimeStepE_editingFinished();
    void on_m_pSaveEveryE_valueChanged(int nValue);
    void on_m_pSaveDirectoryE_editingFinished();
    void on_m_pNSResDropE_valueChanged(double dValue);
    void on_m_pRefLengthE_editingFinished();
    void on_m_pRefAreaE_editingFinished();
    void on_m_pRefVelocityE_editingFinished();
    void on_m_pRefMomentsLengthE_editingFinished();
    void on_m_pRefMomentsPointE_editingFinished();

    void on_m_pOutputFilesTable_itemSelectionChanged();
    void on_m_pRemoveOutputFileB_clicked();
    void on_m_pAddOutputFileB_clicked();
    void on_m_pOutputWriteIntervalE_valueChanged(int nValue);
    void on_m_pOutputPositionStampCB_currentIndexChanged(int nIndex);
    void on_m_pOutputFileFormatCB_currentIndexChanged(int nIndex);
    void on_m_pAddOutputParameterB_clicked();
    void on_m_pOutputFilesTable_itemChanged(QTableWidgetItem* pItem);
    void refreshTableFileData();
    void refreshTableFileParameters();
    void on_m_pTableFilesTable_itemSelectionChanged();
    void on_m_pRemoveTableFileB_clicked();
    void on_m_pAddTableFileB_clicked();
    void on_m_pAddTableParameterB_clicked();
    void on_m_pTableWriteIntervalE_valueChanged(int nValue);
    void on_m_pTablePositionStampCB_currentIndexChanged(int nIndex);
    void on_m_pTableShapeCB_currentIndexChanged(int nIndex);
    void on_m_pTableTypeCB_currentIndexChanged(int nIndex);
    void on_m_pBCNameE_textEdited();
    void on_m_pStartingPointXE_textEdited();
    void on_m_pStartingPointYE_textEdited();
    void on_m_pStartingPointZE_textEdited();
    void on_m_pEndPointXE_textEdited();
    void on_m_pEndPointYE_textEdited();
    void on_m_pEndPointZE_textEdited();
    void on_m_pTableFilesTable_itemChanged(QTableWidgetItem* pItem);
    void on_m_pLogFilesTable_itemSelectionChanged();
    void on_m_pRemoveLogFileB_clicked();
    void on_m_pAddLogFileB_clicked();
    void on_m_pLogWriteIntervalCB_currentIndexChanged(int nIndex);
    void on_m_pLogWriteToTerminalCB_currentIndexChanged(int nIndex);
    void on_m_pAddLogParameterB_clicked();
    void on_m_pLogFilesTable_itemChanged(QTableWidgetItem* pItem);

protected:
    // Right dock area, no close-all, editable; shows simulations of the
    // module only.
    CUnsSolverDataDock(qint64 nModuleId, QWidget* pParent);

    // The form's shared widgets; for the file pages: their table ids, the
    // delete signals of the six tables, the first tabs, the hidden BC name;
    // bDropOnTables makes the dock the drop handler of the three parameters
    // tables (else only of the output and log ones).
    void SetSharedWidgets(const SUnsSolverDockWidgets& sWidgets, bool bDropOnTables);
    // Fills the reference-value fields from the settings.
    void RefreshReferenceValues(const CDataPack& qPack);
    // The solver's parameter categories and keyword lists, its table types
    // and output formats (values by combo position), and its scope dialog.
    virtual const SUnsParameterVocabulary& GetParameterVocabulary() const = 0;
    virtual QVector<int> GetTableTypeValues() const = 0;
    virtual QVector<int> GetOutputFormatValues() const = 0;
    virtual CUnsScopeDialog* NewScopeDialog() const = 0;
    // Deletion on a table other than the file pages' (inside the undo step).
    virtual void DeleteOtherTableItems(const QList<QTableWidgetItem*>& qItems, qint64 nTableId);

    // The simulation shown, when it is still open and of the module.
    CUnsSimulation* FindUnsSimulation() const;
    // The storing steps: nothing while refreshing or without a simulation;
    // otherwise fnChange on the settings as one undo step. True when run.
    bool ChangePack(const std::function<void(CDataPack&)>& fnChange);
    void StoreInt(const QString& sKey, qint64 nValue, qint64 nDefault);
    void StoreDouble(const QString& sKey, double dValue, double dDefault);
    void StoreBool(const QString& sKey, bool bValue, bool bDefault);
    void StoreString(const QString& sKey, const QString& sValue);
    // The value at the combo position in the list; position -1 or a value of
    // -1 stores nothing.
    void StoreListValue(const QString& sKey, const QVector<int>& qValues, int nPosition, qint64 nDefault);
    // A typed number, stored only when the user changed the text and it
    // reads as a number (C locale); an empty text stores the default where
    // bEmptyIsDefault, else nothing.
    void StoreEditedNumber(QLineEdit* pEdit, const QString& sKey, double dDefault, bool bEmptyIsDefault);
    // A typed vector (comma-separated, else blank-separated), stored only
    // when the user changed the text; the not-set triple is the default.
    void StoreEditedVector(QLineEdit* pEdit, const QString& sKey);
    // A typed text, stored only when the user changed it; empty is the default.
    void StoreEditedText(QLineEdit* pEdit, const QString& sKey);
    // The residual-drop box: stored (one undo step) only when it differs
    // from the settings, even during a refresh.
    void StoreResidualDrop(bool bChecked, bool bDefault);
    // Empties the file and parameter tables of the output and log pages.
    void ClearFileTables();

    qint64 m_nSimulationId = -1;
    bool m_bRefreshing = false;

private:
    // A page's files table, parameters table and tab widget.
    struct SFilePage
    {
        CTableWidget* pFiles;
        CTableWidget* pParameters;
        QTabWidget* pTabs;
    };
    SFilePage Page(FileGroup_e eGroup) const;
    CTableWidget* FilesTable(FileGroup_e eGroup) const { return Page(eGroup).pFiles; }
    CTableWidget* ParametersTable(FileGroup_e eGroup) const { return Page(eGroup).pParameters; }
    QTabWidget* FileTabWidget(FileGroup_e eGroup) const { return Page(eGroup).pTabs; }
    // The current row of the page's files table when it names a file of the
    // simulation; -1 otherwise.
    int CurrentFile(FileGroup_e eGroup, const CDataPack& qPack) const;
    // "<group>.<id of the file>.<name>".
    QString FileKey(const CDataPack& qPack, FileGroup_e eGroup, int nFile, const QString& sName) const;
    void RefreshFilesTable(FileGroup_e eGroup);
    void FileSelectionChanged(FileGroup_e eGroup);
    void RefreshFileData(FileGroup_e eGroup);
    void RefreshFileParameters(FileGroup_e eGroup);
    void AddFile(FileGroup_e eGroup);
    void RenameFile(FileGroup_e eGroup, QTableWidgetItem* pItem);
    void AddParameters(FileGroup_e eGroup);
    void RemoveParameters(FileGroup_e eGroup, const QVector<int>& qRows);
    void ShowTableType(int nType);
    // "<group>.<id>.<name>" of the page's current file; empty while
    // refreshing, without a simulation or without a current file.
    QString CurrentFileKey(FileGroup_e eGroup, const QString& sName) const;
    // Stores one key of the page's current file.
    void StoreFileInt(FileGroup_e eGroup, const char* szName, qint64 nValue, qint64 nDefault);
    // The same for a choice; -1 (none) stores nothing.
    void StoreFileIndex(FileGroup_e eGroup, const char* szName, int nIndex, qint64 nDefault);
    void StoreTablePoint(int nPoint);

    qint64 m_nModuleId;
    SUnsSolverDockWidgets m_sPages;
};
