// The "Multi Component Gas" page of the Tirsa solver dock as a user works
// it: model combos, numbers typed key by key, the table switch, the browse
// dialogs, the components table with its default mixture, and the refresh
// of the fields that follow the simulation shown. Each action is read back
// from the settings and the undo stack.
#include "modules/tirsa/tirsasolverdatadock.h"

#include "core/userprompt.h"
#include "docks/listdialog.h"
#include "modules/kovra/simulation/kovrahelptexts.h"
#include "support/scriptedprompt.h"
#include "support/tirsadockworld.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

// Each test drives one dock showing one simulation, both built new by init(), then reads the
// effect back through the small helpers below. Setup writes straight to the solver, which adds no
// undo step, while actions in the dock do; undo counts can therefore be compared as absolute
// numbers. Qt runs init() and cleanup() around every data row as well, so no row sees the settings
// of the one before.
class TestTirsaSolverDockGas : public QObject
{
    Q_OBJECT

    CTirsaDockWorld m_qWorld;
    // These three are created anew for each test. cleanup() deletes the prompt and the dock, but
    // leaves the simulation to m_qWorld.
    CScriptedPrompt* m_pPrompt = nullptr;
    CTirsaSolverDataDock* m_pDock = nullptr;
    CTirsaSimulation* m_pSimulation = nullptr;

    // The default type is enough for checks of visibility; ask for the concrete class when its
    // text, state or index is needed.
    template<typename T = QWidget>
    T* Child(const QString& sName) const { return TirsaDockChild<T>(m_pDock, sName); }
    // Solver() and Undos() stay with the simulation from init(), even after a test has switched
    // the dock to another one. Such a test must ask the other simulation itself.
    CTirsaSolver& Solver() const { return m_pSimulation->GetSolver(); }
    int Undos() const { return m_pSimulation->GetUndoCount(); }
    QTableWidget* Components() const { return Child<QTableWidget>("m_pComponentsTable"); }
    // The id is the position in the component list, so the list must be loaded first; an unknown
    // name gives -1.
    static int Id(const char* szName) { return GetMulvComponentList().indexOf(szName); }
    // Active flag and fraction are separate keys per id, such as "Equillibrium.Active.3.data" for
    // id 3. That is why a component can be inactive and still have a fraction. The spelling is
    // part of the key.
    static QString Active(int nId) { return QString("Equillibrium.Active.%1.data").arg(nId); }
    static QString Fraction(int nId) { return QString("Equillibrium.ComponentFraction.%1.data").arg(nId); }

    // The table as "name=fraction" per row.
    QStringList Rows() const
    {
        // Rows are listed from top to bottom, so comparisons check the order as well as the
        // content. Both cells of a row must hold an item.
        QStringList q;
        for (int r = 0; r < Components()->rowCount(); ++r)
            q << Components()->item(r, 0)->text() + "=" + Components()->item(r, 1)->text();
        return q;
    }
    QString Stored(const QString& sKey) const
    {
        // "-" means the key is missing, which a stored 0, read as "0", would not show. The number
        // has six significant digits at most, so 0.12345678 would read "0.123457"; compare the
        // double itself where that matters.
        return TirsaPackHasKey(Solver(), sKey) ? QString::number(Solver().GetDouble(sKey, 0)) : "-";
    }
    QString StoredInt(const QString& sKey) const
    {
        return TirsaPackHasKey(Solver(), sKey) ? QString::number(Solver().GetInt(sKey, 0)) : "-";
    }
    // Types into an edit emptied beforehand without a user edit.
    static void Retype(QLineEdit* pEdit, const QString& sText)
    {
        // clear() emits textChanged but not textEdited, whereas the keys typed next emit both.
        // Empty() goes through the Delete key for the opposite reason: there the removal itself
        // has to count as an edit.
        pEdit->clear();
        QTest::keyClicks(pEdit, sText);
    }
    // The user empties the edit.
    static void Empty(QLineEdit* pEdit)
    {
        pEdit->selectAll();
        QTest::keyClick(pEdit, Qt::Key_Delete);
    }

private slots:
    void initTestCase()
    {
        // Must come before any call of Id(), which looks names up in this list.
        LoadMulvComponents();
        QVERIFY(Id("O2") >= 0 && Id("N2+") >= 0);
        // The first file dialog of the process starts in the current folder;
        // the tests take that rule out of play.
        FirstDialogDirectory(QString());
    }
    // An equilibrium gas with the table switched on: the whole page usable.
    void init()
    {
        // The prompt is created before the dock and deleted after it, so it is there for the
        // dock's whole life.
        m_pPrompt = new CScriptedPrompt;
        m_pDock = new CTirsaSolverDataDock;
        m_pDock->show();
        m_pSimulation = m_qWorld.AddSimulation();
        // Settings are written before SetSimulation(), so the dock fills its fields from them when
        // it first shows the simulation.
        Solver().SetInt("Physical.EOS", 1, 0);
        Solver().SetBool("Equillibrium.CreateTable", true, false);
        m_pDock->SetSimulation(m_pSimulation->GetId());
    }
    void cleanup()
    {
        // The dock goes first, while the simulation it shows still exists.
        delete m_pDock;
        m_qWorld.Clear();
        delete m_pPrompt;
    }

