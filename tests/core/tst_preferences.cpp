// Preferences: defaults and cached values, bindings, font increment, remote
// computer ids, and the settings store with passwords kept out of it.
#include "core/credentialstore.h"
#include "core/preferences.h"
#include "support/memorycredentialstore.h"
#include "support/scriptedprompt.h"
#include "support/testenv.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProcess>
#include <QRadialGradient>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

namespace {

// Holds one character outside ASCII, so its UTF-8, UTF-16 and plain ASCII forms differ and a
// search for one cannot stand in for another. The escape \xa9 ends at the t, which is not a hex
// digit; a letter from a to f there would be read as part of the escape.
const QString s_sPassword = QString::fromUtf8("S3cr\xc3\xa9t-pw!");

// Asks QSettings for the path instead of building it, so that it follows the XDG_CONFIG_HOME that
// main sets before the first QSettings object exists.
QString SettingsPath()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Tamrel", "Orvik").fileName();
}

// The sync writes the emptied store out at once, so code that opens the file itself does not meet
// entries of an earlier test.
void ClearSettings()
{
    QSettings qSettings(QSettings::NativeFormat, QSettings::UserScope, "Tamrel", "Orvik");
    qSettings.clear();
    qSettings.sync();
}

// Settings as an older version wrote them: computer 1's password in clear.
void WriteClearTextPassword(const QString& sPassword)
{
    // The pack goes under the key "data", the one Restore reads. The last argument of SetString is
    // the default; a value equal to it would not be stored.
    CDataPack qOld;
    qOld.SetString("Remote.1.Password", sPassword, "");
    // The destructor at the end of the function writes the value out, so a caller may read the
    // file straight afterwards.
    QSettings qSettings(QSettings::NativeFormat, QSettings::UserScope, "Tamrel", "Orvik");
    qSettings.setValue("data", qOld.Serialize());
}

// Whether the settings store holds the text in UTF-8 or UTF-16 of either
// order: in the file's bytes, or in any value as the store decodes it (the
// file escapes the bytes of binary values).
bool SettingsFileHolds(const QString& sText)
{
    QByteArray qBig, qLittle;
    // Goes by UTF-16 code unit. For 'S' (0x53) qBig gets 00 53 and qLittle gets 53 00; for the
    // accented letter (0x00e9) they get 00 e9 and e9 00.
    for (QChar c : sText) {
        qBig.append(char(c.unicode() >> 8)).append(char(c.unicode() & 0xff));
        qLittle.append(char(c.unicode() & 0xff)).append(char(c.unicode() >> 8));
    }
    auto Holds = [&](const QByteArray& q) {
        return q.contains(sText.toUtf8()) || q.contains(qBig) || q.contains(qLittle);
    };
    // A file that cannot be opened, such as one not yet written, is no error here; the search goes
    // on with the values.
    QFile qFile(SettingsPath());
    if (qFile.open(QIODevice::ReadOnly) && Holds(qFile.readAll()))
        return true;
    QSettings qSettings(QSettings::NativeFormat, QSettings::UserScope, "Tamrel", "Orvik");
    for (const QString& sKey : qSettings.allKeys()) {
        const QVariant qValue = qSettings.value(sKey);
        // A list converts to an empty byte array, hence the second test on its joined entries. The
        // line break between entries keeps the end of one and the start of the next from forming a
        // match.
        if (Holds(qValue.toByteArray()) || Holds(qValue.toStringList().join('\n').toUtf8()))
            return true;
    }
    return false;
}

// The pack without passwords, and the passwords by computer, so that two
// instances compare regardless of the order in which their keys arrived.
QByteArray StrippedPack(const CPreferences& qPreferences, QStringList* pPasswords)
{
    // The work is done on a copy of the pack part, so the passwords stay in qPreferences.
    CDataPack qCopy(qPreferences);
    for (const QString& sKey : qCopy.GetPackKeys("Remote")) {
        const QString sPath = QString("Remote.%1.Password").arg(sKey);
        if (pPasswords)
            *pPasswords << sKey + "=" + qCopy.GetString(sPath, QString());
        // Setting a value equal to the default passed with it removes the key, so the serialized
        // bytes hold no trace that a password was there.
        qCopy.SetString(sPath, QString(), QString());
    }
    return qCopy.Serialize();
}

