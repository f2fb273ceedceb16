// Display-state files: the overrides written from a display object (golden
// file), every override rule and error, the automatic file, the export, the
// reader in both forms with its warnings, and the choice of a file. Python's
// json module judges the written files.
#include "docks/listdialog.h"
#include "support/testenv.h"
#include "simulation/displaystatefile.h"
#include "simulation/simulationmanager.h"
#include "support/scriptedprompt.h"
#include "support/testsimulation.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QtTest>

#include <algorithm>

namespace {

// Id of the one view the hooks installed in init() answer for. The tests use s_nDisplayView + 1 as
// a view that does not exist, so nothing may register that id.
const qint64 s_nDisplayView = 5;

// A file that cannot be opened, text that does not parse and a top level that is no object come
// back as an empty object. A test comparing with non-empty data then fails at the comparison
// instead of here.
QJsonObject ReadJsonObject(const QString& sPath)
{
    QFile qFile(sPath);
    if (!qFile.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(qFile.readAll()).object();
}

// Reads the file anew on each call, so a test can change one copy and hold it against a second,
// untouched one.
QJsonObject DisplayFixture()
{
    return ReadJsonObject(TestEnv::DataPath("simulation/display-state.json"));
}

// A JSON document has an object or an array at its top, so a bare value such as 5 is wrapped as
// "[5]" and taken out again as element 0. Empty or malformed text gives an array without elements,
// and at(0) is then undefined.
QJsonValue ParseValue(const QString& sJson)
{
    return QJsonDocument::fromJson(QString("[%1]").arg(sJson).toUtf8()).array().at(0);
}

// The value at "a/0/b" in a JSON object; undefined when absent.
QJsonValue ValueAt(const QJsonObject& qObject, const QString& sPath)
{
    QJsonValue qValue = qObject;
    // Each part of the path goes one level deeper. For "isoSurfaces/0/drawables/1/isoValue" the
    // steps are key, index, key, index, key.
    for (const QString& sPart : sPath.split('/')) {
        bool bIndex = false;
        const int n = sPart.toInt(&bIndex);
        // A number counts as an index only while the value reached is an array; in an object the
        // same text is looked up as a key.
        if (bIndex && qValue.isArray()) {
            const QJsonArray qArray = qValue.toArray();
            if (n >= qArray.size())
                return QJsonValue(QJsonValue::Undefined);
            qValue = qArray.at(n);
        } else {
            // toObject() of a value that is no object gives an empty object, whose lookup is
            // undefined. A step that is missing therefore carries undefined through the remaining
            // parts to the result, with no early return needed.
            qValue = qValue.toObject().value(sPart);
        }
    }
    return qValue;
}

// Replaces what the file held and reports a short write as a failure. The QFile closes on return,
// so the bytes are on disk before the code under test opens the path.
bool WriteBytes(const QString& sPath, const QByteArray& qBytes)
{
    QFile qFile(sPath);
    return qFile.open(QIODevice::WriteOnly) && qFile.write(qBytes) == qBytes.size();
}

// What python3's json module makes of a file: "sorted" when the keys of
// every object come in ascending order, then the top-level keys.
QString PythonJudgement(const QString& sPath)
{
    QProcess qPython;
    // The script goes in with -c and the path as its own argument, so no shell quoting is
    // involved. A Python dict keeps the order in which keys were inserted, here their order in the
    // file, so comparing list(v) with sorted(v) tests the written order at each nesting level.
    qPython.start("python3", {"-c",
                              "import json, sys\n"
                              "def ok(v):\n"
                              "    if isinstance(v, dict):\n"
                              "        return list(v) == sorted(v) and all(ok(x) for x in v.values())\n"
                              "    if isinstance(v, list):\n"
                              "        return all(ok(x) for x in v)\n"
                              "    return True\n"
                              "d = json.load(open(sys.argv[1], encoding='utf-8'), object_pairs_hook=dict)\n"
                              "print(('sorted ' if ok(d) else 'unsorted ') + ','.join(d))\n",
                              sPath});
    // The output is read after the process has ended, so it is complete. If python3 cannot start,
    // or json.load rejects the file, nothing reaches standard output and the result is an empty
    // string, which matches no expected judgement.
    qPython.waitForFinished();
    return QString::fromUtf8(qPython.readAllStandardOutput()).trimmed();
}

// A simulation whose display data the test sets; it records what it is
// asked to restore.
class CDisplayTestSimulation : public CTestSimulation
{
public:
    // The view id is ignored: whatever the test put in m_qDisplay is what gets written.
    QJsonObject BuildDisplayJson(qint64) override { return m_qDisplay; }
    QJsonObject GetDisplayFileOverrides() const override { return m_qExtra; }
    // Entry point for the older binary form. It does not count in m_nRestores, which lets
    // legacyForm() prove that the JSON route was not taken.
    bool RestoreViewState(const QByteArray& qState, qint64, double dVersion) override
    {
        m_qLegacy = qState;
        m_dVersion = dVersion;
        return m_bRestores;
    }
    // Entry point for the JSON form. The data is recorded before m_bRestores is returned, so a
    // refused document leaves its trace here too; what a refusal must prevent shows in the view
    // hooks and in the display file name.
    bool Restore(const SDisplayDocument& sDocument)
    {
        m_qRestored = sDocument.qDisplay;
        m_dVersion = sDocument.dVersion;
        ++m_nRestores;
        return m_bRestores;
    }
    // The function keeps a plain pointer to this object and must not be called after the
    // simulation is gone. The tests make a new one for each load.
    CDisplayStateFile::RestoreFunction Restorer()
    {
        return [this](const SDisplayDocument& sDocument) { return Restore(sDocument); };
    }

    QJsonObject m_qDisplay;
    QJsonObject m_qExtra;
    QJsonObject m_qRestored;
    QByteArray m_qLegacy;
    double m_dVersion = 0.0;
    int m_nRestores = 0;
    // The answer both restore routes give. Setting it to false plays a simulation that refuses the
    // data.
    bool m_bRestores = true;
};

} // namespace

// Qt Test runs init() and cleanup() around each test function and around each data row, all on one
// object of this class. The folder and the simulation are therefore new each time, while the
// members the view hooks write into live on and must be reset in init().
class TestDisplayStateFile : public QObject
{
    Q_OBJECT

    QTemporaryDir* m_pDir = nullptr;
    CDisplayTestSimulation* m_pSimulation = nullptr;
    qint64 m_nSimulation = -1;
    // The camera the write hook hands out. A round trip passes when the read hook puts an equal
    // object into m_qCameraRead.
    QJsonObject m_qCamera{{"rotationPoint", QJsonArray{1, 2, 3}}};
    QJsonObject m_qCameraRead;
    QByteArray m_qLegacyViewRead;