    // Every model combo stores its value, its first entry (and -1) being
    // the default that removes the key.
    void modelCombos_data()
    {
        QTest::addColumn<QString>("sCombo");
        QTest::addColumn<QString>("sKey");
        QTest::addRow("thermodynamics") << "m_pThermodynamicsModelCB" << "Equillibrium.ThermodynamicsModel";
        QTest::addRow("transport") << "m_pTransportModelCB" << "Equillibrium.TransportModel";
        QTest::addRow("kinetics") << "m_pKineticsModelCB" << "Equillibrium.KineticsModel";
        QTest::addRow("distribution") << "m_pDistributionTypeCB" << "Equillibrium.DistributionType";
    }
    void modelCombos()
    {
        QFETCH(QString, sCombo);
        QFETCH(QString, sKey);
        auto* pCombo = Child<QComboBox>(sCombo);
        pCombo->setCurrentIndex(1);
        QCOMPARE(StoredInt(sKey), QString("1"));
        QCOMPARE(Undos(), 1);
        pCombo->setCurrentIndex(-1);
        QCOMPARE(StoredInt(sKey), QString("-"));
        // Back to 1 first, so that the key exists again. After -1 it is already gone, and the
        // check for entry 0 would pass even if choosing that entry did nothing.
        pCombo->setCurrentIndex(1);
        pCombo->setCurrentIndex(0);
        QCOMPARE(StoredInt(sKey), QString("-"));
        // One step per change: to 1, to -1, to 1 and to 0.
        QCOMPARE(Undos(), 4);
    }

    // Numbers are stored key by key; a lone minus or a negative number
    // stores nothing, clearing removes the key.
    void typedNumbers_data()
    {
        QTest::addColumn<QString>("sEdit");
        QTest::addColumn<QString>("sKey");
        QTest::addRow("Schmidt") << "m_pSchmidtE" << "Equillibrium.SchmidtValue";
        QTest::addRow("turbulent Schmidt") << "m_pTurbulentSchmidtE" << "Equillibrium.TurbSchmidtValue";
        QTest::addRow("pressure min") << "m_pTabulatePMinE" << "Equillibrium.MinPressure";
        QTest::addRow("pressure max") << "m_pTabulatePMaxE" << "Equillibrium.MaxPressure";
        QTest::addRow("pressure points") << "m_pTabulatePNumberOfPointsE" << "Equillibrium.NumberOfPointsPressure";
        QTest::addRow("temperature min") << "m_pTabulateTMinE" << "Equillibrium.MinTemperture";
        QTest::addRow("temperature max") << "m_pTabulateTMaxE" << "Equillibrium.MaxTemperture";
        QTest::addRow("temperature points") << "m_pTabulateTNumberOfPointsE" << "Equillibrium.NumberOfPointsTemperture";
    }
    void typedNumbers()
    {
        QFETCH(QString, sEdit);
        QFETCH(QString, sKey);
        auto* pEdit = Child<QLineEdit>(sEdit);
        QTest::keyClicks(pEdit, "2");
        QCOMPARE(Stored(sKey), QString("2"));
        QTest::keyClicks(pEdit, ".5");
        QCOMPARE(Stored(sKey), QString("2.5"));
        // Three keys but two steps: "2" stores 2, "2." is still 2 and changes nothing, "2.5"
        // stores the new number.
        QCOMPARE(Undos(), 2);
        // Every prefix counts, since each key is handled by itself. If the edit swallowed the
        // minus or the x, the digit after it would be stored as 3 or 1 and replace the 2.5.
        Retype(pEdit, "-");
        Retype(pEdit, "-3");
        Retype(pEdit, "x1");
        QCOMPARE(Stored(sKey), QString("2.5"));
        Empty(pEdit);
        QCOMPARE(Stored(sKey), QString("-"));
    }

