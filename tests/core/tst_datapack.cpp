/*
 * Checks CDataPack, a tree of keyed and typed values, from its byte form to edits on packs that
 * share storage. CPackProbe opens the pack's lists, and a Python script run once in initTestCase
 * writes reference bytes that Form reads, so reader and writer are each held against a second
 * source. Tests set values through dotted paths and then compare getters, key order or whole
 * Serialize results, which serve as the equality check for packs. The later tests edit packs that
 * share lists or slots and compare them with plain maps or with a pack built without sharing.
 */
#include "core/datapack.h"
#include "core/packrelease.h"
#include "support/testenv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <thread>

namespace {

// Opens the pack's lists to the tests.
class CPackProbe : public CDataPack
{
public:
    using CDataPack::CDataPack;
    // Wraps a plain pack, such as a nested one from PackAt, to reach its lists. The probe is a
    // copy, and its lists share the source's storage, which the isSharedWith checks on nested
    // packs rely on.
    CPackProbe(const CDataPack& o) : CDataPack(o) {}
    QVector<CDataPack>& Packs() { return m_qPacks; }
    // These accessors return by value. Qt's lists are implicitly shared, so a returned list still
    // uses the pack's own storage, and isSharedWith on two results tells whether the two packs
    // share it.
    QStringList StringKeys() const { return Lists().m_qStringKeys; }
    QStringList StringValues() const { return Lists().m_qStringValues; }
    QStringList PackKeys() const { return Lists().m_qPackKeys; }
    QStringList DoubleKeys() const { return Lists().m_qDoubleKeys; }
    QStringList IntKeys() const { return Lists().m_qIntKeys; }
    QVector<qint64> IntValues() const { return Lists().m_qIntValues; }
    QVector<bool> BoolValues() const { return Lists().m_qBoolValues; }
    // The address stands for the whole group of rarely used kinds: two packs with the same address
    // share that group as one object, not list by list.
    const void* RarePart() const { return &RareLists(); }
    int DoubleValueCount() const { return Lists().m_qDoubleValues.size(); }
    double DoubleValue(int n) const { return Lists().m_qDoubleValues.at(n); }
    const CDataPack& PackAt(int n) const { return m_qPacks.at(n); }
    QStringList IVector3DKeys() const { return RareLists().m_qIVector3DKeys; }
    QVector<IVector3D> IVector3DValues() const { return RareLists().m_qIVector3DValues; }
    QVector<STransform> Transforms() const { return RareLists().m_qTransformValues; }
    // Every nested pack, at every level, points back at its container.
    static bool ParentsConsistent(const CDataPack& qPack)
    {
        // m_qPacks belongs to the base class, and a derived class may not reach a protected member
        // through a plain CDataPack. A member pointer named through CPackProbe is allowed, and it
        // still applies to a CDataPack.
        for (const CDataPack& qChild : qPack.*(&CPackProbe::m_qPacks))
            if (qChild.GetParent() != &qPack || !ParentsConsistent(qChild))
                return false;
        return true;
    }
    // Stores a transform, for which the tests have no path setter. The key is taken literally,
    // without splitting at dots, and is not checked for a duplicate; key and value are appended
    // together because entry n of one list belongs to entry n of the other.
    void AddTransform(const QString& sKey, const DMatrix4x4& m)
    {
        STransform t;
        t.m_dMatrix = m;
        // Rebuilds what the transform derives from m_dMatrix, such as the identity flag, so it has
        // to follow the assignment.
        t.Refresh();
        RareListsForWrite().m_qTransformKeys << sKey;
        RareListsForWrite().m_qTransformValues << t;
    }
};

DMatrix4x4 Translation123()
{
    DMatrix4x4 m;
    m.Translate(DVector3D(1, 2, 3));
    return m;
}

// The pack that the generator writes as "every_kind".
CPackProbe EveryKind()
{
    // The values must match the script's every_kind form in content and in the order written: the
    // tests compare whole byte arrays, so a change here needs the same change there.
    CPackProbe p;
    p.SetString("S", QString::fromUtf8("h\xc3\xa9"), QString());
    // A null text is a value of its own here: it differs from the default "x", so the key is
    // stored.
    p.SetString("Null", QString(), QString("x"));
    p.SetDouble("D", 1.5, 0);
    // Below the 32-bit minimum of -2147483648, so a value cut to 32 bits would not come back.
    p.SetInt("N", -5000000000LL, 0);
    p.SetBool("B", true, false);
    p.SetPoint("P", QPoint(3, -4), QPoint());
    p.SetPointF("F", QPointF(0.5, -2), QPointF());
    p.SetColor("C", QColor(1, 2, 3), QColor());
    p.SetIntVector("V", {1, -2, 3}, {});
    p.SetStringList("L", {"a", "b"}, {});
    p.SetIVector3D("I", IVector3D(1, 2, 3), IVector3D());
    p.SetDVector3D("X", DVector3D(0.25, 2, -8), DVector3D());
    p.SetMatrix("M", Translation123(), DMatrix4x4());
    p.AddTransform("T", Translation123());
    p.AddTransform("U", DMatrix4x4());
    p.SetDouble("Sub.Mach", 0.8, 0);
    return p;
}

QStringList Keys(const QVector<qint64>& q)
{
    QStringList s;
    for (qint64 n : q)
        s << QString::number(n);
    return s;
}

} // namespace

// Each test builds its packs as local objects; what the tests share is m_qDir, which initTestCase
// fills with the script's byte forms and Form reads.
class TestDataPack : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    QByteArray Form(const QString& sName)
    {
        QFile f(m_qDir.filePath(sName + ".bin"));
        // An array without bytes is valid input that reads as an empty pack, so a missing file
        // ends the process here instead of passing for one.
        if (!f.open(QIODevice::ReadOnly))
            qFatal("missing generated form %s", qPrintable(sName));
        return f.readAll();
    }

private slots:
    // Qt Test runs these slots in the order declared, with initTestCase first. A slot whose name
    // ends in _data is not a test: it fills the table of rows for the slot named before the
    // suffix.
    void initTestCase();
    void binaryFormIsByteExact();
    void readsIndependentForm();
    void roundTripKeepsEveryValue();
    void releaseScopeHandsPacksToTheWorker();
    void damagedForms_data();
    void damagedForms();
    void keyWithoutValueStaysUsable();
    void readingKeepsOwnFlagsAndParents();
    void pathsAndKeySpaces();
    void setterRemovesDefaultsAndPrunes();
    void changedFlag_data();
    void changedFlag();
    void textModeRoundTrip_data();
    void textModeRoundTrip();
    void textModeForeignTexts_data();
    void textModeForeignTexts();
    void copyRepointsParents();
    void rareKindsCopyMoveAndEmpty_data();
    void rareKindsCopyMoveAndEmpty();
    void setPackAliasingAndModes();
    void findPackEditsInPlace();
    void removeSwapRename();
    void swapPacks_data();
    void swapPacks();
    void shiftNumericKeys();
    void clamps();
    void listsAndIds();
    void longKeyListsFindFirstMatch();
    void packsWrittenAlikeShareTheirLists();
    void sharedShortListsKeepEachPacksValues();
    void sharedSlotsKeepEachPacksWrites();
};

void TestDataPack::initTestCase()
{
    QVERIFY(m_qDir.isValid());
    QProcess qProcess;
    qProcess.start("python3", {TestEnv::DataPath("pack_forms.py"), m_qDir.path()});
    // Covers a missing python3, a run over 60 seconds and a failed script. A skip in initTestCase
    // skips the remaining tests too, since they would have nothing to compare with.
    if (!qProcess.waitForFinished(60000) || qProcess.exitCode() != 0)
        QSKIP("python3 could not generate the byte forms");
}

void TestDataPack::binaryFormIsByteExact()
{
    CDataPack qEmpty;
    // A pack without content is 100 zero bytes: the lists are written as counts even when they are
    // empty.
    QCOMPARE(qEmpty.Serialize(), QByteArray(100, '\0'));
    QCOMPARE(qEmpty.Serialize(), Form("empty"));

    CDataPack qDouble;
    qDouble.SetDouble("A", 1.5, 0);
    const QByteArray qBytes = qDouble.Serialize();
    // The entry adds 14 bytes to the 100 of an empty pack: 4 for the key's length, 2 for "A" in
    // UTF-16 and 8 for the double.
    QCOMPARE(qBytes.size(), 114);
    // Big-endian, in order: two empty lists, one double key of 2 bytes, the key 0041, one double
    // value, and 1.5 as 3ff8000000000000. That is 4 + 4 + 4 + 4 + 2 + 4 + 8 = 30 bytes, which
    // leaves 84 zero bytes.
    QCOMPARE(qBytes.left(30).toHex(), QByteArray("00000000" "00000000" "00000001" "00000002" "0041" "00000001"
                                                  "3ff8000000000000"));
    QVERIFY(qBytes.mid(30) == QByteArray(84, '\0'));
    QCOMPARE(qBytes, Form("double_a"));

    CDataPack qNested;
    qNested.SetPack("X", CDataPack());
    QCOMPARE(qNested.Serialize(), Form("nested_x"));

    QCOMPARE(EveryKind().Serialize(), Form("every_kind"));
}

