// Variables, expression variables and the variable manager: ids, keys,
// formula references, removal of dependencies, refused cycles and
// evaluation from several threads at once.
#include "core/item.h"
#include "simulation/simulationmanager.h"
#include "solution/expressionvariable.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"
#include "support/testsimulation.h"

#include <QAtomicInt>
#include <QThreadPool>
#include <QtConcurrent>
#include <QtTest>

#include <cmath>

namespace {

// The manager is one object for the whole process, so what a test leaves in it would change the
// ids and candidates of the next.
CVariableManager* Manager()
{
    return CVariableManager::Instance();
}

// Passing true registers the variable at construction, which also gives it its id. Tests that pass
// false keep the variable out of the manager and on the stack.
IVariable* FileVariable(qint64 nOwner, const QString& sName)
{
    auto* p = new IVariable(nOwner, true);
    p->SetName(sName);
    p->SetDerived(false);
    return p;
}

// The two flags tell which qualifiers the references in the text carry: a simulation id before the
// name and a time after it, as in <0@rho@5>. All variables made so far except the new one become
// candidates, and that has to happen before the formula is set.
CExpressionVariable* Expression(qint64 nOwner, const QString& sName, const QString& sFormula,
                                bool bSimulation = false, bool bTime = false)
{
    auto* p = new CExpressionVariable(nOwner, true);
    p->SetName(sName);
    QList<qint64> qCandidates;
    for (IVariable* v : Manager()->GetVariables())
        if (v != p)
            qCandidates.append(v->GetId());
    p->SetCandidateIds(qCandidates);
    p->SetFormula(sFormula, bSimulation, bTime);
    return p;
}

} // namespace

// Most tests build file variables first and expressions over them second, then look at validity,
// dependencies and values. Expected ids such as 1 and 3 hold because the cleanup leaves the
// manager empty after every test. An expression that cannot be evaluated gives 999999, which is
// therefore the expected value in all invalid rows.
class TestVariables : public QObject
{
    Q_OBJECT

private slots:
    // Removes from the end, so expressions tend to go before their inputs, and reads the list anew
    // in each round because it changes. On an empty manager it does nothing, so a test may also
    // call it by hand.
    void cleanup()
    {
        while (!Manager()->GetVariables().isEmpty())
            Manager()->RemoveVariable(Manager()->GetVariables().last()->GetId());
    }

    void idsAreOneAboveTheLargest()
    {
        IVariable* a = FileVariable(-1, "a");
        FileVariable(-1, "b");
        IVariable* c = FileVariable(-1, "c");
        QCOMPARE(a->GetId(), 1);
        QCOMPARE(c->GetId(), 3);
        // Frees the largest id, leaving 1 and 2, so the next variable gets 3 again.
        Manager()->RemoveVariable(3);
        QCOMPARE(FileVariable(-1, "d")->GetId(), 3);
        // Leaves a gap at the bottom that is not filled: 2 and 3 remain, so the next id is 4.
        Manager()->RemoveVariable(1);
        QCOMPARE(FileVariable(-1, "e")->GetId(), 4);
        QVERIFY(!Manager()->GetVariable(1));
        QVERIFY(!Manager()->GetVariable(-1));
        // Ids that name no variable are ignored; b, d and e remain.
        Manager()->RemoveVariable(-1);
        Manager()->RemoveVariable(99);
        QCOMPARE(Manager()->GetVariables().size(), 3);
    }

    void variableNames_data()
    {
        QTest::addColumn<QString>("sName");
        QTest::addColumn<bool>("bValid");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("blank") << "a b" << false;
        QTest::newRow("full stop") << "a.b" << false;
        QTest::newRow("less than") << "a<b" << false;
        QTest::newRow("greater than") << "a>" << false;
        QTest::newRow("at sign") << "@a" << false;
        QTest::newRow("letters, digits, underscore") << "Rho_u2" << true;
        // Operators and brackets are allowed in a name, as a reference encloses the name in its
        // own signs; those signs and the @ are refused.
        QTest::newRow("other characters") << "p/(rho)%" << true;
    }
    void variableNames()
    {
        QFETCH(QString, sName);
        QFETCH(bool, bValid);
        QCOMPARE(CVariableManager::IsValidVariableName(sName), bValid);
    }