    QString Dir() const { return m_pDir->path(); }
    // Asks the manager, which keeps the mirror per view and simulation, so a test sees what a load
    // really changed there.
    SMirrorState Mirror() const { return CSimulationManager::Instance()->GetMirror(s_nDisplayView, m_nSimulation); }

private slots:
    void init()
    {
        m_pDir = new QTemporaryDir;
        m_pSimulation = new CDisplayTestSimulation;
        m_pSimulation->m_qDisplay = DisplayFixture();
        m_pSimulation->SetString("Directory", Dir(), QString());
        // The id returned here is needed for every mirror call. The simulation already has its
        // display data and its directory at this point.
        m_nSimulation = CSimulationManager::Instance()->AddSimulation(m_pSimulation, s_nDisplayView);
        SDisplayViewHooks sViews;
        // Any other view id counts as no view, which automaticFileNames() uses to see a write
        // refused.
        sViews.fnHasView = [](qint64 nViewId) { return nViewId == s_nDisplayView; };
        sViews.fnWriteViewState = [this](qint64) { return m_qCamera; };
        sViews.fnReadViewState = [this](qint64, const QJsonObject& q) { m_qCameraRead = q; };
        sViews.fnRestoreLegacyViewState = [this](qint64, const QByteArray& q) { m_qLegacyViewRead = q; };
        CDisplayStateFile::SetViewHooks(sViews);
        // The test object outlives a single test, so values left by an earlier one would make
        // checks such as m_qCameraRead.isEmpty() fail or a comparison pass by accident.
        m_qCameraRead = QJsonObject();
        m_qLegacyViewRead.clear();
    }
    // Also runs after a test that failed and returned early, so whatever a test leaves installed
    // globally is undone here.
    void cleanup()
    {
        // The view hooks capture this, and the dialog hook of choosingAFile() refers to that
        // function's local variables. Empty hooks replace them, so that no later call reaches into
        // a finished test.
        CDisplayStateFile::SetViewHooks(SDisplayViewHooks());
        CListDialog::SetRunHook(CListDialog::RunHook());
        CSimulationManager::Instance()->RemoveViewer(s_nDisplayView);
        // Deleting the QTemporaryDir also removes the folder with the files the test wrote.
        delete m_pDir;
    }

    void mirrorJson()
    {
        // Only the Y flag and the Y offset are set, so a mix-up of axes in either direction of the
        // conversion would show in the checks on X and Z.
        SMirrorState sMirror;
        sMirror.mirrorY = true;
        sMirror.offsetY = -2.5;
        const SMirrorState sBack = CDisplayStateFile::MirrorStateFromJson(CDisplayStateFile::MirrorStateToJson(sMirror));
        QVERIFY(!sBack.mirrorX && sBack.mirrorY && !sBack.mirrorZ);
        QCOMPARE(sBack.offsetY, -2.5);
        // Only a true flag counts; a number that is no number reads 0.
        const SMirrorState sOdd = CDisplayStateFile::MirrorStateFromJson(
            QJsonObject{{"mirrorX", 1}, {"mirrorZ", "true"}, {"offsetX", "3"}, {"offsetZ", 4}});
        QVERIFY(!sOdd.mirrorX && !sOdd.mirrorZ);
        QCOMPARE(sOdd.offsetX, 0.0);
        QCOMPARE(sOdd.offsetZ, 4.0);
    }

    // Blocks that cannot be addressed (a second block of a name, a name with
    // a ".") give no keys; entries without the fields give none either.
    void overridesFromADisplayObject()
    {
        // The golden file contains the keys for exactly this mirror, so changing these two values
        // means changing the file as well.
        SMirrorState sMirror;
        sMirror.mirrorX = true;
        sMirror.offsetX = 1.5;
        const QJsonObject qOverrides =
            CDisplayStateFile::CreateUserCustomSettings(DisplayFixture(), CDisplayStateFile::MirrorStateToJson(sMirror));
        // Whole objects are compared: a key too many fails just as a missing or different one
        // does.
        QCOMPARE(qOverrides, ReadJsonObject(TestEnv::DataPath("simulation/display-overrides.json")));
        QCOMPARE(CDisplayStateFile::CreateUserCustomSettings(QJsonObject(), QJsonObject()), QJsonObject());
    }