void TestDataPack::readsIndependentForm()
{
    // These bytes come from the script and not from Serialize, so a mistake made alike in the
    // reader and the writer cannot cancel out.
    QByteArray qBytes = Form("every_kind");
    CPackProbe p;
    QVERIFY(p.Deserialize(qBytes, 1.0));
    QCOMPARE(p.GetString("S", ""), QString::fromUtf8("h\xc3\xa9"));
    QVERIFY(p.StringKeys().contains("Null"));
    // "Null" is the second text key, and its value has to come back null and not just empty. The
    // list is read directly, because through the getter a stored null text and a missing key could
    // look alike.
    QVERIFY(p.StringValues().at(1).isNull());
    QCOMPARE(p.GetDouble("D", 0), 1.5);
    QCOMPARE(p.GetInt("N", 0), -5000000000LL);
    QCOMPARE(p.GetBool("B", false), true);
    QCOMPARE(p.GetPoint("P", QPoint()), QPoint(3, -4));
    QCOMPARE(p.GetPointF("F", QPointF()), QPointF(0.5, -2));
    QCOMPARE(p.GetColor("C", QColor()), QColor(1, 2, 3));
    QCOMPARE(p.GetIntVector("V", {}), QVector<qint64>({1, -2, 3}));
    QCOMPARE(p.GetStringList("L", {}), QStringList({"a", "b"}));
    QVERIFY(p.GetIVector3D("I", IVector3D()) == IVector3D(1, 2, 3));
    QVERIFY(p.GetDVector3D("X", DVector3D()) == DVector3D(0.25, 2, -8));
    QVERIFY(p.GetMatrix("M", DMatrix4x4()) == Translation123());
    QCOMPARE(p.GetDouble("Sub.Mach", 0), 0.8);

    // Transforms come back with their copies and flag rebuilt.
    const QVector<STransform> qT = p.Transforms();
    QCOMPARE(qT.size(), 2);
    QVERIFY(!qT[0].m_bIdentity);
    // The OpenGL copy is stored column by column, so the x offset 1 sits at index 12; the float
    // copy is asked by row and column, so (2, 3) is the z offset 3.
    QCOMPARE(qT[0].m_dGL[12], 1.0);
    QCOMPARE(qT[0].m_qMatrixF(2, 3), 3.0f);
    QVERIFY(qT[1].m_bIdentity);

    QCOMPARE(p.Serialize(), Form("every_kind"));
}

void TestDataPack::roundTripKeepsEveryValue()
{
    CPackProbe p = EveryKind();
    QFont qFont("Sans", 13);
    qFont.setBold(true);
    qFont.setFamilies({"Sans", "Serif"});
    p.SetFont("Fo", qFont, QFont());
    p.SetDouble("Nan", std::nan(""), 0);
    p.SetString("Deep.Er.Est", "x", "");

    QByteArray qBytes = p.Serialize();
    CPackProbe q;
    QVERIFY(q.Deserialize(qBytes, 2.5));
    QCOMPARE(q.GetFont("Fo", QFont()), qFont);
    QVERIFY(std::isnan(q.GetDouble("Nan", 0)));
    QCOMPARE(q.GetString("Deep.Er.Est", ""), QString("x"));
    QCOMPARE(q.Serialize(), qBytes);
}

// Within a release scope of the GUI thread a pack's data goes to the worker
// and the pack is left empty and usable; outside one or off the GUI thread
// the pack keeps its data. A pack with a font at any depth comes back from
// the worker and is freed on the GUI thread when the next scope opens.
void TestDataPack::releaseScopeHandsPacksToTheWorker()
{
    CPackProbe p = EveryKind();
    p.SetString("Deep.Er.Est", "x", "");
    const QByteArray qBytes = p.Serialize();
    const QByteArray qEmpty = CDataPack().Serialize();
    QVERIFY(!CPackRelease::TakeOver(p));
    QCOMPARE(p.Serialize(), qBytes);
    CPackProbe qWithFont;
    qWithFont.SetFont("Deep.Font", QFont("Sans", 9), QFont());
    CPackProbe qOther = EveryKind();
    bool bTakenElsewhere = true;
    {
        const CPackRelease qOuter;
        {
            const CPackRelease qInner;
            QVERIFY(CPackRelease::TakeOver(p));
        }
        QCOMPARE(p.Serialize(), qEmpty);
        // The inner scope has closed, but the outer one is still open, so packs are still taken:
        // closing a nested scope must not end the outer one.
        QVERIFY(CPackRelease::TakeOver(qWithFont));
        QCOMPARE(qWithFont.Serialize(), qEmpty);
        // Joined while the outer scope is open, so the refusal comes from the thread and not from
        // a closed scope.
        std::thread([&] { bTakenElsewhere = CPackRelease::TakeOver(qOther); }).join();
    }
    QVERIFY(!bTakenElsewhere);
    QCOMPARE(qOther.Serialize(), EveryKind().Serialize());
    // Waited for off the GUI thread, which frees nothing the worker handed back.
    std::thread([] { CPackRelease::WaitIdle(); }).join();
    size_t nFreedElsewhere = 1;
    std::thread([&] { nFreedElsewhere = CPackRelease::FreeHandedBack(); }).join();
    QCOMPARE(nFreedElsewhere, size_t(0));
    // Of the two packs taken, qWithFont alone holds a font, so one comes back; p, without a font,
    // was freed by the worker. The second call finds nothing left.
    QCOMPARE(CPackRelease::FreeHandedBack(), size_t(1));
    QCOMPARE(CPackRelease::FreeHandedBack(), size_t(0));
    // Handed back again: a scope opened on the GUI thread frees it, and so
    // does the event round the worker posts.
    for (const bool bByScope : {true, false}) {
        CPackProbe qFont;
        qFont.SetFont("Deep.Font", QFont("Sans", 9), QFont());
        {
            const CPackRelease qScope;
            QVERIFY(CPackRelease::TakeOver(qFont));
        }
        // The worker has to be done first: otherwise the pack might not be handed back yet when
        // the scope opens or the events run.
        std::thread([] { CPackRelease::WaitIdle(); }).join();
        if (bByScope) {
            const CPackRelease qNext;
        } else {
            QCoreApplication::processEvents();
        }
        // Zero shows that the scope or the event has already freed the pack.
        QCOMPARE(CPackRelease::FreeHandedBack(), size_t(0));
    }
    qWithFont.SetFont("Again", QFont("Sans", 8), QFont());
    QCOMPARE(qWithFont.GetFont("Again", QFont()).pointSize(), 8);
    CPackRelease::WaitIdle();
    p.SetString("Again", "y", "");
    QCOMPARE(p.GetString("Again", ""), QString("y"));
    QCOMPARE(p.GetString("Deep.Er.Est", ""), QString());
}

void TestDataPack::damagedForms_data()
{
    QTest::addColumn<QString>("sForm");
    QTest::addColumn<bool>("bOk");

    // sForm is the name of a file written by the script; the empty name stands for an array
    // without bytes and has no file.
    QTest::newRow("empty array reads as an empty pack") << "" << true;
    QTest::newRow("null nested block is an empty pack") << "null_block" << true;
    QTest::newRow("cut after the triple keys") << "cut_after_triple_keys" << false;
    QTest::newRow("count beyond the bytes") << "huge_count" << false;
    QTest::newRow("odd text length") << "odd_text_length" << false;
    QTest::newRow("nested block longer than the bytes") << "long_block" << false;
    QTest::newRow("corrupt nested pack") << "bad_nested" << false;
    QTest::newRow("unknown colour spec") << "bad_colour_spec" << false;
    QTest::newRow("nesting beyond any real tree") << "deep" << false;
}

void TestDataPack::damagedForms()
{
    QFETCH(QString, sForm);
    QFETCH(bool, bOk);
    QByteArray qBytes = sForm.isEmpty() ? QByteArray() : Form(sForm);
    CPackProbe p;
    // A value from before the read: it must be gone even when the read fails, so that a failed
    // read does not leave a mixture of old and new content.
    p.SetDouble("Old", 1, 0);
    QCOMPARE(p.Deserialize(qBytes, 1.0), bOk);
    QCOMPARE(p.GetDouble("Old", 0), 0.0); // content is replaced either way

    if (sForm == "cut_after_triple_keys") {
        // What was read stays; every missing triple reads as zero.
        QCOMPARE(p.IVector3DKeys(), QStringList({"a", "b"}));
        QCOMPARE(p.IVector3DValues(), QVector<IVector3D>({IVector3D(), IVector3D()}));
        QVERIFY(p.PackKeys().isEmpty());
    } else if (sForm == "huge_count") {
        QCOMPARE(p.StringKeys(), QStringList({"k"}));
    } else if (sForm == "bad_nested") {
        QCOMPARE(p.PackKeys(), QStringList({"X", "Y"}));
        // Key list and pack list keep the same length, so index n still names the same nested pack
        // in both; Y holds nothing.
        QCOMPARE(p.Packs().size(), 2);
        QVERIFY(p.GetPack("Y").IsEmpty());
    } else if (sForm == "null_block") {
        QCOMPARE(p.PackKeys(), QStringList({"X"}));
        QVERIFY(p.GetPack("X").IsEmpty());
    } else if (sForm.isEmpty()) {
        QVERIFY(p.IsEmpty());
    }

    // Whatever was kept writes out as a form that reads back cleanly.
    QByteArray qAgain = p.Serialize();
    CDataPack q;
    QVERIFY(q.Deserialize(qAgain, 1.0));
    QCOMPARE(q.Serialize(), qAgain);
}

void TestDataPack::keyWithoutValueStaysUsable()
{
    // The form holds the double keys a and b but one value, 2.0. That is accepted as input, and b
    // reads as its default until it is written.
    QByteArray qBytes = Form("key_without_value");
    CPackProbe p;
    QVERIFY(p.Deserialize(qBytes, 1.0));
    QCOMPARE(p.GetDouble("a", 0), 2.0);
    QCOMPARE(p.GetDouble("b", 7), 7.0);
    // Adding c must first fill the gap left by b. Appending key and value to lists of unequal
    // length would put 3 at index 1, where it would read as b.
    p.SetDouble("c", 3, 0);
    QCOMPARE(p.DoubleKeys().size(), p.DoubleValueCount());
    QCOMPARE(p.GetDouble("a", 0), 2.0);
    QCOMPARE(p.GetDouble("c", 0), 3.0);
    p.SetDouble("b", 4, 0);
    QCOMPARE(p.GetDouble("b", 0), 4.0);
    QCOMPARE(p.DoubleKeys().size(), p.DoubleValueCount());
}

void TestDataPack::readingKeepsOwnFlagsAndParents()
{
    CDataPack qSource;
    qSource.SetString("A.B.C", "x", "");
    QByteArray qBytes = qSource.Serialize();

    CDataPack qParent;
    CPackProbe p;
    // Mode, parent and changed flag belong to the receiving pack, so they are set before the read
    // and must come through it unchanged.
    p.SetStringMode(true);
    p.SetParent(&qParent);
    p.SetChanged(false);
    QVERIFY(p.Deserialize(qBytes, 1.0));
    QVERIFY(p.IsStringMode());
    QCOMPARE(p.GetParent(), &qParent);
    QVERIFY(!p.IsChanged());
    QVERIFY(CPackProbe::ParentsConsistent(p));
    // The nested packs are built by the read; they take the text mode of p, although qSource was
    // not in it.
    QVERIFY(p.Packs()[0].IsStringMode());
    QCOMPARE(p.GetString("A.B.C", ""), QString("x"));
}