    // Switching the table off hides the limit fields with their labels, and each real change of
    // the box is one undo step.
    void createTableShowsTheLimits()
    {
        auto* pBox = Child<QCheckBox>("m_pTabulateCB");
        QWidget* pLimit = Child("m_pTabulatePMinE");
        QVERIFY(pBox->isChecked());
        // isHidden() tells the widget's own state, whatever its parents do, so the check does not
        // depend on which page is in front.
        QVERIFY(!pLimit->isHidden());
        pBox->click();
        QCOMPARE(Solver().IsCreateTable(), false);
        for (const char* szName : {"m_pTabulatePMinE", "m_pTabulateTNumberOfPointsE", "m_pTabulatePressureT",
                                   "m_pTabulateNumberOfPointsT", "m_pTabulateTemperatureT"})
            QVERIFY2(Child(szName)->isHidden(), szName);
        QCOMPARE(Undos(), 1);
        // The box already agrees with the settings: neither they nor the
        // fields change.
        pLimit->show();
        // Called directly because a click would also flip the box, and then box and settings would
        // differ.
        m_pDock->on_m_pTabulateCB_clicked(false);
        QVERIFY(!pLimit->isHidden());
        QCOMPARE(Undos(), 1);
        pBox->click();
        QVERIFY(Solver().IsCreateTable());
        QCOMPARE(Undos(), 2);
    }

    // Three independent controls, each giving one undo step.
    void checkBoxes()
    {
        Child<QCheckBox>("m_pMolarFractionsCB")->click();
        QVERIFY(Solver().IsMolar());
        // Calling the slot checks that the flag passed in is stored, whatever the box itself
        // shows.
        m_pDock->on_m_pKineticsTimeSplitCB_clicked(true);
        QVERIFY(Solver().GetBool("Kinetics.TimeSplit", false));
        Child<QComboBox>("m_pReverseReactionsCB")->setCurrentIndex(1);
        QCOMPARE(Solver().GetInt("Equillibrium.ReverseReactions", 0), qint64(1));
        QCOMPARE(Undos(), 3);
    }

    // The browse buttons ask for one file and store it through their edit;
    // a cancel keeps the path.
    void browseButtons_data()
    {
        QTest::addColumn<QString>("sButton");
        QTest::addColumn<QString>("sKey");
        // The prompt logs a file dialog as "O:title:start path:filter". Four buttons give neither
        // path nor filter; the cantera one starts at the stored file.
        QTest::addColumn<QString>("sAsked");
        QTest::addRow("thermo") << "m_pThermoDatabaseB" << "Equillibrium.ThermoDatabase"
                                << "O:Select Thermo Database Path::";
        QTest::addRow("transport") << "m_pTransportDatabaseB" << "Equillibrium.TransportDatabase"
                                   << "O:Select Transport Database Path::";
        QTest::addRow("reaction") << "m_pReactionDatabaseB" << "Equillibrium.ReactionDatabase"
                                  << "O:Select Reaction Database Path::";
        QTest::addRow("table") << "m_pTablePathB" << "Equillibrium.TablePath" << "O:Select Table Path::";
        QTest::addRow("cantera") << "m_pCanteraDBFileB" << "Equillibrium.CanteraDatabase"
                                 << "O:Select cantera db file:/old/file.db:All Files (*)";
    }
    void browseButtons()
    {
        QFETCH(QString, sButton);
        QFETCH(QString, sKey);
        QFETCH(QString, sAsked);
        auto* pOther = m_qWorld.AddSimulation();
        // The old path is there so that the new one has something to replace, and because the
        // cantera dialog starts from it.
        pOther->GetSolver().SetString(sKey, "/old/file.db", QString());
        pOther->GetSolver().SetInt("Physical.EOS", 2, 0);
        m_pDock->SetSimulation(pOther->GetId());
        // One answer for two calls: the first takes it, the second finds none and counts as
        // cancelled.
        m_pPrompt->m_qFiles << "/new/file.db";
        // The slot is found by its name at run time, for example "on_m_pTablePathB_clicked", so it
        // must stay a slot with exactly that name.
        m_pDock->metaObject()->invokeMethod(m_pDock, qPrintable("on_" + sButton + "_clicked"));
        QCOMPARE(m_pPrompt->m_qMessages.last(), sAsked);
        QCOMPARE(pOther->GetSolver().GetString(sKey, QString()), QString("/new/file.db"));
        QCOMPARE(pOther->GetUndoCount(), 1);
        m_pDock->metaObject()->invokeMethod(m_pDock, qPrintable("on_" + sButton + "_clicked"));
        QCOMPARE(pOther->GetSolver().GetString(sKey, QString()), QString("/new/file.db"));
        QCOMPARE(pOther->GetUndoCount(), 1);
    }