    // One key at a time against the fixture: either its error text (and
    // nothing changed) or the values it set ("path=json", empty json for a
    // key that must be gone; "mirror:" paths are in the mirror object).
    void applyOverrides_data()
    {
        // sError decides how applyOverrides() reads a row. With an error text the data must stay
        // as it was and qChecks is not looked at; without one the key must be accepted and qChecks
        // describes the outcome.
        QTest::addColumn<QString>("sKey");
        QTest::addColumn<QString>("sValue");
        QTest::addColumn<QString>("sError");
        QTest::addColumn<QStringList>("qChecks");
        auto Error = [](const char* szName, const QString& sKey, const QString& sValue, const QString& sError) {
            QTest::newRow(szName) << sKey << sValue << sError << QStringList();
        };
        // An empty qChecks has a meaning of its own here: the key is accepted and changes nothing,
        // in the display data or in the mirror object.
        auto Set = [](const char* szName, const QString& sKey, const QString& sValue, const QStringList& qChecks) {
            QTest::newRow(szName) << sKey << sValue << QString() << qChecks;
        };
        Error("no dot", "mirror", "true", "Invalid override key: 'mirror'");
        Error("mirror flag not bool", "mirror.X", "\"yes\"", "'mirror.X': must be true/false");
        Error("mirror offset not number", "mirror.offsetY", "\"1\"", "'mirror.offsetY': must be a number");
        // "mirror.W" has the right number of parts, so the complaint is about the field.
        // "mirror.X.Y" in the next row begins with a known field but has three parts, so the key
        // as a whole is unknown.
        Error("mirror W", "mirror.W", "true", "Unknown mirror field: 'mirror.W'");
        Error("mirror three parts", "mirror.X.Y", "true", "Unknown override key: 'mirror.X.Y'");
        Error("cut out of range", "coordinateSurface.3.planeValue", "1", "coordinateSurface index 3 out of range");
        // The two bad normals fail for different reasons: this one has numbers but four of them,
        // the next has three elements that are texts. Both give the same message, which names the
        // expected form.
        Error("cut normal of four", "coordinateSurface.0.planeNormal", "[0, 0, 1, 0]",
              "'coordinateSurface.0.planeNormal': must be [x, y, z]");
        Error("cut normal of texts", "coordinateSurface.0.planeNormal", "[\"a\", \"b\", \"c\"]",
              "'coordinateSurface.0.planeNormal': must be [x, y, z]");
        // null is a value that is present but no number; it does not remove the field.
        Error("cut value not number", "coordinateSurface.0.planeValue", "null",
              "'coordinateSurface.0.planeValue': must be a number");
        Error("cut unknown field", "coordinateSurface.0.offset", "1", "Unknown field: 'coordinateSurface.0.offset'");
        // An index has to be plain digits that fit. "-1", "+1", an empty part and a twenty-digit
        // number are invalid as text, before the array is looked at. Index 2, a few rows on, is
        // well formed and fails as out of range, with a different message.
        Error("iso index -1", "isoSurface.-1.isoValue", "1", "Invalid index: 'isoSurface.-1.isoValue'");
        Error("iso empty index", "isoSurface..isoValue", "1", "Invalid index: 'isoSurface..isoValue'");
        Error("iso index beyond any array", "isoSurface.99999999999999999999.isoValue", "1",
              "Invalid index: 'isoSurface.99999999999999999999.isoValue'");
        Error("iso index with sign", "isoSurface.+1.isoValue", "1", "Invalid index: 'isoSurface.+1.isoValue'");
        Error("iso out of range", "isoSurface.2.isoValue", "1", "isoSurface index 2 out of range");
        Error("iso unknown field", "isoSurface.0.opacity", "1", "Unknown field: 'isoSurface.0.opacity'");
        Error("iso variable not text", "isoSurface.0.isoVariable", "3", "'isoSurface.0.isoVariable': must be a string");
        Error("iso value not number", "isoSurface.0.isoValue", "\"1\"", "'isoSurface.0.isoValue': must be a number");
        Error("extreme out of range", "extremePoint.2.extremeVariable", "\"P\"", "extremePoint index 2 out of range");
        Error("extreme unknown field", "extremePoint.0.name", "\"P\"", "Unknown field: 'extremePoint.0.name'");
        Error("extreme not text", "extremePoint.0.extremeVariable", "1",
              "'extremePoint.0.extremeVariable': must be a string");
        Error("block not found", "surface.Tail.0.constantDirection", "1", "Block 'Tail' not found");
        Error("surface index invalid", "surface.Wing.x.constantDirection", "1",
              "Invalid index: 'surface.Wing.x.constantDirection'");
        Error("surface out of range", "surface.Wing.2.constantDirection", "1",
              "surface index 2 out of range in block 'Wing'");
        // The letters in the message only explain the numbers. The text "K" itself is not
        // accepted.
        Error("direction not number", "surface.Wing.0.constantDirection", "\"K\"",
              "'surface.Wing.0.constantDirection': must be a number (0=I, 1=J, 2=K)");
        Error("constant value of two", "surface.Wing.0.constantValue", "[1, 2]",
              "'surface.Wing.0.constantValue': must be [i, j, k]");
        Error("surface unknown field", "surface.Wing.0.range", "1", "Unknown field: 'surface.Wing.0.range'");
        // Keys are split at the dots, so the block name "Flap.v2" makes five parts where a surface
        // key has four. No block is searched for, and the key is reported as unknown instead of as
        // a missing block.
        Error("dotted block name", "surface.Flap.v2.0.constantDirection", "1",
              "Unknown override key: 'surface.Flap.v2.0.constantDirection'");
        Error("surface with three parts", "surface.Wing.0", "1", "Unknown override key: 'surface.Wing.0'");
        // Streamline 1 exists in the fixture but is held in binary form, so it is refused as such.
        // Index 2 in the next row is past the end and gets the range error.
        Error("legacy streamline", "streamline.1.seeds", "[[0, 0, 0]]", "streamline 1 is legacy binary, cannot override");
        Error("streamline out of range", "streamline.2.showSeeds", "true", "streamline index 2 out of range");
        Error("show seeds not bool", "streamline.0.showSeeds", "1", "'streamline.0.showSeeds': must be true/false");
        Error("seeds not array", "streamline.0.seeds", "5", "'streamline.0.seeds': must be array of [x, y, z]");
        Error("seed not a point", "streamline.0.seeds", "[[0, 0]]", "'streamline.0.seeds': must be array of [x, y, z]");
        Error("streamline unknown field", "streamline.0.color", "1", "Unknown field: 'streamline.0.color'");
        Error("unknown head", "camera.0.x", "1", "Unknown override key: 'camera.0.x'");

        // The second check guards the neighbouring flag: setting Z must leave X at false.
        Set("mirror flag", "mirror.Z", "true", {"mirror:mirrorZ=true", "mirror:mirrorX=false"});
        Set("mirror offset", "mirror.offsetZ", "2.5", {"mirror:offsetZ=2.5"});
        // The second check shows that the plane's value, 2 in the fixture, survives a change of
        // its normal.
        Set("cut normal", "coordinateSurface.1.planeNormal", "[1, 0, 0]",
            {"coordinateSurfaces/1/selectable/planeNormal=[1, 0, 0]", "coordinateSurfaces/1/selectable/planeValue=2"});
        // A leading zero is allowed: "01" reads as index 1, so surface 1 gets the value 9.
        Set("index 01", "coordinateSurface.01.planeValue", "9", {"coordinateSurfaces/1/selectable/planeValue=9"});
        // One key reaches all drawables of the surface: 5 must turn up in drawables 0 and 1, while
        // the opacity of 0.5 beside it is left alone.
        Set("iso value into every drawable", "isoSurface.0.isoValue", "5",
            {"isoSurfaces/0/drawables/0/isoValue=5", "isoSurfaces/0/drawables/1/isoValue=5",
             "isoSurfaces/0/drawables/0/opacity=0.5"});
        // A surface whose list of drawables is empty takes the key without an error. There is
        // nothing to write into, and no drawable is made up for it.
        Set("iso without drawables", "isoSurface.1.scalarVariable", "\"U\"", {"isoSurfaces/1/drawables=[]"});
        Set("extreme variable", "extremePoint.1.extremeVariable", "\"M[Q]\"",
            {"extremePoints/1/extremeVariable=\"M[Q]\"", "extremePoints/1/visible=false"});
        // For the direction just the type is checked. 5 lies outside the 0 to 2 the message names
        // and is stored as given; the next row shows 1.5 stored without rounding.
        Set("direction 5 unchecked", "surface.Wing.1.constantDirection", "5",
            {"meshBlocks/0/disp/surfaces/1/constantDirection=5"});
        Set("direction 1.5 kept", "surface.Wing.0.constantDirection", "1.5",
            {"meshBlocks/0/disp/surfaces/0/constantDirection=1.5"});
        // The fixture has two blocks called Wing. A key can name only the first, so block 1 must
        // still hold [1, 9, 1].
        Set("duplicate block names: the first", "surface.Wing.0.constantValue", "[2, 2, 2]",
            {"meshBlocks/0/disp/surfaces/0/constantValue=[2, 2, 2]",
             "meshBlocks/1/disp/surfaces/0/constantValue=[1, 9, 1]"});
        // New seed points make the stored zone ids and indexes meaningless, so both keys must
        // disappear. An entry that ends in "=" asks for exactly that: the path must be undefined
        // afterwards.
        Set("seeds clear zones and indexes", "streamline.0.seeds", "[[4, 5, 6]]",
            {"streamlines/0/seedDrawable/xyzList=[[4, 5, 6]]", "streamlines/0/seedZoneIds=",
             "streamlines/0/seedIJKs=", "streamlines/0/showSeeds=true"});
        // These points equal the fixture's own seeds. Applying them is no change, so the zone ids
        // and indexes stay. Overrides written from a display and read back unedited rely on this.
        Set("seeds as written keep zones and indexes", "streamline.0.seeds", "[[0, 0, 0], [1, 2, 3]]",
            {"streamlines/0/seedZoneIds=[1, 1]", "streamlines/0/seedIJKs=[[1, 1, 1], [2, 2, 2]]"});
        Set("show seeds", "streamline.0.showSeeds", "false", {"streamlines/0/showSeeds=false"});
        // Keys under "dataFiles." are accepted at either depth, with a text or an array as value,
        // and leave the display data and the mirror untouched.
        Set("data files are silent", "dataFiles.gridFile", "\"case.x\"", {});
        Set("deeper data files too", "dataFiles.grid.files", "[1]", {});
    }
    void applyOverrides()
    {
        QFETCH(QString, sKey);
        QFETCH(QString, sValue);
        QFETCH(QString, sError);
        QFETCH(QStringList, qChecks);
        // The originals are kept beside the working copies, because half of the rows are about
        // what must not change.
        const QJsonObject qOriginal = DisplayFixture();
        const QJsonObject qMirrorOriginal = CDisplayStateFile::MirrorStateToJson(SMirrorState());
        QJsonObject qDisplay = qOriginal;
        QJsonObject qMirror = qMirrorOriginal;
        const QStringList qErrors =
            CDisplayStateFile::ApplyUserCustomSettings(QJsonObject{{sKey, ParseValue(sValue)}}, qDisplay, &qMirror);
        if (!sError.isEmpty()) {
            // Comparing with a one-element list also rules out a second message for the same key.
            QCOMPARE(qErrors, QStringList{sError});
            QCOMPARE(qDisplay, qOriginal);
            QCOMPARE(qMirror, qMirrorOriginal);
            return;
        }
        QCOMPARE(qErrors, QStringList());
        if (qChecks.isEmpty()) {
            QCOMPARE(qDisplay, qOriginal);
            QCOMPARE(qMirror, qMirrorOriginal);
        }
        for (const QString& sCheck : qChecks) {
            // The path is the text before the first "=", the JSON the text after it up to the end.
            // "isoSurfaces/0/drawables/0/isoValue=5" gives the path to isoValue and "5";
            // "streamlines/0/seedIJKs=" gives an empty JSON text.
            const QString sPath = sCheck.section('=', 0, 0);
            const QString sJson = sCheck.section('=', 1);
            // mid(7) drops the seven characters of "mirror:", leaving a path into the mirror
            // object.
            const QJsonValue qActual = sPath.startsWith("mirror:") ? ValueAt(qMirror, sPath.mid(7))
                                                                   : ValueAt(qDisplay, sPath);
            // Undefined means the key is gone. A key that is still there with the value null would
            // fail this check.
            if (sJson.isEmpty())
                QVERIFY2(qActual.isUndefined(), qPrintable(sCheck));
            else
                QVERIFY2(qActual == ParseValue(sJson), qPrintable(sCheck));
        }
    }

