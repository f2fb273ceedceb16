// The Tirsa solver dock's form, built on a small stand-in dock that has the
// real dock's object name and records every slot call: every named object
// against a table of its kind, page, layout cell, texts and properties, the
// starting state, the spin boxes' special texts and ranges, the geometry of
// every page, the list tables, the tab chain, connection by name and a second
// retranslateUi.
#include "ui_tirsasolverdatadock.h"

#include "docks/lineedit.h"
#include "mainwindow/tablewidget.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDockWidget>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMetaMethod>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolBox>
#include <QtTest>

#include <memory>

// Stands in for the dock: the form's slots, each noting its name and its
// argument. The signatures are the dock's (a slot on textEdited takes no text).
class CFormTestDock : public QDockWidget
{
    Q_OBJECT
public:
    // Runs parallel to m_qArguments: entry i of both lists belongs to the same slot call. The
    // names are kept in call order, so a test can compare the whole list and catch a missing call,
    // a doubled one or a wrong order at once.
    QStringList m_qCalls;
    // Holds an invalid QVariant where the slot takes no argument, which keeps the two lists the
    // same length. A test that compares arguments therefore has to leave such entries out or
    // expect an invalid value there.
    QVariantList m_qArguments;

    // Appends to both lists in one step, and the slots below record only through here, so the
    // lists cannot drift apart.
    void Note(const char* szSlot, const QVariant& qArgument = QVariant())
    {
        m_qCalls << QString::fromLatin1(szSlot);
        m_qArguments << qArgument;
    }
    // Empties both lists together. The tests call it just before the action they look at, so that
    // calls caused by setting up the form or by an earlier step do not count.
    void Forget()
    {
        m_qCalls.clear();
        m_qArguments.clear();
    }

// The macro stringises the slot's own name, so the recorded text is exactly the method name that
// connection by name looks up. For example ORVIK_NOTE_NONE(on_m_pCloseB_clicked) defines
// on_m_pCloseB_clicked() and records "on_m_pCloseB_clicked". The name is thus written once and
// cannot differ between the method and its record.
#define ORVIK_NOTE_NONE(slot) void slot() { Note(#slot); }
// The parameter type is part of the signature that Qt matches against the signal, so each argument
// type needs a macro of its own. An int slot for currentIndexChanged pairs with
// currentIndexChanged(int).
#define ORVIK_NOTE_INT(slot) void slot(int n) { Note(#slot, n); }
#define ORVIK_NOTE_DOUBLE(slot) void slot(double d) { Note(#slot, d); }
#define ORVIK_NOTE_BOOL(slot) void slot(bool b) { Note(#slot, b); }
// The item pointer is stored as a plain void*, a type QVariant already knows, so QTableWidgetItem*
// needs no metatype declaration. Only the address is kept; nothing here dereferences it, which
// matters because connectionByName emits itemChanged with a null pointer.
#define ORVIK_NOTE_ITEM(slot) void slot(QTableWidgetItem* p) { Note(#slot, QVariant::fromValue(static_cast<void*>(p))); }

public slots:
    // The names follow Qt's pattern on_<object name>_<signal name>, and the methods must stand in
    // a slots section so that moc puts them in the meta-object, where the lookup by name takes
    // place. Renaming an object in the form means renaming its slot here and its entry in
    // FormTable as well, or connectionByName fails for that object.
    ORVIK_NOTE_INT(on_m_pEOSCB_currentIndexChanged)
    ORVIK_NOTE_INT(on_m_pFlowRegimeCB_currentIndexChanged)
    ORVIK_NOTE_INT(on_m_pLowMachCB_currentIndexChanged)
    ORVIK_NOTE_INT(on_m_pFlowEntryCB_currentIndexChanged)
    ORVIK_NOTE_NONE(on_m_pMachE_editingFinished)
    ORVIK_NOTE_NONE(on_m_pVelocityE_editingFinished)
    ORVIK_NOTE_NONE(on_m_pAlphaE_editingFinished)
    ORVIK_NOTE_NONE(on_m_pBetaE_editingFinished)
    ORVIK_NOTE_NONE(on_m_pUE_editingFinished)
    ORVIK_NOTE_NONE(on_m_pVE_editingFinished)
    ORVIK_NOTE_NONE(on_m_pWE_editingFinished)
    ORVIK_NOTE_NONE(on_m_pPressureE_editingFinished)
    ORVIK_NOTE_NONE(on_m_pTemperatureE_editingFinished)
    ORVIK_NOTE_NONE(on_m_pHeightE_editingFinished)
    ORVIK_NOTE_INT(on_m_pAtmosphereE_valueChanged)
    ORVIK_NOTE_NONE(on_m_pPressureCB_clicked)
    ORVIK_NOTE_NONE(on_m_pISACB_clicked)
    ORVIK_NOTE_INT(on_m_pTimeMarchingCB_currentIndexChanged)
    ORVIK_NOTE_INT(on_m_pMethodCB_currentIndexChanged)
    ORVIK_NOTE_INT(on_m_pImplicitMultiStageCB_currentIndexChanged)
    ORVIK_NOTE_INT(on_m_pSpatialOrderCB_currentIndexChanged)
    ORVIK_NOTE_INT(on_m_pLimiterCB_currentIndexChanged)
    ORVIK_NOTE_NONE(on_m_pLimiterParameterE_editingFinished)
    ORVIK_NOTE_INT(on_m_pConvectionFluxCB_currentIndexChanged)
    ORVIK_NOTE_INT(on_m_pConvectionJacobianCB_currentIndexChanged)
    ORVIK_NOTE_INT(on_m_pCellGradientEstimationCB_currentIndexChanged)
    ORVIK_NOTE_INT(on_m_pFaceGradientEstimationCB_currentIndexChanged)
    ORVIK_NOTE_DOUBLE(on_m_pUnderRelaxationE_valueChanged)
    ORVIK_NOTE_INT(on_m_pSweepsE_valueChanged)
    ORVIK_NOTE_INT(on_m_pTurbModelCB_currentIndexChanged)
    ORVIK_NOTE_INT(on_m_pWallFuncCB_currentIndexChanged)
    ORVIK_NOTE_INT(on_m_pTurbOrderCB_currentIndexChanged)
    ORVIK_NOTE_NONE(on_m_pTurbViscosityE_editingFinished)
    ORVIK_NOTE_INT(on_m_pTurbIntensityE_valueChanged)
    ORVIK_NOTE_INT(on_m_pStepsE_valueChanged)
    ORVIK_NOTE_INT(on_m_pSaveEveryE_valueChanged)
    ORVIK_NOTE_NONE(on_m_pSaveDirectoryE_editingFinished)
    ORVIK_NOTE_BOOL(on_m_pNSResDropT_clicked)
    ORVIK_NOTE_DOUBLE(on_m_pNSResDropE_valueChanged)
    ORVIK_NOTE_INT(on_m_pCFLPresetCB_currentIndexChanged)
    ORVIK_NOTE_NONE(on_m_pInitialMFCFLE_editingFinished)
    ORVIK_NOTE_NONE(on_m_pFinalMFCFLE_editingFinished)
    ORVIK_NOTE_INT(on_m_pMFCFLGrowthMethodCB_currentIndexChanged)
    ORVIK_NOTE_INT(on_m_pMFCFLGrowthStepsE_valueChanged)
    ORVIK_NOTE_NONE(on_m_pInitialTurbCFLE_editingFinished)
    ORVIK_NOTE_NONE(on_m_pFinalTurbCFLE_editingFinished)
    ORVIK_NOTE_INT(on_m_pTurbCFLGrowthMethodCB_currentIndexChanged)
    ORVIK_NOTE_INT(on_m_pTurbCFLGrowthStepsE_valueChanged)
    ORVIK_NOTE_INT(on_m_pTimeStepReductionE_valueChanged)
    ORVIK_NOTE_INT(on_m_pThermodynamicsModelCB_currentIndexChanged)
    ORVIK_NOTE_INT(on_m_pTransportModelCB_currentIndexChanged)
    ORVIK_NOTE_INT(on_m_pKineticsModelCB_currentIndexChanged)
    ORVIK_NOTE_NONE(on_m_pSchmidtE_textEdited)
    ORVIK_NOTE_NONE(on_m_pTurbulentSchmidtE_textEdited)
    ORVIK_NOTE_NONE(on_m_pTransportDatabaseB_clicked)
    ORVIK_NOTE_NONE(on_m_pTransportDatabaseE_editingFinished)
    ORVIK_NOTE_NONE(on_m_pThermoDatabaseB_clicked)
    ORVIK_NOTE_NONE(on_m_pThermoDatabaseE_editingFinished)
    ORVIK_NOTE_NONE(on_m_pReactionDatabaseB_clicked)
    ORVIK_NOTE_NONE(on_m_pReactionDatabaseE_editingFinished)
    ORVIK_NOTE_NONE(on_m_pCanteraDBFileB_clicked)
    ORVIK_NOTE_NONE(on_m_pCanteraDBFileE_editingFinished)
    ORVIK_NOTE_NONE(on_m_pTablePathB_clicked)
    ORVIK_NOTE_NONE(on_m_pTablePathE_editingFinished)
    ORVIK_NOTE_BOOL(on_m_pTabulateCB_clicked)
    ORVIK_NOTE_INT(on_m_pDistributionTypeCB_currentIndexChanged)
    ORVIK_NOTE_NONE(on_m_pTabulatePMinE_textEdited)
    ORVIK_NOTE_NONE(on_m_pTabulatePMaxE_textEdited)
    ORVIK_NOTE_NONE(on_m_pTabulatePNumberOfPointsE_textEdited)
    ORVIK_NOTE_NONE(on_m_pTabulateTMinE_textEdited)
    ORVIK_NOTE_NONE(on_m_pTabulateTMaxE_textEdited)
    ORVIK_NOTE_NONE(on_m_pTabulateTNumberOfPointsE_textEdited)
    ORVIK_NOTE_BOOL(on_m_pMolarFractionsCB_clicked)
    ORVIK_NOTE_BOOL(on_m_pKineticsTimeSplitCB_clicked)
    ORVIK_NOTE_INT(on_m_pReverseReactionsCB_currentIndexChanged)
    ORVIK_NOTE_NONE(on_m_pSetDefaultFractionB_clicked)
    ORVIK_NOTE_NONE(on_m_pRemoveComponentB_clicked)
    ORVIK_NOTE_NONE(on_m_pAddComponentB_clicked)
    ORVIK_NOTE_ITEM(on_m_pComponentsTable_itemChanged)
    ORVIK_NOTE_NONE(on_m_pOutputFilesTable_itemSelectionChanged)
    ORVIK_NOTE_NONE(on_m_pRemoveOutputFileB_clicked)
    ORVIK_NOTE_NONE(on_m_pAddOutputFileB_clicked)
    ORVIK_NOTE_INT(on_m_pOutputWriteIntervalE_valueChanged)
    ORVIK_NOTE_INT(on_m_pOutputPositionStampCB_currentIndexChanged)
    ORVIK_NOTE_INT(on_m_pOutputFileFormatCB_currentIndexChanged)
    ORVIK_NOTE_NONE(on_m_pAddOutputParameterB_clicked)
    ORVIK_NOTE_NONE(on_m_pTableFilesTable_itemSelectionChanged)
    ORVIK_NOTE_NONE(on_m_pRemoveTableFileB_clicked)
    ORVIK_NOTE_NONE(on_m_pAddTableFileB_clicked)
    ORVIK_NOTE_NONE(on_m_pAddTableParameterB_clicked)
    ORVIK_NOTE_INT(on_m_pTableWriteIntervalE_valueChanged)
    ORVIK_NOTE_INT(on_m_pTablePositionStampCB_currentIndexChanged)
    ORVIK_NOTE_INT(on_m_pTableShapeCB_currentIndexChanged)
    ORVIK_NOTE_INT(on_m_pTableTypeCB_currentIndexChanged)
    ORVIK_NOTE_NONE(on_m_pBCNameE_textEdited)
    ORVIK_NOTE_NONE(on_m_pStartingPointXE_textEdited)
    ORVIK_NOTE_NONE(on_m_pStartingPointYE_textEdited)
    ORVIK_NOTE_NONE(on_m_pStartingPointZE_textEdited)
    ORVIK_NOTE_NONE(on_m_pEndPointXE_textEdited)
    ORVIK_NOTE_NONE(on_m_pEndPointYE_textEdited)
    ORVIK_NOTE_NONE(on_m_pEndPointZE_textEdited)
    ORVIK_NOTE_ITEM(on_m_pTableFilesTable_itemChanged)
    ORVIK_NOTE_NONE(on_m_pLogFilesTable_itemSelectionChanged)
    ORVIK_NOTE_NONE(on_m_pRemoveLogFileB_clicked)
    ORVIK_NOTE_NONE(on_m_pAddLogFileB_clicked)
    ORVIK_NOTE_INT(on_m_pLogWriteIntervalCB_currentIndexChanged)
    ORVIK_NOTE_NONE(on_m_pAddLogParameterB_clicked)
    ORVIK_NOTE_NONE(on_m_pRefLengthE_editingFinished)
    ORVIK_NOTE_NONE(on_m_pRefMomentsPointE_editingFinished)
    ORVIK_NOTE_NONE(on_m_pRefAreaE_editingFinished)
    ORVIK_NOTE_NONE(on_m_pRefVelocityE_editingFinished)
    ORVIK_NOTE_NONE(on_m_pRefMomentsLengthE_editingFinished)
    ORVIK_NOTE_NONE(on_m_pCloseB_clicked)
    ORVIK_NOTE_ITEM(on_m_pOutputFilesTable_itemChanged)
    ORVIK_NOTE_ITEM(on_m_pLogFilesTable_itemChanged)
    ORVIK_NOTE_INT(on_m_pLogWriteToTerminalCB_currentIndexChanged)
    ORVIK_NOTE_INT(on_m_pIterationE_valueChanged)
    ORVIK_NOTE_NONE(on_m_pTimeStepE_editingFinished)
    ORVIK_NOTE_NONE(on_m_pExternalAccelerationXE_editingFinished)
    ORVIK_NOTE_NONE(on_m_pExternalAccelerationYE_editingFinished)
    ORVIK_NOTE_NONE(on_m_pExternalAccelerationZE_editingFinished)
    ORVIK_NOTE_INT(on_m_pWallDistanceEstimationCB_currentIndexChanged)
    ORVIK_NOTE_INT(on_m_pExplicitMultiStageCB_currentIndexChanged)

#undef ORVIK_NOTE_NONE
#undef ORVIK_NOTE_INT
#undef ORVIK_NOTE_DOUBLE
#undef ORVIK_NOTE_BOOL
#undef ORVIK_NOTE_ITEM
};