// Parent and child both write through this function and run the same executable, so equal
// preferences give equal bytes. A new persistent table must be added here or the round trip test
// will not notice its loss.
void WriteTable(QDataStream& s, const CPreferences& p)
{
    QStringList qPasswords;
    // The stream operator takes qPasswords by reference and reads it when its own call runs, by
    // which time StrippedPack has filled the list.
    s << StrippedPack(p, &qPasswords) << qPasswords << p.m_qUserVariableIds << p.m_qUserVariablePositions
      << p.m_qUserVariableNames << p.m_qUserVariableFormulas << p.m_qUserVariableUsedVariables;
}

// Child mode: restore in this fresh process and write what came back.
int RestoreInChild(const QString& sSecretsFile, const QString& sOutFile)
{
    // Constructing the memory store also makes it the current one, as the tests below rely on:
    // they read its secrets after Save without a call to SetCredentialStore. The switch to the
    // desktop store must therefore come after this line.
    CMemoryCredentialStore qMemory;
    if (sSecretsFile == "-") {
        SetCredentialStore(nullptr); // the desktop store
    } else {
        QFile qFile(sSecretsFile);
        if (!qFile.open(QIODevice::ReadOnly))
            return 2;
        QDataStream s(&qFile);
        s >> qMemory.m_qSecrets;
    }
    CPreferences qPreferences;
    // The secrets have to be in the store by now, since Restore fetches the passwords from the
    // current store.
    qPreferences.Restore("Tamrel", "Orvik");
    QFile qOut(sOutFile);
    if (!qOut.open(QIODevice::WriteOnly))
        return 3;
    QDataStream s(&qOut);
    WriteTable(s, qPreferences);
    return 0;
}

// Tests whatever store is current, so the caller selects the desktop store first. The environment
// variable makes this opt-in: unset or empty, the keyring is not touched and no prompt can appear.
bool DesktopStoreAnswers()
{
    if (qEnvironmentVariableIsEmpty("ORVIK_TEST_KEYRING"))
        return false;
    // A trial write is the test. Computer ids start at 1, so an entry for id 0 cannot overwrite
    // that of a real computer.
    if (!CredentialStore()->WriteSecret("Remote.0.Probe", "probe"))
        return false;
    CredentialStore()->RemoveSecret("Remote.0.Probe");
    return true;
}

} // namespace