void TestDataPack::pathsAndKeySpaces()
{
    CDataPack p;
    // Reading a missing path gives the default or an empty result and creates nothing on the way,
    // which IsEmpty confirms.
    QCOMPARE(p.GetDouble("A.B", 7), 7.0);
    QVERIFY(p.GetPack("A").IsEmpty());
    QVERIFY(p.GetPackKeys("").isEmpty());
    QVERIFY(p.IsEmpty());

    p.SetDouble("A.B", 5, 0);
    QCOMPARE(p.GetDouble("A.B", 7), 5.0);
    QCOMPARE(p.GetPack("A").GetDouble("B", 0), 5.0);
    QCOMPARE(p.GetInt("A.B", 3), 3LL); // separate key spaces
    QCOMPARE(p.GetDoubleKeys("A"), QStringList({"B"}));
    QVERIFY(p.GetDoubleKeys("Missing").isEmpty());

    // A trailing dot makes the whole path a key of its own.
    p.SetInt("K.", 4, 0);
    QCOMPARE(p.GetInt("K.", 0), 4LL);
    QVERIFY(!p.GetPackKeys("").contains("K"));
    // Empty parts and a trailing dot within a path: "a..b" is the key "b" of
    // the pack "" in "a", "x.y." the key "y." of "x"; every walk agrees.
    p.SetInt("a..b", 1, 0);
    QCOMPARE(p.GetInt("a..b", 0), 1LL);
    QCOMPARE(p.GetPackKeys("a"), QStringList({""}));
    QCOMPARE(p.GetPackKeys("a."), QStringList({""}));
    QVERIFY(p.FindPack("a.") == p.FindPack("a") && p.FindPack("a..") && !p.FindPack("a.b"));
    // The star also matches the pack whose name is empty. The stored 1 lies below the range 5 to 9
    // and is raised to 5.
    p.ClampInt("a.*.b", 5, 9, 0);
    QCOMPARE(p.GetInt("a..b", 0), 5LL);
    p.SetInt("x.y.", 2, 0);
    QCOMPARE(p.GetInt("x.y.", 0), 2LL);
    QVERIFY(p.GetPackKeys("x").isEmpty() && !p.FindPack("x.y"));
    p.SetInt("x.y.", 0, 0);
    QVERIFY(!p.FindPack("x"));
    QCOMPARE(p.GetStringAt("G", "k", "d"), QString("d"));
    p.SetString("G.k", "v", "");
    QCOMPARE(p.GetStringAt("G", "k", "d"), QString("v"));
}

void TestDataPack::setterRemovesDefaultsAndPrunes()
{
    CDataPack p;
    p.SetDouble("A.B", 5, 0);
    QCOMPARE(p.GetPackKeys(""), QStringList({"A"}));
    QVERIFY(p.GetPack("A").IsChanged());
    // The flag tells about the last write, not about the pack's history: the same value again
    // clears it.
    p.SetDouble("A.B", 5, 0);
    QVERIFY(!p.GetPack("A").IsChanged());
    p.SetDouble("A.B", 0, 0);
    QVERIFY(p.IsEmpty()); // key gone, then the empty pack A

    // An empty nested pack that the setter did not walk through stays.
    p.SetPack("Keep", CDataPack());
    p.SetDouble("Other.X", 0, 0);
    QCOMPARE(p.GetPackKeys(""), QStringList({"Keep"}));

    CDataPack q;
    // QPointF compares with a tolerance, so 1e-13 counts as the default 0 and is not stored.
    q.SetPointF("F", QPointF(0, 1e-13), QPointF(0, 0));
    QVERIFY(q.IsEmpty());
    q.SetDouble("Nan", std::nan(""), std::nan(""));
    QVERIFY(!q.IsEmpty()); // a NaN equals nothing, its default included
}

void TestDataPack::changedFlag_data()
{
    // bStored says whether N holds 7 beforehand; the default is 3 in each row. bChanged and bKept
    // are the changed flag and the presence of the key after nValue is written.
    QTest::addColumn<bool>("bStored");
    QTest::addColumn<qint64>("nValue");
    QTest::addColumn<bool>("bChanged");
    QTest::addColumn<bool>("bKept");

    QTest::newRow("default on a missing key") << false << qint64(3) << false << false;
    QTest::newRow("default over a stored 7") << true << qint64(3) << true << false;
    QTest::newRow("new value on a missing key") << false << qint64(8) << true << true;
    QTest::newRow("same value again") << true << qint64(7) << false << true;
}

void TestDataPack::changedFlag()
{
    QFETCH(bool, bStored);
    QFETCH(qint64, nValue);
    QFETCH(bool, bChanged);
    QFETCH(bool, bKept);
    CDataPack p;
    if (bStored)
        p.SetInt("N", 7, 3);
    // In the row that writes 3 over a stored 7 the key is removed, which counts as a change, yet
    // GetInt still gives 3 because a missing key reads as its default.
    p.SetInt("N", nValue, 3);
    QCOMPARE(p.IsChanged(), bChanged);
    QCOMPARE(!p.IsEmpty(), bKept);
    QCOMPARE(p.GetInt("N", 3), nValue);
}

void TestDataPack::textModeRoundTrip_data()
{
    // Values travel as QVariant; lists stand for triples, and for a matrix the list holds its
    // translation, with an empty list for the identity.
    QTest::addColumn<QString>("sKind");
    QTest::addColumn<QVariant>("qValue");
    QTest::addColumn<QVariant>("qDefault");
    QTest::addColumn<QString>("sStored"); // null: no entry

    QTest::newRow("double") << "double" << QVariant(2.5) << QVariant(0.0) << "2.5";
    // A double at its default is stored as the word Default, while the other kinds tested at their
    // default drop the entry.
    QTest::newRow("double at default") << "double" << QVariant(1.0) << QVariant(1.0) << "Default";
    QTest::newRow("int above 32 bits") << "int" << QVariant(qint64(1) << 40) << QVariant(qint64(0)) << "1099511627776";
    QTest::newRow("int at default") << "int" << QVariant(qint64(3)) << QVariant(qint64(3)) << QString();
    QTest::newRow("bool") << "bool" << QVariant(false) << QVariant(true) << "0";
    QTest::newRow("bool at default") << "bool" << QVariant(true) << QVariant(true) << QString();
    QTest::newRow("point") << "point" << QVariant(QPoint(3, -4)) << QVariant(QPoint()) << "3,-4";
    QTest::newRow("point at default") << "point" << QVariant(QPoint(1, 1)) << QVariant(QPoint(1, 1)) << QString();
    QTest::newRow("pointf") << "pointf" << QVariant(QPointF(0.5, 2)) << QVariant(QPointF()) << "0.5,2";
    QTest::newRow("colour") << "colour" << QVariant(QColor(1, 2, 255)) << QVariant(QColor()) << "#0102ff";
    QTest::newRow("int list") << "intlist" << QVariant(QVariantList{qint64(1) << 33, -2}) << QVariant(QVariantList{})
                              << "8589934592,-2";
    QTest::newRow("empty int list over a default") << "intlist" << QVariant(QVariantList{})
                                                   << QVariant(QVariantList{1, 2}) << "";
    QTest::newRow("int list at default") << "intlist" << QVariant(QVariantList{1, 2}) << QVariant(QVariantList{1, 2})
                                         << QString();
    QTest::newRow("triple above 32 bits") << "ivec" << QVariant(QVariantList{qint64(1) << 35, -1, 0})
                                          << QVariant(QVariantList{0, 0, 0}) << "34359738368,-1,0";
    QTest::newRow("double triple") << "dvec" << QVariant(QVariantList{0.25, 2.0, -8.0})
                                   << QVariant(QVariantList{0.0, 0.0, 0.0}) << "0.25,2,-8";
    QTest::newRow("text list") << "strings" << QVariant(QStringList{"a", "b"}) << QVariant(QStringList{})
                               << "a,b";
    // Sixteen numbers row by row, so the offsets 1.5, 2 and 3 stand at the end of the first three
    // rows.
    QTest::newRow("matrix") << "matrix" << QVariant(QVariantList{1.5, 2.0, 3.0}) << QVariant(QVariantList{})
                            << "1,0,0,1.5,0,1,0,2,0,0,1,3,0,0,0,1";
}

