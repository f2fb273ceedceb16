// The Grusk settings pack: a new case's entries and scopes, the id rule of
// added entries, scope matching, scope removal and the removal of an item's
// scopes.
#include "modules/grusk/grusksolver.h"

#include <QtTest>

// QtTest stores data columns as QVariant, so addColumn and QFETCH need IVector3D as a known
// metatype.
Q_DECLARE_METATYPE(IVector3D)

namespace {

// Wildcard for one part of a scope. It matches any value there, whether it stands in the stored
// scope or in the query.
const qint64 AnyGrusk = 999999;

} // namespace

// Each test builds its own CGruskSolver on the stack, so nothing carries over and no simulation is
// needed.
class TestGruskSolver : public QObject
{
    Q_OBJECT
private slots:
    void defaults()
    {
        CGruskSolver q;
        q.ApplyDefaults();
        QCOMPARE(q.GetMaterialCount(), 1);
        QCOMPARE(q.GetMaterialId(0), qint64(0));
        // The key is lower case for materials and for their ablation components, but upper case
        // for outputs, logs and tables.
        QCOMPARE(q.GetString("Material.0.junk", QString()), QString("Junk"));
        QCOMPARE(q.GetString("Material.0.Name", QString()), QString("Material 1"));
        for (const char* szGroup : {"Output", "Log", "Table"})
            QCOMPARE(q.GetString(QString("%1.0.Junk").arg(szGroup), QString()), QString("Junk"));
        QCOMPARE(q.GetOutputName(0), QString("plot"));
        QCOMPARE(q.GetLogName(0), QString("convergence"));
        QCOMPARE(q.GetTableName(0), QString("table"));
        QVERIFY(q.GetBool("Log.0.WriteToScreen", false));
        // The comparison depends on order: 2, 4, 5, 3, 6 is the stored sequence, not a sorted one.
        const QVector<IVector3D> qScopes{
            {2, AnyGrusk, AnyGrusk}, {4, AnyGrusk, AnyGrusk}, {5, AnyGrusk, AnyGrusk}, {3, AnyGrusk, AnyGrusk}, {6, AnyGrusk, AnyGrusk}};
        QCOMPARE(q.GetIVector3DList("Output.0.ScopeInfoList", {}), qScopes);
        QCOMPARE(q.GetIVector3DList("Log.0.ScopeInfoList", {}), qScopes);
        // There are five scopes but no parameters yet, so no pair exists and even a matching query
        // returns nothing.
        QVERIFY(q.GetOutputParametersInScope(0, IVector3D(2, AnyGrusk, AnyGrusk)).isEmpty());
        QCOMPARE(q.GetPhysicalSurfaceRecession(), true);
        QCOMPARE(q.GetAblationGasTypeIRtol(), 999999.0);
        // Written by its raw key to pin the spelling the getter reads: the key ends in KspTyp, the
        // getter's name in KspType.
        q.SetString("Numerical.Ablation_grid_movement.KspTyp", "gmres", QString());
        QCOMPARE(q.GetAblationGridMovementKspType(), QString("gmres"));
    }

    void entryIds()
    {
        CGruskSolver q;
        for (int n = 0; n < 5; ++n)
            q.AddOutput();
        q.RemovePack("Output.2");
        // The number in the path is the id, not the index. Had the first removal renumbered the
        // rest, this call would take out id 4 and the next id would be 4 instead of 5.
        q.RemovePack("Output.3");
        // Ids 0, 1, 4: the next is 5 at index 3.
        QCOMPARE(q.AddOutput(), 3);
        QCOMPARE(q.GetOutputId(3), qint64(5));
        QCOMPARE(q.GetOutputId(-1), qint64(-1));
        // The count itself is already one past the last index and gives -1, as a negative index
        // does.
        QCOMPARE(q.GetOutputId(q.GetOutputCount()), qint64(-1));
        q.RemovePack("Output");
        // With no entries left numbering starts again at 0; the ids used before are not
        // remembered.
        QCOMPARE(q.AddOutput(), 0);
        QCOMPARE(q.GetOutputId(0), qint64(0));
        // Ablation components of a material.
        q.AddMaterial();
        QCOMPARE(q.AddAblationComponent(0), 0);
        QCOMPARE(q.AddAblationComponent(0), 1);
        QCOMPARE(q.GetString("Material.0.AblationComponent.1.junk", QString()), QString("Junk"));
        QCOMPARE(q.GetMaterialAblationComponentCount(0), 2);
        // A material that does not exist gives -1 and is not created on the way, as the count of 1
        // confirms.
        QCOMPARE(q.AddAblationComponent(4), -1);
        QCOMPARE(q.GetMaterialCount(), 1);
    }

