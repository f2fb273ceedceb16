// The collar dock's form, built on a plain dock: the texts and starting
// state of both tabs, the buttons, and the slider kinds.
#include "ui_collardatadock.h"

#include <QComboBox>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QtTest>

// Builds the generated form on a bare QDockWidget and compares what setupUi leaves there. No dock
// class stands behind it and nothing is clicked, so each value read is a starting value.
class TestCollarDockForm : public QObject
{
    Q_OBJECT

private slots:
    void form()
    {
        QDockWidget qDock;
        Ui::CCollarDataDock qUi;
        qUi.setupUi(&qDock);
        QCOMPARE(qDock.windowTitle(), QString("Collar Data"));
        QCOMPARE(qDock.size(), QSize(312, 667));
        QCOMPARE(qUi.tabWidget->currentWidget(), qUi.tab);
        QCOMPARE(qUi.tabWidget->tabText(0), QString("Collar Data"));
        QCOMPARE(qUi.tabWidget->tabText(1), QString("Preview"));
        // Both boxes start on the first direction and offer three entries.
        for (QComboBox* pCombo : {qUi.m_pProjectCB, qUi.m_pFace2CB}) {
            QCOMPARE(pCombo->currentText(), QString("I"));
            QCOMPARE(pCombo->count(), 3);
        }
        // Item indexes count from 0, so 2 is the third and last direction.
        QCOMPARE(qUi.m_pConstDirectionCB->itemText(2), QString("K Direction"));
        QCOMPARE(qUi.m_pDimensionE->text(), QString("100 x 100 x 100"));
        QCOMPARE(qUi.label_4->text(), QString("None"));
        // The line break belongs to the label's text and has to match too.
        QCOMPARE(qUi.label_3->text(), QString("Calculation\nErrors"));
        QCOMPARE(qUi.m_pCloseB->text(), QString("OK"));
        QCOMPARE(qUi.m_pCloseB_2->text(), QString("Cancel"));
        // The comparison is case-sensitive, so each tool tip is spelled with its own capitals.
        QCOMPARE(qUi.m_pPrimaryDisplayB->toolTip(), QString("Change display"));
        QCOMPARE(qUi.m_pSecondaryDisplayB->toolTip(), QString("Change Display"));
        QCOMPARE(qUi.m_pPrimaryExtrapE->placeholderText(), QString("None"));
        QCOMPARE(qUi.pushButton->text(), QString("Calculate Collar"));
        QCOMPARE(qUi.pushButton_2->text(), QString("Swap Zones"));
        QCOMPARE(qUi.m_pClippingBox->title(), QString("Clipping"));
        // qobject_cast gives null for a null pointer as well as for another class, so these two
        // lines check that the sliders exist and are of the kind wanted.
        QVERIFY(qobject_cast<CRangeSlider*>(qUi.m_pMDirection1Slider_4));
        QVERIFY(qobject_cast<CSingleSlider*>(qUi.m_pConstValueSlider));
        QCOMPARE(qUi.m_pName2T_5->text(), QString("J"));
    }
};

QTEST_MAIN(TestCollarDockForm)
#include "tst_collardockform.moc"