void TestDataPack::textModeRoundTrip()
{
    QFETCH(QString, sKind);
    QFETCH(QVariant, qValue);
    QFETCH(QVariant, qDefault);
    QFETCH(QString, sStored);

    const auto ints = [](const QVariant& q) {
        QVector<qint64> v;
        for (const QVariant& x : q.toList())
            v << x.toLongLong();
        return v;
    };
    // Takes the first three entries without a size check, so each ivec row has to give three
    // numbers; dvec works the same way.
    const auto ivec = [&](const QVariant& q) {
        const QVector<qint64> v = ints(q);
        return IVector3D(v[0], v[1], v[2]);
    };
    const auto dvec = [](const QVariant& q) {
        const QVariantList l = q.toList();
        return DVector3D(l[0].toDouble(), l[1].toDouble(), l[2].toDouble());
    };
    const auto matrix = [](const QVariant& q) {
        DMatrix4x4 m;
        const QVariantList l = q.toList();
        if (!l.isEmpty())
            m.Translate(DVector3D(l[0].toDouble(), l[1].toDouble(), l[2].toDouble()));
        return m;
    };

    CDataPack p;
    p.SetStringMode(true);
    const QString sPath = "Group.Key";
    // Stays false when sKind matches no branch, so a misspelt kind in the table fails.
    bool bReadBack = false;
    if (sKind == "double") {
        p.SetDouble(sPath, qValue.toDouble(), qDefault.toDouble());
        bReadBack = p.GetDouble(sPath, qValue.toDouble()) == qValue.toDouble();
    } else if (sKind == "int") {
        p.SetInt(sPath, qValue.toLongLong(), qDefault.toLongLong());
        bReadBack = p.GetInt(sPath, qDefault.toLongLong()) == qValue.toLongLong();
    } else if (sKind == "bool") {
        p.SetBool(sPath, qValue.toBool(), qDefault.toBool());
        bReadBack = p.GetBool(sPath, qDefault.toBool()) == qValue.toBool();
    } else if (sKind == "point") {
        p.SetPoint(sPath, qValue.toPoint(), qDefault.toPoint());
        bReadBack = p.GetPoint(sPath, qDefault.toPoint()) == qValue.toPoint();
    } else if (sKind == "pointf") {
        p.SetPointF(sPath, qValue.toPointF(), qDefault.toPointF());
        bReadBack = p.GetPointF(sPath, qDefault.toPointF()) == qValue.toPointF();
    } else if (sKind == "colour") {
        p.SetColor(sPath, qValue.value<QColor>(), qDefault.value<QColor>());
        bReadBack = p.GetColor(sPath, qDefault.value<QColor>()) == qValue.value<QColor>();
    } else if (sKind == "intlist") {
        p.SetIntVector(sPath, ints(qValue), ints(qDefault));
        // An empty list over a non-empty default reads back as the default.
        const QVector<qint64> qExpected = ints(qValue).isEmpty() ? ints(qDefault) : ints(qValue);
        bReadBack = p.GetIntVector(sPath, ints(qDefault)) == qExpected;
    } else if (sKind == "ivec") {
        p.SetIVector3D(sPath, ivec(qValue), ivec(qDefault));
        bReadBack = p.GetIVector3D(sPath, ivec(qDefault)) == ivec(qValue);
    } else if (sKind == "dvec") {
        p.SetDVector3D(sPath, dvec(qValue), dvec(qDefault));
        bReadBack = p.GetDVector3D(sPath, dvec(qDefault)) == dvec(qValue);
    } else if (sKind == "strings") {
        p.SetStringList(sPath, qValue.toStringList(), qDefault.toStringList());
        bReadBack = p.GetStringList(sPath, qDefault.toStringList()) == qValue.toStringList();
    } else if (sKind == "matrix") {
        p.SetMatrix(sPath, matrix(qValue), matrix(qDefault));
        bReadBack = p.GetMatrix(sPath, matrix(qDefault)) == matrix(qValue);
    }
    QVERIFY2(bReadBack, "the value did not read back");

    // Everything lives as text in the nested pack, itself in text mode.
    const CDataPack qGroup = p.GetPack("Group");
    if (sStored.isNull()) {
        QVERIFY(p.IsEmpty());
    } else {
        QVERIFY(qGroup.IsStringMode());
        QCOMPARE(qGroup.GetString("Key", "<none>"), sStored);
    }
}

void TestDataPack::textModeForeignTexts_data()
{
    // The texts are stored as plain strings and then read as another kind. "default" expects the
    // getter to give back the default it was passed.
    QTest::addColumn<QString>("sText");
    QTest::addColumn<QString>("sKind");
    QTest::addColumn<QString>("sExpected"); // the value read, in its text form

    QTest::newRow("int 2^32") << "4294967296" << "int" << "4294967296";
    QTest::newRow("int garbage") << "12a" << "int" << "default";
    QTest::newRow("bool 1") << "1" << "bool" << "true";
    QTest::newRow("bool 0") << "0" << "bool" << "false";
    QTest::newRow("bool 2") << "2" << "bool" << "default";
    QTest::newRow("bool word") << "true" << "bool" << "default";
    QTest::newRow("bool Default") << "Default" << "bool" << "default";
    QTest::newRow("double Default") << "Default" << "double" << "default";
    QTest::newRow("point 3,4") << "3,4" << "point" << "3,4";
    QTest::newRow("point one part") << "3" << "point" << "default";
    QTest::newRow("triple of two") << "1,2" << "ivec" << "default";
    QTest::newRow("double triple with blanks") << "1 2  3" << "dvec" << "1,2,3";
    QTest::newRow("colour that names nothing") << "nonsense" << "colour" << "invalid";
    QTest::newRow("matrix of nine numbers") << "1,0,0,0,1,0,0,0,1" << "matrix" << "default";
    QTest::newRow("int list with a bad part") << "1,x" << "intlist" << "default";
    QTest::newRow("text list drops empty parts") << "a,,b," << "strings" << "a|b";
}

void TestDataPack::textModeForeignTexts()
{
    QFETCH(QString, sText);
    QFETCH(QString, sKind);
    QFETCH(QString, sExpected);
    CDataPack p;
    p.SetStringMode(true);
    p.SetString("K", sText, "");
    QString sRead;
    // Each kind is read with a default that its rows do not contain, so seeing that default back
    // means the text was rejected.
    if (sKind == "int") {
        const qint64 n = p.GetInt("K", -1);
        sRead = n == -1 ? "default" : QString::number(n);
    } else if (sKind == "bool") {
        // No bool value is free to serve as a marker, so the text is read with both defaults. "2"
        // gives false and then true, which differ, so the default came through; "1" gives true
        // twice.
        const bool a = p.GetBool("K", false);
        const bool b = p.GetBool("K", true);
        sRead = a != b ? "default" : a ? "true" : "false";
    } else if (sKind == "double") {
        sRead = p.GetDouble("K", -1) == -1 ? "default" : "value";
    } else if (sKind == "point") {
        const QPoint q = p.GetPoint("K", QPoint(-9, -9));
        sRead = q == QPoint(-9, -9) ? "default" : QString("%1,%2").arg(q.x()).arg(q.y());
    } else if (sKind == "ivec") {
        sRead = p.GetIVector3D("K", IVector3D(-9, -9, -9)) == IVector3D(-9, -9, -9) ? "default" : "value";
    } else if (sKind == "dvec") {
        const DVector3D v = p.GetDVector3D("K", DVector3D(-9, -9, -9));
        sRead = v == DVector3D(-9, -9, -9) ? "default" : v.ToString(",");
    } else if (sKind == "colour") {
        const QColor c = p.GetColor("K", Qt::red);
        sRead = c == Qt::red ? "default" : c.isValid() ? c.name() : "invalid";
    } else if (sKind == "matrix") {
        DMatrix4x4 d;
        d.Scale(2);
        sRead = p.GetMatrix("K", d) == d ? "default" : "value";
    } else if (sKind == "intlist") {
        sRead = p.GetIntVector("K", {-9}) == QVector<qint64>{-9} ? "default" : "value";
    } else if (sKind == "strings") {
        sRead = p.GetStringList("K", {}).join('|');
    }
    QCOMPARE(sRead, sExpected);
}

void TestDataPack::copyRepointsParents()
{
    CDataPack qOwner;
    CPackProbe p;
    p.SetParent(&qOwner);
    p.SetDouble("A.B.C", 1, 0);
    p.SetDouble("D.E", 2, 0);

    CPackProbe q(p);
    // The outer parent is copied along, while the nested packs must point at the copy and not at
    // p.
    QCOMPARE(q.GetParent(), &qOwner);
    QVERIFY(CPackProbe::ParentsConsistent(q));
    // Growing the list of nested packs moves them; their own packs follow.
    for (int i = 0; i < 40; ++i)
        q.SetInt(QString("N%1.M.K").arg(i), i + 1, 0);
    // Forty added groups make the vector reallocate, which puts the packs at new addresses; parent
    // pointers into the old storage would be left dangling unless each move repoints them.
    QVERIFY(CPackProbe::ParentsConsistent(q));
    QCOMPARE(q.GetInt("N39.M.K", 0), 40LL);
    // The copy is independent of its source.
    q.SetDouble("A.B.C", 5, 0);
    QCOMPARE(p.GetDouble("A.B.C", 0), 1.0);

    // A nested pack grown in a text-mode pack is in text mode too.
    CDataPack t;
    t.SetStringMode(true);
    t.SetInt("X.Y", 3, 0);
    QVERIFY(t.GetPack("X").IsStringMode());
    QCOMPARE(t.GetPack("X").GetString("Y", ""), QString("3"));
}

void TestDataPack::rareKindsCopyMoveAndEmpty_data()
{
    QTest::addColumn<QString>("sKind");
    for (const char* sz :
         {"point", "pointf", "color", "font", "stringlist", "matrix", "intvector", "ivector3d", "dvector3d", "transform"})
        QTest::newRow(sz) << QString(sz);
}