class TestPreferences : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init before each test function and before each data row, so no test sees
    // settings saved by another.
    void init() { ClearSettings(); }

    void freshDefaults()
    {
        CPreferences p;
        QVERIFY(p.IsEmpty());
        // The defaults live in the cached members and in the default arguments, not in the pack: a
        // fresh object serializes like an empty pack.
        QCOMPARE(p.Serialize(), CDataPack().Serialize());
        QCOMPARE(p.m_nPointSize, qint64(8));
        QCOMPARE(p.m_fLineThickness, 2.0f);
        QCOMPARE(p.m_nRotationAxisVisibility, 1);
        QCOMPARE(p.m_qOutlineColor, QColor("#3399ff"));
        QCOMPARE(p.m_qSelectColor, QColor(Qt::magenta));
        QCOMPARE(p.m_nDefaultColormap, qint64(17));
        QCOMPARE(p.m_dRenderScale, 1.0);

        const QGradient* pGradient = p.GetBackgroundBrush().gradient();
        // QVERIFY leaves the function on failure, so the lines below may use the pointer, and the
        // cast to QRadialGradient relies on the type checked here.
        QVERIFY(pGradient && pGradient->type() == QGradient::RadialGradient);
        QCOMPARE(pGradient->coordinateMode(), QGradient::ObjectBoundingMode);
        const QGradientStops qStops = pGradient->stops();
        QCOMPARE(qStops.size(), 3);
        QCOMPARE(qStops[0], QGradientStop(0.0, QColor("#6992b6")));
        QCOMPARE(qStops[1], QGradientStop(0.4, QColor("#517196")));
        QCOMPARE(qStops[2], QGradientStop(0.8, QColor("#103879")));
        QCOMPARE(static_cast<const QRadialGradient*>(pGradient)->radius(), 1.0);

        QCOMPARE(p.GetViewBackgroundColor(3), QColor(Qt::white));
        QCOMPARE(p.GetViewBackgroundColor(7), QColor(Qt::white));
        QCOMPARE(p.GetViewBackgroundColor(-1), QColor(Qt::white));

        // A key set back to its default leaves nothing behind.
        p.SetInt("Display.PointSize", 9, 8);
        p.SetInt("Display.PointSize", 8, 8);
        QVERIFY(p.IsEmpty());
    }

    void rotationAxisVisibility_data()
    {
        QTest::addColumn<qint64>("nStored");
        QTest::addColumn<int>("nCached");
        // Values outside 0 to 2 come back as the default 1, so 5 and -1 both load as 1, while the
        // two ends 2 and 0 are kept.
        QTest::newRow("5") << qint64(5) << 1;
        QTest::newRow("-1") << qint64(-1) << 1;
        QTest::newRow("2") << qint64(2) << 2;
        QTest::newRow("0") << qint64(0) << 0;
    }
    void rotationAxisVisibility()
    {
        QFETCH(qint64, nStored);
        QFETCH(int, nCached);
        CPreferences p;
        p.SetInt("Display.RotationAxisVisibility", nStored, 1);
        // SetInt changes the pack; Load brings the cached member in line with it.
        p.Load();
        QCOMPARE(p.m_nRotationAxisVisibility, nCached);
    }

    void assignmentCopiesPackNotTables()
    {
        CPreferences qSource;
        qSource.SetInt("Basic.KeyPreset", 4, 0);
        qSource.SetColor("Color.BG.0", QColor(Qt::green), QColor("#6992b6"));
        // Set on the member directly and not through the pack, so the later check shows that
        // assignment carries this member over too.
        qSource.m_dRenderScale = 3.0;
        qSource.m_qUserVariableIds = QStringList{"7"};
        qSource.m_qUserVariableUsedVariables = {QStringList{"Mach"}};
        CPreferences qTarget;
        qTarget.SetInt("Display.PointSize", 3, 8);
        // The target's own point size 3 must vanish: the pack is replaced, not merged, so the read
        // below falls back to its default 8. The cached key preset is 4 with no call to Load here,
        // so assignment brings the cached members up to date itself.
        qTarget = qSource;
        QCOMPARE(qTarget.m_nKeyPreset, qint64(4));
        QCOMPARE(qTarget.GetInt("Display.PointSize", 8), qint64(8));
        QCOMPARE(qTarget.GetBackgroundBrush().gradient()->stops().first().second, QColor(Qt::green));
        QCOMPARE(qTarget.m_dRenderScale, 3.0);
        // This table does come across with the assignment.
        QCOMPARE(qTarget.m_qUserVariableUsedVariables, qSource.m_qUserVariableUsedVariables);
        QCOMPARE(GetAcceleratorText(qTarget.GetAccelerator(1, 4)), QString("Middle Mouse Button + Drag Up"));
    }

    // The texts are compared to the character, blanks included: modifiers read "Ctrl+ " and
    // "Shift+ ", a drag is joined on as " + Drag", and a modifier on its own, as in the Point
    // Information row, has no plus sign. The second column is the preset; the same action can be a
    // key in one and a mouse gesture in another, as Zoom In shows with presets 0 and 4.
    void acceleratorTexts_data()
    {
        QTest::addColumn<int>("nAction");
        QTest::addColumn<int>("nPreset");
        QTest::addColumn<QString>("sText");
        QTest::newRow("Rotate Left") << 24 << 0 << "Ctrl+ Shift+ Left";
        QTest::newRow("Reset View") << 14 << 2 << "Option + R";
        QTest::newRow("Point Information") << 15 << 1 << "Alt";
        QTest::newRow("Zoom In 0") << 1 << 0 << "+";
        QTest::newRow("Zoom Out 3") << 2 << 3 << "-";
        QTest::newRow("Panning 0") << 3 << 0 << "Shift+ Right Mouse Button + Drag";
        QTest::newRow("Zoom In 4") << 1 << 4 << "Middle Mouse Button + Drag Up";
        QTest::newRow("Zoom Box (2)") << 9 << 3 << "Ctrl+ Alt+ Left Mouse Button + Drag";
        QTest::newRow("Change Axis 2") << 5 << 2 << "Ctrl+ Left Mouse Button";
        QTest::newRow("Change Axis 4") << 5 << 4 << "O";
        QTest::newRow("Zoom To Selection") << 13 << 0 << "Shift+ F2";
        QTest::newRow("Zoom To Fit 4") << 12 << 4 << "Ctrl+ F";
        QTest::newRow("Toggle Hover") << 0 << 0 << "Space";
        QTest::newRow("Select 0") << 10 << 0 << "Left Mouse Button";
        QTest::newRow("Popup Menu 2") << 11 << 2 << "Alt+ Right Mouse Button";
        QTest::newRow("Measure Distance") << 28 << 0 << "Alt+ Left Mouse Button";
        QTest::newRow("Rotate Around Screen 3") << 16 << 3 << "Ctrl+ Left Mouse Button";
        QTest::newRow("Select In Box 1") << 7 << 1 << "Alt+ Shift+ Left Mouse Button + Drag";
        QTest::newRow("Rotate Screen X") << 17 << 0 << "7";
    }
    void acceleratorTexts()
    {
        QFETCH(int, nAction);
        QFETCH(int, nPreset);
        QFETCH(QString, sText);
        CPreferences p;
        QCOMPARE(GetAcceleratorText(p.GetAccelerator(nAction, nPreset)), sText);
    }

    void acceleratorTolerances()
    {
        CPreferences p;
        // The tolerated keys must not depend on the preset, so every preset is checked for the
        // same sets.
        for (int nPreset = 0; nPreset < CPreferences::AcceleratorPresetCount; ++nPreset) {
            for (int nAction : {6, 7, 10})
                QCOMPARE(p.GetAccelerator(nAction, nPreset).m_qToleratedKeys, QVector<int>{Qt::Key_Control});
            // QVector compares in order, so the keys must also come in this sequence. The extra
            // parentheses keep the macro from splitting its arguments at the commas inside the
            // braces.
            QCOMPARE(p.GetAccelerator(18, nPreset).m_qToleratedKeys,
                     (QVector<int>{Qt::Key_PageUp, Qt::Key_Control, Qt::Key_PageDown}));
            QVERIFY(p.GetAccelerator(3, nPreset).m_qToleratedKeys.isEmpty());
        }
        // A drag without button or modifier gets no leading plus sign, and an accelerator with
        // nothing set gives an empty text.
        QCOMPARE(GetAcceleratorText(SAccelerator(false, false, false, 2)), QString("Drag"));
        QCOMPARE(GetAcceleratorText(SAccelerator()), QString());
    }

    void fontIncrement()
    {
        CPreferences p;
        QFont qEight;
        qEight.setPointSize(8);

        // A child that inherits its font starts from its parent's new one.
        QWidget qWindow;
        qWindow.setFont(qEight);
        auto* pLabel = new QLabel("x", &qWindow);
        p.SetInt("Data.FontInc", 3, 0);
        // The window goes from 8 to 11. The label has no font of its own, so it inherits 11 before
        // its turn comes and ends at 11 + 3 = 14. Visiting children before parents would give
        // other sizes.
        p.ApplyFontIncToWidget(&qWindow, true);
        QCOMPARE(qWindow.font().pointSize(), 11);
        QCOMPARE(pLabel->font().pointSize(), 14);

        p.SetInt("Data.FontInc", -10, 0);
        // With false as second argument nothing changes, although the increment is now -10. The
        // next call applies it: 11 - 10 = 1 for the window. The label got its own size in the
        // first pass and no longer follows its parent, hence 14 - 10 = 4.
        p.ApplyFontIncToWidget(&qWindow, false);
        QCOMPARE(qWindow.font().pointSize(), 11);
        p.ApplyFontIncToWidget(&qWindow, true);
        QCOMPARE(qWindow.font().pointSize(), 1);
        QCOMPARE(pLabel->font().pointSize(), 4);

        p.SetInt("Data.FontInc", 3, 0);
        // A column with a font of its own is raised, here from 8 to 11. Column 1 has none and must
        // not be given one, so its font role stays unset.
        QTreeWidgetItem qLoose(QStringList{"a", "b"});
        qLoose.setFont(0, qEight);
        p.ApplyFontIncToTreeItem(&qLoose, true);
        QCOMPARE(qLoose.font(0).pointSize(), 11);
        QVERIFY(!qLoose.data(1, Qt::FontRole).isValid());

        QTreeWidget qTree;
        qTree.setColumnCount(2);
        // The header counts as an item too and is raised with the top-level ones.
        qTree.headerItem()->setFont(1, qEight);
        auto* pTop = new QTreeWidgetItem(&qTree);
        auto* pNested = new QTreeWidgetItem(pTop);
        pTop->setFont(1, qEight);
        pNested->setFont(0, qEight);
        p.ApplyFontIncToTree(&qTree, true);
        QCOMPARE(qTree.headerItem()->font(1).pointSize(), 11);
        QCOMPARE(pTop->font(1).pointSize(), 11);
        QCOMPARE(pNested->font(0).pointSize(), 8); // children of top-level items are not visited

        QListWidget qList;
        qList.addItem("a");
        qList.item(0)->setFont(qEight);
        p.ApplyFontIncToList(&qList, true);
        QCOMPARE(qList.item(0)->font().pointSize(), 11);

        // An item in a tree without columns must pass through without gaining font data.
        QTreeWidget qEmptyTree;
        qEmptyTree.setColumnCount(0);
        auto* pInTree = new QTreeWidgetItem(&qEmptyTree);
        p.ApplyFontIncToTreeItem(pInTree, true);
        QVERIFY(!pInTree->data(0, Qt::FontRole).isValid());
    }

    // A new id is one more than the highest in use. After 1, 2, 3, removing 3 frees it for the
    // next computer, but removing 1 leaves a gap: the highest is still 3, so the next id is 4.
    // Credential entries are named by this id.
    void remoteComputerIds()
    {
        CPreferences p;
        QCOMPARE(p.AddRemoteComputer("a", "h", 22, "u", 0, "pw", ""), qint64(1));
        QCOMPARE(p.AddRemoteComputer("b", "h", 0, "u", 1, "", "/k"), qint64(2));
        QCOMPARE(p.AddRemoteComputer("c", "h", 0, "u", 0, "pw", ""), qint64(3));
        QCOMPARE(p.GetPackKeys("Remote.2"), QStringList()); // no nested packs below a computer
        QCOMPARE(p.GetInt("Remote.2.Port", 0), qint64(0));
        QCOMPARE(p.GetString("Remote.2.KeyFile", ""), QString("/k"));
        p.RemoveRemoteComputer(3);
        QCOMPARE(p.AddRemoteComputer("d", "h", 0, "u", 0, "pw", ""), qint64(3));
        const QByteArray qBefore = p.Serialize();
        // Removing an id that does not exist must leave the pack the same to the byte.
        p.RemoveRemoteComputer(9);
        QCOMPARE(p.Serialize(), qBefore);
        p.RemoveRemoteComputer(1);
        QCOMPARE(p.AddRemoteComputer("e", "h", 0, "u", 0, "pw", ""), qint64(4));
        QCOMPARE(p.GetPackKeyIds("Remote"), (QVector<qint64>{2, 3, 4}));
    }

    void saveRestoreInFreshProcess_data()
    {
        QTest::addColumn<bool>("bDesktopStore");
        QTest::newRow("memory store") << false;
        QTest::newRow("desktop store") << true;
    }
    // Saves here, restores in a second process and compares the bytes both write. QSettings
    // objects in one process share cached data, so a restore in this process would not prove what
    // reached the disk.
    void saveRestoreInFreshProcess()
    {
        QFETCH(bool, bDesktopStore);
        CMemoryCredentialStore qMemory;
        if (bDesktopStore) {
            // Comes after the construction of qMemory, which had made itself the current store.
            // The probe that follows writes to whichever store is current.
            SetCredentialStore(nullptr);
            if (!DesktopStoreAnswers())
                QSKIP("no desktop credential store in this session");
        }
        CPreferences p;
        p.SetInt("Display.PointSize", 11, 8);
        p.SetDouble("Data.AngleLimit", 0.25, 0.5235987755982988);
        p.SetColor("Color.BG.3", QColor(Qt::red), QColor(Qt::white));
        p.SetStringList("IO.RecentFiles", {"/a/b.orvik", "/c.orvik"}, {});
        p.AddRemoteComputer("Cluster", "hpc.example", 2222, "anna", 0, s_sPassword, "");
        p.AddRemoteComputer("Box", "box", 22, "ben", 1, "", "/home/ben/.ssh/id");
        p.m_qUserVariableIds = QStringList{"1", "2", "3"};
        p.m_qUserVariableNames = QStringList{"Cp", "M2", "T0"};
        p.m_qUserVariableFormulas = QStringList{"p/q", "M*M", "T*(1+0.2*M*M)"};
        p.m_qUserVariablePositions = QStringList{"0", "1", "2"};
        // The third list is empty, so the round trip also covers a variable with no used
        // variables.
        p.m_qUserVariableUsedVariables = {QStringList{"p", "q"}, QStringList{"M"}, QStringList{}};
        p.Save("Tamrel", "Orvik");

        QVERIFY(QFile::exists(SettingsPath()));
        QVERIFY(!SettingsFileHolds(s_sPassword));
        // Even the key name must be gone from the stored pack, not just the value. Both computers
        // are covered, the one with a password and the one without.
        QVERIFY(!SettingsFileHolds("Password"));
        QCOMPARE(p.GetString("Remote.1.Password", ""), s_sPassword); // still in memory

        QTemporaryDir qDir;
        // The dash tells the child to use the desktop store; any other text is the path of a
        // secrets file.
        QString sSecrets = "-";
        if (!bDesktopStore) {
            QCOMPARE(qMemory.m_qSecrets.value("Remote.1.Password"), s_sPassword);
            // Computer 2 was added with an empty password, and an empty password makes no entry in
            // the store.
            QVERIFY(!qMemory.m_qSecrets.contains("Remote.2.Password"));
            sSecrets = qDir.filePath("secrets");
            // File and stream end with this block, which flushes and closes the file before the
            // child opens it.
            QFile qFile(sSecrets);
            QVERIFY(qFile.open(QIODevice::WriteOnly));
            QDataStream s(&qFile);
            s << qMemory.m_qSecrets;
        }
        const QString sOut = qDir.filePath("restored");
        QProcess qChild;
        qChild.setProcessChannelMode(QProcess::ForwardedChannels);
        // Starts this same executable. The child inherits XDG_CONFIG_HOME and so reads the
        // settings just saved, and with the marker variable from main it does not set up a folder
        // of its own. Program name and three arguments make the argc of 4 that main looks for.
        qChild.start(QCoreApplication::applicationFilePath(), {"--restore-child", sSecrets, sOut});
        QVERIFY(qChild.waitForFinished(60000));
        QCOMPARE(qChild.exitCode(), 0);

        QFile qResult(sOut);
        QVERIFY(qResult.open(QIODevice::ReadOnly));
        QByteArray qExpected;
        {
            QDataStream s(&qExpected, QIODevice::WriteOnly);
            WriteTable(s, p);
        }
        // Covers the passwords as well: p still has them in memory, and the child can have them
        // from the credential store alone.
        QCOMPARE(qResult.readAll(), qExpected);

        if (bDesktopStore) {
            // Removing the computer and saving must delete its entry, which also keeps the test's
            // password from staying behind in the user's keyring.
            p.RemoveRemoteComputer(1);
            p.Save("Tamrel", "Orvik");
            QString sLeft;
            QVERIFY(!CredentialStore()->ReadSecret("Remote.1.Password", sLeft));
        }
    }

    void savedStoreFollowsComputerList()
    {
        CMemoryCredentialStore qMemory;
        CPreferences p;
        p.AddRemoteComputer("a", "h", 0, "u", 0, "one", "");
        p.AddRemoteComputer("b", "h", 0, "u", 0, "two", "");
        p.Save("Tamrel", "Orvik");
        // Two computers with passwords make two entries and two writes. The unchanged second save
        // adds none, and the changed password adds one, for three in all.
        QCOMPARE(qMemory.m_qSecrets.size(), 2);
        p.Save("Tamrel", "Orvik"); // nothing changed: nothing written
        QCOMPARE(qMemory.m_nWrites, 2);
        p.SetString("Remote.2.Password", "three", "");
        p.Save("Tamrel", "Orvik");
        QCOMPARE(qMemory.m_nWrites, 3);
        QCOMPARE(qMemory.m_qSecrets.value("Remote.2.Password"), QString("three"));
        // Covers both ways an entry becomes obsolete before one save: computer 2 is removed
        // altogether, while computer 1 stays but its password is emptied.
        p.RemoveRemoteComputer(2);
        p.SetString("Remote.1.Password", "", "");
        p.SetInt("Remote.1.AuthenticationType", 1, 0);
        p.Save("Tamrel", "Orvik");
        QVERIFY(qMemory.m_qSecrets.isEmpty());
    }

    void clearTextPasswordMovesAtOnce()
    {
        CMemoryCredentialStore qMemory;
        CDataPack qOld;
        qOld.SetString("Remote.5.Name", "Old", "");
        qOld.SetString("Remote.5.Password", s_sPassword, "");
        qOld.SetInt("Display.PointSize", 12, 8);
        {
            // The block ends the settings object, so the old data is in the file before it is
            // searched and restored.
            QSettings qSettings(QSettings::NativeFormat, QSettings::UserScope, "Tamrel", "Orvik");
            qSettings.setValue("data", qOld.Serialize());
            qSettings.setValue("geometry", QByteArray("kept"));
        }
        // Proves that the search finds the password while it is there; without this the opposite
        // check after Restore could pass for the wrong reason.
        QVERIFY(SettingsFileHolds(s_sPassword));

        CPreferences p;
        p.Restore("Tamrel", "Orvik");
        QCOMPARE(p.GetString("Remote.5.Password", ""), s_sPassword);
        QCOMPARE(p.m_nPointSize, qint64(12));
        // No Save has been called: Restore itself moves the password to the store and rewrites the
        // "data" value without it.
        QCOMPARE(qMemory.m_qSecrets.value("Remote.5.Password"), s_sPassword);
        QVERIFY(!SettingsFileHolds(s_sPassword));
        QSettings qSettings(QSettings::NativeFormat, QSettings::UserScope, "Tamrel", "Orvik");
        // Entries other than "data" must survive that rewrite.
        QCOMPARE(qSettings.value("geometry").toByteArray(), QByteArray("kept"));
        CPreferences qAgain;
        QByteArray qData = qSettings.value("data").toByteArray();
        // Reads the rewritten pack directly, bypassing Restore, which would fill the password in
        // again from the store.
        QVERIFY(qAgain.Deserialize(qData, -1));
        QCOMPARE(qAgain.GetString("Remote.5.Name", ""), QString("Old"));
        QVERIFY(qAgain.GetString("Remote.5.Password", "").isEmpty());
    }

    void withoutStorePasswordsStayInMemory()
    {
        CScriptedPrompt qPrompt;
        CMemoryCredentialStore qMemory;
        // From here the store refuses writes, as a session without a usable keyring would.
        qMemory.m_bAvailable = false;
        CPreferences p;
        p.AddRemoteComputer("a", "h", 0, "u", 0, s_sPassword, "");
        p.Save("Tamrel", "Orvik");
        p.Save("Tamrel", "Orvik");
        // Two saves fail to store the password, yet the user is warned once.
        QCOMPARE(qPrompt.m_qMessages.size(), 1);
        QVERIFY(qPrompt.m_qMessages.first().startsWith("W:Credential Store:"));
        QVERIFY(!SettingsFileHolds(s_sPassword));
        QCOMPARE(p.GetString("Remote.1.Password", ""), s_sPassword);

        // A clear-text password found on restore leaves the file all the same.
        WriteClearTextPassword(s_sPassword);
        CPreferences qRestored;
        qRestored.Restore("Tamrel", "Orvik");
        QCOMPARE(qRestored.GetString("Remote.1.Password", ""), s_sPassword);
        QVERIFY(!SettingsFileHolds(s_sPassword));
        // Still one message although qRestored is another object, so the memory of having warned
        // is not kept per instance.
        QCOMPARE(qPrompt.m_qMessages.size(), 1);
    }

    void refusedStoreAskedOncePerRun()
    {
        // With no usable keyring each write may bring up the desktop's
        // keyring prompt: after one refusal no password is offered again.
        CScriptedPrompt qPrompt;
        CMemoryCredentialStore qMemory;
        qMemory.m_bAvailable = false;
        CPreferences p;
        p.AddRemoteComputer("a", "h", 0, "u", 0, "one", "");
        p.AddRemoteComputer("b", "h", 0, "u", 0, "two", "");
        p.Save("Tamrel", "Orvik");
        // Two passwords are waiting, but the refusal of the first ends the attempt for the second.
        QCOMPARE(qMemory.m_nWriteAttempts, 1); // not one per computer
        p.SetString("Remote.2.Password", "three", "");
        p.AddRemoteComputer("c", "h", 0, "u", 0, "four", "");
        p.Save("Tamrel", "Orvik");
        p.Save("Tamrel", "Orvik");
        // Neither a changed password nor a new computer leads to another attempt, and the new
        // password remains readable in memory.
        QCOMPARE(qMemory.m_nWriteAttempts, 1);
        QCOMPARE(p.GetString("Remote.3.Password", ""), QString("four"));
        QVERIFY(!SettingsFileHolds("four") && !SettingsFileHolds("three"));

        // Nor is a clear-text password that a restore finds in the same run.
        WriteClearTextPassword(s_sPassword);
        CPreferences qRestored;
        qRestored.Restore("Tamrel", "Orvik");
        QCOMPARE(qMemory.m_nWriteAttempts, 1);
        QCOMPARE(qRestored.GetString("Remote.1.Password", ""), s_sPassword);
        QVERIFY(!SettingsFileHolds(s_sPassword));

        // A store that answers (in a later run) gets every password that was
        // held back, none counted as kept before.
        qMemory.m_bAvailable = true;
        // Setting the store again, even the same object, makes passwords be offered once more. The
        // saves made while it refused must not have marked any password as stored, so all three
        // arrive now: "one", "three" and "four".
        SetCredentialStore(&qMemory);
        p.Save("Tamrel", "Orvik");
        QCOMPARE(qMemory.m_qSecrets.size(), 3);
        QCOMPARE(qMemory.m_qSecrets.value("Remote.2.Password"), QString("three"));
    }

    void usedVariablesRebuilt()
    {
        {
            QSettings qSettings(QSettings::NativeFormat, QSettings::UserScope, "Tamrel", "Orvik");
            qSettings.setValue("variable/id", QStringList{"a", "b", "c"});
            // Three ids but a list for the first alone: Restore must supply empty lists for the
            // other two, so that the table has one per id.
            qSettings.setValue("variable/usedvar0", QStringList{"x", "y"});
        }
        CMemoryCredentialStore qMemory;
        CPreferences p;
        p.Restore("Tamrel", "Orvik");
        QCOMPARE(p.m_qUserVariableUsedVariables,
                 (QVector<QStringList>{QStringList{"x", "y"}, QStringList{}, QStringList{}}));
        QVERIFY(p.IsEmpty()); // no "data": the pack stays as it was
        p.Save("Tamrel", "Orvik");
        QSettings qSettings(QSettings::NativeFormat, QSettings::UserScope, "Tamrel", "Orvik");
        // Save writes a key for every variable, the empty lists included.
        for (int i = 0; i < 3; ++i)
            QVERIFY(qSettings.contains(QString("variable/usedvar%1").arg(i)));
    }

    // A stored formula variable replaces the entry of its name; a table read
    // with lists of different lengths is made whole before an entry is
    // added, and what Save writes reads back the same.
    void storedVariables()
    {
        {
            QSettings qSettings(QSettings::NativeFormat, QSettings::UserScope, "Tamrel", "Orvik");
            qSettings.setValue("variable/id", QStringList{"old"});
            // Two names against one id and no formulas or positions, so the lists have to be
            // padded before an index means the same variable in each.
            qSettings.setValue("variable/name", QStringList{"Old", "Orphan"});
        }
        CMemoryCredentialStore qMemory;
        CPreferences p;
        p.Restore("Tamrel", "Orvik");
        p.StoreVariable("TwoP", "2 * <P[Q]>", 1, {"P[Q]"});
        p.StoreVariable("Half", "<R> / 2", 2, {"R"});
        // The name TwoP already stands at index 2, so this call changes the formula there and Half
        // stays at index 3. New entries take their name as id; the gaps of Old and Orphan are
        // filled with empty strings.
        p.StoreVariable("TwoP", "2.5 * <P[Q]>", 1, {"P[Q]"});
        QCOMPARE(p.m_qUserVariableNames, (QStringList{"Old", "Orphan", "TwoP", "Half"}));
        QCOMPARE(p.m_qUserVariableIds, (QStringList{"old", QString(), "TwoP", "Half"}));
        QCOMPARE(p.m_qUserVariableFormulas, (QStringList{QString(), QString(), "2.5 * <P[Q]>", "<R> / 2"}));
        QCOMPARE(p.m_qUserVariablePositions, (QStringList{QString(), QString(), "1", "2"}));
        QCOMPARE(p.FindStoredVariable("Half"), 3);
        p.Save("Tamrel", "Orvik");
        CPreferences qRead;
        qRead.Restore("Tamrel", "Orvik");
        // QString treats null and empty as equal, so the padded entries match whichever of the two
        // the settings file gives back.
        QCOMPARE(qRead.m_qUserVariableNames, p.m_qUserVariableNames);
        QCOMPARE(qRead.m_qUserVariableFormulas, p.m_qUserVariableFormulas);
        QCOMPARE(qRead.m_qUserVariablePositions, p.m_qUserVariablePositions);
        QCOMPARE(qRead.m_qUserVariableUsedVariables,
                 (QVector<QStringList>{{}, {}, {"P[Q]"}, {"R"}}));
    }
};

int main(int argc, char* argv[])
{
    // The settings store goes to a folder of this run, never the real home;
    // a child process inherits it.
    QScopedPointer<QTemporaryDir> pConfig;
    // Must run before the first QSettings object, since Qt works out the settings folder once and
    // keeps it. A child finds the variable set and stays with its parent's folder. The temporary
    // folder is deleted when main returns.
    if (qEnvironmentVariableIsEmpty("ORVIK_PREFERENCES_CHILD")) {
        pConfig.reset(new QTemporaryDir);
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(pConfig->path()));
        qputenv("ORVIK_PREFERENCES_CHILD", "1");
    }
    QApplication qApplication(argc, argv);
    // Checked before QTest::qExec, which would reject the option as unknown, and after
    // QApplication, which removes the arguments it handles itself from argc and argv.
    if (argc == 4 && QByteArray(argv[1]) == "--restore-child")
        return RestoreInChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    TestPreferences qTest;
    return QTest::qExec(&qTest, argc, argv);
}

#include "tst_preferences.moc"