namespace {

// One named object of the form. A grid cell has a row; an item of a box
// layout has row -1 and its index as column; no layout at all leaves the
// layout name empty. Pages are the tool-box indexes, -1 for the frame.
struct SFormObject
{
    // Serves three ends: the object name to look up in the built form, the row name in the test
    // output, and the middle part of the expected slot name. It should therefore be unique in the
    // table.
    const char* szName;
    // Compared with className() of the object's own meta-object, so a subclass does not pass for
    // its base. A plain QLineEdit in the place of a CLineEdit fails, and so does the reverse.
    const char* szClass;
    // For a layout this is the page of the widget it lays out, since a layout is not itself inside
    // the tool box's widget tree.
    int nPage;
    const char* szLayout;
    // Compared only when szLayout is not empty. Entries without a layout carry -1 for both row and
    // column by convention.
    int nRow;
    int nColumn;
    // The spans are compared only for grid cells, that is when nRow is 0 or more. In a box layout
    // they have no meaning.
    int nRowSpan;
    int nColumnSpan;
    // An empty string is not the same as nullptr here: it demands that the object shows no text,
    // as for the buttons drawn with an icon only. A non-null text also switches on the check of
    // the bold font.
    const char* szText;    // nullptr: the object has no text to compare
    const char* szHandles; // the signals the dock handles, blank-separated
    // A plain key is the name of a Qt property and is read with property(). A key beginning with #
    // is no property; it names a value worked out in ActualValue or, for #icon, in the test
    // itself. Properties left out of the map are not checked.
    QVariantMap qProperties;
};

const QString s_sDefault = QStringLiteral("Default");

// The properties come before the column span, so a label that spans columns but has no properties
// must pass {} first, as in Label("m_pCFLPresetT", ..., {}, 2). The row span is fixed at 1, and
// the empty handles mean that no signal of a label may reach a slot.
SFormObject Label(const char* szName, int nPage, const char* szLayout, int nRow, int nColumn, const char* szText,
                  QVariantMap qProperties = {}, int nColumnSpan = 1)
{
    return {szName, "QLabel", nPage, szLayout, nRow, nColumn, 1, nColumnSpan, szText, "", qProperties};
}

// Text is nullptr, so neither the text nor the bold font is compared for these objects; what they
// show is checked through the properties instead. Passing "" for the handles is a demand of its
// own: connectionByName then expects that nothing the object emits reaches the dock.
SFormObject Editor(const char* szName, const char* szClass, int nPage, const char* szLayout, int nRow, int nColumn,
                   const char* szHandles, QVariantMap qProperties = {}, int nColumnSpan = 1)
{
    return {szName, szClass, nPage, szLayout, nRow, nColumn, 1, nColumnSpan, nullptr, szHandles, qProperties};
}

// Used for layouts and also for plain containers such as pages and the tool box, so the class name
// has to be given. Nothing but kind, page and cell is compared for these entries. With "" as the
// layout name the cell is skipped too, and the two -1 values are just fillers.
SFormObject Layout(const char* szName, const char* szClass, int nPage, const char* szLayout, int nRow, int nColumn,
                   int nColumnSpan = 1)
{
    return {szName, szClass, nPage, szLayout, nRow, nColumn, 1, nColumnSpan, nullptr, "", {}};
}

// The cell is always one row by one column. An icon button passes "" as its text, which makes the
// test confirm that the button has no caption beside its icon.
SFormObject Button(const char* szName, int nPage, const char* szLayout, int nRow, int nColumn, const char* szText,
                   const char* szHandles, QVariantMap qProperties = {})
{
    return {szName, "QPushButton", nPage, szLayout, nRow, nColumn, 1, 1, szText, szHandles, qProperties};
}

// Buttons drawn with an icon only; the three narrow kinds are 28 wide.
QVariantMap IconButton(const char* szIcon, bool bNarrow, const char* szToolTip = "", const char* szStatusTip = "")
{
    // The tips are put in the map even when they are empty, so a button that gained an unexpected
    // tool tip or status tip fails as well. The strings are turned into QString because the
    // comparison in objectsMatchTheTables chooses its branch by the type of the expected value.
    QVariantMap q{{"#icon", QString(szIcon)}, {"toolTip", QString(szToolTip)}, {"statusTip", QString(szStatusTip)}};
    // Equal minimum and maximum widths pin the button at 28 whatever its layout offers. The
    // geometry test recognises the narrow buttons by that maximum width and counts them, so adding
    // or removing one here goes with a change of the count there. The wide kind is told apart by
    // being flat instead.
    if (bNarrow) {
        q.insert("minimumWidth", 28);
        q.insert("maximumWidth", 28);
    } else {
        q.insert("flat", true);
    }
    return q;
}
QVariantMap Minus(const char* szTip) { return IconButton(":/Icons/201-minus.png", true, szTip); }
QVariantMap Plus(const char* szTip) { return IconButton(":/Icons/200-add.png", true, szTip); }
// The text goes into the status tip, not the tool tip, unlike Minus and Plus. The tool tip is then
// expected to be empty.
QVariantMap ParameterButton(const char* szStatusTip)
{
    return IconButton(":/Icons/preferences.png", true, "", szStatusTip);
}
QVariantMap BrowseButton() { return IconButton(":/Icons/Browse.png", false); }

// Real edits take one number, vector edits three.
QVariantMap Real(bool bClear = false, const char* szPlaceholder = "")
{
    // The #kind value is the code that ValueKind returns, not a count of numbers: 2 stands for an
    // edit that accepts one number and refuses three. Both defaults are compared too, so Real()
    // demands that the clear button is off and that there is no placeholder.
    return {{"#kind", 2}, {"clearButtonEnabled", bClear}, {"placeholderText", QString(szPlaceholder)}};
}
// Here #kind is 3, the code for an edit that accepts three numbers but not one.
QVariantMap Vector() { return {{"#kind", 3}, {"clearButtonEnabled", true}, {"placeholderText", s_sDefault}}; }
QVariantMap Text(bool bClear = false, const char* szPlaceholder = "")
{
    return {{"clearButtonEnabled", bClear}, {"placeholderText", QString(szPlaceholder)}};
}
// The list is compared as a whole, so the entries, their number and their order all count. Order
// matters because the slots receive the index and not the text.
QVariantMap Items(const QStringList& qItems) { return {{"#items", qItems}}; }
QVariantMap Spin(int nMinimum, int nMaximum, int nValue)
{
    // All four values are ints, so they are compared through toInt(). A spin box with a prefix, a
    // suffix or a special text spells out its own map in the table instead.
    return {{"minimum", nMinimum}, {"maximum", nMaximum}, {"value", nValue}, {"singleStep", 1}};
}
// The test looks only for the presence of the #bold key when it compares the font of an object
// with text. A map holding {"#bold", false} would thus still demand a bold font in that check, so
// a label that is not bold must leave the key out.
const QVariantMap s_qBold{{"#bold", true}};
// An empty list is a real expectation: the combo box has to come out of setupUi without entries.
// frameAndStartingState counts these boxes, so using this map for one more combo box changes the
// count there.
const QVariantMap s_qEmpty{{"#items", QStringList()}};
// Built once through Spin when the program starts. Both Spin and this constant stand before
// FormTable, which reads the constant only when a test calls it, so it is ready by then.
const QVariantMap s_qWriteInterval = Spin(1, 1000000, 1);

QVariantMap FileList(const char* szHeader, int nSelection)
{
    // The selection mode is a parameter because the lists differ: output and table files use
    // SingleSelection, log files ExtendedSelection. listTablesSelectAndRefuseEditing checks the
    // same difference with real clicks.
    return {{"#headers", QStringList{szHeader}}, {"#selectionMode", nSelection}, {"#stretchLast", true}};
}
QVariantMap ParameterTable()
{
    // Together these values describe a table that takes rows by dropping but neither edits them
    // nor lets them be dragged away. The enums are cast to int so that they fit a QVariant and are
    // compared as numbers.
    return {{"#headers", QStringList{"Scope", "Parameter", "Description"}},
            {"#editTriggers", int(QAbstractItemView::NoEditTriggers)},
            {"#dragDropMode", int(QAbstractItemView::DropOnly)},
            {"acceptDrops", true},
            {"dragEnabled", false},
            {"#selectionBehavior", int(QAbstractItemView::SelectRows)},
            {"#stretchLast", true}};
}

// Builds the whole table anew on every call, always with the same content in the same order.
// objectsMatchTheTables relies on this: its data function hands over only an index, and the test
// looks that index up in a second table. The other tests take the names, classes and handled
// signals from here, so a new object of the form needs one entry here to be covered by them.
QVector<SFormObject> FormTable()
{
    // Shared by the two growth method boxes of the CFL page, so the mean flow and turbulence
    // entries cannot come to differ in the table.
    const QStringList qGrowth{"Linear", "Exponential", "Tangential"};
    // Shared by the position stamp boxes of the output and table pages.
    const QStringList qStamps{"Sequential", "Overwrite"};
    // The alignment is compared exactly, as a number. AlignHCenter alone therefore differs from
    // AlignCenter, which adds the vertical part, and one label of the table page expects the
    // latter.
    const int nHCenter = int(Qt::AlignHCenter);
    // Entries are grouped by page index. Those written with bare braces are radio buttons and
    // check boxes: they need a class, a text and handles at the same time, which no helper offers.
    // Their values follow the field order of SFormObject, so moving a field there would silently
    // shift them. For example m_pNSResDropT gives row 6, column 0, row span 1 and column span 2.
    return {
        // The frame.
        Layout("dockWidgetContents", "QWidget", -1, "", -1, -1),
        Layout("gridLayout_2", "QGridLayout", -1, "", -1, -1),
        Layout("m_pToolBox", "QToolBox", -1, "gridLayout_2", 0, 0),
        Layout("gridLayout", "QGridLayout", -1, "gridLayout_2", 1, 0),
        Button("m_pCloseB", -1, "gridLayout", 0, 1, "Close", "clicked()"),

        // 0: Flow Condition.
        Layout("m_pFlowConditionPage", "QWidget", 0, "", -1, -1),
        Layout("gridLayout_5", "QGridLayout", 0, "", -1, -1),
        Layout("gridLayout_4", "QGridLayout", 0, "gridLayout_5", 0, 0),
        Label("m_pFlowEntryT", 0, "gridLayout_4", 0, 0, "Enter:", s_qBold, 2),
        Editor("m_pFlowEntryCB", "QComboBox", 0, "gridLayout_4", 0, 2, "currentIndexChanged(int)",
               Items({"Mach", "Velocity TAS", "Velocity CAS", "UVW"})),
        Label("m_pMachT", 0, "gridLayout_4", 1, 1, "Mach"),
        Editor("m_pMachE", "CLineEdit", 0, "gridLayout_4", 1, 2, "editingFinished()", Real()),
        Label("m_pVelocityT", 0, "gridLayout_4", 2, 1, "Velocity [m/sec]"),
        Editor("m_pVelocityE", "CLineEdit", 0, "gridLayout_4", 2, 2, "editingFinished()", Real()),
        Label("m_pAlphaT", 0, "gridLayout_4", 3, 1, "Alpha [deg]"),
        Editor("m_pAlphaE", "CLineEdit", 0, "gridLayout_4", 3, 2, "editingFinished()", Real()),
        Label("m_pBetaT", 0, "gridLayout_4", 4, 1, "Beta [deg]"),
        Editor("m_pBetaE", "CLineEdit", 0, "gridLayout_4", 4, 2, "editingFinished()", Real()),
        Label("m_pUT", 0, "gridLayout_4", 5, 1, "U [m/sec]"),
        Editor("m_pUE", "CLineEdit", 0, "gridLayout_4", 5, 2, "editingFinished()", Real()),
        Label("m_pVT", 0, "gridLayout_4", 6, 1, "V [m/sec]"),
        Editor("m_pVE", "CLineEdit", 0, "gridLayout_4", 6, 2, "editingFinished()", Real()),
        Label("m_pWT", 0, "gridLayout_4", 7, 1, "W [m/sec]"),
        Editor("m_pWE", "CLineEdit", 0, "gridLayout_4", 7, 2, "editingFinished()", Real()),
        {"m_pPressureCB", "QRadioButton", 0, "gridLayout_4", 8, 0, 1, 1, "", "clicked()", {{"checked", false}}},
        Label("m_pPressureT", 0, "gridLayout_4", 8, 1, "Pressure [Pa]"),
        Editor("m_pPressureE", "CLineEdit", 0, "gridLayout_4", 8, 2, "editingFinished()", Real()),
        Label("m_pTemperatureT", 0, "gridLayout_4", 9, 1, "Temperature [K]"),
        Editor("m_pTemperatureE", "CLineEdit", 0, "gridLayout_4", 9, 2, "editingFinished()", Real()),
        {"m_pISACB", "QRadioButton", 0, "gridLayout_4", 10, 0, 1, 1, "", "clicked()", {{"checked", false}}},
        Label("m_pHeightT", 0, "gridLayout_4", 10, 1, "Height [m]"),
        Editor("m_pHeightE", "CLineEdit", 0, "gridLayout_4", 10, 2, "editingFinished()", Real()),
        Label("m_pAtmosphereT", 0, "gridLayout_4", 11, 1, "Atmosphere"),
        Editor("m_pAtmosphereE", "QSpinBox", 0, "gridLayout_4", 11, 2, "valueChanged(int)",
               {{"minimum", -100}, {"maximum", 100}, {"value", 15}, {"prefix", "ISA "},
                {"suffix", QString::fromUtf8("\u00b0")}}),

        // 1: Physical Model.
        Layout("m_pPhysicalModelPage", "QWidget", 1, "", -1, -1),
        Layout("gridLayout_6", "QGridLayout", 1, "", -1, -1),
        Label("m_pEOST", 1, "gridLayout_6", 0, 0, "Equation Of State"),
        Editor("m_pEOSCB", "QComboBox", 1, "gridLayout_6", 0, 1, "currentIndexChanged(int)", s_qEmpty),
        Label("m_pFlowRegimeT", 1, "gridLayout_6", 1, 0, "Flow Regime"),
        Editor("m_pFlowRegimeCB", "QComboBox", 1, "gridLayout_6", 1, 1, "currentIndexChanged(int)",
               Items({"Inviscid", "Laminar", "Turbulent"})),
        Label("m_pLowMachT", 1, "gridLayout_6", 2, 0, "Low Mach"),
        Editor("m_pLowMachCB", "QComboBox", 1, "gridLayout_6", 2, 1, "currentIndexChanged(int)", Items({"No", "Yes"})),
        Layout("horizontalLayout", "QHBoxLayout", 1, "gridLayout_6", 3, 0, 2),
        Label("m_pExternalAccelerationT", 1, "horizontalLayout", -1, 0, "External Acceleration (body force) [m/s^2]"),
        Layout("verticalLayout_X", "QVBoxLayout", 1, "horizontalLayout", -1, 1),
        Layout("verticalLayout_Y", "QVBoxLayout", 1, "horizontalLayout", -1, 2),
        Layout("verticalLayout_Z", "QVBoxLayout", 1, "horizontalLayout", -1, 3),
        Label("m_pExternalAccelerationXT", 1, "verticalLayout_X", -1, 0, "X", {{"#alignment", nHCenter}}),
        Label("m_pExternalAccelerationYT", 1, "verticalLayout_Y", -1, 0, "Y", {{"#alignment", nHCenter}}),
        Label("m_pExternalAccelerationZT", 1, "verticalLayout_Z", -1, 0, "Z", {{"#alignment", nHCenter}}),
        Editor("m_pExternalAccelerationXE", "QLineEdit", 1, "verticalLayout_X", -1, 1, "editingFinished()",
               Text(false, "Default")),
        Editor("m_pExternalAccelerationYE", "QLineEdit", 1, "verticalLayout_Y", -1, 1, "editingFinished()",
               Text(false, "Default")),
        Editor("m_pExternalAccelerationZE", "QLineEdit", 1, "verticalLayout_Z", -1, 1, "editingFinished()",
               Text(false, "Default")),

        // 2: Numerical Scheme.
        Layout("m_pNumericalSchemePage", "QWidget", 2, "", -1, -1),
        Layout("gridLayout_7", "QGridLayout", 2, "", -1, -1),
        Label("m_pTimeMarchingT", 2, "gridLayout_7", 0, 0, "Time Marching"),
        Editor("m_pTimeMarchingCB", "QComboBox", 2, "gridLayout_7", 0, 1, "currentIndexChanged(int)", s_qEmpty),
        Label("m_pMethodT", 2, "gridLayout_7", 1, 0, "Method"),
        Editor("m_pMethodCB", "QComboBox", 2, "gridLayout_7", 1, 1, "currentIndexChanged(int)", s_qEmpty),
        Label("m_pImplicitMultiStageT", 2, "gridLayout_7", 2, 0, "Implicit Multi-Stage"),
        Editor("m_pImplicitMultiStageCB", "QComboBox", 2, "gridLayout_7", 2, 1, "currentIndexChanged(int)", s_qEmpty),
        Label("m_pExplicitMultiStageT", 2, "gridLayout_7", 3, 0, "explicit Multi-Stage"),
        Editor("m_pExplicitMultiStageCB", "QComboBox", 2, "gridLayout_7", 3, 1, "currentIndexChanged(int)", s_qEmpty),
        Label("m_pSpatialOrderT", 2, "gridLayout_7", 4, 0, "Spatial Order"),
        Editor("m_pSpatialOrderCB", "QComboBox", 2, "gridLayout_7", 4, 1, "currentIndexChanged(int)", s_qEmpty),
        Label("m_pLimiterT", 2, "gridLayout_7", 5, 0, "Limiter"),
        Editor("m_pLimiterCB", "QComboBox", 2, "gridLayout_7", 5, 1, "currentIndexChanged(int)", s_qEmpty),
        Label("m_pLimiterParameterT", 2, "gridLayout_7", 6, 0, "Limiter Parameter"),
        Editor("m_pLimiterParameterE", "CLineEdit", 2, "gridLayout_7", 6, 1, "editingFinished()",
               Real(true, "Default")),
        Label("m_pConvectionFluxT", 2, "gridLayout_7", 7, 0, "Convection Flux"),
        Editor("m_pConvectionFluxCB", "QComboBox", 2, "gridLayout_7", 7, 1, "currentIndexChanged(int)", s_qEmpty),
        Label("m_pConvectionJacobianT", 2, "gridLayout_7", 8, 0, "Convection Jacobian"),
        Editor("m_pConvectionJacobianCB", "QComboBox", 2, "gridLayout_7", 8, 1, "currentIndexChanged(int)", s_qEmpty),
        Label("m_pCellGradientEstimationT", 2, "gridLayout_7", 9, 0, "Cell Gradient Estimation"),
        Editor("m_pCellGradientEstimationCB", "QComboBox", 2, "gridLayout_7", 9, 1, "currentIndexChanged(int)",
               s_qEmpty),
        Label("m_pFaceGradientEstimationT", 2, "gridLayout_7", 10, 0, "Face Gradient Estimation"),
        Editor("m_pFaceGradientEstimationCB", "QComboBox", 2, "gridLayout_7", 10, 1, "currentIndexChanged(int)",
               s_qEmpty),
        Label("m_pUnderRelaxationT", 2, "gridLayout_7", 11, 0, "Relaxation"),
        Editor("m_pUnderRelaxationE", "QDoubleSpinBox", 2, "gridLayout_7", 11, 1, "valueChanged(double)",
               {{"minimum", 0.0}, {"maximum", 1.0}, {"singleStep", 0.1}, {"decimals", 2}, {"value", 0.0},
                {"specialValueText", s_sDefault}}),
        Label("m_pSweepsT", 2, "gridLayout_7", 12, 0, "Sweeps"),
        Editor("m_pSweepsE", "QSpinBox", 2, "gridLayout_7", 12, 1, "valueChanged(int)",
               {{"minimum", 0}, {"maximum", 100}, {"value", 0}, {"specialValueText", s_sDefault}}),
        Label("m_pWallDistanceEstimationT", 2, "gridLayout_7", 13, 0, " Wall Distance Estimation"),
        Editor("m_pWallDistanceEstimationCB", "QComboBox", 2, "gridLayout_7", 13, 1, "currentIndexChanged(int)",
               s_qEmpty),

        // 3: Turbulence Model.
        Layout("m_pTurbulenceModelPage", "QWidget", 3, "", -1, -1),
        Layout("gridLayout_8", "QGridLayout", 3, "", -1, -1),
        Label("m_pTurbModelT", 3, "gridLayout_8", 0, 0, "Turbulence Model"),
        Editor("m_pTurbModelCB", "QComboBox", 3, "gridLayout_8", 0, 1, "currentIndexChanged(int)", s_qEmpty),
        Label("m_pWallFuncT", 3, "gridLayout_8", 1, 0, "Wall Function"),
        Editor("m_pWallFuncCB", "QComboBox", 3, "gridLayout_8", 1, 1, "currentIndexChanged(int)", s_qEmpty),
        Label("m_pTurbOrderT", 3, "gridLayout_8", 2, 0, "Turbulence Order"),
        Editor("m_pTurbOrderCB", "QComboBox", 3, "gridLayout_8", 2, 1, "currentIndexChanged(int)", s_qEmpty),
        Label("m_pTurbViscosityT", 3, "gridLayout_8", 3, 0, "Turbulence Viscosity Ratio"),
        Editor("m_pTurbViscosityE", "CLineEdit", 3, "gridLayout_8", 3, 1, "editingFinished()", Real(true, "Default")),
        Label("m_pTurbIntensityT", 3, "gridLayout_8", 4, 0, "Turbulence Intensity"),
        Editor("m_pTurbIntensityE", "QSpinBox", 3, "gridLayout_8", 4, 1, "valueChanged(int)",
               {{"minimum", -1}, {"maximum", 100}, {"value", -1}, {"specialValueText", s_sDefault}, {"suffix", "%"}}),

        // 4: Steps && Iterations.
        Layout("m_pStepsAndIterationsPage", "QWidget", 4, "", -1, -1),
        Layout("gridLayout_3", "QGridLayout", 4, "", -1, -1),
        Label("m_pStepsT", 4, "gridLayout_3", 0, 0, "Steps"),
        Editor("m_pStepsE", "QSpinBox", 4, "gridLayout_3", 0, 1, "valueChanged(int)", Spin(1, 1000000, 1)),
        Label("m_pTimeStepT", 4, "gridLayout_3", 1, 0, "Time Step"),
        Editor("m_pTimeStepE", "CLineEdit", 4, "gridLayout_3", 1, 1, "editingFinished()", Real()),
        Label("m_pIterationT", 4, "gridLayout_3", 2, 0, "Iterations"),
        Editor("m_pIterationE", "QSpinBox", 4, "gridLayout_3", 2, 1, "valueChanged(int)", Spin(1, 10000000, 1)),
        Label("m_pSaveEveryT", 4, "gridLayout_3", 3, 0, "Save Checkpoint Every"),
        Editor("m_pSaveEveryE", "QSpinBox", 4, "gridLayout_3", 3, 1, "valueChanged(int)", Spin(1, 10000, 1)),
        Label("m_pSaveDirectoryT", 4, "gridLayout_3", 4, 0, "Save Directory"),
        Editor("m_pSaveDirectoryE", "QLineEdit", 4, "gridLayout_3", 4, 1, "editingFinished()", Text(true, "Default")),
        Label("m_pStopCriteriaT", 4, "gridLayout_3", 5, 0, "Stop Criteria", s_qBold, 2),
        {"m_pNSResDropT", "QCheckBox", 4, "gridLayout_3", 6, 0, 1, 2, "NS Residual\nDrop Of", "clicked(bool)",
         {{"toolTip", "Stop the simulation based on residual drop"}}},
        // The drop box shares the check box's row, so that it stands beside
        // it whatever the font.
        Editor("m_pNSResDropE", "QDoubleSpinBox", 4, "gridLayout_3", 6, 1, "valueChanged(double)",
               {{"suffix", " [Magnitude]"}, {"minimum", 0.0}, {"maximum", 99.99}, {"decimals", 2},
                {"singleStep", 1.0}, {"#sizePolicy", QSize(QSizePolicy::Ignored, QSizePolicy::Fixed)}}),

        // 5: CFL.
        Layout("m_pCFLPage", "QWidget", 5, "", -1, -1),
        Layout("gridLayout_11", "QGridLayout", 5, "", -1, -1),
        Layout("gridLayout_10", "QGridLayout", 5, "gridLayout_11", 0, 0),
        Label("m_pCFLPresetT", 5, "gridLayout_10", 0, 0, "CFL Preset", {}, 2),
        Editor("m_pCFLPresetCB", "QComboBox", 5, "gridLayout_10", 0, 2, "currentIndexChanged(int)",
               Items({"Stable", "Balanced", "Fast", "Custom"})),
        Label("m_pMFCFLT", 5, "gridLayout_10", 1, 0, "Mean Flow CFL", {}, 3),
        Label("m_pInitialMFCFLT", 5, "gridLayout_10", 2, 1, "Initial CFL"),
        Editor("m_pInitialMFCFLE", "CLineEdit", 5, "gridLayout_10", 2, 2, "editingFinished()", Real(false, "Not Set")),
        Label("m_pFinalMFCFLT", 5, "gridLayout_10", 3, 1, "Final CFL"),
        Editor("m_pFinalMFCFLE", "CLineEdit", 5, "gridLayout_10", 3, 2, "editingFinished()", Real(false, "Not Set")),
        Label("m_pMFCFLGrowthMethodT", 5, "gridLayout_10", 4, 1, "Growth Method"),
        Editor("m_pMFCFLGrowthMethodCB", "QComboBox", 5, "gridLayout_10", 4, 2, "currentIndexChanged(int)",
               Items(qGrowth)),
        Label("m_pMFCFLGrowthStepsT", 5, "gridLayout_10", 5, 1, "Growth Steps"),
        Editor("m_pMFCFLGrowthStepsE", "QSpinBox", 5, "gridLayout_10", 5, 2, "valueChanged(int)", Spin(1, 100000, 1)),
        Label("m_pTurbCFLT", 5, "gridLayout_10", 6, 0, "Turbulence CFL", {}, 3),
        Label("m_pInitialTurbCFLT", 5, "gridLayout_10", 7, 1, "Initial CFL"),
        Editor("m_pInitialTurbCFLE", "CLineEdit", 5, "gridLayout_10", 7, 2, "editingFinished()",
               Real(false, "Not Set")),
        Label("m_pFinalTurbCFLT", 5, "gridLayout_10", 8, 1, "Final CFL"),
        Editor("m_pFinalTurbCFLE", "CLineEdit", 5, "gridLayout_10", 8, 2, "editingFinished()", Real(false, "Not Set")),
        Label("label_13", 5, "gridLayout_10", 9, 0, ""),
        Label("m_pTurbCFLGrowthMethodT", 5, "gridLayout_10", 9, 1, "Growth Method"),
        Editor("m_pTurbCFLGrowthMethodCB", "QComboBox", 5, "gridLayout_10", 9, 2, "currentIndexChanged(int)",
               Items(qGrowth)),
        Label("m_pTurbCFLGrowthStepsT", 5, "gridLayout_10", 10, 1, "Growth Steps"),
        Editor("m_pTurbCFLGrowthStepsE", "QSpinBox", 5, "gridLayout_10", 10, 2, "valueChanged(int)",
               Spin(1, 100000, 1)),
        Label("m_pTimeStepReductionT", 5, "gridLayout_10", 11, 0, "Time Step Reduction", {}, 2),
        Editor("m_pTimeStepReductionE", "QSpinBox", 5, "gridLayout_10", 11, 2, "valueChanged(int)", Spin(0, 99, 4)),

        // 6: Multi Component Gas.
        Layout("MultiComponentGas", "QWidget", 6, "", -1, -1),
        Layout("verticalLayout", "QVBoxLayout", 6, "", -1, -1),
        Layout("gridLayout_54", "QGridLayout", 6, "verticalLayout", -1, 0),
        Layout("gridLayout_55", "QGridLayout", 6, "verticalLayout", -1, 1),
        Label("m_pThermodynamicsModelT", 6, "gridLayout_54", 0, 0, "Thermodynamics Model"),
        Editor("m_pThermodynamicsModelCB", "QComboBox", 6, "gridLayout_54", 0, 2, "currentIndexChanged(int)",
               Items({"NASA", "Cantera"})),
        Label("m_pTransportModelT", 6, "gridLayout_54", 1, 0, "Transport Model"),
        Editor("m_pTransportModelCB", "QComboBox", 6, "gridLayout_54", 1, 2, "currentIndexChanged(int)",
               Items({"Wilke", "Cantera"})),
        Label("label", 6, "gridLayout_54", 2, 0, "Viscous Model"),
        Editor("m_pViscousModelCB", "QComboBox", 6, "gridLayout_54", 2, 2, "", Items({"NASA"})),
        Label("m_pKineticsModelT", 6, "gridLayout_54", 3, 0, "Kinetics Model"),
        Editor("m_pKineticsModelCB", "QComboBox", 6, "gridLayout_54", 3, 2, "currentIndexChanged(int)", s_qEmpty),
        Label("m_pTurbulentSchmidtT", 6, "gridLayout_54", 4, 0, "Turbulent  Schmidt\nNumber"),
        Editor("m_pTurbulentSchmidtE", "CLineEdit", 6, "gridLayout_54", 4, 2, "textEdited(QString)",
               Real(true, "Default")),
        Label("m_pSchmidtT", 6, "gridLayout_54", 5, 0, "Schmidt\nNumber"),
        Editor("m_pSchmidtE", "CLineEdit", 6, "gridLayout_54", 5, 2, "textEdited(QString)", Real(true, "Default")),
        Label("m_pMCGPresetT_2", 6, "gridLayout_54", 6, 0, "Transport Database"),
        Layout("gridLayout_114", "QGridLayout", 6, "gridLayout_54", 6, 2),
        Editor("m_pTransportDatabaseE", "QLineEdit", 6, "gridLayout_114", 0, 0, "editingFinished()", Text()),
        Button("m_pTransportDatabaseB", 6, "gridLayout_114", 0, 1, "", "clicked()", BrowseButton()),
        Label("m_pReactionsFileT_2", 6, "gridLayout_54", 7, 0, "Thermo Database"),
        Layout("gridLayout_53", "QGridLayout", 6, "gridLayout_54", 7, 2),
        Editor("m_pThermoDatabaseE", "QLineEdit", 6, "gridLayout_53", 0, 0, "editingFinished()", Text()),
        Button("m_pThermoDatabaseB", 6, "gridLayout_53", 0, 1, "", "clicked()", BrowseButton()),
        Label("m_pReactionDatabaseT", 6, "gridLayout_54", 8, 0, "Reaction Database"),
        Layout("m_pReactionDatabaseLayout", "QGridLayout", 6, "gridLayout_54", 8, 2),
        Editor("m_pReactionDatabaseE", "QLineEdit", 6, "m_pReactionDatabaseLayout", 0, 0, "editingFinished()", Text()),
        Button("m_pReactionDatabaseB", 6, "m_pReactionDatabaseLayout", 0, 1, "", "clicked()", BrowseButton()),
        Label("m_pReverseReactionsT", 6, "gridLayout_54", 9, 0, "Reverse reactions"),
        Editor("m_pReverseReactionsCB", "QComboBox", 6, "gridLayout_54", 9, 2, "currentIndexChanged(int)", s_qEmpty),
        Label("m_pCanteraDBFileT", 6, "gridLayout_54", 10, 0, "Cantera DB File"),
        Layout("m_pCanteraDBFileLayout", "QGridLayout", 6, "gridLayout_54", 10, 2),
        Editor("m_pCanteraDBFileE", "QLineEdit", 6, "m_pCanteraDBFileLayout", 0, 0, "editingFinished()",
               Text(true, "Default")),
        Button("m_pCanteraDBFileB", 6, "m_pCanteraDBFileLayout", 0, 1, "", "clicked()", BrowseButton()),
        Label("m_pFastEQDBPathT_2", 6, "gridLayout_54", 11, 0, "Table Path"),
        Layout("m_pTabulatePathLayout_5", "QGridLayout", 6, "gridLayout_54", 11, 2),
        Editor("m_pTablePathE", "QLineEdit", 6, "m_pTabulatePathLayout_5", 0, 0, "editingFinished()", Text(true)),
        Button("m_pTablePathB", 6, "m_pTabulatePathLayout_5", 0, 1, "", "clicked()", BrowseButton()),
        {"m_pTabulateCB", "QCheckBox", 6, "gridLayout_54", 12, 0, 1, 1, "Create Table", "clicked(bool)", {}},
        Label("m_pTabulatePMinT", 6, "gridLayout_55", 0, 1, "Min"),
        Label("m_pTabulatePMaxT", 6, "gridLayout_55", 0, 2, "Max"),
        Label("m_pTabulateNumberOfPointsT", 6, "gridLayout_55", 0, 3, "Number of Points"),
        Label("m_pTabulatePressureT", 6, "gridLayout_55", 1, 0, "Pressure Limits"),
        Editor("m_pTabulatePMinE", "QLineEdit", 6, "gridLayout_55", 1, 1, "textEdited(QString)", Text(false, "Default")),
        Editor("m_pTabulatePMaxE", "QLineEdit", 6, "gridLayout_55", 1, 2, "textEdited(QString)", Text(false, "Default")),
        Editor("m_pTabulatePNumberOfPointsE", "QLineEdit", 6, "gridLayout_55", 1, 3, "textEdited(QString)",
               Text(false, "Default")),
        Label("m_pTabulateTemperatureT", 6, "gridLayout_55", 2, 0, "Temperature Limits"),
        Editor("m_pTabulateTMinE", "QLineEdit", 6, "gridLayout_55", 2, 1, "textEdited(QString)", Text(false, "Default")),
        Editor("m_pTabulateTMaxE", "QLineEdit", 6, "gridLayout_55", 2, 2, "textEdited(QString)", Text(false, "Default")),
        Editor("m_pTabulateTNumberOfPointsE", "QLineEdit", 6, "gridLayout_55", 2, 3, "textEdited(QString)",
               Text(false, "Default")),
        Label("m_pTabulationResolutionT_2", 6, "gridLayout_55", 5, 0, "Distribution Type"),
        Editor("m_pDistributionTypeCB", "QComboBox", 6, "gridLayout_55", 5, 1, "currentIndexChanged(int)",
               Items({"Tanh", "Linear", "Log"})),
        {"m_pKineticsTimeSplitCB", "QCheckBox", 6, "gridLayout_55", 6, 0, 1, 1, "Kinetics time split", "clicked(bool)",
         {}},
        {"m_pMolarFractionsCB", "QCheckBox", 6, "gridLayout_55", 7, 0, 1, 1, "Molar Fractions", "clicked(bool)", {}},
        Editor("m_pComponentsTable", "CTableWidget", 6, "verticalLayout", -1, 2, "itemChanged(QTableWidgetItem*)",
               {{"#headers", QStringList{"Species", "Fraction"}},
                {"#sizePolicy", QSize(QSizePolicy::Expanding, QSizePolicy::Expanding)},
                {"minimumHeight", 350},
                {"#sizeAdjustPolicy", int(QAbstractScrollArea::AdjustToContentsOnFirstShow)},
                {"#selectionBehavior", int(QAbstractItemView::SelectRows)},
                {"#defaultSectionSize", 105},
                {"#stretchLast", true}}),
        Layout("m_pComponentTableButtonLayout_4", "QGridLayout", 6, "verticalLayout", -1, 3),
        Button("m_pSetDefaultFractionB", 6, "m_pComponentTableButtonLayout_4", 0, 1, "Set Default", "clicked()"),
        Button("m_pRemoveComponentB", 6, "m_pComponentTableButtonLayout_4", 0, 2, "", "clicked()",
               Minus("Remove component")),
        Button("m_pAddComponentB", 6, "m_pComponentTableButtonLayout_4", 0, 3, "", "clicked()",
               Plus("Add component")),

        // 7: Output.
        Layout("m_pOutputPage", "QWidget", 7, "", -1, -1),
        Layout("gridLayout_15", "QGridLayout", 7, "", -1, -1),
        Layout("gridLayout_12", "QGridLayout", 7, "gridLayout_15", 0, 0),
        Editor("m_pOutputFilesTable", "CTableWidget", 7, "gridLayout_12", 0, 0,
               "itemChanged(QTableWidgetItem*) itemSelectionChanged()",
               FileList("Output Files", QAbstractItemView::SingleSelection), 3),
        Button("m_pRemoveOutputFileB", 7, "gridLayout_12", 1, 1, "", "clicked()", Minus("Remove output file")),
        Button("m_pAddOutputFileB", 7, "gridLayout_12", 1, 2, "", "clicked()", Plus("Add output file")),
        Editor("m_pOutputTabWidget", "QTabWidget", 7, "gridLayout_15", 1, 0, ""),
        Layout("tab", "QWidget", 7, "", -1, -1),
        Layout("gridLayout_13", "QGridLayout", 7, "", -1, -1),
        Label("m_pOutputWriteIntervalT", 7, "gridLayout_13", 0, 0, "Write Interval"),
        Editor("m_pOutputWriteIntervalE", "QSpinBox", 7, "gridLayout_13", 0, 1, "valueChanged(int)", s_qWriteInterval),
        Label("m_pOutputPositionStampT", 7, "gridLayout_13", 1, 0, "Position Stamp"),
        Editor("m_pOutputPositionStampCB", "QComboBox", 7, "gridLayout_13", 1, 1, "currentIndexChanged(int)",
               Items(qStamps)),
        Label("m_pOutputFileFormatT", 7, "gridLayout_13", 2, 0, "File Format"),
        Editor("m_pOutputFileFormatCB", "QComboBox", 7, "gridLayout_13", 2, 1, "currentIndexChanged(int)", s_qEmpty),
        Layout("tab_2", "QWidget", 7, "", -1, -1),
        Layout("gridLayout_14", "QGridLayout", 7, "", -1, -1),
        Editor("m_pOutputParametersTable", "CTableWidget", 7, "gridLayout_14", 0, 0, "", ParameterTable(), 2),
        Button("m_pAddOutputParameterB", 7, "gridLayout_14", 1, 1, "", "clicked()",
               ParameterButton("Set output file parameters")),

        // 8: Table.
        Layout("Table", "QWidget", 8, "", -1, -1),
        Layout("gridLayout_21", "QGridLayout", 8, "", -1, -1),
        Layout("gridLayout_33", "QGridLayout", 8, "gridLayout_21", 0, 0),
        Editor("m_pTableFilesTable", "CTableWidget", 8, "gridLayout_33", 0, 0,
               "itemChanged(QTableWidgetItem*) itemSelectionChanged()",
               FileList("Table Files", QAbstractItemView::SingleSelection), 3),
        Button("m_pRemoveTableFileB", 8, "gridLayout_33", 1, 1, "", "clicked()", Minus("Remove output file")),
        Button("m_pAddTableFileB", 8, "gridLayout_33", 1, 2, "", "clicked()", Plus("Add output file")),
        Editor("m_pTableTabWidget", "QTabWidget", 8, "gridLayout_21", 1, 0, ""),
        Layout("tab_9", "QWidget", 8, "", -1, -1),
        Layout("gridLayout_9", "QGridLayout", 8, "", -1, -1),
        Label("m_pTableWriteIntervalT", 8, "gridLayout_9", 0, 0, "Write Interval"),
        Editor("m_pTableWriteIntervalE", "QSpinBox", 8, "gridLayout_9", 0, 3, "valueChanged(int)", s_qWriteInterval),
        Label("m_pTablePositionStampT", 8, "gridLayout_9", 1, 0, "Position Stamp"),
        Editor("m_pTablePositionStampCB", "QComboBox", 8, "gridLayout_9", 1, 3, "currentIndexChanged(int)",
               Items(qStamps)),
        Label("m_pTableShapeT", 8, "gridLayout_9", 2, 0, "Shape"),
        Editor("m_pTableShapeCB", "QComboBox", 8, "gridLayout_9", 2, 3, "currentIndexChanged(int)",
               Items({"vertical", "horizontal"})),
        Label("m_pTableTypeT", 8, "gridLayout_9", 3, 0, "Type"),
        Editor("m_pTableTypeCB", "QComboBox", 8, "gridLayout_9", 3, 3, "currentIndexChanged(int)",
               Items({"ray", "plane.bc", "bc"})),
        Label("m_pTableYT", 8, "gridLayout_9", 4, 2, "X", {{"#alignment", nHCenter}}),
        Label("m_pTableXT", 8, "gridLayout_9", 4, 3, "Y", {{"#alignment", int(Qt::AlignCenter)}}),
        Label("m_pTableZT", 8, "gridLayout_9", 4, 4, "Z", {{"#alignment", nHCenter}}),
        Label("m_pStartingPointT", 8, "gridLayout_9", 5, 0, "Starting Point"),
        Editor("m_pStartingPointXE", "CLineEdit", 8, "gridLayout_9", 5, 2, "textEdited(QString)", Real(true, "Default")),
        Editor("m_pStartingPointYE", "CLineEdit", 8, "gridLayout_9", 5, 3, "textEdited(QString)", Real(true, "Default")),
        Editor("m_pStartingPointZE", "CLineEdit", 8, "gridLayout_9", 5, 4, "textEdited(QString)", Real(true, "Default")),
        Label("m_pEndPointT", 8, "gridLayout_9", 6, 0, "Direction Vector "),
        Editor("m_pEndPointXE", "CLineEdit", 8, "gridLayout_9", 6, 2, "textEdited(QString)", Real(true, "Default")),
        Editor("m_pEndPointYE", "CLineEdit", 8, "gridLayout_9", 6, 3, "textEdited(QString)", Real(true, "Default")),
        Editor("m_pEndPointZE", "CLineEdit", 8, "gridLayout_9", 6, 4, "textEdited(QString)", Real(true, "Default")),
        Label("m_pBCNameT", 8, "gridLayout_9", 7, 0, "BC Name"),
        Editor("m_pBCNameE", "QLineEdit", 8, "gridLayout_9", 7, 2, "textEdited(QString)", Text(true, "Default"), 3),
        Layout("tab_10", "QWidget", 8, "", -1, -1),
        Layout("gridLayout_35", "QGridLayout", 8, "", -1, -1),
        Editor("m_pTableParametersTable", "CTableWidget", 8, "gridLayout_35", 0, 0, "", ParameterTable(), 2),
        Button("m_pAddTableParameterB", 8, "gridLayout_35", 1, 1, "", "clicked()", ParameterButton("")),

        // 9: Log.
        Layout("m_pLogPage", "QWidget", 9, "", -1, -1),
        Layout("gridLayout_20", "QGridLayout", 9, "", -1, -1),
        Layout("gridLayout_18", "QGridLayout", 9, "gridLayout_20", 0, 0),
        Editor("m_pLogFilesTable", "CTableWidget", 9, "gridLayout_18", 0, 0,
               "itemChanged(QTableWidgetItem*) itemSelectionChanged()",
               FileList("Log Files", QAbstractItemView::ExtendedSelection), 3),
        Button("m_pRemoveLogFileB", 9, "gridLayout_18", 1, 1, "", "clicked()", Minus("Remove output file")),
        Button("m_pAddLogFileB", 9, "gridLayout_18", 1, 2, "", "clicked()", Plus("Add output file")),
        Editor("m_pLogTabWidget", "QTabWidget", 9, "gridLayout_20", 1, 0, ""),
        Layout("tab_3", "QWidget", 9, "", -1, -1),
        Layout("gridLayout_16", "QGridLayout", 9, "", -1, -1),
        Label("m_pLogWriteIntervalT", 9, "gridLayout_16", 0, 0, "Write Interval"),
        Editor("m_pLogWriteIntervalCB", "QComboBox", 9, "gridLayout_16", 0, 1, "currentIndexChanged(int)",
               Items({"Iteration", "Step", "Pos"})),
        Label("m_pLogWriteToTerminalT", 9, "gridLayout_16", 1, 0, "Write To Terminal"),
        Editor("m_pLogWriteToTerminalCB", "QComboBox", 9, "gridLayout_16", 1, 1, "currentIndexChanged(int)",
               Items({"No", "Yes"})),
        Layout("tab_4", "QWidget", 9, "", -1, -1),
        Layout("gridLayout_17", "QGridLayout", 9, "", -1, -1),
        Editor("m_pLogParametersTable", "CTableWidget", 9, "gridLayout_17", 0, 0, "", ParameterTable(), 2),
        Button("m_pAddLogParameterB", 9, "gridLayout_17", 1, 1, "", "clicked()",
               ParameterButton("Set log file parameters")),

        // 10: Reference Values.
        Layout("m_pReferenceValuePage", "QWidget", 10, "", -1, -1),
        Layout("gridLayout_19", "QGridLayout", 10, "", -1, -1),
        Label("m_pRefLengthT", 10, "gridLayout_19", 0, 0, "Reference Length"),
        Editor("m_pRefLengthE", "CLineEdit", 10, "gridLayout_19", 0, 1, "editingFinished()", Real(true, "Default")),
        Label("m_pRefAreaT", 10, "gridLayout_19", 1, 0, "Reference Area"),
        Editor("m_pRefAreaE", "CLineEdit", 10, "gridLayout_19", 1, 1, "editingFinished()", Real(true, "Default")),
        Label("m_pRefVelocityT", 10, "gridLayout_19", 2, 0, "Reference Velocity"),
        Editor("m_pRefVelocityE", "CLineEdit", 10, "gridLayout_19", 2, 1, "editingFinished()", Real(true, "Default")),
        Label("m_pRefMomentsLengthT", 10, "gridLayout_19", 3, 0, "Moments Reference Length"),
        Editor("m_pRefMomentsLengthE", "CDVectorLineEdit", 10, "gridLayout_19", 3, 1, "editingFinished()", Vector()),
        Label("m_pRefMomentsPointT", 10, "gridLayout_19", 4, 0, "Moments Reference Point"),
        Editor("m_pRefMomentsPointE", "CDVectorLineEdit", 10, "gridLayout_19", 4, 1, "editingFinished()", Vector()),
    };
}

// The tool-box pages in index order.
struct SFormPage
{
    // The object name of the page widget, which also has an entry of its own in FormTable.
    const char* szName;
    // The title as it is stored in the tool box, with the ampersand doubled where one is to be
    // seen, because a single one would mark a shortcut key.
    const char* szTitle;
    // A resource path. The icon is compared by its pixels, so the resources must be linked into
    // the test.
    const char* szIcon;
};
// The position in this array is the tool-box index, the same number that SFormObject::nPage holds.
// frameAndStartingState walks the array by that index, so inserting a page shifts the nPage values
// of the pages after it and the fixed page numbers used in the tests.
const SFormPage s_aPages[] = {
    {"m_pFlowConditionPage", "Flow Condition", ":/Icons/flow.png"},
    {"m_pPhysicalModelPage", "Physical Model", ":/Icons/atom.png"},
    {"m_pNumericalSchemePage", "Numerical Scheme", ":/Icons/sum.ico"},
    {"m_pTurbulenceModelPage", "Turbulence Model", ":/Icons/turbulence.png"},
    {"m_pStepsAndIterationsPage", "Steps && Iterations", ":/Icons/steps.png"},
    {"m_pCFLPage", "CFL", ":/Icons/cfl.png"},
    {"MultiComponentGas", "Multi Component Gas", ":/Icons/flask.png"},
    {"m_pOutputPage", "Output", ":/Icons/save.png"},
    {"Table", "Table", ":/Icons/customtable.png"},
    {"m_pLogPage", "Log", ":/Icons/log.png"},
    {"m_pReferenceValuePage", "Reference Values", ":/Icons/ruler.png"},
};

// The spacer items: layout, cell, size. All Expanding across and Minimum down.
struct SFormSpacer
{
    // A spacer item is not a QObject and has no name to be found by, so it is reached through its
    // named grid and its cell.
    const char* szLayout;
    int nRow;
    int nColumn;
    // Compared with the size hint of the item, which for a spacer is the size it was created with
    // and not the room it takes on screen.
    QSize qSize;
};
// In gridLayout the Close button sits in column 1, and two equal expanding spacers in columns 0
// and 2 push it to the middle. The pair shows why the same layout can appear twice: an entry
// stands for a cell, not for a layout.
const SFormSpacer s_aSpacers[] = {
    {"gridLayout", 0, 0, {40, 20}},       {"gridLayout", 0, 2, {40, 20}},      {"gridLayout_5", 1, 0, {20, 281}},
    {"gridLayout_6", 4, 0, {20, 517}},    {"gridLayout_7", 14, 0, {20, 283}},  {"gridLayout_8", 5, 0, {20, 465}},
    {"gridLayout_3", 7, 0, {20, 517}},    {"gridLayout_11", 1, 0, {20, 295}},
    {"m_pComponentTableButtonLayout_4", 0, 0, {40, 20}},
    {"gridLayout_12", 1, 0, {40, 20}},    {"gridLayout_13", 3, 0, {20, 40}},   {"gridLayout_14", 1, 0, {321, 20}},
    {"gridLayout_33", 1, 0, {40, 20}},    {"gridLayout_9", 8, 3, {20, 40}},    {"gridLayout_35", 1, 0, {321, 20}},
    {"gridLayout_18", 1, 0, {40, 20}},    {"gridLayout_16", 2, 0, {20, 40}},   {"gridLayout_17", 1, 0, {321, 20}},
    {"gridLayout_19", 5, 0, {20, 465}},
};

// The explicit tab chain.
const char* const s_aTabChain[] = {
    "m_pFlowEntryCB", "m_pMachE", "m_pVelocityE", "m_pAlphaE", "m_pBetaE", "m_pUE", "m_pVE", "m_pWE",
    "m_pPressureCB", "m_pPressureE", "m_pTemperatureE", "m_pISACB", "m_pHeightE", "m_pAtmosphereE",
    "m_pEOSCB", "m_pFlowRegimeCB", "m_pLowMachCB",
    "m_pTimeMarchingCB", "m_pMethodCB", "m_pImplicitMultiStageCB", "m_pSpatialOrderCB", "m_pLimiterCB",
    "m_pLimiterParameterE", "m_pConvectionFluxCB", "m_pConvectionJacobianCB", "m_pCellGradientEstimationCB",
    "m_pFaceGradientEstimationCB", "m_pUnderRelaxationE", "m_pSweepsE",
    "m_pTurbModelCB", "m_pWallFuncCB", "m_pTurbOrderCB", "m_pTurbViscosityE", "m_pTurbIntensityE",
    "m_pStepsE", "m_pTimeStepE", "m_pIterationE", "m_pSaveEveryE", "m_pSaveDirectoryE",
    "m_pCFLPresetCB", "m_pInitialMFCFLE", "m_pFinalMFCFLE", "m_pMFCFLGrowthMethodCB", "m_pMFCFLGrowthStepsE",
    "m_pInitialTurbCFLE", "m_pFinalTurbCFLE", "m_pTurbCFLGrowthMethodCB", "m_pTurbCFLGrowthStepsE",
    "m_pTimeStepReductionE",
    "m_pOutputFilesTable", "m_pRemoveOutputFileB", "m_pAddOutputFileB", "m_pOutputTabWidget",
    "m_pOutputWriteIntervalE", "m_pOutputPositionStampCB", "m_pOutputFileFormatCB", "m_pOutputParametersTable",
    "m_pAddOutputParameterB",
    "m_pLogFilesTable", "m_pRemoveLogFileB", "m_pAddLogFileB", "m_pLogTabWidget", "m_pLogWriteIntervalCB",
    "m_pLogWriteToTerminalCB", "m_pLogParametersTable", "m_pAddLogParameterB",
    "m_pRefLengthE", "m_pRefAreaE", "m_pRefVelocityE", "m_pRefMomentsLengthE", "m_pRefMomentsPointE",
    "m_pCloseB",
};

// The form built on a fresh stand-in dock.
struct SBuiltForm
{
    // The dock owns the form's widgets through Qt's parent chain, and the unique_ptr owns the
    // dock, so all of them go when the struct does. The pointers in qUi and those returned by Find
    // must not be used after that.
    std::unique_ptr<CFormTestDock> pDock{new CFormTestDock};
    Ui_CTirsaSolverDataDock qUi;
    // By the time the body runs both members exist, so setupUi gets a finished dock. Since setupUi
    // may itself cause slot calls, the tests call Forget before they count.
    SBuiltForm() { qUi.setupUi(pDock.get()); }