    void vectorWithoutX()
    {
        CExpressionVariable* y = Expression(-1, "y", "2");
        CExpressionVariable* z = Expression(-1, "z", "3");
        // Not registered, so the cleanup does not touch it. The id -1 leaves out the x component,
        // which then reads as 0.
        CVectorVariable v(-1, -1, y->GetId(), z->GetId(), false);
        QVERIFY(v.IsValid());
        // The index is a component's place among the inputs supplied. A missing one has -1 and
        // takes no place, so y moves up to 0 and z to 1.
        QCOMPARE(v.GetXIndex(), -1);
        QCOMPARE(v.GetYIndex(), 0);
        QCOMPARE(v.GetZIndex(), 1);
        const DVector3D d = v.GetVectorValue();
        QCOMPARE(d.x, 0.0);
        QCOMPARE(d.y, 2.0);
        QCOMPARE(d.z, 3.0);
        // Inputs per point: one per existing component, in order y, z.
        const double dInputs[2] = {5.0, 7.0};
        const DVector3D e = v.GetVectorValueAt(dInputs, 2, false);
        QCOMPARE(e.x, 0.0);
        QCOMPARE(e.y, 5.0);
        QCOMPARE(e.z, 7.0);

        // Registered, unlike the one above, so that the removal below reaches it: its y component
        // uses the variable z.
        CVectorVariable* w = new CVectorVariable(-1, y->GetId(), z->GetId(), -1, true);
        QVERIFY(w->IsValid());
        Manager()->RemoveVariable(z->GetId());
        QVERIFY(!w->IsValid());
        // The remaining component still evaluates although the vector as a whole is invalid; the
        // lost one reads as 0.
        QCOMPARE(w->GetVectorValue().x, 2.0);
        QCOMPARE(w->GetVectorValue().y, 0.0);
        // No variable has the id 77. A component that names a missing variable makes the vector
        // invalid, whereas -1 does not.
        CVectorVariable none(-1, -1, 77, -1, false);
        QVERIFY(!none.IsValid());
        QCOMPARE(none.GetVectorValueAt(dInputs, 0, false).x, 0.0);
    }

    void formulas_data()
    {
        QTest::addColumn<QString>("sFormula");
        QTest::addColumn<bool>("bTime");
        QTest::addColumn<bool>("bValid");
        // Counts different references, not their appearances: <a>+<a> has one. Invalid formulas
        // keep the references that could be bound, so the count may be above 0 there.
        QTest::addColumn<int>("nDependencies");
        QTest::addColumn<double>("dValue"); // with a = 3, b = 4

        QTest::newRow("no reference") << "2*pi" << false << true << 0 << 2.0 * M_PI;
        QTest::newRow("two references") << "<a>*<b>" << false << true << 2 << 12.0;
        QTest::newRow("same reference twice") << "<a>+<a>" << false << true << 1 << 6.0;
        QTest::newRow("empty reference") << "<>+<a>" << false << false << 1 << 999999.0;
        QTest::newRow("no closing sign") << "<a>+<b" << false << false << 1 << 999999.0;
        QTest::newRow("missing variable") << "<nosuch>+1" << false << false << 0 << 999999.0;
        QTest::newRow("wrong case") << "<A>" << false << false << 0 << 999999.0;
        // The time flag permits a time without requiring it; <b> is accepted beside <a@2>.
        QTest::newRow("whole time") << "<a@2>*<b>" << true << true << 2 << 12.0;
        QTest::newRow("time with a fraction") << "<a@1.5>" << true << false << 1 << 999999.0;
        QTest::newRow("time not written as shown") << "<a@1.50>" << true << false << 1 << 999999.0;
        QTest::newRow("syntax error") << "<a>*+" << false << false << 1 << 999999.0;
    }
    void formulas()
    {
        QFETCH(QString, sFormula);
        QFETCH(bool, bTime);
        QFETCH(bool, bValid);
        QFETCH(int, nDependencies);
        QFETCH(double, dValue);
        FileVariable(-1, "a");
        FileVariable(-1, "b");
        CExpressionVariable* e = Expression(-1, "e", sFormula, false, bTime);
        QCOMPARE(e->IsValid(), bValid);
        QCOMPARE(e->GetDependencies().size(), nDependencies);
        // Inputs go in the order of GetDependencies, which need not be the order in the text, so
        // each value is chosen by the variable's name. The first member of a dependency holds the
        // id as a double, hence the cast.
        QVector<double> qInputs;
        for (const SVariableDependency& d : e->GetDependencies())
            qInputs.append(Manager()->GetVariable(qint64(d.first))->GetName() == "a" ? 3.0 : 4.0);
        QCOMPARE(e->EvaluateScalarAt(qInputs.constData(), qInputs.size(), false), dValue);
        // The last argument says that there is one value per input, so all three components come
        // from the same number.
        const DVector3D v = e->GetVectorValueAt(qInputs.constData(), qInputs.size(), false);
        QCOMPARE(v.x, dValue);
        QCOMPARE(v.z, dValue);
        if (bValid)
            QCOMPARE(e->GetFormula(false, bTime), sFormula);
    }

