// The output-data-type, angle-limit and about dialogs.

#include "core/preferences.h"
#include "docks/aboutdialog.h"
#include "docks/anglelimitdialog.h"
#include "docks/outputdatatypedialog.h"

#include <QComboBox>
#include <QLabel>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>

// Each dialog is created without being executed and driven through child widgets found by object
// name, so those names are part of what is tested. The table-driven cases then compare the getters
// or the stored preference with the row. The angle limit lives in the process-wide preferences, so
// its test first writes a known entry and ends by writing the default again.
class TestSmallDialogs : public QObject
{
    Q_OBJECT

private slots:
    void outputDataType_data()
    {
        QTest::addColumn<bool>("bBoundary");
        QTest::addColumn<int>("nFamily");
        QTest::addColumn<bool>("bOK");
        QTest::addColumn<int>("nDataType");
        QTest::addColumn<int>("nBCType");
        QTest::newRow("unchanged") << false << -1 << true << 0 << 0;
        QTest::newRow("boundary, third family") << true << 2 << true << 1 << 2;
        // The family is chosen without checking m_pBCCB: the data type stays 0, yet index 4 still
        // comes back.
        QTest::newRow("entire grid keeps the family index") << false << 4 << true << 0 << 4;
        // Same inputs as the second row, so the zeros can only come from Cancel.
        QTest::newRow("cancel keeps the results") << true << 2 << false << 0 << 0;
    }
    void outputDataType()
    {
        QFETCH(bool, bBoundary);
        QFETCH(int, nFamily);
        QFETCH(bool, bOK);
        QFETCH(int, nDataType);
        QFETCH(int, nBCType);
        COutputDataTypeDialog q;
        QComboBox* pFamilies = q.findChild<QComboBox*>("m_pBCTypeCB");
        QCOMPARE(pFamilies->count(), 9);
        QCOMPARE(pFamilies->itemText(0), QString("Wall"));
        QCOMPARE(pFamilies->itemText(8), QString("None"));
        if (bBoundary)
            q.findChild<QRadioButton*>("m_pBCCB")->setChecked(true);
        // -1 leaves the combo box as the dialog set it up.
        if (nFamily >= 0)
            pFamilies->setCurrentIndex(nFamily);
        q.findChild<QPushButton*>(bOK ? "m_pOKB" : "m_pCancelB")->click();
        QCOMPARE(q.result(), int(bOK ? QDialog::Accepted : QDialog::Rejected));
        QCOMPARE(q.GetDataType(), nDataType);
        QCOMPARE(q.GetBCType(), nBCType);
    }

    // The degrees confirmed, and what the preference holds afterwards
    // (-1: no entry, the default of 30 degrees).
    void angleLimit_data()
    {
        QTest::addColumn<double>("dDegrees");
        QTest::addColumn<bool>("bOK");
        QTest::addColumn<double>("dStored");
        QTest::newRow("30 removes the entry") << 30.0 << true << -1.0;
        QTest::newRow("0") << 0.0 << true << 0.0;
        QTest::newRow("360 stores 2 pi") << 360.0 << true << 6.283185307179586;
        QTest::newRow("45") << 45.0 << true << 0.7853981633974483;
        QTest::newRow("cancel") << 45.0 << false << 0.25;
    }
    void angleLimit()
    {
        QFETCH(double, dDegrees);
        QFETCH(bool, bOK);
        QFETCH(double, dStored);
        CPreferences& qPreferences = CPreferences::Instance();
        // OK rows start from the default, pi/6. The cancel row starts from 0.25 rad, shown as 0.25
        // * 180 / pi = 14.32, so an entry wrongly written by Cancel would show up as a changed
        // value.
        qPreferences.SetDouble("Data.AngleLimit", bOK ? 0.5235987755982988 : 0.25, 0.5235987755982988);
        CAngleLimitDialog q;
        QDoubleSpinBox* pAngle = q.findChild<QDoubleSpinBox*>("m_pAngleE");
        QCOMPARE(pAngle->text(), bOK ? QString("30.00") : QString("14.32"));
        pAngle->setValue(dDegrees);
        q.findChild<QPushButton*>(bOK ? "m_pApplyB" : "m_pCancelB")->click();
        // The fallback -1 is no angle the table stores, so reading it back proves that the entry
        // is absent.
        QCOMPARE(qPreferences.GetDouble("Data.AngleLimit", -1.0), dStored);
        qPreferences.SetDouble("Data.AngleLimit", 0.5235987755982988, 0.5235987755982988);
    }

    // Without a main window there is no view to describe; the version line
    // names the program, the build's version and the IO version.
    void aboutBox()
    {
        CAboutDialog q;
        QCOMPARE(q.windowTitle(), QString("About"));
        const QString sVersion = q.findChild<QLabel*>("m_pOrvikVersionT")->text();
        QVERIFY2(QRegularExpression("^Orvik version \\d+\\.\\d+-\\d+-[0-9a-z]+ \\(IO 2\\.9\\)$").match(sVersion).hasMatch(),
                 qPrintable(sVersion));
        QCOMPARE(sVersion, QString("Orvik version %1 (IO 2.9)").arg(CAboutDialog::GetVersionText()));
        QCOMPARE(q.findChild<QLabel*>("m_pCompatibleT")->text(), QString());
        QVERIFY(!q.findChild<QLabel*>("m_pLogo")->pixmap()->isNull());
        QVERIFY(!q.findChild<QLabel*>("m_pTamrel")->pixmap()->isNull());
        // The request is wider and lower than 600 x 230, so one call tests both the upper limit of
        // the width and the lower limit of the height.
        q.resize(2000, 100);
        QCOMPARE(q.size(), QSize(600, 230));
    }

    void angleLimitWraps()
    {
        CAngleLimitDialog q;
        QDoubleSpinBox* pAngle = q.findChild<QDoubleSpinBox*>("m_pAngleE");
        pAngle->setValue(360.0);
        // The spin box wraps: a step up from the top, 360, lands on 0 instead of staying there.
        pAngle->stepUp();
        QCOMPARE(pAngle->value(), 0.0);
    }
};

QTEST_MAIN(TestSmallDialogs)
#include "tst_smalldialogs.moc"