    // Searches the dock's descendants at all depths by object name. The result is null both when
    // the name is missing and when the object is not a T. With the default T it finds layouts as
    // well as widgets; the dock itself is not among the results.
    template<typename T = QObject>
    T* Find(const QString& sName) const { return pDock->findChild<T*>(sName); }
};

// Where an object sits in its layout; an empty layout name when in none.
struct SCell
{
    // Empty means that no layout holds the object. A layout without an object name would look the
    // same, so the table names a layout only where the form names it.
    QString sLayout;
    // Stays -1 for an item of a box layout, which is how the table marks such items.
    int nRow = -1;
    int nColumn = -1;
    int nRowSpan = 1;
    int nColumnSpan = 1;
};

SCell FindCell(const QWidget* pRoot, const QObject* pObject)
{
    // A widget does not know its cell, so the search goes the other way: through every layout
    // below the root and every item in it, until one holds the object. An object sits in at most
    // one layout, so the first hit is the answer.
    for (QLayout* pLayout : pRoot->findChildren<QLayout*>()) {
        for (int i = 0; i < pLayout->count(); ++i) {
            QLayoutItem* pItem = pLayout->itemAt(i);
            // The object may be a widget or a nested layout, hence the two tests. pObject must not
            // be null: a spacer item returns null for both calls and would then count as a match.
            if (pItem->widget() != pObject && pItem->layout() != pObject)
                continue;
            SCell qCell;
            qCell.sLayout = pLayout->objectName();
            // getItemPosition takes the same running index as itemAt and fills in row, column and
            // both spans. For another layout only the index is kept, as the column:
            // m_pComponentsTable is the third item of verticalLayout, so it yields row -1 and
            // column 2, as its entry says.
            if (auto* pGrid = qobject_cast<QGridLayout*>(pLayout))
                pGrid->getItemPosition(i, &qCell.nRow, &qCell.nColumn, &qCell.nRowSpan, &qCell.nColumnSpan);
            else
                qCell.nColumn = i;
            return qCell;
        }
    }
    return {};
}

// The tool-box page that holds the widget (for a layout, its widget), or -1.
int FindPage(const QToolBox* pToolBox, const QObject* pObject)
{
    // Null for a layout, which the next step replaces by the widget that the layout serves. For a
    // nested layout parentWidget() also gives that widget, not the outer layout.
    const QWidget* pWidget = qobject_cast<const QWidget*>(pObject);
    if (auto* pLayout = qobject_cast<const QLayout*>(pObject))
        pWidget = pLayout->parentWidget();
    // Climbs from the widget to its parents and stops at the first one the tool box knows as a
    // page. A page is found on the first step, a button inside a tab a few steps later. A frame
    // object such as m_pCloseB climbs past the dock to null and gives -1, the value its entry
    // holds.
    for (; pWidget; pWidget = pWidget->parentWidget()) {
        // The const_cast only satisfies the signature of indexOf, which takes a non-const pointer;
        // the widget is not changed.
        const int nPage = pToolBox->indexOf(const_cast<QWidget*>(pWidget));
        if (nPage >= 0)
            return nPage;
    }
    return -1;
}

QStringList ComboItems(const QComboBox* pCombo)
{
    QStringList q;
    for (int i = 0; i < pCombo->count(); ++i)
        q << pCombo->itemText(i);
    return q;
}

QStringList HeaderTexts(const QTableWidget* pTable)
{
    QStringList q;
    // A column without a header item yields an empty string in place of a null pointer access. The
    // list thus has one entry per column, so comparing it with the expected headers checks the
    // number of columns too.
    for (int i = 0; i < pTable->columnCount(); ++i)
        q << (pTable->horizontalHeaderItem(i) ? pTable->horizontalHeaderItem(i)->text() : QString());
    return q;
}

// Whether the real or vector edit accepts one number and three numbers.
int ValueKind(CLineEdit* pEdit)
{
    // The probe overwrites the text, so the old one is kept and put back at the end. The checks
    // that follow on the same edit then see the form as it was built.
    const QString sKept = pEdit->text();
    pEdit->setText("2.5");
    const bool bOne = pEdit->IsValueValid();
    pEdit->setText("1 2 3");
    const bool bThree = pEdit->IsValueValid();
    pEdit->setText(sKept);
    // A real edit accepts "2.5" and refuses "1 2 3", which gives 2. A vector edit does the
    // opposite and gives 3. An edit that accepts both or neither gives 0, which no table entry
    // expects, so it fails the comparison instead of passing for one of the two kinds.
    return bOne && !bThree ? 2 : (!bOne && bThree ? 3 : 0);
}

QString RectText(const QRect& q)
{
    // Position first, then size, for the message about overlapping widgets: a rectangle at 10,40
    // that is 28 wide and 24 high reads "(10,40 28x24)".
    return QString("(%1,%2 %3x%4)").arg(q.x()).arg(q.y()).arg(q.width()).arg(q.height());
}

bool SameImage(const QIcon& qIcon, const QString& sPath)
{
    // A QIcon does not tell which file it came from, so the pixels are compared. Both images are
    // brought to one format first, because QImage's comparison can fail on the format alone.
    const QImage qExpected = QImage(sPath).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The icon is asked for a pixmap of the picture's own size, so that no scaling changes the
    // pixels.
    const QImage qShown = qIcon.pixmap(qExpected.size()).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A path that cannot be loaded gives a null image, and an empty icon gives one too; the two
    // would compare equal. The null check makes a wrong path fail instead of matching a button
    // without an icon.
    return !qExpected.isNull() && qShown == qExpected;
}

// The value a table key names: a property, or one of the # keys read here.
QVariant ActualValue(QObject* pObject, const QString& sKey)
{
    // A cast gives null when the object is of another type, and the branches below use the results
    // without a test. A key in the table must therefore suit its object: #headers belongs to
    // tables, #items to combo boxes, #kind to the number edits.
    auto* pWidget = qobject_cast<QWidget*>(pObject);
    auto* pView = qobject_cast<QAbstractItemView*>(pObject);
    auto* pTable = qobject_cast<QTableWidget*>(pObject);
    if (sKey == "#items")
        return ComboItems(qobject_cast<QComboBox*>(pObject));
    if (sKey == "#headers")
        return HeaderTexts(pTable);
    // Asks for both the bold flag and the exact weight, so a font that merely counts as bold at
    // another weight does not pass.
    if (sKey == "#bold")
        return pWidget->font().bold() && pWidget->font().weight() == 75;
    if (sKey == "#alignment")
        return int(qobject_cast<QLabel*>(pObject)->alignment());
    if (sKey == "#kind")
        return ValueKind(qobject_cast<CLineEdit*>(pObject));
    // A QSize serves as a simple pair here, with the horizontal policy as width and the vertical
    // one as height. One QVariant then holds both, and the table can write
    // QSize(QSizePolicy::Ignored, QSizePolicy::Fixed).
    if (sKey == "#sizePolicy")
        return QSize(pWidget->sizePolicy().horizontalPolicy(), pWidget->sizePolicy().verticalPolicy());
    if (sKey == "#sizeAdjustPolicy")
        return int(qobject_cast<QAbstractScrollArea*>(pObject)->sizeAdjustPolicy());
    if (sKey == "#selectionMode")
        return int(pView->selectionMode());
    if (sKey == "#selectionBehavior")
        return int(pView->selectionBehavior());
    if (sKey == "#editTriggers")
        return int(pView->editTriggers());
    if (sKey == "#dragDropMode")
        return int(pView->dragDropMode());
    if (sKey == "#stretchLast")
        return pTable->horizontalHeader()->stretchLastSection();
    if (sKey == "#defaultSectionSize")
        return pTable->horizontalHeader()->defaultSectionSize();
    // Everything else is read as a Qt property. An unknown name gives an invalid QVariant, and so
    // does a misspelt # key, which also ends up here; the caller checks for that and reports the
    // key.
    return pObject->property(sKey.toLatin1().constData());
}

// Every visible text, item, value and index of the form, for comparing
// before and after a second retranslateUi.
QStringList Snapshot(const SBuiltForm& qForm)
{
    // Each line describes one object, so when two snapshots differ the comparison points to the
    // first line that changed. It depends on findChildren giving the same order both times, which
    // holds as long as no object is added, removed or moved to another parent in between.
    QStringList q;
    q << qForm.pDock->windowTitle();
    for (int i = 0; i < qForm.qUi.m_pToolBox->count(); ++i)
        q << qForm.qUi.m_pToolBox->itemText(i);
    q << QString::number(qForm.qUi.m_pToolBox->currentIndex());
    for (QObject* pObject : qForm.pDock->findChildren<QObject*>()) {
        // Leaves out objects without a name and those with the qt_ prefix that Qt gives to its own
        // inner parts. Their content shows up through the named widgets they belong to.
        if (pObject->objectName().isEmpty() || pObject->objectName().startsWith("qt_"))
            continue;
        // The branches below are independent, each adding its part when the object is of that
        // type. A named object without such content still leaves its name and a colon, so its
        // presence is compared as well.
        QString sLine = pObject->objectName() + ':';
        if (auto* pLabel = qobject_cast<QLabel*>(pObject))
            sLine += pLabel->text();
        if (auto* pButton = qobject_cast<QAbstractButton*>(pObject))
            sLine += pButton->text() + '|' + QString::number(pButton->isChecked());
        if (auto* pEdit = qobject_cast<QLineEdit*>(pObject))
            sLine += pEdit->text() + '|' + pEdit->placeholderText();
        if (auto* pCombo = qobject_cast<QComboBox*>(pObject))
            sLine += ComboItems(pCombo).join(',') + '|' + QString::number(pCombo->currentIndex());
        // text() includes the prefix and suffix and gives way to the special text at the minimum,
        // so a change to one of the displayed pieces shows up in the line.
        if (auto* pSpin = qobject_cast<QAbstractSpinBox*>(pObject))
            sLine += pSpin->text() + '|' + pSpin->specialValueText();
        // Reads exactly two tabs, which is what frameAndStartingState confirms for each tab widget
        // of the form.
        if (auto* pTabs = qobject_cast<QTabWidget*>(pObject))
            sLine += pTabs->tabText(0) + ',' + pTabs->tabText(1) + '|' + QString::number(pTabs->currentIndex());
        // Takes the headers and the row count but not the cells, so a snapshot says nothing about
        // the content of table rows.
        if (auto* pTable = qobject_cast<QTableWidget*>(pObject))
            sLine += HeaderTexts(pTable).join(',') + '|' + QString::number(pTable->rowCount());
        if (auto* pWidget = qobject_cast<QWidget*>(pObject))
            sLine += '|' + pWidget->toolTip() + '|' + pWidget->statusTip();
        q << sLine;
    }
    return q;
}

// Emits the signal with default arguments (a null pointer for pointer
// arguments); false when an argument type cannot be made.
bool EmitWithDefaults(QObject* pObject, const QMetaMethod& qSignal)
{
    const QList<QByteArray> qTypes = qSignal.parameterTypes();
    // A QGenericArgument holds only a raw pointer to its value. This list owns the values and
    // keeps them alive until invoke has returned.
    QVector<std::shared_ptr<void>> qValues;
    // Ten is the largest number of arguments that QMetaMethod::invoke takes. Those not filled in
    // stay empty, and invoke treats them as absent.
    QGenericArgument aArguments[10];
    void* pNull = nullptr;
    for (int i = 0; i < qTypes.size() && i < 10; ++i) {
        // Pointer types are recognised by the ending of their name, so a type such as
        // QTableWidgetItem* works even when it is not registered with the meta-type system. What
        // is passed is the address of the pointer variable, so the receiver gets a null pointer
        // and not a pointer to null.
        if (qTypes[i].endsWith('*')) {
            aArguments[i] = QGenericArgument(qTypes[i].constData(), &pNull);
            continue;
        }
        // A type that Qt cannot identify cannot be constructed, so the signal is not emitted at
        // all and the caller gets false. Emitting it with a missing argument would make the call
        // itself fail.
        const int nType = qSignal.parameterType(i);
        if (nType == QMetaType::UnknownType)
            return false;
        // A value-initialised value (QMetaType::create leaves a bool unset).
        auto pValue = std::make_shared<QVariant>(nType, nullptr);
        if (!pValue->isValid())
            return false;
        qValues << pValue;
        aArguments[i] = QGenericArgument(qTypes[i].constData(), pValue->constData());
    }
    // A direct connection runs the call before invoke returns. That keeps the values above valid
    // throughout, and the slots have already left their notes when the caller looks at the dock.
    return qSignal.invoke(pObject, Qt::DirectConnection, aArguments[0], aArguments[1], aArguments[2], aArguments[3],
                          aArguments[4], aArguments[5], aArguments[6], aArguments[7], aArguments[8], aArguments[9]);
}

} // namespace

