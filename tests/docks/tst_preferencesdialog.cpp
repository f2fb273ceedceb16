// The preferences dialog: how fields show and store values, colours and
// bindings, when the working copy reaches the global preferences and the
// settings file, the module pages, and the remote computer page with its
// passwords kept out of the settings file.

#include "core/preferences.h"
#include "docks/preferencesdialog.h"
#include "support/memorycredentialstore.h"
#include "support/scriptedprompt.h"
#include "support/testmodule.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// The path comes from QSettings itself, so it follows the redirection made in initTestCase and
// points to the file that Save and Restore use for the same pair of names.
QString SettingsFile()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, "Tamrel", "Orvik").fileName();
}

// A file that is absent or cannot be opened reads as empty bytes. A test that looks for the
// absence of something must therefore first check that the result is not empty, as remoteComputers
// does.
QByteArray SettingsBytes()
{
    QFile qFile(SettingsFile());
    return qFile.open(QIODevice::ReadOnly) ? qFile.readAll() : QByteArray();
}

// Matches both the object name and the widget type, and gives null when no child fits. Callers
// dereference the result at once, so the names used here must stay equal to the object names set
// in the dialog.
template <class T> T* Find(CPreferencesDialog& q, const char* szName)
{
    return q.findChild<T*>(szName);
}

// Each row becomes one string with its cells joined by '|'. A cell without an item counts as empty
// text, so the number of separators stays the same and columns cannot shift unnoticed.
QStringList TableRows(QTableWidget* pTable)
{
    QStringList qRows;
    for (int r = 0; r < pTable->rowCount(); ++r) {
        QStringList qCells;
        for (int c = 0; c < pTable->columnCount(); ++c)
            qCells << (pTable->item(r, c) ? pTable->item(r, c)->text() : QString());
        qRows << qCells.join('|');
    }
    return qRows;
}

// Plays the user in the remote-computer form: fills it and presses OK.
std::function<int(QDialog&)> FillComputer(const QStringList& qValues)
{
    // The values are name, host, port, user, connection type index, password and key file, in that
    // order. They are captured by copy because the runner is called later, when the caller's
    // temporary list is gone. Type 0 shows in the table as "Password" and type 1 as "Key File".
    return [qValues](QDialog& q) {
        q.findChild<QLineEdit*>("m_pComputerNameE")->setText(qValues[0]);
        q.findChild<QLineEdit*>("m_pHostE")->setText(qValues[1]);
        q.findChild<QSpinBox*>("m_pPortE")->setValue(qValues[2].toInt());
        q.findChild<QLineEdit*>("m_pUserE")->setText(qValues[3]);
        q.findChild<QComboBox*>("m_pConnectionTypeCB")->setCurrentIndex(qValues[4].toInt());
        q.findChild<QLineEdit*>("m_pPasswordE")->setText(qValues[5]);
        q.findChild<QLineEdit*>("m_pKeyFileE")->setText(qValues[6]);
        // The click goes through the form's own OK handling, and the result read afterwards tells
        // the caller whether the form was accepted.
        q.findChild<QPushButton*>("m_pOKB")->click();
        return q.result();
    };
}
} // namespace

// Every test starts from default global preferences, a new in-memory credential store and no
// settings file. Inside a test the dialog edits a working copy, reached through GetPreferences(),
// while CPreferences::Instance() shows what has been committed.
class TestPreferencesDialog : public QObject
{
    Q_OBJECT