// The kinds few packs hold are kept apart from the others: a copy shares
// them until either side writes one, a moved pack takes them, and a pack whose last such value went back to
// its default is empty and writes the bytes of a fresh pack.
void TestDataPack::rareKindsCopyMoveAndEmpty()
{
    QFETCH(QString, sKind);
    DMatrix4x4 qIdentity;
    // Stores value 1 or 2 (0: the default) under "G.K", and reads it back.
    const auto fnSet = [&](CPackProbe& p, int n) {
        // A transform has no default and no path setter, so it goes into p itself and not into G;
        // 0 then does nothing, and each other call adds an entry.
        if (sKind == "point")
            p.SetPoint("G.K", QPoint(n, 0), QPoint());
        else if (sKind == "pointf")
            p.SetPointF("G.K", QPointF(n, 0), QPointF());
        else if (sKind == "color")
            p.SetColor("G.K", n ? QColor(n, 0, 0) : QColor(), QColor());
        else if (sKind == "font")
            p.SetFont("G.K", n ? QFont(QString("F%1").arg(n)) : QFont(), QFont());
        else if (sKind == "stringlist")
            p.SetStringList("G.K", n ? QStringList{QString::number(n)} : QStringList(), QStringList());
        else if (sKind == "matrix")
            p.SetMatrix("G.K", n ? Translation123() : qIdentity, qIdentity);
        else if (sKind == "intvector")
            p.SetIntVector("G.K", n ? QVector<qint64>{n, 7} : QVector<qint64>(), QVector<qint64>());
        else if (sKind == "ivector3d")
            p.SetIVector3D("G.K", IVector3D(n, 0, 0), IVector3D());
        else if (sKind == "dvector3d")
            p.SetDVector3D("G.K", DVector3D(n, 0, 0), DVector3D());
        else if (n)
            p.AddTransform(QString("T%1").arg(n), Translation123());
    };
    // Reduces each kind to a small number: 0 when the value is missing or at its default,
    // otherwise the n given to fnSet. A matrix gives 1 for either n, and transforms give their
    // count.
    const auto fnGet = [&](const CPackProbe& p) {
        if (sKind == "point")
            return p.GetPoint("G.K", QPoint()).x();
        if (sKind == "pointf")
            return int(p.GetPointF("G.K", QPointF()).x());
        if (sKind == "color")
            return p.GetColor("G.K", QColor()).red();
        if (sKind == "font")
            return p.GetFont("G.K", QFont()).family().mid(1).toInt();
        if (sKind == "stringlist")
            return p.GetStringList("G.K", QStringList()).value(0).toInt();
        // The x offset of the translation is looked for at both [0][3] and [3][0], so the check
        // does not depend on which index is the row.
        if (sKind == "matrix")
            return p.GetMatrix("G.K", qIdentity).m[0][3] == 0 && p.GetMatrix("G.K", qIdentity).m[3][0] == 0 ? 0 : 1;
        if (sKind == "intvector")
            return int(p.GetIntVector("G.K", QVector<qint64>()).value(0));
        if (sKind == "ivector3d")
            return int(p.GetIVector3D("G.K", IVector3D()).i);
        if (sKind == "dvector3d")
            return int(p.GetDVector3D("G.K", DVector3D()).x);
        return p.Transforms().size();
    };
    const QByteArray qFresh = CDataPack().Serialize();
    // A nested pack holding only such a value is kept.
    CPackProbe qOnly;
    // Nothing but the rare value is in this pack, so IsEmpty and the pruning have to look at the
    // rare kinds as well.
    fnSet(qOnly, 1);
    QVERIFY(!qOnly.IsEmpty());
    QCOMPARE(fnGet(qOnly), 1);
    CPackProbe p;
    p.SetInt("G.Other", 4, 0);
    fnSet(p, 1);
    QCOMPARE(fnGet(p), 1);
    const QByteArray qStored = p.Serialize();

    CPackProbe q(p);
    // The copy is edited while p still shares the rare values. A transform cannot be set back, so
    // a second one is added and q then counts 2.
    if (sKind == "transform")
        fnSet(q, 2);
    else
        fnSet(q, 0);
    QCOMPARE(fnGet(p), 1);
    QCOMPARE(p.Serialize(), qStored);
    QCOMPARE(fnGet(q), sKind == "transform" ? 2 : 0);
    CPackProbe qWriter(p);
    fnSet(qWriter, 2);
    QCOMPARE(fnGet(p), 1);
    QCOMPARE(p.Serialize(), qStored);

    CPackProbe qMoved(std::move(p));
    QCOMPARE(fnGet(qMoved), 1);
    QCOMPARE(qMoved.Serialize(), qStored);
    CPackProbe qRead;
    QByteArray qBytes = qStored;
    QVERIFY(qRead.Deserialize(qBytes, 1.0));
    QCOMPARE(qRead.Serialize(), qStored);
    QCOMPARE(fnGet(qRead), 1);

    if (sKind == "transform")
        return; // transforms are only read and written whole
    // With Other and then the rare value back at their defaults, G is empty and pruned, and the
    // pack must write the bytes of a new one.
    qMoved.SetInt("G.Other", 0, 0);
    fnSet(qMoved, 0);
    QVERIFY(qMoved.IsEmpty());
    QCOMPARE(qMoved.Serialize(), qFresh);
    QCOMPARE(CPackProbe(qMoved).Serialize(), qFresh);
}

void TestDataPack::setPackAliasingAndModes()
{
    CDataPack t;
    t.SetStringMode(true);
    CDataPack qPlain;
    qPlain.SetInt("N", 4, 0);
    // Sub is made on the way and takes t's text mode, while the pack stored as Leaf keeps the mode
    // it came with.
    t.SetPack("Sub.Leaf", qPlain);
    QVERIFY(t.GetPack("Sub").IsStringMode());
    QVERIFY(!t.GetPack("Sub.Leaf").IsStringMode());
    QCOMPARE(t.GetPack("Sub.Leaf").GetInt("N", 0), 4LL);

    // A pack stored into itself, and assigned from its own nested pack.
    CPackProbe p;
    p.SetDouble("A.B", 1, 0);
    // The argument is the pack being changed. It has to be copied before the tree is touched, so
    // that A.Copy holds p as it was, with A.B but without a Copy of its own.
    p.SetPack("A.Copy", p);
    QCOMPARE(p.GetDouble("A.Copy.A.B", 0), 1.0);
    QCOMPARE(p.GetDouble("A.B", 0), 1.0);
    // The source lives inside the target, so it must be secured before the old content goes. The
    // cast selects the base assignment; without it the nested pack would first be converted to a
    // temporary CPackProbe, and the overlap would not be tested.
    static_cast<CDataPack&>(p) = p.Packs()[0];
    QCOMPARE(p.GetDouble("B", 0), 1.0);
    QCOMPARE(p.GetDouble("Copy.A.B", 0), 1.0);
    QVERIFY(CPackProbe::ParentsConsistent(p));
}

// The nested pack found by its path is the pack's own: edits land in the
// tree, never in a copy that shared it, and missing parts give null.
void TestDataPack::findPackEditsInPlace()
{
    CPackProbe p;
    p.SetInt("BC.1.FaceIndex", 3, 0);
    p.SetInt("BC.2.FaceIndex", 4, 0);
    // Made before the edit and so sharing p's nested packs; it must keep 3 when p changes to 2.
    const CDataPack qCopy = p;
    QVERIFY(!p.FindPack("BC.3"));
    QVERIFY(!p.FindPack("BC.1.FaceIndex"));
    QVERIFY(!qCopy.FindPack("Envelope"));
    const CDataPack* pConst = qCopy.FindPack("BC.2");
    QVERIFY(pConst);
    QCOMPARE(pConst->GetInt("FaceIndex", 0), 4LL);

    CDataPack* pGroup = p.FindPack("BC.1");
    QVERIFY(pGroup);
    pGroup->SetInt("FaceIndex", 2, 0);
    QCOMPARE(p.GetInt("BC.1.FaceIndex", 0), 2LL);
    QCOMPARE(qCopy.GetInt("BC.1.FaceIndex", 0), 3LL);
    QVERIFY(CPackProbe::ParentsConsistent(p));
}

void TestDataPack::removeSwapRename()
{
    CDataPack p;
    p.SetInt("Typed", 1, 0);
    p.SetInt("BC.1.Sub.X", 1, 0);
    p.SetInt("BC.1.Y", 1, 0);
    p.SetInt("BC.2.Sub.X", 1, 0);
    // The star stands for each pack at its level, so Sub goes from both 1 and 2 while Y stays.
    p.RemovePack("BC.*.Sub");
    QCOMPARE(p.GetPackKeys("BC"), QStringList({"1", "2"}));
    QVERIFY(p.GetPackKeys("BC.1").isEmpty());
    QVERIFY(p.GetPack("BC.2").IsEmpty()); // emptied containers stay
    p.RemovePack("Missing.*");
    p.RemovePack("*");
    QVERIFY(p.GetPackKeys("").isEmpty());
    QCOMPARE(p.GetInt("Typed", 0), 1LL);

    CDataPack r;
    r.SetInt("A.B.V", 1, 0);
    r.SetInt("A.C.V", 2, 0);
    r.RenamePack("A.B", "A.C"); // C is taken
    QCOMPARE(r.GetPackKeys("A"), QStringList({"B", "C"}));
    r.RenamePack("A.B", "A"); // different number of parts
    QCOMPARE(r.GetPackKeys("A"), QStringList({"B", "C"}));
    // Renaming the first part turns A itself into Z, so C moves along and is reached below as Z.C.
    r.RenamePack("A.B", "Z.D"); // both levels renamed
    QCOMPARE(r.GetPackKeys(""), QStringList({"Z"}));
    QCOMPARE(r.GetInt("Z.D.V", 0), 1LL);
    // Exchanging two names through a spare one.
    r.RenamePack("Z.D", "Z.Spare");
    // A name already taken is refused, so a direct exchange would do nothing; the step before this
    // one has freed Z.D.
    r.RenamePack("Z.C", "Z.D");
    r.RenamePack("Z.Spare", "Z.C");
    QCOMPARE(r.GetInt("Z.C.V", 0), 1LL);
    QCOMPARE(r.GetInt("Z.D.V", 0), 2LL);
}

void TestDataPack::swapPacks_data()
{
    QTest::addColumn<QString>("sPath");
    QTest::addColumn<qint64>("nFirst");
    QTest::addColumn<qint64>("nSecond");
    QTest::addColumn<bool>("bKeepKeys");
    QTest::addColumn<QString>("sKeys");
    QTest::addColumn<QString>("sValues"); // the "V" of each pack, in order

    // nFirst and nSecond are positions in the list of nested packs. Swapping 0 and 1 with their
    // keys gives b, a, c with values 2, 1, 3; with keys kept, swapping 0 and 2 leaves a, b, c and
    // gives 3, 2, 1.
    QTest::newRow("keys travel with their packs") << "Top" << qint64(0) << qint64(1) << false << "b,a,c" << "2,1,3";
    QTest::newRow("keys stay in place") << "Top" << qint64(0) << qint64(2) << true << "a,b,c" << "3,2,1";
    // From this row on nothing may move: a bad position or a path that finds nothing must leave
    // the order as it was.
    QTest::newRow("index -1") << "Top" << qint64(-1) << qint64(1) << false << "a,b,c" << "1,2,3";
    QTest::newRow("index at the count") << "Top" << qint64(0) << qint64(3) << false << "a,b,c" << "1,2,3";
    QTest::newRow("missing path part") << "Nope" << qint64(0) << qint64(1) << false << "a,b,c" << "1,2,3";
    QTest::newRow("wildcard is literal") << "*" << qint64(0) << qint64(1) << false << "a,b,c" << "1,2,3";
}