    // Switching simulations shows the second one's gas fields; passing
    // through them stores nothing in either.
    void refreshFollowsTheSimulation()
    {
        // The second simulation has neither of these values, so text left over from the first
        // would show up in its fields.
        Solver().SetString("Equillibrium.ThermoDatabase", "/first/thermo", QString());
        Solver().SetDouble("Equillibrium.SchmidtValue", 0.7, 999999);
        m_pDock->RefreshAll();
        CTirsaSimulation* pSecond = m_qWorld.AddSimulation();
        CTirsaSolver& qSecond = pSecond->GetSolver();
        qSecond.SetInt("Physical.EOS", 1, 0);
        qSecond.SetString("Equillibrium.TransportDatabase", "/second/transport", QString());
        qSecond.SetString("Equillibrium.TablePath", "/second/table", QString());
        qSecond.SetDouble("Equillibrium.TurbSchmidtValue", 0.9, 999999);
        qSecond.SetDouble("Equillibrium.MaxPressure", 1e6, 0);
        qSecond.SetBool("Equillibrium.Molar", true, false);
        qSecond.SetInt("Equillibrium.DistributionType", 2, 0);
        m_pDock->SetSimulation(pSecond->GetId());

        // Fields without a stored value must be empty. 1e6 is shown in the short form "1e+06".
        const QList<QPair<QString, QString>> qShown{
            {"m_pThermoDatabaseE", ""},         {"m_pTransportDatabaseE", "/second/transport"},
            {"m_pTablePathE", "/second/table"}, {"m_pSchmidtE", ""},
            {"m_pTurbulentSchmidtE", "0.9"},    {"m_pTabulatePMaxE", "1e+06"},
            {"m_pTabulatePMinE", ""}};
        for (const auto& q : qShown)
            QCOMPARE(Child<QLineEdit>(q.first)->text(), q.second);
        QVERIFY(Child<QCheckBox>("m_pMolarFractionsCB")->isChecked());
        // The second simulation never switches the table on, so the limit fields are hidden, yet
        // they are filled: the maximum pressure above is read from a hidden edit.
        QVERIFY(!Child<QCheckBox>("m_pTabulateCB")->isChecked());
        QVERIFY(Child("m_pTabulatePMaxE")->isHidden());
        QCOMPARE(Child<QComboBox>("m_pDistributionTypeCB")->currentIndex(), 2);

        // Emitted by hand to stand for the user leaving each edit without typing. An edit that
        // stored its text here would add an undo step.
        for (QLineEdit* pEdit : Child("MultiComponentGas")->findChildren<QLineEdit*>())
            emit pEdit->editingFinished();
        QCOMPARE(pSecond->GetUndoCount(), 0);
        QCOMPARE(Undos(), 0);
    }