    // Every bad key is listed, in key order, and the good ones still apply;
    // without a mirror object "mirror." keys are unknown.
    void applyManyOverrides()
    {
        QJsonObject qDisplay = DisplayFixture();
        const QStringList qErrors = CDisplayStateFile::ApplyUserCustomSettings(
            QJsonObject{{"mirror.X", true}, {"isoSurface.9.isoValue", 1}, {"extremePoint.0.extremeVariable", "U"}},
            qDisplay, nullptr);
        // QJsonObject keeps its keys sorted, so the messages follow the names and not the order of
        // the initializer: isoSurface comes before mirror, although "mirror.X" is listed first
        // above.
        QCOMPARE(qErrors, (QStringList{"isoSurface index 9 out of range", "Unknown override key: 'mirror.X'"}));
        // This key sorts before both bad ones; the errors that follow do not take its change back.
        QCOMPARE(ValueAt(qDisplay, "extremePoints/0/extremeVariable"), QJsonValue("U"));
        // A group the display lacks is not created by a failing key.
        QJsonObject qEmpty;
        CDisplayStateFile::ApplyUserCustomSettings(QJsonObject{{"isoSurface.0.isoValue", 1}}, qEmpty, nullptr);
        QVERIFY(qEmpty.isEmpty());
    }

    // The block list may be stored as "meshBlocks" or as "blocks", and the first wins where both
    // exist. The flag tells an empty list, which is present, from no list at all, since both
    // return an empty array.
    void blockEntries()
    {
        // Starting from true, the last check can pass only if the function itself writes false
        // when neither name is there.
        bool bPresent = true;
        const QJsonArray qNew{QJsonObject{{"blockName", "Wing"}}};
        const QJsonArray qOld{QJsonObject{{"identification", "x"}}};
        QCOMPARE(CDisplayStateFile::MeshBlockEntries(QJsonObject{{"meshBlocks", qNew}, {"blocks", qOld}}, &bPresent), qNew);
        QVERIFY(bPresent);
        QCOMPARE(CDisplayStateFile::MeshBlockEntries(QJsonObject{{"blocks", qOld}}, &bPresent), qOld);
        QVERIFY(bPresent);
        QVERIFY(CDisplayStateFile::MeshBlockEntries(QJsonObject{{"meshBlocks", QJsonArray()}}, &bPresent).isEmpty());
        QVERIFY(bPresent);
        QVERIFY(CDisplayStateFile::MeshBlockEntries(QJsonObject{{"isoSurfaces", QJsonArray()}}, &bPresent).isEmpty());
        QVERIFY(!bPresent);
    }

    // The automatic file beside the data: python reads it with sorted keys
    // and the comment; reading it back hands the same display data to the
    // restore, the same camera to the view and the same mirror to the view.
    void automaticFileRoundTrip()
    {
        SMirrorState sMirror;
        sMirror.mirrorX = true;
        sMirror.offsetX = 1.5;
        // The writer takes the mirror from the manager, so it has to be set there before the file
        // is written.
        CSimulationManager::Instance()->SetMirror(s_nDisplayView, m_nSimulation, sMirror);
        // The simulation's own overrides are merged into those written. The key is looked for in
        // the file below and must cause no warning when the file is loaded.
        m_pSimulation->m_qExtra = QJsonObject{{"dataFiles.gridFile", "case.x"}};
        const QString sPath = CDisplayStateFile::WriteAutomaticFile(m_pSimulation, s_nDisplayView);
        QVERIFY(QRegularExpression("/\\d{4}-\\d\\d-\\d\\d~\\d\\d:\\d\\d:\\d\\d~analyze\\.disp$").match(sPath).hasMatch());
        QCOMPARE(QFileInfo(sPath).absolutePath(), QDir(Dir()).absolutePath());
        QCOMPARE(m_pSimulation->GetWrittenDisplayFileName(), sPath);
        // The judgement also fixes the set of top-level keys. The comment key belongs to the
        // automatic file; exportFile() expects the same list without it.
        QCOMPARE(PythonJudgement(sPath),
                 QString("sorted userCustomSettings,userCustomSettings_comment,version,viewer,viewportDisp"));
        const QJsonObject qTop = ReadJsonObject(sPath);
        QCOMPARE(qTop.value("userCustomSettings_comment").toString(), QString(CDisplayStateFile::CommentText));
        QCOMPARE(qTop.value("version").toDouble(), 1.0);
        QCOMPARE(qTop.value("userCustomSettings").toObject().value("dataFiles.gridFile").toString(), QString("case.x"));

        // Back to an unmirrored view before loading. Otherwise the X flag and the offset of 1.5
        // checked below could be left over from the setup instead of coming from the file.
        CSimulationManager::Instance()->SetMirror(s_nDisplayView, m_nSimulation, SMirrorState());
        CScriptedPrompt qPrompt;
        QVERIFY(CDisplayStateFile::LoadFile(m_pSimulation, sPath, s_nDisplayView, m_pSimulation->Restorer()));
        QCOMPARE(qPrompt.m_qMessages, QStringList());
        // The overrides are applied to the display data on the way in. They were derived from the
        // same data, so the result must equal the fixture exactly, seeds with their zone ids and
        // indexes included.
        QCOMPARE(m_pSimulation->m_qRestored, DisplayFixture());
        QCOMPARE(m_pSimulation->m_dVersion, 1.0);
        QCOMPARE(m_qCameraRead, m_qCamera);
        QVERIFY(Mirror().mirrorX && !Mirror().mirrorY);
        QCOMPARE(Mirror().offsetX, 1.5);
        // One mirror flag doubles what the view shows: the data as it is and its mirror image,
        // hence two transforms.
        QCOMPARE(CSimulationManager::Instance()->GetInstanceTransforms(s_nDisplayView, m_nSimulation).size(), 2);
        QCOMPARE(m_pSimulation->GetDisplayFileName(), sPath);
    }