void TestDataPack::swapPacks()
{
    QFETCH(QString, sPath);
    QFETCH(qint64, nFirst);
    QFETCH(qint64, nSecond);
    QFETCH(bool, bKeepKeys);
    QFETCH(QString, sKeys);
    QFETCH(QString, sValues);
    CDataPack p;
    p.SetInt("Top.a.V", 1, 0);
    p.SetInt("Top.b.V", 2, 0);
    p.SetInt("Top.c.V", 3, 0);
    p.SetInt("Top.a.Inner.W", 9, 0);
    p.SwapPacks(sPath, nFirst, nSecond, bKeepKeys);
    const QStringList qKeys = p.GetPackKeys("Top");
    QCOMPARE(qKeys.join(','), sKeys);
    QStringList qValues;
    for (const QString& sKey : qKeys)
        qValues << QString::number(p.GetInt("Top." + sKey + ".V", 0));
    QCOMPARE(qValues.join(','), sValues);
    // The moved pack brings its own nested packs along.
    QCOMPARE(p.GetInt(QString("Top.%1.Inner.W").arg(qKeys.at(sValues.split(',').indexOf("1"))), 0), 9LL);
}

void TestDataPack::shiftNumericKeys()
{
    CDataPack p;
    p.SetInt("1.Id", 1, 0);
    p.SetInt("2.Id", 2, 0);
    p.SetInt("x.Id", 3, 0);
    // Key 1 becomes 2 while a 2 still exists, so the old keys must be told apart from the shifted
    // ones; x is no number and stays.
    p.ShiftNumericPackKeys("*", 1);
    QCOMPARE(p.GetPackKeys(""), QStringList({"2", "3", "x"}));
    QCOMPARE(p.GetInt("2.Id", 0), 1LL); // each key moved once
    QCOMPARE(p.GetInt("3.Id", 0), 2LL);

    CDataPack q;
    q.SetInt("2D.a.7.V", 1, 0);
    q.SetInt("2D.b.-1.V", 1, 0);
    q.SetInt("2D.b.k.V", 1, 0);
    // Each star takes the packs at its level: 7 becomes 107, -1 becomes 99, and k is left alone.
    q.ShiftNumericPackKeys("2D.*.*", 100);
    QCOMPARE(q.GetPackKeys("2D.a"), QStringList({"107"}));
    QCOMPARE(q.GetPackKeys("2D.b"), QStringList({"99", "k"}));
    q.ShiftNumericPackKeys("2D.a.107", std::numeric_limits<qint64>::max()); // would overflow: left alone
    QCOMPARE(q.GetPackKeys("2D.a"), QStringList({"107"}));
}

void TestDataPack::clamps()
{
    CDataPack p;
    p.SetInt("BC.1.IStart", 0, 1);
    p.SetInt("BC.2.IStart", 12, 1);
    p.SetInt("BC.3.IStart", 999999, 1);
    p.SetInt("BC.4.IStart", 5, 1);
    // With the range 1 to 10 and the default 1: 0 becomes 1, the default, so the key is removed
    // but its pack stays; 12 becomes 10; 5 stays; and 999999 is left as it is although it exceeds
    // the range.
    p.ClampInt("BC.*.IStart", 1, 10, 1);
    QVERIFY(p.GetPack("BC.1").IsEmpty());
    QCOMPARE(p.GetInt("BC.2.IStart", 1), 10LL);
    QCOMPARE(p.GetInt("BC.3.IStart", 1), 999999LL);
    QCOMPARE(p.GetInt("BC.4.IStart", 1), 5LL);
    p.ClampInt("Missing.*.IStart", 1, 10, 1);
    QCOMPARE(p.GetPackKeys(""), QStringList({"BC"}));

    // Named keys work in text mode, where "*" finds no typed keys.
    CDataPack t;
    t.SetStringMode(true);
    t.SetInt("Z.N", 50, 0);
    t.ClampInt("Z.*", 0, 10, 0);
    QCOMPARE(t.GetInt("Z.N", 0), 50LL);
    t.ClampInt("Z.N", 0, 10, 0);
    QCOMPARE(t.GetInt("Z.N", 0), 10LL);

    CDataPack v;
    v.SetIVector3D("Zone.0.IJKMin", IVector3D(0, 999999, 20), IVector3D(1, 1, 1));
    v.SetIVector3D("Zone.1.IJKMin", IVector3D(2, 3, 4), IVector3D(1, 1, 1));
    v.ClampIVector3D("Zone.*.IJKMin", IVector3D(1, 1, 1), IVector3D(9, 9, 9), IVector3D(1, 1, 1));
    // Clamped part by part: 0 rises to 1, 20 drops to 9, and 999999 becomes the default's 1. That
    // differs from ClampInt, which leaves 999999 in place.
    QVERIFY(v.GetIVector3D("Zone.0.IJKMin", IVector3D()) == IVector3D(1, 1, 9));
    QVERIFY(v.GetIVector3D("Zone.1.IJKMin", IVector3D()) == IVector3D(2, 3, 4));
    // The star in the last place takes the triples by key. (2, 3, 4) is within the range, so the
    // pack counts as unchanged.
    v.ClampIVector3D("Zone.1.*", IVector3D(1, 1, 1), IVector3D(9, 9, 9), IVector3D(1, 1, 1));
    QVERIFY(!v.GetPack("Zone.1").IsChanged());
}

void TestDataPack::listsAndIds()
{
    CDataPack p;
    p.SetInt("R.3.V", 1, 0);
    p.SetInt("R.x.V", 1, 0);
    p.SetInt("R.12.V", 1, 0);
    QCOMPARE(Keys(p.GetPackKeyIds("R")), QStringList({"3", "12"}));

    QCOMPARE(p.ToIVector3DList({1, 2, 3, 4, 5, 6}), QVector<IVector3D>({IVector3D(1, 2, 3), IVector3D(4, 5, 6)}));
    // Numbers are taken in threes, and an incomplete rest is dropped: 4 or 5 numbers give one
    // triple.
    QCOMPARE(p.ToIVector3DList({1, 2, 3, 4}).size(), 1);
    QCOMPARE(p.ToDVector3DList({1, 2, 3, 4, 5}).size(), 1);
    QCOMPARE(p.FlattenDVector3DList({DVector3D(1, 2, 3)}), QVector<double>({1, 2, 3}));

    const QVector<IVector3D> qList = {IVector3D(1, 2, 3), IVector3D(-4, 5, 6)};
    p.SetIntVector("Cells", p.FlattenIVector3DList(qList), {});
    QCOMPARE(p.GetIVector3DList("Cells", {}), qList);
    QCOMPARE(p.GetIVector3DList("None", {IVector3D(7, 8, 9)}), QVector<IVector3D>({IVector3D(7, 8, 9)}));
}


namespace {

// Every key of the pool read through the pack's getters gives what a search
// of its lists from the front finds.
QString FirstMatchMismatch(const CPackProbe& q, int nPool)
{
    // indexOf on these lists gives the first match, which defines the right answer when a key is
    // repeated.
    const QStringList qDoubleKeys = q.DoubleKeys();
    const QStringList qPackKeys = q.PackKeys();
    for (int i = 0; i < nPool; ++i) {
        const QString sKey = QString::number(i);
        const int d = qDoubleKeys.indexOf(sKey);
        // The values written by the caller are 1 or more, since 0 is the default and is removed,
        // so -1.0 can mark a missing key.
        if (q.GetDouble(sKey, -1.0) != (d < 0 ? -1.0 : q.DoubleValue(d)))
            return QStringLiteral("double %1").arg(sKey);
        const int n = qPackKeys.indexOf(sKey);
        const QByteArray qExpected = n < 0 ? CDataPack().Serialize() : q.PackAt(n).Serialize();
        // The nested pack is reached in two ways, by GetPack and by a dotted path, and both must
        // pick the first of several packs with this key.
        if (q.GetPack(sKey).Serialize() != qExpected || q.GetDouble(sKey + ".In", -1.0) != (n < 0 ? -1.0 : q.PackAt(n).GetDouble("In", -1.0)))
            return QStringLiteral("pack %1").arg(sKey);
    }
    return QString();
}

} // namespace

void TestDataPack::longKeyListsFindFirstMatch()
{
    // Far more keys than a pack searches from the front, under every edit
    // that adds, removes, renames, swaps or repeats keys, on two packs that
    // share their lists by copy and are edited on either side.
    constexpr int Pool = 60;
    // The fixed seed repeats the same edits in each run, so the step number in a failure message
    // can be found again.
    std::mt19937 qRandom(5);
    const auto Pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(qRandom); };
    const auto Key = [&]() { return QString::number(Pick(Pool)); };
    CPackProbe qPacks[2];
    for (int i = 0; i < 40; ++i) {
        qPacks[0].SetDouble(QString::number(i), i + 1.0, 0.0);
        qPacks[0].SetDouble(QString::number(i) + ".In", i + 1.0, 0.0);
    }
    for (int nStep = 0; nStep < 4000; ++nStep) {
        CPackProbe& p = qPacks[Pick(2)];
        const int nPacks = p.PackKeys().size();
        switch (Pick(11)) {
        case 0:
        case 1:
            // About one write in three is the default 0, which removes the key, so the list
            // shrinks as well as grows.
            p.SetDouble(Key(), Pick(3) == 0 ? 0.0 : double(Pick(1000) + 1), 0.0);
            break;
        case 2:
            p.SetDouble(Key() + ".In", Pick(3) == 0 ? 0.0 : double(Pick(1000) + 1), 0.0);
            break;
        case 3:
            p.AddPack(Key()); // a key already there is repeated
            break;
        case 4:
            p.RemovePack(Key());
            break;
        case 5:
            p.RenamePack(Key(), Key());
            break;
        case 6:
            if (nPacks > 0)
                p.SwapPacks(QString(), Pick(nPacks), Pick(nPacks), Pick(2) == 0);
            break;
        case 7:
            p.ShiftNumericPackKeys(Pick(4) == 0 ? QStringLiteral("*") : Key(), Pick(5) - 2);
            break;
        case 8:
            if (nPacks > 0)
                p.RemovePackIfEmpty(Pick(nPacks));
            break;
        case 9:
            // The two picks may be the same pack, so this covers assignment to itself as well as a
            // fresh sharing of lists.
            qPacks[Pick(2)] = qPacks[Pick(2)];
            break;
        default: {
            QByteArray qBytes = p.Serialize();
            QVERIFY(p.Deserialize(qBytes, 1.0));
            break;
        }
        }
        // Both packs are checked although one was edited: an edit that reached the other through
        // shared lists would show here.
        for (const CPackProbe& q : qPacks) {
            const QString sWhy = FirstMatchMismatch(q, Pool);
            QVERIFY2(sWhy.isEmpty(), qPrintable(QStringLiteral("step %1: %2").arg(nStep).arg(sWhy)));
        }
    }
}

