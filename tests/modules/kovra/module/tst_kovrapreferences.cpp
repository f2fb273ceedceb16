// The Kovra preferences: the page as a fresh user sees it, what applying it
// stores, the prefix table's rows and the path-prefix translation in both
// directions, also over a hand-edited store.
#include "core/datapack.h"
#include "core/preferences.h"
#include "modules/kovra/simulation/kovraitem.h"
#include "modules/kovra/module/kovramodule.h"
#include "modules/kovra/module/kovrapreferenceswidget.h"
#include "support/scriptedprompt.h"

#include <QApplication>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

#include <memory>

namespace {

// The page tests build a preferences page from a data pack, drive its widgets as a user would,
// apply it and read the pack back through CKovraModule's static getters. This struct carries the
// page and its widgets, found by object name, from MakePage to those tests. The translation tests
// take no pack: they write the list into the CPreferences singleton, which the translators read,
// so init() empties it before each test function and data row.
struct SKovraPage
{
    // Owns the page. The pointers below are its children and dangle once it is destroyed, so keep
    // the struct alive while using them.
    std::unique_ptr<QWidget> pPage;
    QLineEdit* pExec = nullptr;
    QCheckBox* pSplit = nullptr;
    QTableWidget* pTable = nullptr;
    QPushButton* pAdd = nullptr;
    QPushButton* pRemove = nullptr;
    QPushButton* pBrowse = nullptr;
};

// findChild matches both type and object name and returns null when nothing fits, so a renamed
// widget shows up as a null member; freshPageAndSplitKey() checks for that.
SKovraPage MakePage(CKovraModule& qModule, CDataPack* pPack)
{
    SKovraPage s;
    s.pPage.reset(qModule.CreatePreferencesPage(pPack));
    s.pExec = s.pPage->findChild<QLineEdit*>("m_pKovraE");
    s.pSplit = s.pPage->findChild<QCheckBox*>("m_pSeperateInputCB");
    s.pTable = s.pPage->findChild<QTableWidget*>("m_pPrefixTable");
    s.pAdd = s.pPage->findChild<QPushButton*>("m_pAddPrefixB");
    s.pRemove = s.pPage->findChild<QPushButton*>("m_pRemovePrefixB");
    s.pBrowse = s.pPage->findChild<QPushButton*>("m_pKovraB");
    return s;
}

// Whether the pack stores the key (a default of either kind would show).
bool HasBoolKey(const CDataPack& qPack, const QString& sKey)
{
    // An absent key gives back each default, true and then false, which differ; a stored value
    // gives the same answer twice, even when it is false.
    return qPack.GetBool(sKey, true) == qPack.GetBool(sKey, false);
}
bool HasStringKey(const CDataPack& qPack, const QString& sKey)
{
    return qPack.GetString(sKey, "<none>") != "<none>";
}

// The table's rows as "remote|local".
QStringList Rows(const QTableWidget* pTable)
{
    QStringList q;
    // item() is null for a cell that was never given an item, so both cells of every row must have
    // one.
    for (int r = 0; r < pTable->rowCount(); ++r)
        q << pTable->item(r, 0)->text() + "|" + pTable->item(r, 1)->text();
    return q;
}

} // namespace

class TestKovraPreferences : public QObject
{
    Q_OBJECT

private:
    CKovraModule m_qModule;

private slots:
    void init() { CPreferences::Instance().SetStringList("KOVRA.PrefixTranslationList", {}, {}); }