    // Writes within one second each make a new file: the later ones get a
    // count that sorts them after the first of that second and before the
    // next second's, so the newest still comes first in the list. Nothing
    // already there is replaced. No folder, no view or a folder that cannot
    // be written: no file.
    void automaticFileNames()
    {
        const QDateTime qTime(QDate(2026, 3, 4), QTime(5, 6, 7));
        // A clock that stands still puts several writes into the same second, which real time
        // could not guarantee.
        CDisplayStateFile::SetClock([qTime]() { return qTime; });
        // QCOMPARE and QVERIFY return from the function when they fail. The guard puts the real
        // clock back on that path as well, so later tests do not run at a fixed time.
        auto fnRestore = qScopeGuard([] { CDisplayStateFile::SetClock(nullptr); });
        // Someone else's file under the name of the second write.
        const QString sForeign = Dir() + "/2026-03-04~05:06:07~~002~analyze.disp";
        QFile qForeign(sForeign);
        QVERIFY(qForeign.open(QIODevice::WriteOnly) && qForeign.write("{}") == 2);
        qForeign.close();
        QStringList qWritten;
        for (int n = 0; n < 3; ++n) {
            // Each round needs a different document, since an unchanged one would return the file
            // already written instead of asking for a new name.
            m_pSimulation->m_qDisplay = QJsonObject{{"meshBlocks", QJsonArray{n}}};
            qWritten << CDisplayStateFile::WriteAutomaticFile(m_pSimulation, s_nDisplayView);
            QCOMPARE(m_pSimulation->GetWrittenDisplayFileName(), qWritten.last());
        }
        // The first write gets the plain name. The second would be 002, finds that name taken and
        // moves on to 003; the third follows with 004. "~" sorts after the "a" of "analyze", so
        // counted names come after the plain one, and the digits of the next second come after
        // them all.
        QCOMPARE(qWritten, (QStringList{Dir() + "/2026-03-04~05:06:07~analyze.disp",
                                        Dir() + "/2026-03-04~05:06:07~~003~analyze.disp",
                                        Dir() + "/2026-03-04~05:06:07~~004~analyze.disp"}));
        // Each file must still hold the document of its own round, 0, 1 or 2, which shows that no
        // later write went over an earlier file.
        for (int n = 0; n < 3; ++n)
            QCOMPARE(ReadJsonObject(qWritten[n]).value("viewportDisp").toObject(),
                     (QJsonObject{{"meshBlocks", QJsonArray{n}}}));
        QVERIFY(qForeign.open(QIODevice::ReadOnly));
        QCOMPARE(qForeign.readAll(), QByteArray("{}"));
        qForeign.close();
        // The same document again in that second (the quit wrote it, then
        // the view let go): the file already written.
        QCOMPARE(CDisplayStateFile::WriteAutomaticFile(m_pSimulation, s_nDisplayView), qWritten[2]);
        // Three written files and the foreign one: the repeated write added nothing, not even a
        // hidden temporary file.
        QCOMPARE(QDir(Dir()).entryList({"*"}, QDir::Files | QDir::Hidden).size(), 4);
        // Also a second later: the simulation's own last file.
        CDisplayStateFile::SetClock([qTime]() { return qTime.addSecs(1); });
        QCOMPARE(CDisplayStateFile::WriteAutomaticFile(m_pSimulation, s_nDisplayView), qWritten[2]);
        QCOMPARE(QDir(Dir()).entryList({"*"}, QDir::Files | QDir::Hidden).size(), 4);
        // Different display data again, so the next write really makes a file, named for 05:06:08.
        m_pSimulation->m_qDisplay = DisplayFixture();
        // Newest first, and before them a file of the next second.
        CDisplayStateFile::SetClock([qTime]() { return qTime.addSecs(1); });
        const QString sNext = CDisplayStateFile::WriteAutomaticFile(m_pSimulation, s_nDisplayView);
        // CollectFiles() gives the names in ascending order; reversing them puts the newest first,
        // as the chooser shows them.
        QStringList qPaths = CDisplayStateFile::CollectFiles(Dir());
        std::reverse(qPaths.begin(), qPaths.end());
        QCOMPARE(qPaths, (QStringList{sNext, qWritten[2], qWritten[1], sForeign, qWritten[0]}));
        // The count is padded to three digits, so that 012 sorts after 004 as text.
        QCOMPARE(CDisplayStateFile::AutomaticFileName(Dir(), qTime, 12),
                 Dir() + "/2026-03-04~05:06:07~~012~analyze.disp");

        // A directory that names a file (a CGNS import names its grid): the
        // display files go beside it and are looked for there; the grid stays.
        const QString sGrid = Dir() + "/sub/grid.cgns";
        QVERIFY(QDir().mkpath(Dir() + "/sub"));
        QFile qGrid(sGrid);
        QVERIFY(qGrid.open(QIODevice::WriteOnly) && qGrid.write("grid") == 4);
        qGrid.close();
        // The document is still the one sNext holds, but that file lies in another folder, so the
        // write below has to make a new one.
        m_pSimulation->SetString("Directory", sGrid, QString());
        QCOMPARE(CDisplayStateFile::DisplayFolder(sGrid), Dir() + "/sub");
        QCOMPARE(CDisplayStateFile::DisplayFolder(Dir()), Dir());
        const QString sBeside = CDisplayStateFile::WriteAutomaticFile(m_pSimulation, s_nDisplayView);
        QCOMPARE(QFileInfo(sBeside).absolutePath(), Dir() + "/sub");
        // The search starts in the folder of the named file, so the display files one level up are
        // not found.
        QCOMPARE(CDisplayStateFile::CollectFiles(sGrid), QStringList{sBeside});
        QVERIFY(qGrid.open(QIODevice::ReadOnly));
        QCOMPARE(qGrid.readAll(), QByteArray("grid"));
        qGrid.close();
        m_pSimulation->SetString("Directory", Dir(), QString());

        // Cleared so that the check after the refused writes can tell whether one of them recorded
        // a name.
        m_pSimulation->SetWrittenDisplayFileName(QString());
        QCOMPARE(CDisplayStateFile::WriteAutomaticFile(m_pSimulation, s_nDisplayView + 1), QString());
        m_pSimulation->SetString("Directory", QString(), QString());
        QCOMPARE(CDisplayStateFile::WriteAutomaticFile(m_pSimulation, s_nDisplayView), QString());
        QCOMPARE(CDisplayStateFile::AutomaticFileName(QString(), QDateTime::currentDateTime()), QString());
        // A folder that does not exist is not created for the write; the write is given up.
        m_pSimulation->SetString("Directory", Dir() + "/missing", QString());
        QCOMPARE(CDisplayStateFile::WriteAutomaticFile(m_pSimulation, s_nDisplayView), QString());
        QCOMPARE(m_pSimulation->GetWrittenDisplayFileName(), QString());
        // An empty directory joined with "/" and a file name would point into the root folder.
        // Nothing may have been written there.
        QVERIFY(QDir::root().entryList({"*~analyze.disp"}).isEmpty());
    }