// A condition's keys, as an import writes them into each group.
static void WriteConditionLike(CDataPack& q, qint64 nFace)
{
    q.SetInt(QStringLiteral("FaceIndex"), nFace, -1);
    q.SetInt(QStringLiteral("BCType"), 3, -1);
    q.SetInt(QStringLiteral("BCSubType"), 0, -1);
    q.SetInt(QStringLiteral("BCSubType"), 2, -1); // written over
    q.SetBool(QStringLiteral("IsForce"), false, true);
    q.SetDouble(QStringLiteral("Parameter.T"), 300, 999999);
    q.SetString(QStringLiteral("Name"), QStringLiteral("wall"), QString());
    q.SetMatrix(QStringLiteral("Move"), Translation123(), DMatrix4x4());
    q.SetIVector3D(QStringLiteral("Flip"), IVector3D(1, 0, 1), IVector3D());
}

void TestDataPack::packsWrittenAlikeShareTheirLists()
{
    CPackProbe a;
    CPackProbe b;
    CPackProbe c;
    WriteConditionLike(a, 1);
    WriteConditionLike(b, 1);
    WriteConditionLike(c, 4);
    // The same writes in the same order: one storage for each list, also
    // for the key lists of a group whose values differ.
    QVERIFY(a.IntKeys().isSharedWith(b.IntKeys()));
    QVERIFY(a.IntValues().isSharedWith(b.IntValues()));
    QVERIFY(a.BoolValues().isSharedWith(b.BoolValues()));
    QVERIFY(a.PackKeys().isSharedWith(b.PackKeys()));
    // PackAt(0) is Parameter, the nested pack that holds T. The probes are copies, but their lists
    // keep the storage of the packs they came from.
    QVERIFY(CPackProbe(a.PackAt(0)).DoubleKeys().isSharedWith(CPackProbe(b.PackAt(0)).DoubleKeys()));
    QVERIFY(a.StringValues().isSharedWith(b.StringValues()));
    // The rare kinds hold Move and Flip, the same in the three packs, so c shares them too
    // although its face differs. The check for a key first makes sure that three empty groups are
    // not being compared.
    QVERIFY(!a.IVector3DKeys().isEmpty() && a.RarePart() == b.RarePart() && a.RarePart() == c.RarePart());
    QVERIFY(a.IntKeys().isSharedWith(c.IntKeys()));
    QVERIFY(!a.IntValues().isSharedWith(c.IntValues()));
    QCOMPARE(c.GetInt("FaceIndex", -1), qint64(4));
    QCOMPARE(a.Serialize(), b.Serialize());

    // A write to one leaves the others as they were.
    b.SetInt(QStringLiteral("FaceIndex"), 5, -1);
    b.SetInt(QStringLiteral("Extra"), 7, 0);
    b.SetDouble(QStringLiteral("Parameter.T"), 310, 999999);
    b.SetBool(QStringLiteral("IsForce"), true, true); // back to the default: removed
    b.SetIVector3D(QStringLiteral("Flip"), IVector3D(0, 1, 0), IVector3D());
    // Removes Move from c's rare kinds, which were shared with a; c must still have Flip, stored
    // in the same group.
    c.SetMatrix(QStringLiteral("Move"), DMatrix4x4(), DMatrix4x4());
    QCOMPARE(a.GetInt("FaceIndex", -1), qint64(1));
    QCOMPARE(a.GetInt("Extra", 0), qint64(0));
    QCOMPARE(a.GetDouble("Parameter.T", 0), 300.0);
    QCOMPARE(a.GetBool("IsForce", true), false);
    QCOMPARE(a.GetInt("BCSubType", -1), qint64(2));
    QCOMPARE(b.GetInt("FaceIndex", -1), qint64(5));
    QCOMPARE(b.GetInt("Extra", 0), qint64(7));
    QCOMPARE(b.GetDouble("Parameter.T", 0), 310.0);
    QCOMPARE(b.GetBool("IsForce", true), true);
    QCOMPARE(c.GetInt("FaceIndex", -1), qint64(4));
    QCOMPARE(a.GetIVector3D("Flip", IVector3D()), IVector3D(1, 0, 1));
    QCOMPARE(b.GetIVector3D("Flip", IVector3D()), IVector3D(0, 1, 0));
    // One of the two entries is the x offset 1 and the other is 0, so the sum is 1 whichever index
    // is the row; without the matrix it is 0.
    QCOMPARE(a.GetMatrix("Move", DMatrix4x4()).m[0][3] + a.GetMatrix("Move", DMatrix4x4()).m[3][0], 1.0);
    QCOMPARE(c.GetMatrix("Move", DMatrix4x4()).m[0][3] + c.GetMatrix("Move", DMatrix4x4()).m[3][0], 0.0);
    QCOMPARE(c.GetIVector3D("Flip", IVector3D()), IVector3D(1, 0, 1));
    QVERIFY(CPackProbe::ParentsConsistent(a) && CPackProbe::ParentsConsistent(b));

    // A key written back to its default, alike in two packs: their lists
    // are shared again, and the third's stay its own.
    {
        CPackProbe d, e;
        WriteConditionLike(d, 1);
        WriteConditionLike(e, 1);
        // -1 is the default, so the middle one of three integer keys goes and FaceIndex and
        // BCSubType remain, in both packs alike.
        d.SetInt(QStringLiteral("BCType"), -1, -1);
        e.SetInt(QStringLiteral("BCType"), -1, -1);
        QVERIFY(d.IntKeys().isSharedWith(e.IntKeys()) && d.IntValues().isSharedWith(e.IntValues()));
        QCOMPARE(d.IntKeys(), QStringList({"FaceIndex", "BCSubType"}));
        QCOMPARE(a.GetInt("BCType", -1), qint64(3));
        // The default passed here is 0, so the key is removed from e; d, which shared the lists,
        // keeps its 2.
        e.SetInt(QStringLiteral("BCSubType"), 0, 0);
        QCOMPARE(d.GetInt("BCSubType", 0), qint64(2));
        QCOMPARE(e.IntKeys(), QStringList({"FaceIndex"}));
    }

    // Packs written alike on another thread read back as written.
    QByteArray qOther;
    std::thread([&qOther] {
        CDataPack q;
        WriteConditionLike(q, 1);
        qOther = q.Serialize();
    }).join();
    QCOMPARE(qOther, a.Serialize());

    // Values equal but of other bits are other values: each pack saves the
    // bits written into it (as a pack written where no step was made).
    const double dNaN = std::numeric_limits<double>::quiet_NaN();
    double dOtherNaN = dNaN;
    quint64 nBits = 0;
    std::memcpy(&nBits, &dOtherNaN, sizeof nBits);
    // Flipping the lowest bit leaves a NaN, as the exponent and the quiet bit are untouched, but
    // gives other bytes. memcpy moves the bits without a floating-point operation that might
    // change them.
    nBits ^= 1;
    std::memcpy(&dOtherNaN, &nBits, sizeof nBits);
    const QVector<QPair<double, double>> qAlike = {{0.0, -0.0}, {dNaN, dOtherNaN}};
    for (const QPair<double, double>& q : qAlike) {
        CDataPack qFirst, qSecond;
        qFirst.SetDouble(QStringLiteral("K"), q.first, 1.0);
        qFirst.SetDVector3D(QStringLiteral("V"), DVector3D(q.first, 1, 2), DVector3D());
        qSecond.SetDouble(QStringLiteral("K"), q.second, 1.0);
        qSecond.SetDVector3D(QStringLiteral("V"), DVector3D(q.second, 1, 2), DVector3D());
        QByteArray qAlone;
        // Written on a thread of its own, where qFirst's writes were not made, this pack gives the
        // bytes that qSecond should have.
        std::thread([&qAlone, &q] {
            CDataPack qPack;
            qPack.SetDouble(QStringLiteral("K"), q.second, 1.0);
            qPack.SetDVector3D(QStringLiteral("V"), DVector3D(q.second, 1, 2), DVector3D());
            qAlone = qPack.Serialize();
        }).join();
        QCOMPARE(qSecond.Serialize(), qAlone);
        QVERIFY(qFirst.Serialize() != qAlone);
    }
}