// Each test builds its own form, so nothing a test types, clicks or selects is seen by another and
// the order of the tests does not matter. The functions ending in _data supply the rows for the
// test of the same name.
class TestTirsaSolverDockForm : public QObject
{
    Q_OBJECT

private slots:
    // Every object of the tables: kind, page, cell, text and properties.
    void objectsMatchTheTables_data()
    {
        // The column holds an index because SFormObject is not declared as a meta-type and could
        // not travel in a QVariant. The row bears the object's name, so a failure names the object
        // at fault and one object can be run alone.
        QTest::addColumn<int>("nIndex");
        const QVector<SFormObject> qTable = FormTable();
        for (int i = 0; i < qTable.size(); ++i)
            QTest::newRow(qTable[i].szName) << i;
    }
    // Runs once per table entry on a fresh form. The order goes from coarse to fine: existence,
    // class, page, cell, text, properties. A failed check ends the run of that row, so a wrong
    // class is reported before a key is read that the object could not answer.
    void objectsMatchTheTables()
    {
        QFETCH(int, nIndex);
        const SFormObject qEntry = FormTable().at(nIndex);
        SBuiltForm qForm;
        QObject* pObject = qForm.Find(qEntry.szName);
        QVERIFY2(pObject, "missing from the form");
        QCOMPARE(QString(pObject->metaObject()->className()), QString(qEntry.szClass));
        QCOMPARE(FindPage(qForm.qUi.m_pToolBox, pObject), qEntry.nPage);
        // Tests the first character, so an entry with "" skips the cell. For such an entry the
        // test does not confirm that the object is in no layout.
        if (*qEntry.szLayout) {
            const SCell qCell = FindCell(qForm.pDock.get(), pObject);
            QCOMPARE(qCell.sLayout, QString(qEntry.szLayout));
            QCOMPARE(qCell.nRow, qEntry.nRow);
            QCOMPARE(qCell.nColumn, qEntry.nColumn);
            // Rows of 0 and more are grid cells. For a box layout FindCell leaves the spans at 1,
            // and they are not compared.
            if (qEntry.nRow >= 0) {
                QCOMPARE(qCell.nRowSpan, qEntry.nRowSpan);
                QCOMPARE(qCell.nColumnSpan, qEntry.nColumnSpan);
            }
        }
        // Layouts are no widgets and pass this step by. The contents widget has to be allowed by
        // name, because isAncestorOf is false for a widget and itself.
        if (auto* pWidget = qobject_cast<QWidget*>(pObject))
            QVERIFY2(qForm.qUi.dockWidgetContents == pWidget || qForm.qUi.dockWidgetContents->isAncestorOf(pWidget),
                     "outside the dock's contents");
        // Runs for labels and buttons alike. If the object were neither, sText would stay empty
        // and match only an expected empty text.
        if (qEntry.szText) {
            QString sText;
            if (auto* pLabel = qobject_cast<QLabel*>(pObject))
                sText = pLabel->text();
            else if (auto* pButton = qobject_cast<QAbstractButton*>(pObject))
                sText = pButton->text();
            QCOMPARE(sText, QString::fromUtf8(qEntry.szText));
            const bool bBold = qobject_cast<QWidget*>(pObject)->font().bold();
            // Compares in both directions: an object with a text must be bold when its entry has
            // the key, and must not be bold when it lacks it. A label that turned bold by mistake
            // is caught although its entry says nothing about fonts.
            QCOMPARE(bBold, qEntry.qProperties.contains("#bold"));
        }
        for (auto qIt = qEntry.qProperties.cbegin(); qIt != qEntry.qProperties.cend(); ++qIt) {
            const QString& sKey = qIt.key();
            const QVariant& qExpected = qIt.value();
            // Handled here and not in ActualValue, because an icon has no value that could be set
            // against a path. It needs the pixel comparison, and the message then gives the path.
            if (sKey == "#icon") {
                QVERIFY2(SameImage(qobject_cast<QAbstractButton*>(pObject)->icon(), qExpected.toString()),
                         qPrintable(qExpected.toString()));
                continue;
            }
            QVariant qActual = ActualValue(pObject, sKey);
            // Without this an unknown key could pass unnoticed: an invalid QVariant turns into 0
            // or an empty string and would match an expected 0 or "".
            QVERIFY2(qActual.isValid(), qPrintable(sKey));
            // The branch follows the type of the expected value, so the literals in the table
            // matter: 1.0 is compared as a double, 1 as an int. Adding 1 to both sides is needed
            // because qFuzzyCompare does not work against zero; a minimum of 0.0 is compared as
            // 1.0 with 1.0. Lists, sizes and bools end in the last branch.
            if (qExpected.userType() == QMetaType::Double)
                QVERIFY2(qFuzzyCompare(1 + qActual.toDouble(), 1 + qExpected.toDouble()), qPrintable(sKey));
            else if (qExpected.userType() == QMetaType::QString)
                QCOMPARE(qActual.toString(), qExpected.toString());
            else if (qExpected.userType() == QMetaType::Int)
                QVERIFY2(qActual.toInt() == qExpected.toInt(),
                         qPrintable(QString("%1: %2, not %3").arg(sKey).arg(qActual.toInt()).arg(qExpected.toInt())));
            else
                QVERIFY2(qActual == qExpected, qPrintable(sKey));
        }
    }