    // "Set Default" answered Yes gives the default mixture, and one undo
    // brings back the earlier one, also when it had no fraction stored.
    void setDefaultMixture_data()
    {
        QTest::addColumn<bool>("bFractions");
        QTest::addRow("with fractions") << true;
        QTest::addRow("without fractions") << false;
    }
    void setDefaultMixture()
    {
        QFETCH(bool, bFractions);
        Solver().SetBool(Active(Id("N2+")), true, false);
        Solver().SetBool(Active(Id("O2")), true, false);
        if (bFractions)
            Solver().SetDouble(Fraction(Id("N2+")), 0.25, 0);
        m_pDock->RefreshAll();
        const QStringList qBefore = Rows();
        // The whole settings are kept, so the comparison after the undo also notices a key that
        // was missing before and is left behind.
        const QByteArray qSettings = Solver().Serialize();

        m_pPrompt->m_bAnswerYes = false;
        Child<QPushButton>("m_pSetDefaultFractionB")->click();
        QCOMPARE(m_pPrompt->m_qMessages.last(),
                 QString("Q:Reset Fractions:Would you like to reset the components' fraction?"));
        // Answering No must leave every setting as it was.
        QCOMPARE(Solver().Serialize(), qSettings);

        m_pPrompt->m_bAnswerYes = true;
        Child<QPushButton>("m_pSetDefaultFractionB")->click();
        // The former N2+ is gone, and 0.78 and 0.22 add up to 1. The other three are active with
        // fraction 0, which is shown but has no key of its own.
        QCOMPARE(Rows(), QStringList({"N=0", "N2=0.78", "NO=0", "O=0", "O2=0.22"}));
        QCOMPARE(Solver().GetActiveComponents(),
                 QVector<qint64>({Id("N"), Id("N2"), Id("NO"), Id("O"), Id("O2")}));
        QCOMPARE(Stored(Fraction(Id("NO"))), QString("-"));
        // Many keys change, but it is one step, and the refused question added none.
        QCOMPARE(Undos(), 1);

        QVERIFY(m_pSimulation->Undo());
        QCOMPARE(Solver().Serialize(), qSettings);
        m_pDock->RefreshAll();
        QCOMPARE(Rows(), qBefore);
    }

    // "Add" offers the inactive components only and adds the chosen ones at
    // the end in one step; a component removed and added again keeps its
    // fraction.
    void addAndRemoveComponents()
    {
        // O2 is activated before N2, and the rows expected below keep that order.
        Solver().SetBool(Active(Id("O2")), true, false);
        Solver().SetDouble(Fraction(Id("O2")), 0.22, 0);
        Solver().SetBool(Active(Id("N2")), true, false);
        Solver().SetDouble(Fraction(Id("N2")), 0.78, 0);
        m_pDock->RefreshAll();

        QStringList qOffered;
        // Queues the handling of the next dialog. It runs only after Choose() has returned, so the
        // names are copied, while qOffered is a reference and must outlive the queued runners.
        const auto Choose = [&](const QStringList& qNames) {
            m_pPrompt->m_qDialogRunners << [&qOffered, qNames](QDialog& qDialog) {
                // A dialog of another class makes this cast throw instead of being handled
                // wrongly.
                auto& qList = dynamic_cast<CListDialog&>(qDialog);
                qOffered.clear();
                for (int r = 0; r < qList.GetTable()->rowCount(); ++r) {
                    qOffered << qList.GetTable()->item(r, 0)->text();
                    if (qNames.contains(qOffered.last()))
                        qList.GetTable()->item(r, 0)->setSelected(true);
                }
                qList.on_m_pOKB_clicked();
                return qList.result();
            };
        };
        Choose({"NO+", "N"});
        Child<QPushButton>("m_pAddComponentB")->click();
        QVERIFY(m_pPrompt->m_qMessages.last().startsWith("R:CListDialog:Append Components"));
        QVERIFY(!qOffered.contains("O2") && !qOffered.contains("N2"));
        QCOMPARE(qOffered.size(), GetMulvComponentList().size() - 2);
        // Asked for as "NO+", "N" but added as N, NO+: the runner selects while going down the
        // dialog's list, so the order of the request does not count.
        QCOMPARE(Rows(), QStringList({"O2=0.22", "N2=0.78", "N=0", "NO+=0"}));
        QCOMPARE(Undos(), 1);

        Components()->selectRow(0);
        Child<QPushButton>("m_pRemoveComponentB")->click();
        QCOMPARE(Rows(), QStringList({"N2=0.78", "N=0", "NO+=0"}));
        // Removing clears the active flag only; the fraction stays stored, and adding O2 again
        // finds 0.22.
        QCOMPARE(Stored(Fraction(Id("O2"))), QString("0.22"));
        Choose({"O2"});
        Child<QPushButton>("m_pAddComponentB")->click();
        QCOMPARE(Rows().last(), QString("O2=0.22"));
        // Adding two, removing one and adding one back make three steps.
        QCOMPARE(Undos(), 3);

        // A cancelled dialog adds nothing.
        Child<QPushButton>("m_pAddComponentB")->click();
        QCOMPARE(Undos(), 3);
    }