    // A reference is replaced wherever its whole text stands, and only
    // there: a name that begins another, repeats, signs around a reference
    // and a reference written differently. The text reads back as it was.
    void referencesAreReplacedWhole_data()
    {
        QTest::addColumn<QString>("sFormula");
        QTest::addColumn<bool>("bValid");
        QTest::addColumn<int>("nDependencies");
        QTest::addColumn<double>("dValue"); // with r = 2, ru = 6

        // <r> must not match within <ru>: 6 / 2 = 3.
        QTest::newRow("name beginning another") << "<ru>/<r>" << true << 2 << 3.0;
        // One input serves all three places: 2 * 2 + 2 = 6.
        QTest::newRow("repeated") << "<r>*<r>+<r>" << true << 1 << 6.0;
        QTest::newRow("inside another sign pair") << "<<r>>" << false << 0 << 999999.0;
        // Both references are bound, but with no operator between them the formula does not
        // compile.
        QTest::newRow("side by side") << "<r><ru>" << false << 2 << 999999.0;
        QTest::newRow("written with a space") << "<r >+<r>" << false << 1 << 999999.0;
    }
    void referencesAreReplacedWhole()
    {
        QFETCH(QString, sFormula);
        QFETCH(bool, bValid);
        QFETCH(int, nDependencies);
        QFETCH(double, dValue);
        FileVariable(-1, "r");
        FileVariable(-1, "ru");
        CExpressionVariable* e = Expression(-1, "e", sFormula);
        QCOMPARE(e->IsValid(), bValid);
        QCOMPARE(e->GetDependencies().size(), nDependencies);
        // Checked for invalid formulas too: the user's text must survive even when it cannot be
        // used.
        QCOMPARE(e->GetFormula(false, false), sFormula);
        QVector<double> qInputs;
        for (const SVariableDependency& d : e->GetDependencies())
            qInputs.append(Manager()->GetVariable(qint64(d.first))->GetName() == "r" ? 2.0 : 6.0);
        QCOMPARE(e->EvaluateScalarAt(qInputs.constData(), qInputs.size(), false), dValue);
    }

    void constantFormulaIsAScalarConstant()
    {
        // Gives the input a location other than 0, so the two expressions below can be told apart.
        FileVariable(-1, "a")->SetLocation(2);
        CExpressionVariable* c = Expression(-1, "c", "2*pi");
        // Without references there is no input to take a location from, and it is 0. The second
        // expression takes the 2 of its input.
        QCOMPARE(c->GetLocation(), 0);
        QCOMPARE(c->GetValueType(), 0);
        QCOMPARE(c->EvaluateScalar(), 2.0 * M_PI);
        CExpressionVariable* e = Expression(-1, "e", "<a>");
        QCOMPARE(e->GetLocation(), 2);
    }

    void vectorInputsPerComponent()
    {
        FileVariable(-1, "a");
        CExpressionVariable* e = Expression(-1, "e", "<a>*10");
        const double dInputs[3] = {1.0, 2.0, 3.0};
        // With true, an input has three values side by side, x, y and z, and the formula runs once
        // per component. The count is still the number of inputs, here 1, not of values.
        const DVector3D v = e->GetVectorValueAt(dInputs, 1, true);
        QCOMPARE(v.x, 10.0);
        QCOMPARE(v.y, 20.0);
        QCOMPARE(v.z, 30.0);
    }

