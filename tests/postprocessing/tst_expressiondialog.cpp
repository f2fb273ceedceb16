// The expression dialog: which variables its tree offers (by kind, never the
// edited variable nor any that refers to it, also through a chain), the
// references it inserts with and without simulation comparison, names it
// refuses, and OK with an expression that compiles (preferences saved) or
// does not (variable kept and marked invalid, nothing saved).
#include "postprocessing/expressiondialog.h"
#include "solution/expressionvariable.h"
#include "support/scriptedprompt.h"
#include "support/selectableworld.h"
#include "solution/variablemanager.h"

#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Finds a child widget at any depth by type and object name. The result is null when either does
// not match, so the names used in these tests must stay equal to the object names set in the
// dialog.
template <class T>
T* Child(QWidget* p, const char* szName)
{
    return p->findChild<T*>(QString::fromLatin1(szName));
}

// Flattens two levels of the tree into one list. Child rows get two leading spaces, so a variable
// under a group compares differently from one at the top level.
QStringList TreeTexts(QTreeWidget* pTree)
{
    QStringList q;
    for (int n = 0; n < pTree->topLevelItemCount(); ++n) {
        QTreeWidgetItem* p = pTree->topLevelItem(n);
        q << p->text(0);
        for (int c = 0; c < p->childCount(); ++c)
            q << "  " + p->child(c)->text(0);
    }
    return q;
}

} // namespace

// Each test builds its own world and dialog and works the dialog through its named child widgets,
// without showing it. The prompt, the settings directory and the list of variable ids outlive a
// single test, so cleanup() or the test itself has to reset what it relies on.
class TestExpressionDialog : public QObject
{
    Q_OBJECT

    CScriptedPrompt m_qPrompt;
    QTemporaryDir m_qSettings;
    // Ids that cleanup() takes out of the variable manager, so that one data row does not find the
    // variables of the row before.
    QVector<qint64> m_qVariables;