    void freshPageAndSplitKey()
    {
        CDataPack qPack;
        SKovraPage s = MakePage(m_qModule, &qPack);
        QVERIFY(s.pExec && s.pSplit && s.pTable && s.pAdd && s.pRemove && s.pBrowse);
        QVERIFY(m_qModule.HasPreferencesPage());
        // Without a parent the page belongs to the caller, which is why SKovraPage may delete it.
        QVERIFY(s.pPage->parent() == nullptr);
        QCOMPARE(s.pExec->text(), QString());
        QCOMPARE(s.pExec->placeholderText(), QString("Not Set"));
        QVERIFY(s.pSplit->isChecked());
        QCOMPARE(s.pSplit->text(), QString("Write seperate input file for geometry section and solver section"));
        QCOMPARE(s.pTable->rowCount(), 0);
        QCOMPARE(s.pTable->horizontalHeaderItem(0)->text(), QString("Remote Prefix"));
        QCOMPARE(s.pTable->horizontalHeaderItem(1)->text(), QString("Local Prefix"));

        // Unchecked differs from the default of true, so the key is stored; checking the box again
        // must remove the key, not store true.
        s.pSplit->setChecked(false);
        QVERIFY(m_qModule.ValidatePreferencesPage(s.pPage.get()));
        m_qModule.ApplyPreferencesPage(&qPack, s.pPage.get());
        QVERIFY(HasBoolKey(qPack, "KOVRA.IsSplitInputFile"));
        QVERIFY(!CKovraModule::IsSplitInputFile(&qPack));
        QVERIFY(!HasStringKey(qPack, "Kovra.DefaultKovraExec"));
        s.pSplit->setChecked(true);
        m_qModule.ApplyPreferencesPage(&qPack, s.pPage.get());
        QVERIFY(!HasBoolKey(qPack, "KOVRA.IsSplitInputFile"));
        QVERIFY(CKovraModule::IsSplitInputFile(&qPack));
        QVERIFY(!m_qModule.ValidatePreferencesPage(nullptr));
        // No check follows: returning without touching the null page is the whole test.
        m_qModule.ApplyPreferencesPage(&qPack, nullptr);
    }

    // The browse button fills the field through the prompt; a cancelled
    // dialog keeps the text. The executable is stored untrimmed.
    void executableField()
    {
        CDataPack qPack;
        CKovraModule::SetDefaultKovraExec("/opt/kovra/bin/kovra", &qPack);
        SKovraPage s = MakePage(m_qModule, &qPack);
        QCOMPARE(s.pExec->text(), QString("/opt/kovra/bin/kovra"));
        CScriptedPrompt qPrompt;
        // One file is queued for two clicks: the first takes it, the second finds none and counts
        // as cancelled.
        qPrompt.m_qFiles << "/usr/local/bin/kovra 2";
        s.pBrowse->click();
        QCOMPARE(s.pExec->text(), QString("/usr/local/bin/kovra 2"));
        s.pBrowse->click();
        QCOMPARE(s.pExec->text(), QString("/usr/local/bin/kovra 2"));
        // Entry 1 belongs to the second click. value() gives an empty string when there is no such
        // entry, so the check fails instead of reading out of range.
        QVERIFY(qPrompt.m_qMessages.value(1).startsWith("O:Select solver path:"));
        QVERIFY(qPrompt.m_qMessages.value(1).endsWith(":All Files (*)"));
        s.pExec->setText(" /x/kovra ");
        m_qModule.ApplyPreferencesPage(&qPack, s.pPage.get());
        QCOMPARE(CKovraModule::GetDefaultKovraExec(&qPack), QString(" /x/kovra "));
        s.pExec->clear();
        m_qModule.ApplyPreferencesPage(&qPack, s.pPage.get());
        QVERIFY(!HasStringKey(qPack, "Kovra.DefaultKovraExec"));
    }

    // Rows are stored trimmed; incomplete rows and rows with equal prefixes
    // are dropped; removing with cells of rows 1 and 3 selected removes just
    // those rows.
    void prefixRows()
    {
        CDataPack qPack;
        SKovraPage s = MakePage(m_qModule, &qPack);
        // Remote and local alternate, two cells a row. Row 1 lacks a local prefix, row 3 a remote
        // one, and row 2 has equal ones, so just rows 0 and 4 are stored.
        const QStringList qCells{" /scratch/ ", "/home/u/scratch/", "/only/remote/", "", "/same/", "/same/",
                                 "", "/only/local/", "/r/", "  /l/\t"};
        for (int r = 0; r < qCells.size() / 2; ++r) {
            // The loop uses r as the new row's index, so the button has to append at the end.
            s.pAdd->click();
            QVERIFY(s.pTable->item(r, 0) && s.pTable->item(r, 1));
            QCOMPARE(s.pTable->item(r, 0)->text(), QString());
            s.pTable->item(r, 0)->setText(qCells[2 * r]);
            s.pTable->item(r, 1)->setText(qCells[2 * r + 1]);
        }
        m_qModule.ApplyPreferencesPage(&qPack, s.pPage.get());
        QCOMPARE(CKovraModule::GetPrefixTranslationList(&qPack),
                 QStringList({"/scratch/", "/home/u/scratch/", "/r/", "/l/"}));

        // Applying left all five rows in the table as typed, so the indexes below still count the
        // dropped ones.
        s.pTable->clearSelection();
        QItemSelectionModel* pSelection = s.pTable->selectionModel();
        pSelection->select(s.pTable->model()->index(1, 1), QItemSelectionModel::Select);
        // Row 3 has two selected cells but must go once. Removing row 1 first would also shift it
        // to 2, and a stale index 3 would then hit the "/r/" row.
        pSelection->select(s.pTable->model()->index(3, 0), QItemSelectionModel::Select);
        pSelection->select(s.pTable->model()->index(3, 1), QItemSelectionModel::Select);
        s.pRemove->click();
        QCOMPARE(Rows(s.pTable), QStringList({" /scratch/ |/home/u/scratch/", "/same/|/same/", "/r/|  /l/\t"}));

        // A page made from the stored list shows the pairs again.
        SKovraPage qAgain = MakePage(m_qModule, &qPack);
        QCOMPARE(Rows(qAgain.pTable), QStringList({"/scratch/|/home/u/scratch/", "/r/|/l/"}));
    }