    void identifiersAndReferences()
    {
        // The id and the time are written with letters between them, and the sign of the time
        // becomes m or p. The result has letters and digits alone, so a minus sign cannot be read
        // as an operator.
        QCOMPARE(CExpressionVariable::Identifier(12, -1.0), QString("ab12bam1ab"));
        QCOMPARE(CExpressionVariable::Identifier(3, 250.0), QString("ab3bap250ab"));
        IVariable* a = FileVariable(-1, "rho");
        // A dependency is a pair of variable id and time.
        const SVariableDependency d{double(a->GetId()), 5.0};
        // A variable without a simulation is written with simulation 0, though its owner is -1.
        QCOMPARE(CExpressionVariable::ReferenceText(d, true, true), QString("<0@rho@5>"));
        QCOMPARE(CExpressionVariable::ReferenceText(d, false, false), QString("<rho>"));
        // No variable has this id, so there is no name to write and the text is empty.
        QCOMPARE(CExpressionVariable::ReferenceText({77.0, -1.0}, true, true), QString());
    }

    void simulationQualifiedReferences()
    {
        auto* pSimulation = new CTestSimulation;
        const qint64 nSimulation = CSimulationManager::Instance()->AddSimulation(pSimulation, 1);
        FileVariable(nSimulation, "p");
        // The expression itself has no owner; the simulation id it reports further down comes from
        // its input.
        CExpressionVariable* e = Expression(-1, "e", QString("<%1@p>*2").arg(nSimulation), true, false);
        QVERIFY(e->IsValid());
        QCOMPARE(e->GetSimulationIds(), QList<qint64>{nSimulation});
        // Asking for the text without simulations drops the qualifier that was given when the
        // formula was set.
        QCOMPARE(e->GetFormula(false, false), QString("<p>*2"));
        const double dInput = 4.0;
        QCOMPARE(e->EvaluateScalarAt(&dInput, 1, false), 8.0);
        // Called by hand so that the variables are gone before their simulation is removed. Qt
        // calls it again after the test, when nothing is left.
        cleanup();
        CSimulationManager::Instance()->RemoveSimulationFromViewer(nSimulation, 1);
    }

    // A key finds the same expression again after it was rebuilt under
    // another id; an empty key finds nothing.
    void keysFindVariablesAgain()
    {
        FileVariable(-1, "a");
        IVariable* b = FileVariable(-1, "b");
        CExpressionVariable* e = Expression(-1, "e", "<a>*<b>+1");
        const QByteArray qKey = e->GetKey();
        QCOMPARE(Manager()->FindVariableIdByKey(qKey), e->GetId());
        QCOMPARE(Manager()->FindVariableIdByKey(QByteArray()), -1);
        QCOMPARE(Manager()->FindVariableIdByKey(b->GetKey()), b->GetId());

        // Frees id 3. The filler below takes it, so the rebuilt expression gets 4 and the key has
        // to match by something other than the id.
        Manager()->RemoveVariable(e->GetId());
        QCOMPARE(Manager()->FindVariableIdByKey(qKey), -1);
        FileVariable(-1, "filler");
        CExpressionVariable* f = Expression(-1, "e", "<a>*<b>+1");
        QCOMPARE(Manager()->FindVariableIdByKey(qKey), f->GetId());
        // Same name, different formula: the name alone is not enough for a match.
        CExpressionVariable* g = Expression(-1, "e", "<a>*<b>+2");
        QVERIFY(!g->MatchesKey(qKey));
        // Keys that are malformed or cut short must be turned down without a match.
        QVERIFY(!g->MatchesKey(QByteArray("\x01\x02", 2)));
        QVERIFY(!b->MatchesKey(qKey.left(7)));
    }

    void removedDependency()
    {
        IVariable* a = FileVariable(-1, "a");
        FileVariable(-1, "b");
        CExpressionVariable* e = Expression(-1, "e", "<a>+<b>");
        CExpressionVariable* f = Expression(-1, "f", "<a>+1");
        QVERIFY(e->IsValid() && f->IsValid());
        Manager()->RemoveVariable(a->GetId());
        // Recompiled from the qualified text without qualification: the
        // reference left over no longer names a candidate.
        QVERIFY(!e->IsValid());
        QCOMPARE(e->GetDependencies().size(), 0);
        QCOMPARE(e->EvaluateScalar(), 999999.0);
        // What is left of this formula once its reference is gone still compiles, and gives 1
        // without any input.
        QCOMPARE(f->GetDependencies().size(), 0);
        QVERIFY(f->IsValid());
        QCOMPARE(f->EvaluateScalar(), 1.0);
    }