    // No object of the Parts is missing and no other object has a name of
    // the m_p kind.
    void namesAreExactlyTheTables()
    {
        SBuiltForm qForm;
        // Built from both tables, so an object counts as known if either lists it. The pages
        // appear in both, and the set keeps them once.
        QSet<QString> qExpected;
        for (const SFormObject& qEntry : FormTable())
            qExpected << qEntry.szName;
        for (const SFormPage& qPage : s_aPages)
            qExpected << qPage.szName;
        // Limited to the m_p prefix because the dock also contains unnamed objects and inner parts
        // that Qt names itself. Names without the prefix, such as tab or gridLayout_5, are looked
        // up one by one in objectsMatchTheTables.
        QSet<QString> qNamed;
        for (QObject* pObject : qForm.pDock->findChildren<QObject*>())
            if (pObject->objectName().startsWith("m_p"))
                qNamed << pObject->objectName();
        // The two loops check the two directions separately, so the message says whether a name is
        // missing from the form or from the tables.
        for (const QString& sName : qExpected)
            if (sName.startsWith("m_p"))
                QVERIFY2(qNamed.contains(sName), qPrintable(sName + " is missing"));
        for (const QString& sName : qNamed)
            QVERIFY2(qExpected.contains(sName), qPrintable(sName + " is not in the tables"));
        // A set cannot show that a name occurs twice, so the tool box is counted on its own.
        QCOMPARE(qForm.pDock->findChildren<QObject*>("m_pToolBox").size(), 1);
    }