    // A write whose document the simulation's newest automatic file of the
    // folder holds already (a case reopened and closed with no change, in a
    // new run) makes no file; the newer file of another case of the folder
    // (other data files) is not that one, and an older file of the same
    // document behind a newer different one is not either. A write that
    // fails keeps the file it was to be and the reason.
    void newestOwnFileCountsAsWritten()
    {
        // The clock reads this variable by reference, and fnWrite() moves it. The guard is
        // declared after it and is therefore destroyed first, so the clock is put back while qTime
        // still exists.
        QDateTime qTime(QDate(2026, 3, 4), QTime(5, 6, 7));
        CDisplayStateFile::SetClock([&qTime]() { return qTime; });
        auto fnRestore = qScopeGuard([] { CDisplayStateFile::SetClock(nullptr); });
        // A second case in the same folder and view, told apart from the first by the grid file
        // among its overrides.
        auto* pOther = new CDisplayTestSimulation;
        pOther->m_qDisplay = QJsonObject{{"meshBlocks", QJsonArray{"other"}}};
        pOther->m_qExtra = QJsonObject{{"dataFiles.gridFile", "other.xyz"}};
        pOther->SetString("Directory", Dir(), QString());
        CSimulationManager::Instance()->AddSimulation(pOther, s_nDisplayView);
        m_pSimulation->m_qExtra = QJsonObject{{"dataFiles.gridFile", "own.xyz"}};
        const auto fnWrite = [&](CDisplayTestSimulation* p, int nSecond) {
            qTime = QDateTime(QDate(2026, 3, 4), QTime(5, 6, nSecond));
            // Each write as in a new run: the simulation knows no file of its own.
            p->SetLastAutomaticFileName(QString());
            return CDisplayStateFile::WriteAutomaticFile(p, s_nDisplayView);
        };
        const auto fnCount = [this]() { return QDir(Dir()).entryList({"*.disp"}, QDir::Files).size(); };
        const QString sFirst = fnWrite(m_pSimulation, 1);
        const QString sOther = fnWrite(pOther, 2);
        // At second 3 the newest file of the folder is the other case's, from second 2. It names
        // other.xyz and is passed over, so the comparison reaches the file of second 1, whose
        // document is the same, and no third file appears.
        QCOMPARE(fnWrite(m_pSimulation, 3), sFirst);
        QCOMPARE(m_pSimulation->GetWrittenDisplayFileName(), sFirst);
        QCOMPARE(fnCount(), 2);
        m_pSimulation->m_qDisplay = QJsonObject{{"meshBlocks", QJsonArray{"changed"}}};
        const QString sChanged = fnWrite(m_pSimulation, 4);
        QVERIFY(sChanged != sFirst && sChanged != sOther);
        m_pSimulation->m_qDisplay = DisplayFixture();
        // The document equals that of second 1 again, but the case's newest file is the changed
        // one from second 4. Returning the old file would leave the changed state as the newest,
        // so a new file is written: sFirst, sOther, sChanged and sBack make four.
        const QString sBack = fnWrite(m_pSimulation, 5);
        QCOMPARE(fnCount(), 4);
        QCOMPARE(CDisplayStateFile::NewestAutomaticFile(m_pSimulation), sBack);
        QCOMPARE(CDisplayStateFile::NewestAutomaticFile(pOther), sOther);
        // The bytes it read to choose the file are the file's, for each case
        // and for a type that names no data files of its own.
        for (CDisplayTestSimulation* p : {m_pSimulation, pOther}) {
            // The buffer starts with other content, so the comparison also shows that the bytes
            // are replaced and not appended.
            QByteArray qRead("stale");
            const QString sNewest = CDisplayStateFile::NewestAutomaticFile(p, &qRead);
            QFile qFile(sNewest);
            QVERIFY(qFile.open(QIODevice::ReadOnly));
            QCOMPARE(qRead, qFile.readAll());
        }
        {
            const QJsonObject qExtra = m_pSimulation->m_qExtra;
            // Without data files of its own the simulation has nothing to tell cases apart by. The
            // newest file of the folder is sBack in any case, written at second 5.
            m_pSimulation->m_qExtra = QJsonObject();
            QByteArray qRead;
            QCOMPARE(CDisplayStateFile::NewestAutomaticFile(m_pSimulation, &qRead), sBack);
            QFile qFile(sBack);
            QVERIFY(qFile.open(QIODevice::ReadOnly));
            QCOMPARE(qRead, qFile.readAll());
            m_pSimulation->m_qExtra = qExtra;
        }
        QCOMPARE(m_pSimulation->GetFailedDisplayFileName(), QString());
        {
            // A newer file naming the case's grid file twice is no file of
            // the case: reading it for the view refuses it.
            const QString sAmbiguous = Dir() + "/2026-03-04~05:06:59~analyze.disp";
            QFile qFile(sAmbiguous);
            QVERIFY(qFile.open(QIODevice::WriteOnly));
            // With 05:06:59 in its name this file would be first in line. The doubled name has to
            // be written by hand, because a QJsonObject cannot hold the same key twice.
            qFile.write("{\"version\": 1, \"userCustomSettings\": "
                        "{\"dataFiles.gridFile\": \"own.xyz\", \"dataFiles.gridFile\": \"own.xyz\"}}");
            qFile.close();
            QCOMPARE(CDisplayStateFile::NewestAutomaticFile(m_pSimulation), sBack);
            QVERIFY(QFile::remove(sAmbiguous));
        }

        m_pSimulation->SetString("Directory", Dir() + "/missing", QString());
        QCOMPARE(fnWrite(m_pSimulation, 6), QString());
        // The failed name is built like a successful one, from the folder and the clock at second
        // 6, although no file exists under it.
        QCOMPARE(m_pSimulation->GetFailedDisplayFileName(), Dir() + "/missing/2026-03-04~05:06:06~analyze.disp");
        QVERIFY2(!m_pSimulation->GetDisplayFileFailure().isEmpty(), "no reason");
        m_pSimulation->SetString("Directory", Dir(), QString());
    }

    void exportFile()
    {
        CScriptedPrompt qPrompt;
        // The scripted answer to the file dialog has no extension. The export adds it, so the file
        // appears as state.disp.
        qPrompt.m_qFiles = QStringList{Dir() + "/state"};
        QVERIFY(CDisplayStateFile::ExportFile(m_pSimulation, s_nDisplayView));
        // Two messages: the save dialog, recorded with "S:", and the report of success with "I:".
        QCOMPARE(qPrompt.m_qMessages.size(), 2);
        // The suggested name has "-" between hours, minutes and seconds, where the automatic file
        // has ":", and ends in "display" instead of "analyze". The folder is escaped because its
        // path may contain characters that mean something in a pattern.
        QVERIFY(QRegularExpression("^S:Export Display State:" + QRegularExpression::escape(Dir()) +
                                   "/\\d{4}-\\d\\d-\\d\\d~\\d\\d-\\d\\d-\\d\\d~display\\.disp:"
                                   "Display Files \\(\\*\\.disp\\);; All Files \\(\\*\\)$")
                    .match(qPrompt.m_qMessages[0])
                    .hasMatch());
        QCOMPARE(qPrompt.m_qMessages[1],
                 "I:Export Display State:Display state exported successfully to " + Dir() + "/state.disp");
        QCOMPARE(PythonJudgement(Dir() + "/state.disp"), QString("sorted userCustomSettings,version,viewer,viewportDisp"));

        // A file that cannot be written: the failure alone, the old file kept.
        qPrompt.m_qMessages.clear();
        qPrompt.m_qFiles = QStringList{Dir() + "/missing/state.disp"};
        QVERIFY(!CDisplayStateFile::ExportFile(m_pSimulation, s_nDisplayView));
        QCOMPARE(qPrompt.m_qMessages.last(),
                 "C:Export Display State:Failed to open file " + Dir() + "/missing/state.disp for writing");
        // The dialog and the failure, with no report of success after them.
        QCOMPARE(qPrompt.m_qMessages.size(), 2);
        // Cancelled, or no simulation: nothing.
        qPrompt.m_qMessages.clear();
        QVERIFY(!CDisplayStateFile::ExportFile(m_pSimulation, s_nDisplayView));
        QVERIFY(!CDisplayStateFile::ExportFile(nullptr, s_nDisplayView));
        // The one message is the dialog that was cancelled. Without a simulation the export
        // returns before it asks for a file.
        QCOMPARE(qPrompt.m_qMessages.size(), 1);
    }