    // Binding a formula again after a reload (as UpdateExpressionVariables
    // does) gives what parsing its qualified text again gives: the same
    // dependencies, text, validity and values, also when a variable made
    // after the formula now fills a reference, when a candidate made later
    // comes first with the same name, after a rename, with times and after
    // an id was replaced behind the formula's back.
    void rebindingResolvesAsParsingAgain_data()
    {
        QTest::addColumn<QString>("sFormula");
        QTest::addColumn<bool>("bTime");
        // Picks the change made between the first binding and the second: 0 none, 1 a later
        // variable, 2 a later namesake, 3 a rename, 4 a replaced id.
        QTest::addColumn<int>("nChange");
        // The number of dependencies expected after binding again.
        QTest::addColumn<int>("nBound");
        QTest::newRow("bound, unchanged") << "<a>*<b>+1" << false << 0 << 2;
        QTest::newRow("made later, unqualified stays open") << "<a>+<later>" << false << 1 << 1;
        QTest::newRow("made later, qualified is bound") << "<a>+<0@later>" << false << 1 << 2;
        QTest::newRow("made later comes first") << "<a>*2" << false << 2 << 1;
        QTest::newRow("renamed") << "<a>-<b>" << false << 3 << 2;
        // The same variable at two times makes two dependencies, so a, a at 2.5 and b at -0.25 are
        // 3.
        QTest::newRow("times") << "<a@2.5>+<a>+<b@-0.25>" << true << 0 << 3;
        // The reference is not found again in the text, so it stays open.
        QTest::newRow("time of seven digits") << "<a@2.5>+<b@0.1234567>" << true << 0 << 1;
        // Replacing b by a turns both references into the same one, so a single dependency is
        // left.
        QTest::newRow("id replaced") << "<a>/<b>" << false << 4 << 1;
        QTest::newRow("not compiling") << "<a>+" << false << 0 << 1;
        QTest::newRow("beyond Latin-1") << QString::fromUtf8("<a>*<b>+\u03c9") << false << 0 << 2;
    }

    void rebindingResolvesAsParsingAgain()
    {
        QFETCH(QString, sFormula);
        QFETCH(bool, bTime);
        QFETCH(int, nChange);
        QFETCH(int, nBound);
        IVariable* a = FileVariable(-1, "a");
        IVariable* b = FileVariable(-1, "b");
        // Two twins with the same candidates: the ids after the twins' own,
        // not yet registered, come before and after the file variables.
        const qint64 nFirstFree = b->GetId() + 3;
        // Candidates are searched in this order: 5, 1, 2, 6. Ids not yet in use are permitted and
        // begin to count once a variable takes them, so a newcomer with id 5 comes before the old
        // a.
        const QList<qint64> qCandidates{nFirstFree, a->GetId(), b->GetId(), nFirstFree + 1};
        auto Twin = [&](const char* szName) {
            auto* p = new CExpressionVariable(-1, true);
            p->SetName(szName);
            p->SetCandidateIds(qCandidates);
            p->SetFormula(sFormula, false, bTime);
            return p;
        };
        CExpressionVariable* e = Twin("e");
        CExpressionVariable* f = Twin("f");
        if (nChange == 1) {
            // Uses up id 5, so that "later" gets 6, the candidate after the file variables.
            FileVariable(-1, "filler");
            QCOMPARE(FileVariable(-1, "later")->GetId(), nFirstFree + 1);
        } else if (nChange == 2) {
            QCOMPARE(FileVariable(-1, "a")->GetId(), nFirstFree);
        } else if (nChange == 3) {
            b->SetName("c");
        } else if (nChange == 4) {
            // Both twins are changed alike, since the second serves as the measure for the first.
            e->ReplaceVariableId(b->GetId(), a->GetId());
            f->ReplaceVariableId(b->GetId(), a->GetId());
        }

        // The two ways under comparison: one twin binds again, the other parses its own fully
        // qualified text. From here on they must agree in everything that can be asked of them.
        e->Rebind();
        f->SetFormula(f->GetFormula(true, true), true, true);
        QCOMPARE(e->GetFormula(true, true), f->GetFormula(true, true));
        QCOMPARE(e->GetFormula(false, false), f->GetFormula(false, false));
        QCOMPARE(e->GetDependencies(), f->GetDependencies());
        QCOMPARE(e->IsValid(), f->IsValid());
        QCOMPARE(e->GetLocation(), f->GetLocation());
        // Three values, as the row with times has the most dependencies, 3.
        const double dInputs[] = {2.0, 3.0, 5.0};
        QCOMPARE(e->EvaluateScalarAt(dInputs, 3, false), f->EvaluateScalarAt(dInputs, 3, false));
        QCOMPARE(e->EvaluateScalar(), f->EvaluateScalar());
        // Agreement alone would also hold if both twins lost their references, so the count is
        // fixed as well.
        QCOMPARE(e->GetDependencies().size(), nBound);
        if (nChange == 2)
            QCOMPARE(e->GetDependencyIds(false), QList<qint64>{nFirstFree});
    }