void TestDataPack::sharedShortListsKeepEachPacksValues()
{
    // Few keys and few values, so that the packs take each other's steps
    // (appends, writes over, removals, copies) all the time; each pack is
    // checked against what was written into it.
    std::mt19937 qRandom(11);
    const auto Pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(qRandom); };
    constexpr int Packs = 6;
    CDataPack qPacks[Packs];
    // One plain map per pack and kind records what was written, with no entry for a default. Packs
    // and maps get the same edits, so they must agree at every step.
    QMap<QString, qint64> qInts[Packs];
    QMap<QString, double> qDoubles[Packs];
    QMap<QString, QString> qTexts[Packs];
    QMap<QString, qint64> qVectors[Packs];
    for (int nStep = 0; nStep < 20000; ++nStep) {
        const int p = Pick(Packs);
        const QString sKey = QStringLiteral("k%1").arg(Pick(10));
        switch (Pick(6)) {
        case 0: {
            const qint64 n = Pick(3); // 0 is the default
            qPacks[p].SetInt(sKey, n, 0);
            if (n == 0)
                qInts[p].remove(sKey);
            else
                qInts[p][sKey] = n;
            break;
        }
        case 1: {
            const double d = Pick(3) * 0.5;
            qPacks[p].SetDouble("In." + sKey, d, 0.0);
            if (d == 0.0)
                qDoubles[p].remove(sKey);
            else
                qDoubles[p][sKey] = d;
            break;
        }
        case 2: {
            const QString s = Pick(3) == 0 ? QString() : QStringLiteral("v%1").arg(Pick(2));
            qPacks[p].SetString(sKey, s, QString());
            if (s.isEmpty())
                qTexts[p].remove(sKey);
            else
                qTexts[p][sKey] = s;
            break;
        }
        case 5: {
            const qint64 n = Pick(3); // (0, 0, 0) is the default
            qPacks[p].SetIVector3D("V." + sKey, IVector3D(n, 0, 0), IVector3D());
            if (n == 0)
                qVectors[p].remove(sKey);
            else
                qVectors[p][sKey] = n;
            break;
        }
        case 3: {
            const int q = Pick(Packs);
            qPacks[q] = qPacks[p];
            qInts[q] = qInts[p];
            qDoubles[q] = qDoubles[p];
            qTexts[q] = qTexts[p];
            qVectors[q] = qVectors[p];
            break;
        }
        default:
            // One in 6 for this branch times one in 20, so about one step in 120 empties a pack;
            // much more often, and the packs would seldom fill up.
            if (Pick(20) == 0) {
                qPacks[p] = CDataPack();
                qInts[p].clear();
                qDoubles[p].clear();
                qTexts[p].clear();
                qVectors[p].clear();
            }
            break;
        }
        // Every pack is read after each step, not just the edited one, because a write that leaks
        // through shared lists shows in another pack.
        for (int i = 0; i < Packs; ++i)
            for (int k = 0; k < 10; ++k) {
                const QString s = QStringLiteral("k%1").arg(k);
                QVERIFY2(qPacks[i].GetInt(s, 0) == qInts[i].value(s, 0) &&
                             qPacks[i].GetDouble("In." + s, 0.0) == qDoubles[i].value(s, 0.0) &&
                             qPacks[i].GetString(s, QString()) == qTexts[i].value(s) &&
                             qPacks[i].GetIVector3D("V." + s, IVector3D()).i == qVectors[i].value(s, 0),
                         qPrintable(QStringLiteral("step %1, pack %2, key %3").arg(nStep).arg(i).arg(s)));
            }
    }
}

// A kind of three groups, each with a nested pack, as a zone's conditions;
// with bShare the groups' and the kind's slots are shared as they are built.
static void WriteKindLike(CDataPack& q, bool bShare, double dT = 300)
{
    // T becomes dT + g, so the groups hold 301, 302 and 303 by default and no two groups are
    // alike.
    for (int g = 1; g <= 3; ++g) {
        const QString sGroup = QStringLiteral("BC.%1").arg(g);
        q.SetInt(sGroup + ".FaceIndex", g, -1);
        q.SetInt(sGroup + ".IEnd", 1, 5);
        q.SetDouble(sGroup + ".Parameter.T", dT + g, 999999);
        if (bShare) {
            // Called for the group and then for the kind that holds it, from the inside out.
            // FindPack cannot give null, as the writes above have just made both packs.
            q.FindPack(sGroup)->SharePacksAlike();
            q.FindPack(QStringLiteral("BC"))->SharePacksAlike();
        }
    }
    q.SetInt(QStringLiteral("Own"), 1, 0);
}

void TestDataPack::sharedSlotsKeepEachPacksWrites()
{
    const auto fnKindSlots = [](const CDataPack& q) {
        // The lambda returns the vector by value, so it outlives the temporary probe; being
        // implicitly shared, it still tells whether two packs use the same storage.
        return CPackProbe(*q.FindPack(QStringLiteral("BC"))).Packs();
    };
    {
        CPackProbe a, b, c;
        WriteKindLike(a, true);
        WriteKindLike(b, true);
        WriteKindLike(c, false);
        QVERIFY(fnKindSlots(a).isSharedWith(fnKindSlots(b)));
        QVERIFY(!fnKindSlots(a).isSharedWith(fnKindSlots(c)));
        QCOMPARE(a.Serialize(), c.Serialize());
        CPackProbe d; // groups of other values share no record with a's
        WriteKindLike(d, true, 400);
        QVERIFY(!fnKindSlots(d).isSharedWith(fnKindSlots(a)));
        QCOMPARE(d.GetDouble("BC.1.Parameter.T", 0), 401.0);
        QCOMPARE(a.GetDouble("BC.1.Parameter.T", 0), 301.0);
        // A copy keeps the record shared; a pointer into the copy's slots
        // writes the copy alone, as does one into the original's own slots
        // taken before the copy.
        CDataPack qCopy(a);
        QVERIFY(fnKindSlots(qCopy).isSharedWith(fnKindSlots(a)));
        CDataPack* pOwn = a.FindPack(QStringLiteral("BC.2"));
        const CDataPack qSecond(a);
        // pOwn was taken before qSecond was copied, so the copy must not go on sharing the slot
        // that pOwn points into: a reads 8, while qSecond and qCopy read 2.
        pOwn->SetInt(QStringLiteral("FaceIndex"), 8, -1);
        qCopy.FindPack(QStringLiteral("BC.1.Parameter"))->SetDouble(QStringLiteral("T"), 1, 999999);
        QCOMPARE(a.GetInt("BC.2.FaceIndex", -1), qint64(8));
        QCOMPARE(qSecond.GetInt("BC.2.FaceIndex", -1), qint64(2));
        QCOMPARE(qCopy.GetInt("BC.2.FaceIndex", -1), qint64(2));
        QCOMPARE(qCopy.GetDouble("BC.1.Parameter.T", 0), 1.0);
        QCOMPARE(a.GetDouble("BC.1.Parameter.T", 0), 301.0);
        QCOMPARE(b.Serialize(), c.Serialize());
        // A pack reached for writing names its holder.
        CDataPack* pKind = b.FindPack(QStringLiteral("BC"));
        QCOMPARE(pKind->FindPack(QStringLiteral("3"))->GetParent(), pKind);
        QCOMPARE(pKind->GetParent(), &b);
    }

    // Each edit of one pack of a shared record: that pack ends as a pack
    // built without sharing and edited alike, the other as it was.
    const QVector<QPair<const char*, std::function<void(CDataPack&)>>> qEdits = {
        {"setter", [](CDataPack& q) { q.SetInt("BC.2.FaceIndex", 9, -1); }},
        {"nested setter", [](CDataPack& q) { q.SetDouble("BC.1.Parameter.T", 1, 999999); }},
        {"default removes", [](CDataPack& q) { q.SetDouble("BC.3.Parameter.T", 999999, 999999); }},
        {"through FindPack", [](CDataPack& q) { q.FindPack("BC.3")->SetInt("IEnd", 2, 5); }},
        {"nested FindPack", [](CDataPack& q) { q.FindPack("BC.1.Parameter")->SetDouble("p", 9e4, 999999); }},
        {"added group", [](CDataPack& q) { q.FindPack("BC")->AddPack("4"); }},
        {"removed group", [](CDataPack& q) { q.RemovePack("BC.2"); }},
        {"removed in all", [](CDataPack& q) { q.RemovePack("BC.*.Parameter"); }},
        {"removed kind", [](CDataPack& q) { q.RemovePack("BC"); }},
        {"renamed", [](CDataPack& q) { q.RenamePack("BC.1.Parameter", "BC.1.Other"); }},
        {"swapped", [](CDataPack& q) { q.SwapPacks("BC", 0, 2, false); }},
        {"shifted", [](CDataPack& q) { q.ShiftNumericPackKeys("BC", 10); }},
        {"clamped", [](CDataPack& q) { q.ClampInt("BC.*.IEnd", 2, 5, 5); }},
        {"clamped one", [](CDataPack& q) { q.ClampInt("BC.2.FaceIndex", 0, 1, -1); }},
        {"unclamped", [](CDataPack& q) { q.ClampInt("BC.*.IEnd", 1, 5, 5); }},
        {"set pack", [](CDataPack& q) { q.SetPack("BC.2.Parameter", q.GetPack("BC.3.Parameter")); }},
        {"assigned", [](CDataPack& q) { *q.FindPack("BC.1") = q.GetPack("BC.2"); }},
        {"read back", [](CDataPack& q) { QByteArray x = q.Serialize(); q.Deserialize(x, 1.0); }},
        {"moved", [](CDataPack& q) { CDataPack m(std::move(*q.FindPack("BC"))); m.SetInt("1.IEnd", 3, 5); q.SetPack("BC", m); }},
    };
    for (const auto& qEdit : qEdits) {
        // a takes the edit, b is the bystander that shares with a, and r, built without sharing,
        // shows what the edit should give.
        CPackProbe a, b, r;
        WriteKindLike(a, true);
        WriteKindLike(b, true);
        WriteKindLike(r, false);
        const QByteArray qBefore = b.Serialize();
        qEdit.second(a);
        qEdit.second(r);
        QVERIFY2(a.Serialize() == r.Serialize(), qEdit.first);
        QVERIFY2(b.Serialize() == qBefore, qEdit.first);
        // The edited pack's other groups read as before.
        for (const QString& sKey : r.GetPackKeys("BC"))
            QVERIFY2(a.GetInt("BC." + sKey + ".FaceIndex", -1) == r.GetInt("BC." + sKey + ".FaceIndex", -1),
                     qEdit.first);
        // The other direction: once a was edited, a write to b must not show in a.
        b.SetInt("BC.1.FaceIndex", 6, -1);
        QVERIFY2(a.Serialize() == r.Serialize(), qEdit.first);
    }
    {
        // A clamp that changes nothing keeps the record shared.
        CPackProbe a, b;
        WriteKindLike(a, true);
        WriteKindLike(b, true);
        // IEnd is 1 in each group and within 1 to 5, so nothing is written. If the clamp fetched
        // the groups for writing anyway, a would get slots of its own.
        a.ClampInt("BC.*.IEnd", 1, 5, 5);
        QVERIFY(fnKindSlots(a).isSharedWith(fnKindSlots(b)));
    }
}

// QFont and the event handling in releaseScopeHandsPacksToTheWorker need an application object,
// which the main made by this macro creates before the tests run.
QTEST_MAIN(TestDataPack)
#include "tst_datapack.moc"