    QTemporaryDir m_qDir;
    // Created in init and deleted in cleanup, once per test. Nothing passes it to the dialog
    // explicitly, yet remoteComputers finds the saved password in it, so constructing it is what
    // puts it into use.
    CMemoryCredentialStore* m_pStore = nullptr;

private slots:
    // setPath affects only QSettings objects created afterwards, so this has to run before the
    // first test touches the settings. The temporary directory lives as long as the test object.
    void initTestCase() { QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_qDir.path()); }
    void init()
    {
        m_pStore = new CMemoryCredentialStore;
        // The global preferences outlive the single test, so they are overwritten with a default
        // object. Otherwise values set by one test would decide what the next dialog shows.
        CPreferences::Instance() = CPreferences();
        QFile::remove(SettingsFile());
    }
    // Runs after a failed test too, since a failing QCOMPARE only returns from the test function.
    // The preferences are reset while the store still exists, and the pointer gets a new value in
    // the next init.
    void cleanup()
    {
        CPreferences::Instance() = CPreferences();
        delete m_pStore;
    }

    void fieldConversions()
    {
        CPreferences::Instance().SetInt("Data.MemoryLimitByte", 1610612736, 0); // 1.5 GB
        CPreferences::Instance().SetDouble("Basic.MouseSensitivity", 0.06, 0.06);
        CPreferencesDialog q;
        auto* pLimit = Find<QSpinBox>(q, "m_pMemoryLimitE");
        QCOMPARE(pLimit->value(), 1);
        // The field counts whole gigabytes, so 1.5 GB shows as 1. The working copy follows the
        // shown value although nobody has edited it: 1 * 1073741824 bytes.
        QCOMPARE(q.GetPreferences().GetInt("Data.MemoryLimitByte", 0), qint64(1073741824));
        QVERIFY(!Find<QLabel>(q, "m_pMemoryWarn")->isHidden());
        // Zero stands for no limit. It is shown as a word, and the warning that goes with a set
        // limit disappears.
        pLimit->setValue(0);
        QCOMPARE(pLimit->text(), QString("Unlimited"));
        QVERIFY(Find<QLabel>(q, "m_pMemoryWarn")->isHidden());
        pLimit->setValue(100);
        QCOMPARE(q.GetPreferences().GetInt("Data.MemoryLimitByte", 0), qint64(107374182400));

        // Sizes are given with two significant digits: 1.5 stays 1.5, 12.34 becomes 12, and 123.4
        // needs an exponent and becomes 1.2e+02.
        QCOMPARE(FormatMemorySize(1610612736), QString("1.5 GB"));
        QCOMPARE(FormatMemorySize(qint64(12.34 * 1073741824.0)), QString("12 GB"));
        QCOMPARE(FormatMemorySize(qint64(123.4 * 1073741824.0)), QString("1.2e+02 GB"));

        auto* pMouse = Find<QSpinBox>(q, "m_pMouseSensitivityE");
        // The field shows hundredths of the stored factor: 0.06 reads as 6, and typing 150 stores
        // 1.5.
        QCOMPARE(pMouse->value(), 6);
        pMouse->setValue(150);
        QCOMPARE(q.GetPreferences().GetDouble("Basic.MouseSensitivity", 0.0), 1.5);

        // The keyboard field stores on finished editing, and only a new value.
        auto* pKeyboard = Find<QSpinBox>(q, "m_pKeyboardSensitivityE");
        QCOMPARE(pKeyboard->value(), 10);
        // Stepping changes the field from 10 to 11, but the working copy keeps 0.1 until
        // editingFinished. The signal is emitted by hand because no focus change or Return key
        // occurs here.
        pKeyboard->stepUp();
        QCOMPARE(q.GetPreferences().m_dKeyboardSensitivity, 0.1);
        emit pKeyboard->editingFinished();
        QCOMPARE(q.GetPreferences().GetDouble("Basic.KeyboardSensitivity", 0.0), 0.11);
        // The serialized copy is compared as a whole, so a second editingFinished with the field
        // still at 11 may not alter any stored key, not just this one.
        CPreferences qBefore = q.GetPreferences();
        emit pKeyboard->editingFinished();
        QCOMPARE(q.GetPreferences().Serialize(), qBefore.Serialize());
    }

    void coloursAndReset()
    {
        CScriptedPrompt qPrompt;
        CPreferences::Instance().SetColor("Color.AxesColor", QColor("#00ff00"), QColor(Qt::red));
        CPreferencesDialog q;
        QCOMPARE(Find<QPushButton>(q, "m_pAxesColorB")->styleSheet(), QString("background-color: #00ff00"));
        // No colour has been queued in the scripted prompt yet, so the chooser acts as cancelled
        // and the stored green must remain.
        Find<QPushButton>(q, "m_pAxesColorB")->click(); // cancelled
        QCOMPARE(q.GetPreferences().GetColor("Color.AxesColor", QColor()), QColor("#00ff00"));
        // The default colour removes the key.
        qPrompt.m_qColors << QColor(Qt::red) << QColor("#123456") << QColor("#abcdef");
        Find<QPushButton>(q, "m_pAxesColorB")->click();
        // Blue as the fallback tells two cases apart: a stored red would come back as red, while a
        // removed key gives blue. The field read on the next line still holds the red that is in
        // effect.
        QCOMPARE(q.GetPreferences().GetColor("Color.AxesColor", QColor(Qt::blue)), QColor(Qt::blue));
        QCOMPARE(q.GetPreferences().m_qAxesColor, QColor(Qt::red));
        // The queued colours are used in the order of the clicks: red went to the axes, #123456
        // goes to the highlight and #abcdef to the second background.
        Find<QPushButton>(q, "m_pHighlightColorB")->click();
        Find<QPushButton>(q, "m_pBGColorB2")->click();
        QCOMPARE(Find<QPushButton>(q, "m_pBGColorB2")->styleSheet(), QString("background-color: #abcdef"));
        Find<QSpinBox>(q, "m_pPointSizeE")->setValue(12);

        // The reset covers colours only. The point size of 12 set just before must survive it, and
        // the global preferences keep their green axes because nothing has been applied.
        Find<QPushButton>(q, "m_pResetColorsB")->click();
        QCOMPARE(Find<QPushButton>(q, "m_pHighlightColorB")->styleSheet(), QString("background-color: #ffffff"));
        // The expected colour is taken from a default preferences object, where index 1 belongs to
        // the button numbered 2.
        QCOMPARE(Find<QPushButton>(q, "m_pBGColorB2")->styleSheet(),
                 QString("background-color: %1").arg(CPreferences().GetViewBackgroundColor(1).name()));
        QCOMPARE(q.GetPreferences().GetInt("Display.PointSize", 8), qint64(12));
        QCOMPARE(CPreferences::Instance().GetColor("Color.AxesColor", QColor()), QColor("#00ff00")); // not applied
    }

    void highlightBoxesExcludeEachOther()
    {
        CPreferencesDialog q;
        auto* pWire = Find<QCheckBox>(q, "m_pHighlightSelectInAnalyze");
        auto* pOutline = Find<QCheckBox>(q, "m_pHighlightSelectOutline");
        // click() toggles the box and emits the same signals as a user's press, so the handlers
        // that keep the two boxes apart take part.
        pOutline->click();
        QCOMPARE(q.GetPreferences().GetBool("Display.HighlightSelectOutline", false), true);
        pWire->click();
        QVERIFY(pWire->isChecked());
        QVERIFY(!pOutline->isChecked());
        QCOMPARE(q.GetPreferences().GetBool("Display.HighlightSelectOutline", false), false);
        // With false as the fallback, the key alone cannot show whether false was stored or the
        // key was removed. The field is checked as well, so both views of the setting must agree.
        QCOMPARE(q.GetPreferences().m_bHighlightSelectOutline, false);
        pWire->click(); // unchecking leaves the other alone
        QVERIFY(!pOutline->isChecked());
        QCOMPARE(q.GetPreferences().m_bHighlightSelectInAnalyze, false);
    }

    void bindingPresets()
    {
        CPreferences::Instance().SetInt("Basic.KeyPreset", 7, 0);
        CPreferences::Instance().Load();
        CPreferencesDialog q;
        auto* pPreset = Find<QComboBox>(q, "m_pAcceleratorKeysE");
        auto* pTable = Find<QTableWidget>(q, "m_pAcceleratorKeysTable");
        QCOMPARE(pPreset->currentIndex(), 0); // outside the presets: shown and used as the first
        QCOMPARE(pTable->rowCount(), 30);
        QCOMPARE(pTable->item(0, 1)->text(), GetAcceleratorText(CPreferences::Instance().GetAccelerator(0, 0)));
        // activated is emitted by hand because setCurrentIndex does not send it; Qt reserves that
        // signal for a choice made by the user.
        emit pPreset->activated(2);
        QCOMPARE(q.GetPreferences().GetInt("Basic.KeyPreset", -1), qint64(2));
        // After the switch all 30 rows must show the bindings of preset 2, so a row left over from
        // the former preset would be caught.
        for (int i = 0; i < 30; ++i)
            QCOMPARE(pTable->item(i, 1)->text(), GetAcceleratorText(CPreferences::Instance().GetAccelerator(i, 2)));
        // The first preset is the default, so choosing it removes the key and the fallback of -1
        // comes back.
        emit pPreset->activated(0);
        QCOMPARE(q.GetPreferences().GetInt("Basic.KeyPreset", -1), qint64(-1));
    }

    // A stored choice outside its box's list, or a negative memory limit,
    // shows the default, and Apply saves the default (never -1 or the value
    // the field does not show).
    void outOfRangeStoredValues_data()
    {
        QTest::addColumn<QString>("sKey");
        QTest::addColumn<qint64>("nStored");
        QTest::addColumn<QString>("sField");
        QTest::addColumn<qint64>("nDefault");
        QTest::addRow("theme 7") << "GUI.Theme" << qint64(7) << "m_pThemeCB" << qint64(0);
        QTest::addRow("theme -1") << "GUI.Theme" << qint64(-1) << "m_pThemeCB" << qint64(0);
        QTest::addRow("phantom detail 4") << "Kovra.PhantomDetail" << qint64(4) << "m_pPhantomDetailLevelCB" << qint64(0);
        QTest::addRow("phantom detail -3") << "Kovra.PhantomDetail" << qint64(-3) << "m_pPhantomDetailLevelCB"
                                           << qint64(0);
        // The default is index 17 here, so falling back to the first entry of the list would not
        // be enough.
        QTest::addRow("colormap 999") << "Display.DefaultColormap" << qint64(999) << "m_pDefaultColormapCB"
                                      << qint64(17);
        // The cast on -5 makes the product 64 bits wide. The result, -5368709120, does not fit
        // into 32 bits.
        QTest::addRow("memory -5 GB") << "Data.MemoryLimitByte" << qint64(-5) * 1073741824 << "m_pMemoryLimitE"
                                      << qint64(0);
    }
    void outOfRangeStoredValues()
    {
        QFETCH(QString, sKey);
        QFETCH(qint64, nStored);
        QFETCH(QString, sField);
        QFETCH(qint64, nDefault);
        // The stored value differs from the default in every row, so the key really exists when
        // the dialog opens.
        CPreferences::Instance().SetInt(sKey, nStored, nDefault);
        CPreferences::Instance().Load();
        CPreferencesDialog q;
        // The lookup doubles as the switch between the two kinds of row: the memory limit is a
        // spin box, so asking for a combo box of that name gives null and leads to the other
        // branch.
        if (auto* pBox = q.findChild<QComboBox*>(sField)) {
            QCOMPARE(qint64(pBox->currentIndex()), nDefault);
        } else {
            auto* pLimit = Find<QSpinBox>(q, "m_pMemoryLimitE");
            QCOMPARE(pLimit->text(), QString("Unlimited"));
            QVERIFY(Find<QLabel>(q, "m_pMemoryWarn")->isHidden());
        }
        // Applied without touching the field, so what gets saved is what the dialog made of the
        // bad value on its own.
        Find<QPushButton>(q, "m_pApplyB")->click();
        // Stored as the default, which removes the key.
        QCOMPARE(CPreferences::Instance().GetInt(sKey, -12345), qint64(-12345));
    }

    void commitRules()
    {
        // Saving first puts a file in place, so the comparison after Cancel is made against real
        // content and not against a missing file.
        CPreferences::Instance().Save("Tamrel", "Orvik");
        const QByteArray qFileBefore = SettingsBytes();
        const QByteArray qGlobalBefore = CPreferences::Instance().Serialize();
        {
            // Edits followed by Cancel must leave the global preferences and the file byte for
            // byte as they were. The comparisons come after the block, so they also cover whatever
            // the dialog does while being destroyed.
            CPreferencesDialog q;
            Find<QSpinBox>(q, "m_pPointSizeE")->setValue(3);
            Find<QComboBox>(q, "m_pThemeCB")->setCurrentIndex(2);
            Find<QDoubleSpinBox>(q, "m_pLineThicknessE")->setValue(4.5); // no GL context: stored only
            Find<QPushButton>(q, "m_pCancelB")->click();
        }
        QCOMPARE(CPreferences::Instance().Serialize(), qGlobalBefore);
        QCOMPARE(SettingsBytes(), qFileBefore);
        {
            CPreferencesDialog q;
            Find<QSpinBox>(q, "m_pPointSizeE")->setValue(3);
            Find<QPushButton>(q, "m_pApplyB")->click();
            // This edit comes after Apply and is dropped by Cancel, while the point size applied
            // before stays. Cancel therefore gives up only what has changed since the last Apply.
            Find<QSpinBox>(q, "m_pZoomSensitivityE")->setValue(77);
            Find<QPushButton>(q, "m_pCancelB")->click();
        }
        QCOMPARE(CPreferences::Instance().m_nPointSize, qint64(3));
        QCOMPARE(CPreferences::Instance().GetInt("Basic.ZoomSensitivity", 50), qint64(50));
        // A separate object reads the settings file, which shows that Apply wrote the 3 to disk
        // and did not just change the global object in memory. A lost value would give the
        // fallback of 8.
        CPreferences qRestored;
        qRestored.Restore("Tamrel", "Orvik");
        QCOMPARE(qRestored.GetInt("Display.PointSize", 8), qint64(3));
    }

    void modulePages()
    {
        CTestModule qModule(0, "Kovra");
        qModule.m_bPreferencesPage = true;
        CTestModule qGone(3, "Grusk");
        qGone.m_bPreferencesPage = true;
        // The registry holds plain pointers to these local objects, so both have to be taken out
        // again before the function ends.
        CModuleInterface::GetModuleList() << &qModule << &qGone;
        {
            CPreferencesDialog q;
            auto* pList = Find<QListWidget>(q, "m_pListWidget");
            // Four built-in pages come first and the module pages follow in the order of the
            // registry, which puts Kovra at row 4. With one module fewer the count is 5, as
            // checked further down.
            QCOMPARE(pList->count(), 6);
            QCOMPARE(pList->item(4)->text(), QString("Kovra"));
            pList->setCurrentRow(4);
            QCOMPARE(Find<QWidget>(q, "m_pStack")->findChildren<QWidget*>("TestModulePage").size(), 2);
            // A module gone from the registry is skipped; a page that fails
            // validation commits nothing.
            CModuleInterface::GetModuleList().removeAll(&qGone);
            // The remaining module refuses its page, so OK stops after validation: no apply call
            // is recorded and the point size stays at its default of 8 in the global preferences.
            qModule.m_bPageValid = false;
            Find<QSpinBox>(q, "m_pPointSizeE")->setValue(5);
            Find<QPushButton>(q, "m_pOKB")->click();
            QCOMPARE(CPreferences::Instance().m_nPointSize, qint64(8));
            QCOMPARE(qModule.m_qPageCalls, QStringList{"validate:TestModulePage"});
        }
        {
            qModule.m_bPageValid = true;
            qModule.m_qPageCalls.clear();
            CPreferencesDialog q;
            QCOMPARE(Find<QListWidget>(q, "m_pListWidget")->count(), 5);
            Find<QPushButton>(q, "m_pApplyB")->click();
            // The recorded calls fix the order: a page is validated before it is applied.
            QCOMPARE(qModule.m_qPageCalls, (QStringList{"validate:TestModulePage", "apply:TestModulePage"}));
            // What the page's apply step sets reaches the global preferences with the same press
            // of Apply.
            QVERIFY(CPreferences::Instance().GetBool("Test.Applied", false));
        }
        CModuleInterface::GetModuleList().removeAll(&qModule);
    }

    void remoteComputers()
    {
        CScriptedPrompt qPrompt;
        const QString sPassword = "Pw-7f3a!x";
        {
            CPreferencesDialog q;
            auto* pTable = Find<QTableWidget>(q, "m_pRemoteComputerTable");
            // One runner is used up by each press of Add, so the three forms are filled in this
            // order and the computers get the ids 1, 2 and 3.
            qPrompt.m_qDialogRunners << FillComputer({"alpha", "alpha.lan", "0", "ann", "0", sPassword, ""})
                                     << FillComputer({"beta", "10.0.0.2", "2222", "bob", "1", "", "/k/id"})
                                     << FillComputer({"gamma", "g", "22", "gil", "0", "other", ""});
            for (int i = 0; i < 3; ++i)
                Find<QPushButton>(q, "m_pAddComputerB")->click();
            QCOMPARE(TableRows(pTable), (QStringList{"alpha|alpha.lan|0|ann|Password", "beta|10.0.0.2|2222|bob|Key File",
                                                     "gamma|g|22|gil|Password"}));
            QCOMPARE(q.GetPreferences().GetInt("Remote.1.Port", -1), qint64(-1)); // port 0: no entry

            // Editing keeps the id and the row; the form shows the stored values.
            QString sShownPassword;
            qPrompt.m_qDialogRunners << [&sShownPassword](QDialog& qForm) {
                sShownPassword = qForm.findChild<QLineEdit*>("m_pPasswordE")->text();
                qForm.findChild<QLineEdit*>("m_pHostE")->setText("beta.lan");
                qForm.findChild<QPushButton*>("m_pOKB")->click();
                return qForm.result();
            };
            // Any cell of the row may be activated; column 3 of row 1 opens the form for beta.
            // Beta uses a key file, so its password field must come up empty.
            emit pTable->itemActivated(pTable->item(1, 3));
            QCOMPARE(TableRows(pTable)[1], QString("beta|beta.lan|2222|bob|Key File"));
            QCOMPARE(q.GetPreferences().GetPackKeyIds("Remote"), (QVector<qint64>{1, 2, 3}));
            QCOMPARE(sShownPassword, QString());

            // Two cells of one row and one of another: both computers go once.
            pTable->item(0, 0)->setSelected(true);
            pTable->item(0, 2)->setSelected(true);
            pTable->item(2, 4)->setSelected(true);
            Find<QPushButton>(q, "m_pRemoveComputerB")->click();
            QCOMPARE(TableRows(pTable), QStringList{"beta|beta.lan|2222|bob|Key File"});
            qPrompt.m_qDialogRunners << FillComputer({"alpha", "alpha.lan", "0", "ann", "0", sPassword, ""});
            Find<QPushButton>(q, "m_pAddComputerB")->click();
            // With 1 and 3 removed only 2 is left, and the new computer gets 3, not the free 1.
            QCOMPARE(q.GetPreferences().GetPackKeyIds("Remote"), (QVector<qint64>{2, 3}));
            QCOMPARE(CPreferences::Instance().GetPackKeyIds("Remote"), QVector<qint64>()); // not applied yet
            Find<QPushButton>(q, "m_pOKB")->click();
        }
        QCOMPARE(CPreferences::Instance().GetString("Remote.3.Password", QString()), sPassword);
        const QByteArray qFile = SettingsBytes();
        // Needed before the searches below, since empty bytes would pass them all.
        QVERIFY(!qFile.isEmpty());
        QVERIFY(!qFile.contains(sPassword.toUtf8()));
        // Text may also be stored as UTF-16, so that form is searched for too. Each code unit
        // takes two bytes: 9 characters give 18 bytes.
        QVERIFY(!qFile.contains(QByteArray(reinterpret_cast<const char*>(sPassword.utf16()), sPassword.size() * 2)));
        QSettings qSettings(QSettings::NativeFormat, QSettings::UserScope, "Tamrel", "Orvik");
        // The settings file escapes some bytes of a binary value, which could hide a match in the
        // raw file. Reading the value through QSettings undoes the escaping before the search is
        // repeated.
        QVERIFY(!qSettings.value("data").toByteArray().contains(sPassword.toUtf8()));
        QVERIFY(!qSettings.value("data").toByteArray().contains(
            QByteArray(reinterpret_cast<const char*>(sPassword.utf16()), sPassword.size() * 2)));
        // Exactly one secret is stored. Gamma's password never gets there because gamma was
        // removed before OK, and beta has none.
        QCOMPARE(m_pStore->m_qSecrets.values(), QStringList{sPassword});

        // A restart finds the password again through the credential store.
        CPreferences qRestarted;
        qRestarted.Restore("Tamrel", "Orvik");
        QCOMPARE(qRestarted.GetString("Remote.3.Password", QString()), sPassword);
    }
};

QTEST_MAIN(TestPreferencesDialog)
#include "tst_preferencesdialog.moc"