    // A formula that would close a cycle is refused; a cycle made by id
    // replacement still ends every walk.
    void cyclesAreRefused()
    {
        IVariable* a = FileVariable(-1, "a");
        CExpressionVariable* e1 = Expression(-1, "e1", "<a>+1");
        CExpressionVariable* e2 = Expression(-1, "e2", "<e1>*2");
        QVERIFY(e2->IsValid());
        // The candidates must include the variable itself and e2. Otherwise the references below
        // would fail as unknown names and the refusal of cycles would not be tested.
        e1->SetCandidateIds({a->GetId(), e1->GetId(), e2->GetId()});
        QVERIFY(!e1->SetFormula("<e2>+1", false, false));
        // The refused reference is not kept as a dependency, and the formula evaluates as invalid
        // until a proper one is set.
        QVERIFY(!e1->GetDependencyIds(false).contains(e2->GetId()));
        QCOMPARE(e1->EvaluateScalar(), 999999.0);
        QVERIFY(!e1->SetFormula("<e1>", false, false));
        // Gives e1 a working reference to a again, which the replacement below needs.
        QVERIFY(e1->SetFormula("<a>*3", false, false));

        // Force a cycle e1 -> e2 -> e1 behind the formulas' back.
        e1->ReplaceVariableId(a->GetId(), e2->GetId());
        QVERIFY(e1->DependsOn(e2->GetId()));
        QVERIFY(e2->DependsOn(e1->GetId()));
        // The walk meets e2 and then e1 itself, each once.
        QCOMPARE(e1->GetDependencyIds(true).size(), 2);
        QVERIFY(!e1->GetKey().isEmpty());
        QVERIFY(e1->MatchesKey(e1->GetKey()));
        QVERIFY(e1->IsFileIndependent());
        QVERIFY(!e1->UsesFixedTime());
        QVERIFY(e1->GetSimulationIds().isEmpty());
        // This call and the next have no result to compare; the point is that they return in spite
        // of the cycle.
        e1->ClearRangeCache();
        e1->RefreshDrawables();
        // A variable is not listed among its own dependents, unlike in its dependencies above.
        QCOMPARE(e1->GetDependentIds(true), QList<qint64>{e2->GetId()});
        Manager()->NotifyVariableChanged(e1->GetId());
        Manager()->RemoveVariable(e2->GetId());
        QVERIFY(!e1->IsValid());
    }

    // A variable's dependents are every variable whose dependencies lead to
    // it, however indirectly, in the manager's order: also one made before
    // the variable it comes to depend on, and one reached by two paths.
    void dependentsFollowEveryPath()
    {
        IVariable* a = FileVariable(-1, "a");
        CExpressionVariable* x1 = Expression(-1, "x1", "1");
        CExpressionVariable* x2 = Expression(-1, "x2", "<a>*2");
        CExpressionVariable* e1 = Expression(-1, "e1", "<a>+1");
        CExpressionVariable* e2 = Expression(-1, "e2", "<e1>+<x2>");
        Expression(-1, "u", "5");
        // x1 was made before x2 and gets its dependency now. Walking the manager's list once in
        // order of creation would therefore miss it.
        x1->SetCandidateIds({x2->GetId()});
        QVERIFY(x1->SetFormula("<x2>-1", false, false));
        // x1 is reached through x2, and e2 through both e1 and x2 but listed once. The unrelated u
        // is absent.
        QCOMPARE(a->GetDependentIds(true), (QList<qint64>{x1->GetId(), x2->GetId(), e1->GetId(), e2->GetId()}));
        QCOMPARE(a->GetDependentIds(false), (QList<qint64>{x2->GetId(), e1->GetId()}));
        QCOMPARE(x2->GetDependentIds(true), (QList<qint64>{x1->GetId(), e2->GetId()}));
        QVERIFY(e2->GetDependentIds(true).isEmpty());
        // The same as the forward walk from every variable.
        for (IVariable* v : Manager()->GetVariables()) {
            QList<qint64> qForward;
            for (IVariable* w : Manager()->GetVariables())
                if (w != v && w->GetDependencyIds(true).contains(v->GetId()))
                    qForward.append(w->GetId());
            QCOMPARE(v->GetDependentIds(true), qForward);
        }
    }