    // A hand-edited store: an odd-length list loads its complete pairs
    // only; a value of another type under the key counts as no list.
    void handEditedStore()
    {
        CDataPack qPack;
        qPack.SetStringList("KOVRA.PrefixTranslationList", {"/a/", "/b/", "/c/"}, {});
        SKovraPage s = MakePage(m_qModule, &qPack);
        QCOMPARE(Rows(s.pTable), QStringList({"/a/|/b/"}));

        CDataPack qOther;
        qOther.SetString("KOVRA.PrefixTranslationList", "/a/", QString());
        // An integer under the boolean key reads as the default, true, so the box is checked.
        qOther.SetInt("KOVRA.IsSplitInputFile", 7, 0);
        SKovraPage t = MakePage(m_qModule, &qOther);
        QCOMPARE(t.pTable->rowCount(), 0);
        QVERIFY(t.pSplit->isChecked());

        CPreferences::Instance().SetStringList("KOVRA.PrefixTranslationList", {"/a/", "/b/", "/c/"}, {});
        QCOMPARE(CKovraModule::TranslateRemoteToLocal("/a/x"), QString("/b/x"));
        // "/c/" has no partner, so it is no local prefix either and the path comes back unchanged.
        QCOMPARE(CKovraModule::TranslateLocalToRemote("/c/x"), QString("/c/x"));
    }

    void translation_data()
    {
        QTest::addColumn<QStringList>("qList");
        QTest::addColumn<QString>("sRemote");
        QTest::addColumn<QString>("sLocal");
        const QStringList qNested{"/scratch/", "/home/u/scratch/", "/scratch/run/", "/mnt/run/"};
        // "/scratch/" is replaced and "run/a.x" kept. The later, longer "/scratch/run/" would give
        // "/mnt/run/a.x", so the order of the list matters, not the length of the match.
        QTest::newRow("first matching pair wins") << qNested << "/scratch/run/a.x" << "/home/u/scratch/run/a.x";
        // Prefixes are compared as plain text, not by folder: "/data" also matches "/database/x",
        // and the rest, "base/x", is joined straight to "/mnt/d".
        QTest::newRow("no separator added") << QStringList{"/data", "/mnt/d"} << "/database/x" << "/mnt/dbase/x";
        QTest::newRow("no match") << qNested << "/other/scratch/a.x" << "/other/scratch/a.x";
        QTest::newRow("case-sensitive") << qNested << "/Scratch/a.x" << "/Scratch/a.x";
        QTest::newRow("trailing entry ignored") << QStringList{"/r/", "/l/", "/x/"} << "/x/a" << "/x/a";
        QTest::newRow("empty list") << QStringList{} << "/r/a" << "/r/a";
    }

    // Remote to local, and local to remote as its mirror.
    void translation()
    {
        QFETCH(QStringList, qList);
        QFETCH(QString, sRemote);
        QFETCH(QString, sLocal);
        CPreferences::Instance().SetStringList("KOVRA.PrefixTranslationList", qList, {});
        QCOMPARE(CKovraModule::TranslateRemoteToLocal(sRemote), sLocal);
        if (sRemote != sLocal)
            QCOMPARE(CKovraModule::TranslateLocalToRemote(sLocal), sRemote);
        // Grid paths go through the same list, from local to remote; this also runs for the rows
        // that nothing translates.
        QCOMPARE(CKovraItem::MapGridPath(sLocal), CKovraModule::TranslateLocalToRemote(sLocal));
    }
};

int main(int argc, char** argv)
{
    // Widgets need a QApplication, so it is made before any test runs.
    QApplication qApplication(argc, argv);
    TestKovraPreferences qTest;
    return QTest::qExec(&qTest, argc, argv);
}
#include "tst_kovrapreferences.moc"