    void scopes_data()
    {
        QTest::addColumn<IVector3D>("nQuery");
        QTest::addColumn<QStringList>("qInScope");
        // Parameter a matches through its stored wildcard, c through its equal 12; b fails on the
        // first part, 1 against 0.
        QTest::newRow("stored wildcard matches every block") << IVector3D(0, 12, AnyGrusk) << QStringList{"a", "c"};
        QTest::newRow("query wildcard") << IVector3D(1, AnyGrusk, AnyGrusk) << QStringList{"b"};
        // The scope {1, 7, 2} agrees in the first two parts, but 3 is not 2, and all three have to
        // match.
        QTest::newRow("other BC") << IVector3D(1, 7, 3) << QStringList();
        QTest::newRow("solve") << IVector3D(2, 0, 0) << QStringList();
    }
    void scopes()
    {
        QFETCH(IVector3D, nQuery);
        QFETCH(QStringList, qInScope);
        CGruskSolver q;
        q.AddOutput();
        // Four parameters, three scopes: only three pairs count.
        q.SetOutputParameterList(0, {"a", "b", "c", "d"});
        // Parameters and scopes are paired by index, so d has no partner and no query returns it.
        q.SetOutputScopeInfoList(0, {{0, AnyGrusk, AnyGrusk}, {1, 7, 2}, {0, 12, AnyGrusk}});
        QCOMPARE(q.GetOutputParametersInScope(0, nQuery), qInScope);
    }

    void removal()
    {
        CGruskSolver q;
        q.AddLog();
        q.SetLogParameterList(0, {"a", "b"});
        q.SetLogScopeInfoList(0, {{2, AnyGrusk, AnyGrusk}, {3, AnyGrusk, AnyGrusk}});
        // Comparing the whole serialized pack reveals any write, not just one to the two lists.
        const QByteArray qBefore = q.Serialize();
        // Nothing matches and the lengths agree: nothing is stored.
        q.RemoveLogScope(0, IVector3D(4, AnyGrusk, AnyGrusk));
        QCOMPARE(q.Serialize(), qBefore);
        // Unequal lengths are trimmed and stored though nothing matched.
        q.SetLogScopeInfoList(0, {{2, AnyGrusk, AnyGrusk}, {3, AnyGrusk, AnyGrusk}, {4, AnyGrusk, AnyGrusk}});
        q.RemoveLogScope(0, IVector3D(5, AnyGrusk, AnyGrusk));
        // Two parameters against three scopes leave two pairs. The scopes are stored as flat
        // integers, three to a scope, hence 6.
        QCOMPARE(q.GetIntVector("Log.0.ScopeInfoList", {}).size(), 6);
        // Removal honours stored wildcards too: {3, any, any} matches {3, 1, 1}, and its parameter
        // b goes with it.
        q.RemoveLogScope(0, IVector3D(3, 1, 1));
        QCOMPARE(q.GetStringList("Log.0.ParameterList", {}), QStringList{"a"});

        // An item's block and BC scopes leave logs and outputs, never tables.
        CGruskSolver qItems;
        qItems.AddOutput();
        qItems.AddLog();
        qItems.AddTable();
        const QStringList qParameters{"p", "q", "r"};
        const QVector<IVector3D> qScopes{{0, 7, AnyGrusk}, {1, 7, 2}, {1, 8, 1}};
        qItems.SetOutputParameterList(0, qParameters);
        qItems.SetOutputScopeInfoList(0, qScopes);
        qItems.SetLogParameterList(0, qParameters);
        qItems.SetLogScopeInfoList(0, qScopes);
        qItems.SetStringList("Table.0.ParameterList", qParameters, {});
        qItems.SetIVector3DList("Table.0.ScopeInfoList", qScopes, {});
        // The second part holds the item's id: {0, 7, any} and {1, 7, 2} go with p and q, while
        // {1, 8, 1} keeps r.
        qItems.RemoveItemFromScopes(7);
        // A query made only of wildcards matches every scope, so it lists all the parameters that
        // are left.
        QCOMPARE(qItems.GetOutputParametersInScope(0, IVector3D(AnyGrusk, AnyGrusk, AnyGrusk)), QStringList{"r"});
        QCOMPARE(qItems.GetLogParametersInScope(0, IVector3D(AnyGrusk, AnyGrusk, AnyGrusk)), QStringList{"r"});
        QCOMPARE(qItems.GetTableParametersInScope(0, IVector3D(AnyGrusk, AnyGrusk, AnyGrusk)), qParameters);
    }
};

QTEST_GUILESS_MAIN(TestGruskSolver)
#include "tst_grusksolver.moc"