    void frameAndStartingState()
    {
        SBuiltForm qForm;
        const Ui_CTirsaSolverDataDock& qUi = qForm.qUi;
        QCOMPARE(qForm.pDock->objectName(), QString("CTirsaSolverDataDock"));
        QCOMPARE(qForm.pDock->size(), QSize(785, 919));
        QCOMPARE(qForm.pDock->windowTitle(), QString("Solver"));
        QCOMPARE(qForm.pDock->widget(), qUi.dockWidgetContents);
        QCOMPARE(qUi.gridLayout_2->contentsMargins(), QMargins(0, 0, 0, 0));
        QCOMPARE(qUi.m_pToolBox->layout()->spacing(), 6);

        // A dock that names itself keeps its name.
        CFormTestDock qNamed;
        // Has to be set before setupUi, which looks at the name at that moment. Set afterwards, it
        // would only overwrite the given name and prove nothing.
        qNamed.setObjectName("Mine");
        Ui_CTirsaSolverDataDock qOther;
        qOther.setupUi(&qNamed);
        QCOMPARE(qNamed.objectName(), QString("Mine"));

        // The count comes first because the loop below goes up to the same number: with fewer
        // pages widget(i) would be null, and a page beyond the eleventh would not be looked at.
        QCOMPARE(qUi.m_pToolBox->count(), 11);
        for (int i = 0; i < 11; ++i) {
            QCOMPARE(qUi.m_pToolBox->widget(i)->objectName(), QString(s_aPages[i].szName));
            QCOMPARE(qUi.m_pToolBox->itemText(i), QString(s_aPages[i].szTitle));
            QVERIFY2(SameImage(qUi.m_pToolBox->itemIcon(i), s_aPages[i].szIcon), s_aPages[i].szIcon);
        }
        // The form opens on Multi Component Gas, not on the first page. Tests that need another
        // page switch to it themselves.
        QCOMPARE(qUi.m_pToolBox->currentIndex(), 6);
        for (QTabWidget* pTabs : {qUi.m_pOutputTabWidget, qUi.m_pTableTabWidget, qUi.m_pLogTabWidget}) {
            QCOMPARE(pTabs->count(), 2);
            QCOMPARE(pTabs->currentIndex(), 0);
            QCOMPARE(pTabs->tabText(0), QString("Data"));
            QCOMPARE(pTabs->tabText(1), QString("Parameters"));
        }
        // The pages are compared by pointer, which ties the tab order to the right containers. The
        // titles alone could not do that, since they are the same in all three tab widgets.
        QCOMPARE(qUi.m_pOutputTabWidget->widget(0), qUi.tab);
        QCOMPARE(qUi.m_pOutputTabWidget->widget(1), qUi.tab_2);
        QCOMPARE(qUi.m_pTableTabWidget->widget(0), qUi.tab_9);
        QCOMPARE(qUi.m_pTableTabWidget->widget(1), qUi.tab_10);
        QCOMPARE(qUi.m_pLogTabWidget->widget(0), qUi.tab_3);
        QCOMPARE(qUi.m_pLogTabWidget->widget(1), qUi.tab_4);

        // The eighteen combo boxes the dock fills are empty, the others at 0.
        int nEmpty = 0;
        // Eighteen is the number of s_qEmpty entries in FormTable: 1 on the physical model page,
        // 11 on the numerical scheme page, 3 for turbulence, 2 for the gas components and 1 for
        // the output file format. An empty box has the index -1, and a filled one starts on its
        // first entry.
        for (QComboBox* pCombo : qForm.pDock->findChildren<QComboBox*>()) {
            if (pCombo->count() == 0) {
                ++nEmpty;
                QCOMPARE(pCombo->currentIndex(), -1);
            } else {
                QCOMPARE(pCombo->currentIndex(), 0);
            }
        }
        QCOMPARE(nEmpty, 18);
        for (QTableWidget* pTable : qForm.pDock->findChildren<QTableWidget*>())
            QCOMPARE(pTable->rowCount(), 0);
        // Nothing is disabled or hidden; only the tab widgets' stacks hide
        // their pages other than the current one.
        QSet<QString> qNames;
        for (const SFormObject& qEntry : FormTable())
            qNames << qEntry.szName;
        // Goes through all widgets but judges only those the table names, because Qt's own inner
        // widgets may well be hidden.
        for (QWidget* pWidget : qForm.pDock->findChildren<QWidget*>()) {
            if (!qNames.contains(pWidget->objectName()))
                continue;
            QVERIFY2(pWidget->isEnabled(), qPrintable(pWidget->objectName()));
            // Uses isHidden and not isVisible: the dock is not shown in this test, so nothing is
            // visible yet, while isHidden is true only for what was hidden in its own right. Tab
            // pages are recognised by their parent, the stacked widget inside the tab widget.
            if (!qobject_cast<QStackedWidget*>(pWidget->parentWidget()))
                QVERIFY2(!pWidget->isHidden(), qPrintable(pWidget->objectName()));
        }

        // The spacer items keep their sizes and policies.
        for (const SFormSpacer& qSpacer : s_aSpacers) {
            auto* pGrid = qForm.Find<QGridLayout>(qSpacer.szLayout);
            QVERIFY2(pGrid, qSpacer.szLayout);
            // Null when the cell is empty. When a widget or layout occupies it, spacerItem() is
            // null instead, so the check below covers both cases before the item is used.
            QLayoutItem* pItem = pGrid->itemAtPosition(qSpacer.nRow, qSpacer.nColumn);
            QVERIFY2(pItem && pItem->spacerItem(), qSpacer.szLayout);
            QCOMPARE(pItem->sizeHint(), qSpacer.qSize);
            QCOMPARE(pItem->spacerItem()->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
            QCOMPARE(pItem->spacerItem()->sizePolicy().verticalPolicy(), QSizePolicy::Minimum);
        }
    }

    // The title is stored with a doubled ampersand and reads with one.
    void stepsTitleShowsOneAmpersand()
    {
        SBuiltForm qForm;
        QAbstractButton* pTitle = nullptr;
        // The title buttons belong to the tool box and have no pointer in the form, so the right
        // one is found by its stored text, still with two ampersands.
        for (QAbstractButton* pButton : qForm.qUi.m_pToolBox->findChildren<QAbstractButton*>())
            if (pButton->text() == "Steps && Iterations")
                pTitle = pButton;
        QVERIFY(pTitle);
        QAccessibleInterface* pAccessible = QAccessible::queryAccessibleInterface(pTitle);
        QVERIFY(pAccessible);
        // The accessible name is the text with its shortcut marks resolved, which is how a reader
        // meets it: "Steps && Iterations" becomes "Steps & Iterations". Comparing text() would
        // only return the stored form.
        QCOMPARE(pAccessible->text(QAccessible::Name), QString("Steps & Iterations"));
    }

    void spinBoxesShowSpecialTextsAndHoldRanges()
    {
        SBuiltForm qForm;
        const Ui_CTirsaSolverDataDock& qUi = qForm.qUi;
        // All three start at their minimum, -1, 0 and 0.0, and a spin box shows its special text
        // exactly there, without the suffix. That is how "Default" can stand for a value that has
        // not been set.
        QCOMPARE(qUi.m_pTurbIntensityE->text(), s_sDefault);
        QCOMPARE(qUi.m_pSweepsE->text(), s_sDefault);
        QCOMPARE(qUi.m_pUnderRelaxationE->text(), s_sDefault);
        qUi.m_pTurbIntensityE->setValue(5);
        QCOMPARE(qUi.m_pTurbIntensityE->text(), QString("5%"));
        // One step from 0.0 leads to 0.1, shown as "0.10" because of the two decimals. Leaving the
        // minimum also makes the special text give way to the number.
        qUi.m_pUnderRelaxationE->stepBy(1);
        QCOMPARE(qUi.m_pUnderRelaxationE->text(), QString("0.10"));
        // Twenty more steps would lead to 0.1 + 20 * 0.1 = 2.1. The value stops at the maximum of
        // 1.0 and does not wrap round.
        qUi.m_pUnderRelaxationE->stepBy(20);
        QCOMPARE(qUi.m_pUnderRelaxationE->value(), 1.0);

        QCOMPARE(qUi.m_pAtmosphereE->text(), QString::fromUtf8("ISA 15\u00b0"));
        // Typed limits: one past either end is refused.
        for (const char* szTyped : {"-101", "101"}) {
            // Each round starts again from 15, so what the first typed text left behind cannot
            // influence the second. selectAll makes the typed keys replace the number, while the
            // prefix and suffix stay.
            qUi.m_pAtmosphereE->setValue(15);
            qUi.m_pAtmosphereE->selectAll();
            QTest::keyClicks(qUi.m_pAtmosphereE, szTyped);
            QTest::keyClick(qUi.m_pAtmosphereE, Qt::Key_Return);
            // Checks only that the result lies within the range, not which value it is. That
            // depends on how much of the text the box accepted: a refused last digit of "101"
            // leaves 10.
            QVERIFY2(qAbs(qUi.m_pAtmosphereE->value()) <= 100, szTyped);
        }

        // Both ends of every integer range hold.
        struct SRange
        {
            QSpinBox* pSpin;
            int nMinimum;
            int nMaximum;
        };
        for (const SRange& q : {SRange{qUi.m_pStepsE, 1, 1000000}, SRange{qUi.m_pIterationE, 1, 10000000},
                                SRange{qUi.m_pSaveEveryE, 1, 10000}, SRange{qUi.m_pMFCFLGrowthStepsE, 1, 100000},
                                SRange{qUi.m_pTurbCFLGrowthStepsE, 1, 100000},
                                SRange{qUi.m_pTimeStepReductionE, 0, 99},
                                SRange{qUi.m_pAtmosphereE, -100, 100}}) {
            // setValue cuts a value to the range, so one below the minimum must land on the
            // minimum. For m_pStepsE that is 0 becoming 1, and for m_pAtmosphereE -101 becoming
            // -100.
            q.pSpin->setValue(q.nMinimum - 1);
            QCOMPARE(q.pSpin->value(), q.nMinimum);
            q.pSpin->setValue(q.nMaximum + 1);
            QCOMPARE(q.pSpin->value(), q.nMaximum);
            // A step at the upper end has to stay there. A box with wrapping switched on would
            // jump to its minimum, which setValue alone would not reveal.
            q.pSpin->stepBy(1);
            QCOMPARE(q.pSpin->value(), q.nMaximum);
        }
    }

    void radioButtonsClearEachOther()
    {
        SBuiltForm qForm;
        QRadioButton* pPressure = qForm.qUi.m_pPressureCB;
        QRadioButton* pISA = qForm.qUi.m_pISACB;
        // Both buttons start unchecked, as their table entries demand, so this click shows that
        // one can be chosen from the neutral state. Radio buttons with the same parent exclude
        // each other by default, and nothing else here groups them.
        pPressure->click();
        QVERIFY(pPressure->isChecked() && !pISA->isChecked());
        pISA->click();
        QVERIFY(!pPressure->isChecked() && pISA->isChecked());
        // Going back covers the second direction: the first switch only showed that the ISA button
        // clears the pressure button.
        pPressure->click();
        QVERIFY(pPressure->isChecked() && !pISA->isChecked());
    }

    // Shown at the form's size and a larger one, every page (and every tab)
    // lays out without overlaps, with the narrow buttons, the component
    // table and the residual-drop box where they belong.
    void geometry_data()
    {
        QTest::addColumn<QSize>("qSize");
        QTest::newRow("form size") << QSize(785, 919);
        QTest::newRow("wider and taller") << QSize(1200, 1300);
    }
    void geometry()
    {
        QFETCH(QSize, qSize);
        SBuiltForm qForm;
        const Ui_CTirsaSolverDataDock& qUi = qForm.qUi;
        // The size is set before the dock is shown, and the test then waits for the window,
        // because layouts give their widgets final positions only once these are shown.
        qForm.pDock->resize(qSize);
        qForm.pDock->show();
        QVERIFY(QTest::qWaitForWindowExposed(qForm.pDock.get()));

        QSet<QString> qNames;
        // Containers are left out, as they lie under the widgets they hold and would overlap them
        // by design. The names of layouts do get into the set, but the search below looks at
        // widgets only.
        for (const SFormObject& qEntry : FormTable())
            if (qstrcmp(qEntry.szClass, "QWidget") != 0 && qstrcmp(qEntry.szClass, "QTabWidget") != 0)
                qNames << qEntry.szName;

        const QList<QTabWidget*> qTabs{qUi.m_pOutputTabWidget, qUi.m_pTableTabWidget, qUi.m_pLogTabWidget};
        for (int nPage = 0; nPage < qUi.m_pToolBox->count(); ++nPage) {
            qUi.m_pToolBox->setCurrentIndex(nPage);
            QWidget* pPage = qUi.m_pToolBox->widget(nPage);
            // Switches the three tab widgets together, whichever page is current. On a page
            // without tabs the second round simply repeats the first.
            for (int nTab = 0; nTab < 2; ++nTab) {
                for (QTabWidget* pTabs : qTabs)
                    pTabs->setCurrentIndex(nTab);
                // Changing the page or tab only posts the layout work. Without this call the
                // positions read below could be those from before the change.
                QApplication::processEvents();
                QList<QWidget*> qShown;
                // An empty label takes no room and cannot overlap.
                for (QWidget* pWidget : pPage->findChildren<QWidget*>())
                    if (qNames.contains(pWidget->objectName()) && pWidget->isVisible() &&
                        !pWidget->rect().isEmpty())
                        qShown << pWidget;
                // With no widget to look at, the loops below would pass without checking anything,
                // as they would if a page did not open.
                QVERIFY(!qShown.isEmpty());
                for (int i = 0; i < qShown.size(); ++i) {
                    // Positions are relative to the parent, and on the tabbed pages the widgets
                    // have different parents. Mapping them to the page puts them in one system of
                    // coordinates, where they can be compared with each other and with the page's
                    // own rectangle.
                    const QRect qA(qShown[i]->mapTo(pPage, QPoint()), qShown[i]->size());
                    QVERIFY2(pPage->rect().contains(qA), qPrintable(qShown[i]->objectName() + " leaves its page"));
                    // Starting at i + 1 compares each pair once and keeps a widget from being
                    // compared with itself. Widgets that merely touch do not count as overlapping.
                    for (int j = i + 1; j < qShown.size(); ++j) {
                        const QRect qB(qShown[j]->mapTo(pPage, QPoint()), qShown[j]->size());
                        QVERIFY2(!qA.intersects(qB), qPrintable(QString("%1 %2 overlaps %3 %4")
                                                                    .arg(qShown[i]->objectName(), RectText(qA),
                                                                         qShown[j]->objectName(), RectText(qB))));
                    }
                }
            }
        }

        // The minus, plus and parameter buttons.
        int nNarrow = 0;
        for (QPushButton* pButton : qForm.pDock->findChildren<QPushButton*>()) {
            // Picks the narrow buttons by the limit that the table sets for them, so a button that
            // lost its limit is missing from the count below.
            if (pButton->maximumWidth() != 28)
                continue;
            ++nNarrow;
            QCOMPARE(pButton->width(), 28);
        }
        // Four minus, four plus and three parameter buttons: one minus and one plus for each of
        // components, output, tables and logs, and a parameter button for the latter three.
        QCOMPARE(nNarrow, 11);

        // The component table takes whatever height its page has to spare.
        qUi.m_pToolBox->setCurrentIndex(6);
        QApplication::processEvents();
        // Taken as the starting point for comparing growth. Page 6 must be current here, or the
        // heights would be left over from an earlier layout.
        const int nTable = qUi.m_pComponentsTable->height();
        const int nPage = qUi.MultiComponentGas->height();
        QVERIFY(nTable >= 350);
        qForm.pDock->resize(qSize + QSize(0, 900));
        QApplication::processEvents();
        QVERIFY(qUi.MultiComponentGas->height() > nPage);
        // Compares growth with growth: if the page becomes 900 higher, the table has to become 900
        // higher too. A smaller gain would mean that another row of the page took part of the
        // room.
        QCOMPARE(qUi.m_pComponentsTable->height() - nTable, qUi.MultiComponentGas->height() - nPage);

        // The residual-drop box stands right of its check box, level with it.
        qUi.m_pToolBox->setCurrentIndex(4);
        QApplication::processEvents();
        // Both rectangles are relative to the same parent, the page, so they can be compared
        // directly without mapping.
        const QRect qBox = qUi.m_pNSResDropE->geometry();
        const QRect qCheck = qUi.m_pNSResDropT->geometry();
        QVERIFY(qBox.left() > qCheck.right());
        QVERIFY(qBox.width() >= 100);
        // Level means that the two vertical ranges share at least one line, not that the tops are
        // equal, because the check box has two lines of text and the spin box one.
        QVERIFY(qBox.top() <= qCheck.bottom() && qBox.bottom() >= qCheck.top());
    }

    void listTablesSelectAndRefuseEditing()
    {
        SBuiltForm qForm;
        const Ui_CTirsaSolverDataDock& qUi = qForm.qUi;
        qForm.pDock->show();
        QVERIFY(QTest::qWaitForWindowExposed(qForm.pDock.get()));

        // A parameter table: a click selects the row, nothing opens an editor.
        qUi.m_pToolBox->setCurrentIndex(7);
        qUi.m_pOutputTabWidget->setCurrentIndex(1);
        CTableWidget* pParameters = qUi.m_pOutputParametersTable;
        // The table starts without rows, so the test supplies two. setItem hands the new items
        // over to the table, which deletes them.
        pParameters->setRowCount(2);
        for (int nRow = 0; nRow < 2; ++nRow)
            for (int nColumn = 0; nColumn < 3; ++nColumn)
                pParameters->setItem(nRow, nColumn, new QTableWidgetItem(QString("%1.%2").arg(nRow).arg(nColumn)));
        QApplication::processEvents();
        const QPoint qCell = pParameters->visualItemRect(pParameters->item(1, 1)).center();
        QTest::mouseClick(pParameters->viewport(), Qt::LeftButton, {}, qCell);
        // One click gives three selected items, the three columns of one row, because the table
        // selects by rows. Selection by cells would give one.
        QCOMPARE(pParameters->selectedItems().size(), 3);
        // A double click and F2 are two usual ways to open an editor. Had one opened, it would be
        // a visible line edit below the table.
        QTest::mouseDClick(pParameters->viewport(), Qt::LeftButton, {}, qCell);
        QTest::keyClick(pParameters, Qt::Key_F2);
        for (QLineEdit* pEditor : pParameters->findChildren<QLineEdit*>())
            QVERIFY(!pEditor->isVisible());
        QCOMPARE(pParameters->item(1, 1)->text(), QString("1.1"));

        // Two rows clicked with Ctrl: the output and table lists keep one
        // selected, the log list both.
        struct SList
        {
            int nPage;
            CTableWidget* pList;
            int nSelected;
        };
        qUi.m_pOutputTabWidget->setCurrentIndex(0);
        // Each entry brings its page, because a list can be clicked only while its page is open.
        // The lists have one column, so the number of selected items equals the number of selected
        // rows.
        for (const SList& q : {SList{7, qUi.m_pOutputFilesTable, 1}, SList{8, qUi.m_pTableFilesTable, 1},
                               SList{9, qUi.m_pLogFilesTable, 2}}) {
            qUi.m_pToolBox->setCurrentIndex(q.nPage);
            q.pList->setRowCount(2);
            q.pList->setItem(0, 0, new QTableWidgetItem("a"));
            q.pList->setItem(1, 0, new QTableWidgetItem("b"));
            QApplication::processEvents();
            QTest::mouseClick(q.pList->viewport(), Qt::LeftButton, {},
                              q.pList->visualItemRect(q.pList->item(0, 0)).center());
            // Adds the second row while the first is selected. In single selection the second
            // replaces the first and 1 remains; in extended selection Ctrl adds it and 2 remain.
            QTest::mouseClick(q.pList->viewport(), Qt::LeftButton, Qt::ControlModifier,
                              q.pList->visualItemRect(q.pList->item(1, 0)).center());
            QCOMPARE(q.pList->selectedItems().size(), q.nSelected);
        }
    }

    // The explicit chain runs in the given order, with no other named
    // object between its links.
    void tabChainFollowsTheTables()
    {
        SBuiltForm qForm;
        QSet<QString> qNames;
        for (const SFormObject& qEntry : FormTable())
            qNames << qEntry.szName;
        QStringList qChain;
        // The focus chain is a ring without a beginning, so the walk starts at the first object of
        // the expected chain.
        QWidget* pWidget = qForm.qUi.m_pFlowEntryCB;
        const int nLength = int(sizeof(s_aTabChain) / sizeof(s_aTabChain[0]));
        // Stops once as many objects are found as the chain has links. The limit of 5000 steps
        // ends the walk when fewer exist, since the ring itself has no end.
        for (int nSteps = 0; qChain.size() < nLength && nSteps < 5000; ++nSteps) {
            // Passes over Qt's inner widgets and those that Tab does not reach, such as labels. An
            // object that the table names but the chain does not is kept on purpose:
            // m_pExplicitMultiStageCB, for example, has to come after m_pCloseB, or it would take
            // a place in the list and break the comparison. The last test skips names met before.
            if (qNames.contains(pWidget->objectName()) && (pWidget->focusPolicy() & Qt::TabFocus) &&
                !qChain.contains(pWidget->objectName()))
                qChain << pWidget->objectName();
            pWidget = pWidget->nextInFocusChain();
        }
        QStringList qExpected;
        for (const char* sz : s_aTabChain)
            qExpected << sz;
        QCOMPARE(qChain, qExpected);
    }

    // Each handled signal reaches the slot of its name, with its argument
    // where the slot takes one; every other signal of every named object
    // reaches nothing.
    void connectionByName()
    {
        SBuiltForm qForm;
        CFormTestDock* pDock = qForm.pDock.get();
        for (const SFormObject& qEntry : FormTable()) {
            QObject* pObject = qForm.Find(qEntry.szName);
            QVERIFY(pObject);
            // An entry can handle two signals, such as "itemChanged(QTableWidgetItem*)
            // itemSelectionChanged()". Empty handles give an empty list, so the inner loop is
            // skipped and the sweep below must stay without calls.
            const QStringList qHandled = QString(qEntry.szHandles).split(' ', Qt::SkipEmptyParts);
            QSet<QString> qExpected;
            for (const QString& sSignal : qHandled) {
                // Cuts the signature at the bracket: "textEdited(QString)" of m_pSchmidtE gives
                // "on_m_pSchmidtE_textEdited", the name that the slot records.
                const QString sSlot = QString("on_%1_%2").arg(qEntry.szName, sSignal.left(sSignal.indexOf('(')));
                qExpected << sSlot;
                const int nIndex = pObject->metaObject()->indexOfSignal(sSignal.toLatin1().constData());
                QVERIFY2(nIndex >= 0, qPrintable(sSignal));
                pDock->Forget();
                QVERIFY(EmitWithDefaults(pObject, pObject->metaObject()->method(nIndex)));
                // Compares the whole list, so exactly one call is demanded. A signal connected
                // twice would leave two entries and fail.
                QCOMPARE(pDock->m_qCalls, QStringList{sSlot});
            }

            pDock->Forget();
            const QMetaObject* pMeta = pObject->metaObject();
            // Begins after the methods of QObject, so that destroyed() is not emitted: it would
            // tell its receivers that a living object is gone. Signals that layouts or widgets add
            // themselves come after that index.
            for (int i = QObject::staticMetaObject.methodCount(); i < pMeta->methodCount(); ++i)
                if (pMeta->method(i).methodType() == QMetaMethod::Signal)
                    EmitWithDefaults(pObject, pMeta->method(i));
            // Compares sets, because a slot may rightly be called more than once in the sweep: a
            // button offers both clicked() and clicked(bool), and emitting either reaches the same
            // slot. What counts is that no slot outside the expected ones was reached.
            QCOMPARE(QSet<QString>(pDock->m_qCalls.begin(), pDock->m_qCalls.end()), qExpected);
        }

        // Real use: a typed value and a chosen entry arrive with their values.
        pDock->Forget();
        // These four actions go through the widgets' own behaviour instead of an emitted signal,
        // so they show that the arguments come from the widget: index 3, value 0.5 and the checked
        // state after one click.
        qForm.qUi.m_pFlowEntryCB->setCurrentIndex(3);
        qForm.qUi.m_pUnderRelaxationE->setValue(0.5);
        qForm.qUi.m_pNSResDropT->click();
        qForm.qUi.m_pTabulatePMinE->setFocus();
        QTest::keyClicks(qForm.qUi.m_pTabulatePMinE, "7");
        QCOMPARE(pDock->m_qCalls, (QStringList{"on_m_pFlowEntryCB_currentIndexChanged",
                                               "on_m_pUnderRelaxationE_valueChanged", "on_m_pNSResDropT_clicked",
                                               "on_m_pTabulatePMinE_textEdited"}));
        // Stops after three, because the textEdited slot takes no text and so its note carries an
        // invalid argument.
        QCOMPARE(pDock->m_qArguments.mid(0, 3), (QVariantList{3, 0.5, true}));
    }

    void secondRetranslateChangesNothing()
    {
        SBuiltForm qForm;
        // The index, the value and the text all differ from their starting state. A retranslateUi
        // that filled a box anew or set a value again would bring back the old ones and show in
        // the snapshot; with an untouched form that would go unnoticed.
        qForm.qUi.m_pFlowEntryCB->setCurrentIndex(2);
        qForm.qUi.m_pStepsE->setValue(42);
        qForm.qUi.m_pMachE->setText("0.8");
        const QStringList qBefore = Snapshot(qForm);
        // The changes above have called slots themselves, for instance the one for the steps
        // value. They are dropped here, so that the last check sees only what retranslateUi sets
        // off.
        qForm.pDock->Forget();
        qForm.qUi.retranslateUi(qForm.pDock.get());
        QCOMPARE(Snapshot(qForm), qBefore);
        // A matching snapshot is not enough: texts could be set in a way that changes an index and
        // changes it back, which the dock would take for input by the user.
        QVERIFY(qForm.pDock->m_qCalls.isEmpty());
    }
};

// Supplies main() with the application object that widgets need. The moc file is included after it
// because the classes with Q_OBJECT are declared in this source file and not in a header.
QTEST_MAIN(TestTirsaSolverDockForm)
#include "tst_tirsasolverdockform.moc"