    // A fraction outside 0 to 1, or no number, puts the stored one back
    // without storing anything (six decimals unless they would show another
    // number); 0 removes the key.
    void fractionEdits_data()
    {
        QTest::addColumn<double>("dBefore");
        QTest::addColumn<QString>("sTyped");
        QTest::addColumn<QString>("sShown");
        QTest::addColumn<double>("dAfter"); // -1: no key
        QTest::addColumn<int>("nUndos");
        QTest::addRow("above one") << 0.78 << "1.5" << "0.780000" << 0.78 << 0;
        QTest::addRow("negative") << 0.78 << "-0.1" << "0.780000" << 0.78 << 0;
        QTest::addRow("no number") << 0.78 << "abc" << "0.780000" << 0.78 << 0;
        QTest::addRow("empty") << 0.78 << "" << "0.780000" << 0.78 << 0;
        // Six decimals would show 1e-7 as 0.000000 and, in the next row, 0.12345678 as 0.123457,
        // so both are put back in a form that keeps the number.
        QTest::addRow("refused over 1e-7") << 1e-7 << "1.5" << "1e-07" << 1e-7 << 0;
        QTest::addRow("refused over 0.12345678") << 0.12345678 << "abc" << "0.12345678" << 0.12345678 << 0;
        // An accepted fraction stays as typed; only a refused one is rewritten.
        QTest::addRow("half") << 0.78 << "0.5" << "0.5" << 0.5 << 1;
        // Removing the key is still a change of 0.78, so it counts as one undo step.
        QTest::addRow("zero") << 0.78 << "0" << "0" << -1.0 << 1;
    }
    void fractionEdits()
    {
        QFETCH(double, dBefore);
        QFETCH(QString, sTyped);
        QFETCH(QString, sShown);
        QFETCH(double, dAfter);
        QFETCH(int, nUndos);
        Solver().SetBool(Active(Id("N2")), true, false);
        Solver().SetDouble(Fraction(Id("N2")), dBefore, 0);
        m_pDock->RefreshAll();
        // Setting the item's text stands for a finished edit of the cell. N2 is the only active
        // component, so it is row 0.
        Components()->item(0, 1)->setText(sTyped);
        QCOMPARE(Components()->item(0, 1)->text(), sShown);
        QCOMPARE(TirsaPackHasKey(Solver(), Fraction(Id("N2"))), dAfter >= 0);
        if (dAfter >= 0)
            QCOMPARE(Solver().GetDouble(Fraction(Id("N2")), 0), dAfter);
        QCOMPARE(Undos(), nUndos);
    }

    // The Delete key removes no component; an active id the component list
    // does not hold gets no row and stays stored.
    void componentsTableEdges()
    {
        Solver().SetBool(Active(Id("N2")), true, false);
        // Three past the size of the list, so no name belongs to this id.
        Solver().SetBool(Active(GetMulvComponentList().size() + 3), true, false);
        m_pDock->RefreshAll();
        QCOMPARE(Rows(), QStringList({"N2=0"}));
        Components()->selectRow(0);
        QTest::keyClick(Components(), Qt::Key_Delete);
        QCOMPARE(Rows(), QStringList({"N2=0"}));
        // Both ids are still active, the one without a row too: filling the table must not drop
        // what it cannot show.
        QCOMPARE(Solver().GetActiveComponents().size(), 2);
        QCOMPARE(Undos(), 0);
    }
};

// The tests use widgets, so the generated main() has to create an application object before they
// run.
QTEST_MAIN(TestTirsaSolverDockGas)
#include "tst_tirsasolverdockgas.moc"