    void unavailableVariablesGoWithTheirDependents()
    {
        auto* pSimulation = new CTestSimulation;
        const qint64 nSimulation = CSimulationManager::Instance()->AddSimulation(pSimulation, 1);
        const qint64 nA = FileVariable(nSimulation, "a")->GetId();
        Expression(-1, "e1", "<a>+1");
        Expression(-1, "e2", "<e1>+1");
        // Has no formula and so no link to the simulation, which is why it has to survive.
        IVariable* keep = new CExpressionVariable(-1, true);
        keep->SetName("independent");
        // Both expressions count for the simulation although their owner is -1, because their
        // dependencies lead to a; e2 does so through e1.
        QCOMPARE(Manager()->GetVariableIds(nSimulation, false).size(), 3);
        QCOMPARE(Manager()->GetVariableIds(-1, false), QList<qint64>{keep->GetId()});
        Manager()->RemoveUnavailableVariables(nSimulation);
        QVERIFY(!Manager()->GetVariable(nA));
        QCOMPARE(Manager()->GetVariables().size(), 1);
        CSimulationManager::Instance()->RemoveSimulationFromViewer(nSimulation, 1);
    }

    // Evaluations from pool threads while the GUI thread keeps setting an
    // equivalent formula: every result is exact.
    void concurrentEvaluation()
    {
        FileVariable(-1, "a");
        FileVariable(-1, "b");
        CExpressionVariable* e = Expression(-1, "e", "<a>*<a>+<b>");
        QVERIFY(e->IsValid());
        QAtomicInt nWrong(0);
        QAtomicInt nDone(0);
        // Declared after the counters the jobs refer to. If a check ends the test early, the pool
        // is destroyed first and waits for its jobs while the counters still exist.
        QThreadPool qPool;
        qPool.setMaxThreadCount(6);
        const int nJobs = 6;
        for (int nJob = 0; nJob < nJobs; ++nJob) {
            QtConcurrent::run(&qPool, [e, nJob, &nWrong, &nDone]() {
                for (int n = 0; n < 20000; ++n) {
                    // Stays below 6000, so the squares and sums are whole numbers a double holds
                    // exactly and can be compared without tolerance.
                    const double a = nJob * 1000 + n % 1000, b = n;
                    const double dInputs[2] = {a, b};
                    if (e->EvaluateScalarAt(dInputs, 2, false) != a * a + b)
                        nWrong.fetchAndAddOrdered(1);
                    // Three components of the first input, then three of the second. Differing
                    // values of a reveal components that were mixed up.
                    const double dVectors[6] = {a, a + 1, a + 2, b, b, b};
                    const DVector3D v = e->GetVectorValueAt(dVectors, 2, true);
                    if (v.y != (a + 1) * (a + 1) + b || v.z != (a + 2) * (a + 2) + b)
                        nWrong.fetchAndAddOrdered(1);
                }
                // Counted after all rounds of the job, so the loop below keeps swapping formulas
                // until the last job is through.
                nDone.fetchAndAddOrdered(1);
            });
        }
        int nSwaps = 0;
        while (nDone.loadAcquire() < nJobs) {
            // The two texts differ but have the same value and the same inputs in the same order,
            // so a result is right whichever formula an evaluation happens to meet.
            QVERIFY(e->SetFormula(nSwaps % 2 ? "<a>*<a>+<b>" : "(<a>*(<a>))+(<b>)", false, false));
            ++nSwaps;
        }
        qPool.waitForDone();
        QCOMPARE(nWrong.loadAcquire(), 0);
        // Without at least one swap the evaluations would have run undisturbed and shown nothing
        // about concurrent changes.
        QVERIFY(nSwaps > 0);
    }
};

QTEST_GUILESS_MAIN(TestVariables)
#include "tst_variables.moc"