    // Which display data the reader takes, and what it tells the user.
    void reading_data()
    {
        QTest::addColumn<QByteArray>("qFile");
        QTest::addColumn<bool>("bLoaded");
        QTest::addColumn<QString>("sDisplay"); // the display data restored, as JSON
        QTest::addColumn<double>("dVersion");
        QTest::addColumn<QStringList>("qMessages"); // %1 is the path
        QTest::newRow("viewportDisp wins over disp")
            << QByteArray("{\"disp\": {\"a\": 1}, \"version\": 1, \"viewportDisp\": {\"b\": 2}}") << true << "{\"b\": 2}"
            << 1.0 << QStringList();
        QTest::newRow("disp alone") << QByteArray(" {\"disp\": {\"a\": 1}, \"version\": 3}") << true << "{\"a\": 1}"
                                    << 3.0 << QStringList();
        // A missing version is handed on as -1, so the restore can tell it from a number the file
        // gave.
        QTest::newRow("no version") << QByteArray("{\"viewportDisp\": {}}") << true << "{}" << -1.0 << QStringList();
        // The text "1" is not taken for a number and counts as no version. The array under
        // "viewportDisp" reads as an empty object, and the file still loads.
        QTest::newRow("version of the wrong type")
            << QByteArray("{\"version\": \"1\", \"viewportDisp\": []}") << true << "{}" << -1.0 << QStringList();
        // Both bad keys end up in one warning, a line for each, in key order. Neither stops the
        // load: the good key between them is applied and appears in the restored data.
        QTest::newRow("override errors, one warning")
            << QByteArray("{\"userCustomSettings\": {\"a\": 1, \"mirror.X\": 2, \"extremePoint.0.extremeVariable\": \"P\"},"
                          " \"viewportDisp\": {\"extremePoints\": [{}]}}")
            << true << "{\"extremePoints\": [{\"extremeVariable\": \"P\"}]}" << -1.0
            << QStringList{"W:Display Override Errors:Invalid override key: 'a'\n'mirror.X': must be true/false"};
        // The first character "{" settles that this is the JSON form, so the broken rest is
        // reported as an invalid format and the binary reader is not tried.
        QTest::newRow("not JSON after all") << QByteArray("{ \"viewportDisp\": ") << false << QString() << 0.0
                                            << QStringList{"W:Display File:Invalid display file format:\n%1"};
        QTest::newRow("a key named twice")
            << QByteArray("{\"viewportDisp\": {\"a\": [1], \"\\u0061\": [2]}}") << false << QString() << 0.0
            << QStringList{"W:Display File:Invalid display file format:\n%1"};
        // The first character is not "{", so the bytes go to the reader of the older form, which
        // fails on them. That gives the other message; the empty file below ends the same way.
        QTest::newRow("JSON array") << QByteArray("[1]") << false << QString() << 0.0
                                    << QStringList{"W:Display File:Failed to load display data from:\n%1"};
        QTest::newRow("empty file") << QByteArray() << false << QString() << 0.0
                                    << QStringList{"W:Display File:Failed to load display data from:\n%1"};
    }
    void reading()
    {
        QFETCH(QByteArray, qFile);
        QFETCH(bool, bLoaded);
        QFETCH(QString, sDisplay);
        QFETCH(double, dVersion);
        QFETCH(QStringList, qMessages);
        const QString sPath = Dir() + "/case.disp";
        QVERIFY(WriteBytes(sPath, qFile));
        SMirrorState sMirror;
        // Mirrored before the load, so both outcomes can be seen: a failed load must leave the
        // flag, a successful one must clear it.
        sMirror.mirrorZ = true;
        CSimulationManager::Instance()->SetMirror(s_nDisplayView, m_nSimulation, sMirror);
        CScriptedPrompt qPrompt;
        QCOMPARE(CDisplayStateFile::LoadFile(m_pSimulation, sPath, s_nDisplayView, m_pSimulation->Restorer()), bLoaded);
        // The path is known only now, so it is filled in here. Expected texts without the place
        // marker are skipped, because arg() would have nothing to replace in them and would print
        // a warning.
        for (QString& s : qMessages)
            if (s.contains("%1"))
                s = s.arg(sPath);
        QCOMPARE(qPrompt.m_qMessages, qMessages);
        if (!bLoaded) {
            // A file that cannot be read changes nothing: the mirror stays and no display file
            // name is recorded.
            QVERIFY(Mirror().mirrorZ);
            QCOMPARE(m_pSimulation->GetDisplayFileName(), QString());
            return;
        }
        QCOMPARE(m_pSimulation->m_qRestored, QJsonDocument::fromJson(sDisplay.toUtf8()).object());
        QCOMPARE(m_pSimulation->m_dVersion, dVersion);
        // Files without "mirror." overrides show the view unmirrored.
        QVERIFY(!Mirror().mirrorZ);
        QCOMPARE(m_pSimulation->GetDisplayFileName(), sPath);
    }

    void readingFailures()
    {
        CScriptedPrompt qPrompt;
        const QString sMissing = Dir() + "/missing.disp";
        QVERIFY(!CDisplayStateFile::LoadFile(m_pSimulation, sMissing, s_nDisplayView, m_pSimulation->Restorer()));
        QCOMPARE(qPrompt.m_qMessages, QStringList{"W:Display File:Could not open display file:\n" + sMissing});
        // The simulation refuses the data: nothing else is applied.
        const QString sPath = Dir() + "/case.disp";
        QVERIFY(WriteBytes(sPath, "{\"viewer\": {\"x\": 1}, \"viewportDisp\": {}}"));
        m_pSimulation->m_bRestores = false;
        qPrompt.m_qMessages.clear();
        QVERIFY(!CDisplayStateFile::LoadFile(m_pSimulation, sPath, s_nDisplayView, m_pSimulation->Restorer()));
        QCOMPARE(qPrompt.m_qMessages, QStringList{"W:Display File:Failed to load display data from:\n" + sPath});
        // The file does have a "viewer" block, so the empty camera shows that the view's part is
        // applied after the simulation has accepted its data, and not before.
        QVERIFY(m_qCameraRead.isEmpty());
        QCOMPARE(m_pSimulation->GetDisplayFileName(), QString());
    }