    qint64 Add(IVariable* p, const QString& sName, int nLocation)
    {
        p->SetName(sName);
        p->SetLocation(nLocation);
        m_qVariables << p->GetId();
        return p->GetId();
    }
    // The candidates are those the manager holds at the time of the call, so a variable must be
    // added before a formula that refers to it: u before e, and e before f.
    qint64 AddFormula(qint64 nOwner, const QString& sName, const QString& sFormula)
    {
        auto* p = new CExpressionVariable(nOwner, true);
        QList<qint64> qAll;
        for (IVariable* v : CVariableManager::Instance()->GetVariables())
            qAll << v->GetId();
        p->SetCandidateIds(qAll);
        p->SetName(sName);
        p->SetFormula(sFormula, false, false);
        m_qVariables << p->GetId();
        return p->GetId();
    }
    // The settings object is built only to ask for its path. Its organisation and application
    // names must be the ones the dialog saves under, or the existence check in okCompilesOrNot()
    // looks at the wrong file.
    QString SettingsFile() const
    {
        return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Tamrel", "Orvik").fileName();
    }

private slots:
    // Set before any settings object exists, because setPath() does not affect objects already
    // created.
    void initTestCase() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_qSettings.path()); }
    // Qt Test runs this after every data row, also after a failed one.
    void cleanup()
    {
        for (qint64 n : m_qVariables)
            CVariableManager::Instance()->RemoveVariable(n);
        m_qVariables.clear();
        // Without this, the file saved by the "compiles" row would still exist when the rows
        // expecting none are checked.
        QFile::remove(SettingsFile());
    }

    // A kind lists the variables whose location equals it, plus the constants at location 0. Kind
    // 2 gives c (location 2) and k (location 0), but neither u and v nor the formulas built on u.
    // The order is that of creation and is compared too.
    void listedVariables_data()
    {
        QTest::addColumn<int>("nKind");
        QTest::addColumn<QString>("sEdited");
        QTest::addColumn<QStringList>("qListed");
        QTest::newRow("new constant") << 0 << QString() << QStringList{"k"};
        QTest::newRow("new vertex") << 1 << QString() << QStringList{"u", "v", "k", "e", "f"};
        QTest::newRow("new cell centre") << 2 << QString() << QStringList{"c", "k"};
        QTest::newRow("edit u: not u, nor e and f that refer to it") << 1 << "u" << QStringList{"v", "k"};
        QTest::newRow("edit e: f refers to it, u is what it refers to") << 1 << "e" << QStringList{"u", "v", "k"};
    }
    void listedVariables()
    {
        QFETCH(int, nKind);
        QFETCH(QString, sEdited);
        QFETCH(QStringList, qListed);
        CSelectableWorld w;
        const qint64 s = w.m_nSimulationId;
        QMap<QString, qint64> qIds;
        qIds["u"] = Add(new IVariable(s, true), "u", 1);
        qIds["v"] = Add(new IVariable(s, true), "v", 1);
        qIds["c"] = Add(new IVariable(s, true), "c", 2);
        qIds["k"] = Add(new IVariable(s, true), "k", 0);
        qIds["e"] = AddFormula(s, "e", "2*<u>");
        qIds["f"] = AddFormula(s, "f", "<e>+1");
        // Makes sure the chain exists before the dialog is tested: f names only e, and reaches u
        // through the formula of e.
        QVERIFY(CVariableManager::Instance()->GetVariable(qIds["f"])->DependsOn(qIds["u"]));
        CExpressionDialog qDialog;
        // The id -1 stands for a new variable.
        qDialog.SetVariable(s, nKind, sEdited.isEmpty() ? -1 : qIds[sEdited]);
        QCOMPARE(TreeTexts(Child<QTreeWidget>(&qDialog, "m_pInputTree")), qListed);
        QCOMPARE(qDialog.GetListedVariableIds().size(), qListed.size());
        if (!sEdited.isEmpty())
            QCOMPARE(Child<QLineEdit>(&qDialog, "m_pVariableNameE")->text(), sEdited);
    }

    // Activating a variable inserts its reference at the cursor, replacing a
    // selection; with comparison on, one group per simulation with listed
    // variables, then "(0): Compare"; a group inserts nothing.
    void references()
    {
        CSelectableWorld w;
        const qint64 s = w.m_nSimulationId;
        Add(new IVariable(s, true), "p", 1);
        // Owner -1 ties the variable to no simulation. It is missing from the plain list below,
        // and with comparison on it appears under group 0 and is written with 0, not -1.
        Add(new IVariable(-1, true), "shared", 0);
        CExpressionDialog qDialog;
        qDialog.SetVariable(s, 1, -1);
        auto* pTree = Child<QTreeWidget>(&qDialog, "m_pInputTree");
        auto* pText = Child<QTextEdit>(&qDialog, "m_pExpressionT");
        QCOMPARE(TreeTexts(pTree), QStringList{"p"});
        pText->setPlainText("1 + X");
        QTextCursor qCursor = pText->textCursor();
        // Positions lie between characters: 4 is just before the X and 5 just after it, so keeping
        // the anchor selects exactly the X.
        qCursor.setPosition(4);
        qCursor.setPosition(5, QTextCursor::KeepAnchor);
        pText->setTextCursor(qCursor);
        emit pTree->itemActivated(pTree->topLevelItem(0), 0);
        QCOMPARE(pText->toPlainText(), QString("1 + <p>"));

        Child<QAbstractButton>(&qDialog, "m_pSimulationCompareCB")->click();
        const QString sGroup = QString("(%1): %2").arg(s).arg(w.m_pSimulation->GetName());
        QCOMPARE(TreeTexts(pTree), (QStringList{sGroup, "  p", "(0): Compare", "  shared"}));
        // The group row comes first and must add nothing. The two child rows then append their
        // references in turn after "1 + <p>", where the cursor was left.
        emit pTree->itemActivated(pTree->topLevelItem(0), 0);
        emit pTree->itemActivated(pTree->topLevelItem(0)->child(0), 0);
        emit pTree->itemActivated(pTree->topLevelItem(1)->child(0), 0);
        QCOMPARE(pText->toPlainText(), QString("1 + <p><%1@p><0@shared>").arg(s));
        Child<QPushButton>(&qDialog, "m_pSqrtB")->click();
        Child<QPushButton>(&qDialog, "m_pPiB")->click();
        // The square root button leaves its parenthesis open, so the next insertion becomes the
        // argument.
        QVERIFY(pText->toPlainText().endsWith("sqrt(pi"));
        QCOMPARE(Child<QPushButton>(&qDialog, "m_pSqrtB")->text(), QString::fromUtf8("\u221a"));
    }

    void refusedNames_data()
    {
        QTest::addColumn<QString>("sName");
        // The characters <, > and @ are the ones that build a reference such as <1@p>, so a name
        // holding them could not be told apart from the syntax.
        for (const char* sz : {"", "a b", "a.b", "a<b", "a>b", "a@b"})
            QTest::newRow(sz[0] ? sz : "empty") << QString(sz);
    }
    void refusedNames()
    {
        QFETCH(QString, sName);
        CSelectableWorld w;
        const int nBefore = CVariableManager::Instance()->GetVariables().size();
        CExpressionDialog qDialog;
        qDialog.SetVariable(w.m_nSimulationId, 1, -1);
        Child<QLineEdit>(&qDialog, "m_pVariableNameE")->setText(sName);
        // A valid expression, so the name is the only possible reason for the refusal.
        Child<QTextEdit>(&qDialog, "m_pExpressionT")->setPlainText("1");
        // The prompt is shared by all rows and would otherwise still hold the messages of earlier
        // ones.
        m_qPrompt.m_qMessages.clear();
        Child<QPushButton>(&qDialog, "m_pOKB")->click();
        QCOMPARE(m_qPrompt.m_qMessages, QStringList{"C:Invalid Name:The entered variable name is not valid"});
        QCOMPARE(qDialog.result(), int(QDialog::Rejected));
        QCOMPARE(CVariableManager::Instance()->GetVariables().size(), nBefore);
        QCOMPARE(qDialog.GetVariableId(), qint64(-1));
    }

    void okCompilesOrNot_data()
    {
        QTest::addColumn<QString>("sFormula");
        QTest::addColumn<bool>("bValid");
        QTest::newRow("compiles") << "2*<p>+1" << true;
        QTest::newRow("does not compile") << "2*(<p>" << false;
        // Well formed, but no variable q exists.
        QTest::newRow("names no listed variable") << "<q>" << false;
    }
    // Accepted either way; the preferences are saved only for a valid one.
    void okCompilesOrNot()
    {
        QFETCH(QString, sFormula);
        QFETCH(bool, bValid);
        CSelectableWorld w;
        const qint64 s = w.m_nSimulationId;
        Add(new IVariable(s, true), "p", 1);
        CExpressionDialog qDialog;
        qDialog.SetVariable(s, 1, -1);
        Child<QLineEdit>(&qDialog, "m_pVariableNameE")->setText("twice");
        Child<QTextEdit>(&qDialog, "m_pExpressionT")->setPlainText(sFormula);
        Child<QPushButton>(&qDialog, "m_pOKB")->click();
        QCOMPARE(qDialog.result(), int(QDialog::Accepted));
        IVariable* pVariable = CVariableManager::Instance()->GetVariable(qDialog.GetVariableId());
        QVERIFY(pVariable);
        // The dialog created this variable, not Add(), so its id is recorded here for cleanup().
        m_qVariables << pVariable->GetId();
        QCOMPARE(pVariable->GetName(), QString("twice"));
        QCOMPARE(pVariable->IsValid(), bValid);
        QCOMPARE(pVariable->GetOwner(), s);
        QCOMPARE(QFileInfo::exists(SettingsFile()), bValid);

        // Opened again, the variable shows its name and text.
        CExpressionDialog qAgain;
        qAgain.SetVariable(s, 1, pVariable->GetId());
        QCOMPARE(Child<QLineEdit>(&qAgain, "m_pVariableNameE")->text(), QString("twice"));
        // Spaces are removed so that the spacing of the shown text does not matter.
        if (bValid)
            QCOMPARE(Child<QTextEdit>(&qAgain, "m_pExpressionT")->toPlainText().remove(' '), QString("2*<p>+1"));
    }
};

QTEST_MAIN(TestExpressionDialog)
#include "tst_expressiondialog.moc"
