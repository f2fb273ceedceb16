#pragma once
// The dialog in which the user writes a formula variable: a name and an
// expression of numbers, operators, functions and references to other
// variables. The tree lists the variables a reference may name (those of the
// dialog's kind and the constants, never the edited variable nor any that
// refers to it); activating one inserts its reference at the cursor. OK
// creates or updates the expression variable and, when its expression
// compiles, saves the preferences. Nothing here is undoable: variables are
// not part of a simulation's state.

#include <QDialog>
#include <QVector>

namespace Ui {
class CExpressionDialog;
}

class QTreeWidgetItem;

class CExpressionDialog : public QDialog
{
    Q_OBJECT
public:
    explicit CExpressionDialog(QWidget* pParent = nullptr);
    ~CExpressionDialog() override;

    // A new variable (id -1) of the kind (0 constant, 1 vertex, 2 cell
    // centre) for the simulation, or an existing one.
    void SetVariable(qint64 nSimulationId, int nKind, qint64 nVariableId);
    void UpdateInputTree();
    // Inserts the text at the expression's cursor; empty text does nothing.
    void InsertText(const QString& sText);

    // The edited variable; OK stores the id of a variable it creates.
    qint64 GetVariableId() const { return m_nVariableId; }
    const QVector<qint64>& GetListedVariableIds() const { return m_qListedVariableIds; }

private slots:
    void on_m_pOKB_clicked();
    void on_m_pCancelB_clicked();
    void on_m_pSimulationCompareCB_clicked();
    void on_m_pTimeCompareCB_clicked() {}
    void on_m_pInputTree_itemActivated(QTreeWidgetItem* pItem, int nColumn);
    void on_m_p0B_clicked() { InsertText("0"); }
    void on_m_p1B_clicked() { InsertText("1"); }
    void on_m_p2B_clicked() { InsertText("2"); }
    void on_m_p3B_clicked() { InsertText("3"); }
    void on_m_p4B_clicked() { InsertText("4"); }
    void on_m_p5B_clicked() { InsertText("5"); }
    void on_m_p6B_clicked() { InsertText("6"); }
    void on_m_p7B_clicked() { InsertText("7"); }
    void on_m_p8B_clicked() { InsertText("8"); }
    void on_m_p9B_clicked() { InsertText("9"); }
    void on_m_pDotB_clicked() { InsertText("."); }
    void on_m_pPlusB_clicked() { InsertText("+"); }
    void on_m_pMinusB_clicked() { InsertText("-"); }
    void on_m_pMultiplyB_clicked() { InsertText("*"); }
    void on_m_pDevideB_clicked() { InsertText("/"); }
    void on_m_pPiB_clicked() { InsertText("pi"); }
    void on_m_pTanB_clicked() { InsertText("tan("); }
    void on_m_pCosB_clicked() { InsertText("cos("); }
    void on_m_pSinB_clicked() { InsertText("sin("); }
    void on_m_pLogB_clicked() { InsertText("log("); }
    void on_m_pMaxB_clicked() { InsertText("max("); }
    void on_m_pMinB_clicked() { InsertText("min("); }
    void on_m_pAbsB_clicked() { InsertText("abs("); }
    void on_m_pFloorB_clicked() { InsertText("floor("); }
    void on_m_pCeilB_clicked() { InsertText("ceil("); }
    void on_m_pExpB_clicked() { InsertText("exp("); }
    void on_m_pPowB_clicked() { InsertText("pow("); }
    void on_m_pSqrtB_clicked() { InsertText("sqrt("); }
    void on_m_pCloseBracketB_clicked() { InsertText(")"); }
    void on_m_pOpenBracketB_clicked() { InsertText("("); }

private:
    Ui::CExpressionDialog* m_pUi;
    qint64 m_nSimulationId = -1;
    int m_nVariableKind = 0;
    qint64 m_nVariableId = -1;
    QVector<qint64> m_qListedVariableIds;
};