    // The older binary form: a version and two byte arrays; lengths that
    // run past the end are refused before anything is allocated.
    void legacyForm()
    {
        QByteArray qBytes;
        {
            // The stream writes the version as eight bytes, then each array as a four-byte length
            // followed by its bytes. The first byte of 2.0 is 0x40, which is neither blank nor
            // "{", so the reader takes the file for the older form.
            QDataStream s(&qBytes, QIODevice::WriteOnly);
            s << 2.0 << QByteArray("display state") << QByteArray("view state");
        }
        const QString sPath = Dir() + "/old.disp";
        QVERIFY(WriteBytes(sPath, qBytes));
        SMirrorState sMirror;
        sMirror.mirrorY = true;
        CSimulationManager::Instance()->SetMirror(s_nDisplayView, m_nSimulation, sMirror);
        CScriptedPrompt qPrompt;
        QVERIFY(CDisplayStateFile::LoadFile(m_pSimulation, sPath, s_nDisplayView, m_pSimulation->Restorer()));
        QCOMPARE(m_pSimulation->m_qLegacy, QByteArray("display state"));
        QCOMPARE(m_pSimulation->m_dVersion, 2.0);
        QCOMPARE(m_qLegacyViewRead, QByteArray("view state"));
        // The data came through RestoreViewState() and not through the function passed to
        // LoadFile().
        QCOMPARE(m_pSimulation->m_nRestores, 0);
        // The older form says nothing about mirroring, so the view keeps its mirror. A JSON file
        // without mirror keys resets it.
        QVERIFY(Mirror().mirrorY);
        QCOMPARE(m_pSimulation->GetDisplayFileName(), sPath);
        QVERIFY(qPrompt.m_qMessages.isEmpty());

        SDisplayDocument sDocument;
        // A valid version followed by a claimed length of 2147483647 bytes with three bytes behind
        // it. The length has to be compared with what is left before it is used.
        QByteArray qHuge = qBytes.left(8);
        qHuge.append("\x7f\xff\xff\xff", 4).append("abc");
        QCOMPARE(CDisplayStateFile::ReadDocument(qHuge, sDocument), CDisplayStateFile::ParseInvalidLegacy);
        // One byte short: the second array claims the ten bytes of "view state" and nine are left.
        // The complete bytes pass just below, so the cut alone causes the refusal.
        QCOMPARE(CDisplayStateFile::ReadDocument(qBytes.left(qBytes.size() - 1), sDocument),
                 CDisplayStateFile::ParseInvalidLegacy);
        QCOMPARE(CDisplayStateFile::ReadDocument(qBytes, sDocument), CDisplayStateFile::ParseOk);
        QVERIFY(sDocument.bLegacy);
        // Whatever the rest holds, a first non-blank character other than
        // "{" means the older form.
        QCOMPARE(CDisplayStateFile::ReadDocument(" \n[{\"viewportDisp\": {}}]", sDocument),
                 CDisplayStateFile::ParseInvalidLegacy);
        QVERIFY(sDocument.bLegacy);
        m_pSimulation->m_bRestores = false;
        QVERIFY(!CDisplayStateFile::LoadFile(m_pSimulation, sPath, s_nDisplayView, m_pSimulation->Restorer()));
        QCOMPARE(qPrompt.m_qMessages, QStringList{"W:Display File:Failed to load display data from:\n" + sPath});
    }

    // The chooser lists every display file under the folder, newest name
    // first, the current file on top; links are neither listed nor followed.
    void choosingAFile()
    {
        QVERIFY(QDir(Dir()).mkpath("sub"));
        const QString sOld = Dir() + "/2026-01-01~10:00:00~analyze.disp";
        const QString sNew = Dir() + "/2026-01-02~10:00:00~analyze.disp";
        const QString sSub = Dir() + "/sub/2026-01-03~10:00:00~analyze.disp";
        // Each file holds its own name as display data, which later shows which one was loaded.
        for (const QString& s : {sOld, sNew, sSub})
            QVERIFY(WriteBytes(s, "{\"viewportDisp\": {\"file\": \"" + QFileInfo(s).fileName().toUtf8() + "\"}}"));
        QVERIFY(WriteBytes(Dir() + "/notes.txt", "x"));
        QTemporaryDir qOutside;
        QVERIFY(WriteBytes(qOutside.filePath("outside.disp"), "{}"));
        // Three kinds of link: to a folder outside, to a display file outside, and from a
        // subfolder back to its parent. Following the last would lead the search round in a
        // circle.
        QVERIFY(QFile::link(qOutside.path(), Dir() + "/sub/link"));
        QVERIFY(QFile::link(qOutside.filePath("outside.disp"), Dir() + "/link.disp"));
        QVERIFY(QFile::link(Dir(), Dir() + "/sub/loop"));
        QCOMPARE(CDisplayStateFile::CollectFiles(Dir()), (QStringList{sOld, sNew, sSub}));
        QVERIFY(CDisplayStateFile::CollectFiles(QString()).isEmpty());

        // The oldest file is made the current one, so its place at the top cannot come from the
        // order by name.
        m_pSimulation->SetDisplayFileName(sOld);
        QStringList qRows;
        QStringList qTips;
        QString sLook;
        // The hook below reads this by reference, so the second call can answer Skip without
        // installing a new hook.
        int nAnswer = QDialog::Accepted;
        // Runs in place of the dialog's own event loop. It notes what a user would see, chooses
        // the first row and answers at once.
        CListDialog::SetRunHook([&](CListDialog& qDialog) {
            QTableWidget* pTable = qDialog.GetTable();
            qRows.clear();
            qTips.clear();
            for (int r = 0; r < pTable->rowCount(); ++r) {
                qRows << pTable->item(r, 0)->text();
                qTips << pTable->item(r, 0)->toolTip();
            }
            // Six facts in one text: title, column heading, label of the cancel button, single
            // selection, bold first row, and the number of the selected row. With a current file
            // the last three read 1, 1 and 0.
            sLook = QString("%1|%2|%3|%4|%5|%6")
                        .arg(qDialog.windowTitle(), pTable->horizontalHeaderItem(0)->text(),
                             qDialog.findChild<QPushButton*>("m_pCancelB")->text())
                        .arg(pTable->selectionMode() == QAbstractItemView::SingleSelection)
                        .arg(pTable->item(0, 0)->font().bold())
                        .arg(pTable->selectionModel()->selectedRows().value(0).row());
            qDialog.m_qSelectedRowList = {0};
            return nAnswer;
        });
        CScriptedPrompt qPrompt;
        QVERIFY(CDisplayStateFile::LoadFileDialog(m_pSimulation, s_nDisplayView, m_pSimulation->Restorer()));
        QCOMPARE(sLook, QString("Select Display File|Available Display Files|Skip|1|1|0"));
        // The current file comes first, then the rest with the newest first. The file in the
        // subfolder is dated January 3 and so precedes the one of January 2; the tooltips carry
        // the full paths.
        QCOMPARE(qRows, (QStringList{QFileInfo(sOld).fileName(), QFileInfo(sSub).fileName(), QFileInfo(sNew).fileName()}));
        QCOMPARE(qTips, (QStringList{sOld, sSub, sNew}));
        QCOMPARE(m_pSimulation->m_qRestored.value("file").toString(), QFileInfo(sOld).fileName());

        // A current file that is gone is not added; Skip loads nothing.
        m_pSimulation->SetDisplayFileName(Dir() + "/gone.disp");
        // The hook still marks row 0 as selected, so the dialog's answer alone must keep the file
        // from being loaded.
        nAnswer = QDialog::Rejected;
        QVERIFY(!CDisplayStateFile::LoadFileDialog(m_pSimulation, s_nDisplayView, m_pSimulation->Restorer()));
        QCOMPARE(qRows.size(), 3);
        QCOMPARE(qRows.first(), QFileInfo(sSub).fileName());
        // Field 4 is the bold flag. With the current file gone no row is marked, and the top row
        // is simply the newest file.
        QCOMPARE(sLook.section('|', 4, 4), QString("0"));
        // Without a folder nothing is shown.
        qRows.clear();
        // The rows were cleared just before, so an empty list afterwards proves that the hook did
        // not run and no dialog was shown.
        m_pSimulation->SetString("Directory", QString(), QString());
        QVERIFY(!CDisplayStateFile::LoadFileDialog(m_pSimulation, s_nDisplayView, m_pSimulation->Restorer()));
        QVERIFY(qRows.isEmpty());
        QVERIFY(qPrompt.m_qMessages.isEmpty());
    }
};

// Makes the application object the dialog widgets need and runs the private slots as tests. The
// class is declared in this source file, so its moc output has to be included below.
QTEST_MAIN(TestDisplayStateFile)
#include "tst_displaystatefile.moc"
