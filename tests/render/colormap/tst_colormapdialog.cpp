// The colormap dialog on a test simulation: set-up and its ranges, the
// range fields and the range combo, applying and undoing (Cancel, OK,
// Escape, deselection), the legend page with its pickers answered by the
// scripted prompt, the title rule of the view legend, and items that go
// away while the dialog stays open.
#include "core/preferences.h"
#include "docks/multiplehandleslider.h"
#include "render/colormap/colormapdialog.h"
#include "render/selectable/selectablemanager.h"
#include "render/selectable/selectableservices.h"
#include "support/legendworld.h"
#include "support/scriptedprompt.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QtTest>

#include <cmath>
#include <memory>
#include <tuple>
#include <utility>

namespace {

// The view each test works in. The world is built for it, every Setup call passes it, and the
// redraw list is expected to name it, so these three have to agree.
constexpr qint64 DialogViewId = 73;

// Finds a child widget by object name and by type. findChild returns null when either does not
// match, and qFatal then aborts the whole run, so callers use the result without a check. Renaming
// a widget in the form therefore stops the program rather than failing one test.
template <class T>
T* Form(CColormapDialog& d, const char* sName)
{
    T* p = d.findChild<T*>(sName);
    if (!p)
        qFatal("no widget %s", sName);
    return p;
}

QString MinText(CColormapDialog& d)
{
    return Form<QLineEdit>(d, "m_pMinE")->text();
}
QString MaxText(CColormapDialog& d)
{
    return Form<QLineEdit>(d, "m_pMaxE")->text();
}
CRangeSlider* Slider(CColormapDialog& d)
{
    return Form<CRangeSlider>(d, "m_pSlider");
}

CTestDrawable* DrawableOf(ISelectable* p)
{
    return CLegendWorld::Drawable(p);
}

// Reads the range from the drawable, not from the dialog's fields, so a comparison with it shows
// that an edit really reached the item or was really undone.
QPair<double, double> RangeOf(ISelectable* p)
{
    return DrawableOf(p)->GetColormapRange();
}

} // namespace

// Drives the dialog through its widgets and checks the result on the items, their drawables and
// their legends. Qt Test calls init and cleanup around each test function and each data row, so no
// row sees the selection, redraws or services of the one before.
class TestColormapDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<CLegendWorld> m_pWorld;
    // Variable ids, given out by the world in init. The value -1 is also what the tests pass for
    // an item that shows no scalar.
    qint64 m_nMach = -1;
    qint64 m_nPressure = -1;
    // The value range reported for Mach. The service lambda reads this member when it is called,
    // so a changed value would count from the next query on. It is wider than the ranges given to
    // most items, which keeps the two sources apart.
    QPair<double, double> m_qMachRange{0.0, 10.0};

    CTestSelectable* WithLegend(CTestSelectable* p)
    {
        p->SetSupportAnnotationColormap(true);
        return p;
    }
    // Two selected items with legends showing Mach, and a third one shown
    // that is neither selected nor scalar.
    std::pair<CTestSelectable*, CTestSelectable*> TwoSelectedWithLegends()
    {
        CTestSelectable* a = WithLegend(m_pWorld->Add(1, m_nMach, 1, 2));
        CTestSelectable* b = WithLegend(m_pWorld->Add(1, m_nMach, 3, 4));
        // Keeps the selection a mere part of what is displayed. If all displayed items were
        // selected, the dialog would take its overall range from the items and not from the
        // variable.
        m_pWorld->Add(1);
        a->SetSelected(true);
        b->SetSelected(true);
        return {a, b};
    }

private slots:
    void init()
    {
        m_pWorld.reset(new CLegendWorld(DialogViewId));
        m_nMach = m_pWorld->Variable("Mach");
        m_nPressure = m_pWorld->Variable("Pressure");
        m_qMachRange = qMakePair(0.0, 10.0);
        // The services are shared by the whole program. The lambdas capture this object and look
        // the ids up on each call: the two known variables get location 1 and others -1, and a
        // variable other than Mach has the range -1 to 1.
        SSelectableServices& s = SelectableServices();
        s.m_fnVariableDataLocation = [this](qint64 n) { return n == m_nMach || n == m_nPressure ? 1 : -1; };
        s.m_fnVariableValueRange = [this](qint64 n, qint64, qint64) {
            return n == m_nMach ? m_qMachRange : qMakePair(-1.0, 1.0);
        };
    }
    void cleanup()
    {
        m_pWorld.reset();
        // Puts a default set of services in place, which drops the lambdas that point to this
        // object. Qt Test runs cleanup after a failed test too, so a failure cannot leave them
        // behind for the next row.
        SelectableServices() = SSelectableServices();
    }

    void SetupRanges_data()
    {
        QTest::addColumn<QList<int>>("qSelected");
        QTest::addColumn<QVector<double>>("qRanges"); // colormap range per selectable, NaN: no scalar
        QTest::addColumn<QString>("sMin");
        QTest::addColumn<QString>("sMax");
        QTest::addColumn<QPointF>("qGlobal");
        // Marks an item without a scalar. It has to be recognised with std::isnan, since NaN
        // compares unequal even to itself.
        const double n = std::nan("");
        QTest::newRow("every displayed item selected, none scalar")
            << QList<int>{0, 1, 2} << QVector<double>{n, n, n, n, n, n} << "0" << "100" << QPointF(0, 100);
        // The ranges 1 to 2 and 3 to 4 join to 1 to 4, and the third item, which has no scalar,
        // adds nothing. As everything displayed is selected, the overall range is this union too
        // and not Mach's 0 to 10.
        QTest::newRow("every displayed item selected, scalars")
            << QList<int>{0, 1, 2} << QVector<double>{1, 2, 3, 4, n, n} << "1" << "4" << QPointF(1, 4);
        // With only part of the items selected, the two ranges differ: the fields show the item's
        // own 1 to 2, while the overall range is the 0 to 10 that the service reports for Mach.
        QTest::newRow("some selected inside the variable range")
            << QList<int>{0} << QVector<double>{1, 2, 3, 4, n, n} << "1" << "2" << QPointF(0, 10);
        // A range set that misses the variable's is shown as it stands: it
        // is the one drawn (the slider widens to it).
        QTest::newRow("some selected outside the variable range")
            << QList<int>{0} << QVector<double>{200, 300, 3, 4, n, n} << "200" << "300" << QPointF(0, 10);
        QTest::newRow("nothing selected")
            << QList<int>{} << QVector<double>{1, 2, 3, 4, n, n} << "0" << "100" << QPointF(0, 100);
        // The fields round to ten significant digits and the overall range keeps the full values.
        // 12345678901 has eleven digits, so it switches to exponent form, and its tenth digit, a
        // zero, is dropped: 1.23456789e+10.
        QTest::newRow("ten significant digits")
            << QList<int>{0, 1, 2} << QVector<double>{1.0 / 3.0, 12345678901.0, n, n, n, n} << "0.3333333333"
            << "1.23456789e+10" << QPointF(1.0 / 3.0, 12345678901.0);
    }
    void SetupRanges()
    {
        QFETCH(QList<int>, qSelected);
        QFETCH(QVector<double>, qRanges);
        QFETCH(QString, sMin);
        QFETCH(QString, sMax);
        QFETCH(QPointF, qGlobal);
        QList<CTestSelectable*> q;
        for (int i = 0; i < 3; ++i) {
            const bool bScalar = !std::isnan(qRanges[2 * i]);
            // Item i owns the entries 2i and 2i + 1. An item without a scalar gets the plain range
            // 0 to 1, so the NaN marker never reaches a drawable.
            q << m_pWorld->Add(1, bScalar ? m_nMach : -1, bScalar ? qRanges[2 * i] : 0, bScalar ? qRanges[2 * i + 1] : 1);
        }
        for (int i : qSelected)
            q[i]->SetSelected(true);
        CColormapDialog d;
        d.Setup(DialogViewId, m_pWorld->m_nSimulationId, false);
        QCOMPARE(MinText(d), sMin);
        QCOMPARE(MaxText(d), sMax);
        QCOMPARE(QPointF(d.GetGlobalMin(), d.GetGlobalMax()), qGlobal);
        // The expected text is rounded, so the slider is compared with a tolerance that grows with
        // the value. For 1.23456789e+10 it is about 12, which covers the 1 lost in rounding; for
        // values below 1 it stays at 1e-9.
        QVERIFY(qAbs(Slider(d)->GetValue(0) - sMin.toDouble()) <= 1e-9 * qMax(1.0, qAbs(sMin.toDouble())));
        QVERIFY(qAbs(Slider(d)->GetValue(1) - sMax.toDouble()) <= 1e-9 * qMax(1.0, qAbs(sMax.toDouble())));
        // With nothing selected there is no item to read from, so the dialog has to come up with
        // its own colour table and contour count.
        if (qSelected.isEmpty()) {
            QCOMPARE(Form<QComboBox>(d, "m_pColormapCB")->currentIndex(), 17);
            QCOMPARE(Form<QSpinBox>(d, "m_pContourAmountE")->value(), 16);
        }
        // An unknown simulation changes nothing.
        d.Setup(DialogViewId, 9999, false);
        QCOMPARE(MinText(d), sMin);
    }

    void RangeFields_data()
    {
        QTest::addColumn<bool>("bMaxField");
        QTest::addColumn<QString>("sTyped");
        QTest::addColumn<QString>("sShown");
        QTest::addColumn<QPointF>("qHandles");
        QTest::addColumn<QPointF>("qSlider");
        // Each row starts with the handles at 1 and 2 on a slider from 0 to 10. Text that is no
        // number is thrown away, and the field shows its handle's value again.
        QTest::newRow("min not a number") << false << "abc" << "1" << QPointF(1, 2) << QPointF(0, 10);
        QTest::newRow("min nan") << false << "nan" << "1" << QPointF(1, 2) << QPointF(0, 10);
        QTest::newRow("min inf") << false << "-inf" << "1" << QPointF(1, 2) << QPointF(0, 10);
        // An empty field means the slider's end on that side: 0 for the minimum and, in the later
        // row where a single blank counts as empty, 10 for the maximum.
        QTest::newRow("min cleared") << false << "" << "0" << QPointF(0, 2) << QPointF(0, 10);
        // A value beyond the other handle stops at it, so 7 becomes 2 and both handles stand at 2.
        // The range may shrink to nothing but never turns round.
        QTest::newRow("min above the upper handle") << false << "7" << "2" << QPointF(2, 2) << QPointF(0, 10);
        // A value outside the slider is not cut off. The slider widens on that side only, here
        // from 0 to 10 into -4 to 10.
        QTest::newRow("min below the slider") << false << "-4" << "-4" << QPointF(-4, 2) << QPointF(-4, 10);
        QTest::newRow("max not a number") << true << "1..2" << "2" << QPointF(1, 2) << QPointF(0, 10);
        QTest::newRow("max inf") << true << "inf" << "2" << QPointF(1, 2) << QPointF(0, 10);
        QTest::newRow("max cleared") << true << " " << "10" << QPointF(1, 10) << QPointF(0, 10);
        QTest::newRow("max below the lower handle") << true << "0.5" << "1" << QPointF(1, 1) << QPointF(0, 10);
        QTest::newRow("max above the slider") << true << "25" << "25" << QPointF(1, 25) << QPointF(0, 25);
    }
    void RangeFields()
    {
        QFETCH(bool, bMaxField);
        QFETCH(QString, sTyped);
        QFETCH(QString, sShown);
        QFETCH(QPointF, qHandles);
        QFETCH(QPointF, qSlider);
        CTestSelectable* a = m_pWorld->Add(1, m_nMach, 1, 2);
        // Shown but not selected, so that the slider spans Mach's 0 to 10. With the first item
        // alone, everything displayed would be selected and the slider would span just 1 to 2.
        m_pWorld->Add(1, m_nMach, 3, 4);
        a->SetSelected(true);
        DrawableOf(a)->SetColormapBindToLocal(true);
        CColormapDialog d;
        d.Setup(DialogViewId, m_pWorld->m_nSimulationId, false);
        QLineEdit* pField = Form<QLineEdit>(d, bMaxField ? "m_pMaxE" : "m_pMinE");
        pField->setText(sTyped);
        // setText does not emit editingFinished, which normally follows Return or loss of focus,
        // so the test emits it to make the dialog take the text.
        emit pField->editingFinished();
        QCOMPARE(pField->text(), sShown);
        QCOMPARE(QPointF(Slider(d)->GetValue(0), Slider(d)->GetValue(1)), qHandles);
        QCOMPARE(QPointF(Slider(d)->GetMinimum(), Slider(d)->GetMaximum()), qSlider);
        // What the fields settle on is applied and unbinds from the local range.
        QCOMPARE(RangeOf(a), qMakePair(qHandles.x(), qHandles.y()));
        // Holds for the rejected texts too: after "abc" the range is still 1 to 2, yet it is
        // applied again and the binding made before Setup is gone.
        QVERIFY(!DrawableOf(a)->IsColormapBindToLocal());
        QVERIFY(!m_pWorld->m_qRedraws.isEmpty() && m_pWorld->m_qRedraws.last() == DialogViewId);
    }

    void RangeCombo()
    {
        CTestSelectable* a = m_pWorld->Add(1, m_nMach, 1, 2);
        CTestSelectable* b = m_pWorld->Add(1);
        a->SetSelected(true);
        // Gives the data the range 0.5 to 3, unlike the colormap's 1 to 2 and the variable's 0 to
        // 10, so the numbers in the fields tell which source an entry used.
        DrawableOf(a)->SetValues(0.5, 3.0);
        CColormapDialog d;
        d.Setup(DialogViewId, m_pWorld->m_nSimulationId, false);
        QComboBox* pCombo = Form<QComboBox>(d, "m_pRangeCB");
        QCOMPARE(pCombo->itemText(0), QString("Set Range ..."));
        pCombo->setCurrentIndex(2);
        // setCurrentIndex does not emit activated, which is kept for a user's choice. Entry 2
        // takes the range of the data, and entry 1 below takes that of the variable. Afterwards
        // the combo returns to its caption at 0, so the same entry can be picked again.
        emit pCombo->activated(2);
        QCOMPARE(MinText(d), QString("0.5"));
        QCOMPARE(MaxText(d), QString("3"));
        QCOMPARE(RangeOf(a), qMakePair(0.5, 3.0));
        QCOMPARE(pCombo->currentIndex(), 0);
        // The combo itself still stands at 0 here, so the dialog has to go by the index the signal
        // carries and not by the current one.
        emit pCombo->activated(1);
        QCOMPARE(RangeOf(a), qMakePair(0.0, 10.0));
        QCOMPARE(pCombo->currentIndex(), 0);

        // Items that show no scalar have no data range to take.
        a->SetSelected(false);
        b->SetSelected(true);
        d.Setup(DialogViewId, m_pWorld->m_nSimulationId, false);
        const QString sMin = MinText(d), sMax = MaxText(d);
        const SColormap qBefore = DrawableOf(b)->GetColormap();
        emit pCombo->activated(2);
        QCOMPARE(MinText(d), sMin);
        QCOMPARE(MaxText(d), sMax);
        QCOMPARE(DrawableOf(b)->GetColormap().m_dMax, qBefore.m_dMax);
        QCOMPARE(pCombo->currentIndex(), 0);
    }

    void ApplyAndCancel()
    {
        CTestSelectable* a = WithLegend(m_pWorld->Add(1, m_nMach, 1, 2));
        CTestSelectable* b = WithLegend(m_pWorld->Add(1, m_nMach, 3, 4));
        CTestSelectable* c = m_pWorld->Add(1, m_nMach, 5, 6);
        // Each item gets its own table and contour count. Cancel thus has to give back each item's
        // former state; writing one common state to both would fail the checks at the end.
        for (auto [p, nTable, nContours] : {std::tuple{a, 3, 7}, std::tuple{b, 5, 9}}) {
            SColormap q = DrawableOf(p)->GetColormap();
            q.m_nIndex = nTable;
            DrawableOf(p)->SetColormap(q);
            DrawableOf(p)->SetContourCount(nContours);
            p->SetSelected(true);
        }
        DrawableOf(a)->SetColormapBindToLocal(true);
        DrawableOf(b)->GetAnnotationColormap()->m_bVisible = true;
        const SColormap qC = DrawableOf(c)->GetColormap();
        CColormapDialog d;
        d.Setup(DialogViewId, m_pWorld->m_nSimulationId, false);
        QCOMPARE(d.GetLegends().size(), 2);
        // Where the selected items differ, the page shows the values of the first one: table 3 and
        // 7 contours, not 5 and 9.
        QCOMPARE(Form<QComboBox>(d, "m_pColormapCB")->currentIndex(), 3);
        QCOMPARE(Form<QSpinBox>(d, "m_pContourAmountE")->value(), 7);

        // A new table applies the whole colormap shown in the dialog, range included. Both items
        // therefore get the joint range 1 to 4 in place of 1 to 2 and 3 to 4, and the first loses
        // its binding to the local range.
        Form<QComboBox>(d, "m_pColormapCB")->setCurrentIndex(12);
        for (CTestSelectable* p : {a, b}) {
            QCOMPARE(DrawableOf(p)->GetColormapIndex(), 12);
            QCOMPARE(RangeOf(p), qMakePair(1.0, 4.0));
            QVERIFY(!DrawableOf(p)->IsColormapBindToLocal());
        }
        Form<QSpinBox>(d, "m_pContourAmountE")->setValue(33);
        QCOMPARE(DrawableOf(a)->GetContourCount(), qint64(33));
        QCOMPARE(DrawableOf(b)->GetContourCount(), qint64(33));
        Form<QGroupBox>(d, "m_pShowLegendCB")->setChecked(true);
        // Setting the check from code emits toggled but not clicked, so the click is sent by hand.
        emit Form<QGroupBox>(d, "m_pShowLegendCB")->clicked(true);
        QVERIFY(DrawableOf(a)->GetAnnotationColormap()->m_bVisible);
        // An item that is not selected is left alone.
        QCOMPARE(DrawableOf(c)->GetColormapIndex(), qC.m_nIndex);

        Form<QPushButton>(d, "m_pCancelB")->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(DrawableOf(a)->GetColormapIndex(), 3);
        QCOMPARE(DrawableOf(b)->GetColormapIndex(), 5);
        QCOMPARE(RangeOf(a), qMakePair(1.0, 2.0));
        QCOMPARE(RangeOf(b), qMakePair(3.0, 4.0));
        QVERIFY(DrawableOf(a)->IsColormapBindToLocal());
        QCOMPARE(DrawableOf(a)->GetContourCount(), qint64(7));
        QCOMPARE(DrawableOf(b)->GetContourCount(), qint64(9));
        QVERIFY(!DrawableOf(a)->GetAnnotationColormap()->m_bVisible);
        QVERIFY(DrawableOf(b)->GetAnnotationColormap()->m_bVisible);
    }

    void DeselectUntilOKOrCancel()
    {
        CTestSelectable* a = m_pWorld->Add(1, m_nMach, 1, 2);
        CTestSelectable* b = m_pWorld->Add(1, m_nMach, 3, 4);
        for (const char* sEnd : {"m_pOKB", "m_pCancelB", "Escape"}) {
            a->SetSelected(true);
            b->SetSelected(true);
            m_pWorld->m_qRedraws.clear();
            CColormapDialog d;
            // The last argument asks Setup to deselect the items while the dialog is open. That
            // costs one redraw for the view, not one per item. OK and Cancel select them again;
            // Escape leaves them deselected.
            d.Setup(DialogViewId, m_pWorld->m_nSimulationId, true);
            QVERIFY(!a->IsSelected() && !b->IsSelected());
            QCOMPARE(m_pWorld->m_qRedraws, QList<qint64>{DialogViewId});
            d.show();
            // Wrapped in QByteArray because comparing two const char pointers with == would
            // compare addresses and not text.
            if (QByteArray(sEnd) == "Escape")
                QTest::keyClick(&d, Qt::Key_Escape);
            else
                Form<QPushButton>(d, sEnd)->click();
            QVERIFY(!d.isVisible());
            const bool bSelected = QByteArray(sEnd) != "Escape";
            QCOMPARE(a->IsSelected(), bSelected);
            QCOMPARE(b->IsSelected(), bSelected);
        }
    }

    // A range given with the variable's choice is the data's: after the data
    // changed (another time step) the dialog shows the data's range now; a
    // range the user set stays as it was set.
    void DataRangeShownAtItsTime_data()
    {
        QTest::addColumn<bool>("bData");
        QTest::newRow("the data's") << true;
        QTest::newRow("set") << false;
    }
    void DataRangeShownAtItsTime()
    {
        QFETCH(bool, bData);
        CTestSelectable* a = m_pWorld->Add(1, m_nMach, 1, 2);
        m_pWorld->Add(1, m_nMach, 5, 6);
        CTestDrawable* d = CLegendWorld::Drawable(a);
        SColormap q = d->GetColormap();
        q.m_bDataRange = bData;
        d->SetColormap(q);
        // The values change after the range 1 to 2 was given, as at another time step. Only the
        // flag set above decides whether Setup follows them to 3 to 4 or keeps 1 to 2.
        d->SetValues(3, 4);
        a->SetSelected(true);
        CColormapDialog c;
        c.Setup(DialogViewId, m_pWorld->m_nSimulationId, false);
        QCOMPARE(MinText(c), QString(bData ? "3" : "1"));
        QCOMPARE(MaxText(c), QString(bData ? "4" : "2"));
        // What the dialog shows is what is drawn, still the data's; Cancel
        // puts the former range back.
        QCOMPARE(d->GetColormapRange(), bData ? qMakePair(3.0, 4.0) : qMakePair(1.0, 2.0));
        QCOMPARE(d->GetColormap().m_bDataRange, bData);
        Form<QPushButton>(c, "m_pCancelB")->click();
        QCOMPARE(d->GetColormapRange(), qMakePair(1.0, 2.0));
        // A range set on the drawable afterwards is the user's.
        d->SetColormapRange(1, 2);
        c.Setup(DialogViewId, m_pWorld->m_nSimulationId, false);
        QCOMPARE(MinText(c), QString("1"));
        QCOMPARE(MaxText(c), QString("2"));
    }

    // The Legend page for a selection that has a legend to show: one that
    // supports legends, or one that shows a scalar (whose legend the
    // window's Show / Hide Legend shows).
    void LegendPageNeedsALegend()
    {
        CTestSelectable* a = m_pWorld->Add(1);
        CTestSelectable* b = m_pWorld->Add(1, m_nMach, 3, 4);
        m_pWorld->Add(1, m_nMach, 5, 6);
        a->SetSelected(true);
        CColormapDialog d;
        d.Setup(DialogViewId, m_pWorld->m_nSimulationId, false);
        QVERIFY(!Form<QWidget>(d, "m_pLegendTab")->isEnabled());
        // Turning the support on does not reach a dialog already set up; the page is enabled by
        // the next Setup.
        WithLegend(a);
        d.Setup(DialogViewId, m_pWorld->m_nSimulationId, false);
        QVERIFY(Form<QWidget>(d, "m_pLegendTab")->isEnabled());
        d.ShowLegendTab();
        QCOMPARE(Form<QTabWidget>(d, "m_pTabWidget")->currentIndex(), 1);
        a->SetSelected(false);
        b->SetSelected(true);
        d.Setup(DialogViewId, m_pWorld->m_nSimulationId, false);
        QVERIFY(Form<QWidget>(d, "m_pLegendTab")->isEnabled());
    }

    void ViewLegendTitle_data()
    {
        QTest::addColumn<QString>("sTitle");
        QTest::addColumn<bool>("bSecondShowsPressure");
        QTest::addColumn<bool>("bScalars");
        QTest::addColumn<QString>("sExpected");
        QTest::newRow("typed title stays") << "Free stream" << false << true << "Free stream";
        QTest::newRow("empty takes the variable") << "" << false << true << "Mach";
        QTest::newRow("various variables renewed") << "various variables" << false << true << "Mach";
        // A title equal to the name of a known variable counts as filled in by the program, so it
        // follows the variable now shown. Other text, such as "Free stream", counts as typed and
        // stays.
        QTest::newRow("a variable's name renewed") << "Pressure" << false << true << "Mach";
        QTest::newRow("different variables") << "" << true << true << "various variables";
        QTest::newRow("no variable shown") << "Mach" << false << false << "various variables";
    }
    void ViewLegendTitle()
    {
        QFETCH(QString, sTitle);
        QFETCH(bool, bSecondShowsPressure);
        QFETCH(bool, bScalars);
        QFETCH(QString, sExpected);
        CTestSelectable* a = m_pWorld->Add(1, bScalars ? m_nMach : -1, 1, 2);
        CTestSelectable* b = m_pWorld->Add(1, bScalars ? (bSecondShowsPressure ? m_nPressure : m_nMach) : -1, 3, 4);
        a->SetSelected(true);
        b->SetSelected(true);
        // Neither item supports a legend of its own, so the dialog edits the legend of the view.
        // It is fetched before Setup to give it a title, and the dialog has to find this very
        // object.
        CAnnotationColormap* pLegend = m_pWorld->m_pSimulation->GetAnnotationColormap(DialogViewId, true);
        pLegend->m_sTitle = sTitle;
        CColormapDialog d;
        d.Setup(DialogViewId, m_pWorld->m_nSimulationId, false);
        QCOMPARE(d.GetLegends(), QList<CAnnotationColormap*>{pLegend});
        QCOMPARE(pLegend->m_sTitle, sExpected);
        QCOMPARE(Form<QLineEdit>(d, "m_pTitleE")->text(), sExpected);
        QCOMPARE(pLegend->GetDrawableId(), DrawableOf(a)->GetId());
        QVERIFY(!pLegend->m_bSubtitleVisible);
        // Cancel keeps the binding and the title given at set-up.
        Form<QPushButton>(d, "m_pCancelB")->click();
        QCOMPARE(pLegend->m_sTitle, sExpected);
    }

    void NewViewLegendOpensHidden()
    {
        CTestSelectable* a = m_pWorld->Add(1, m_nMach, 1, 2);
        a->SetSelected(true);
        CColormapDialog d;
        d.Setup(DialogViewId, m_pWorld->m_nSimulationId, false);
        QVERIFY(Form<QWidget>(d, "m_pLegendTab")->isEnabled());
        QVERIFY(!Form<QGroupBox>(d, "m_pShowLegendCB")->isChecked());
        QCOMPARE(Form<QComboBox>(d, "m_pBackgroundCB")->currentIndex(), 0);
        // No legend was asked for before Setup, and the pointer is used unchecked, so this line
        // also relies on Setup having made one for the view.
        QVERIFY(!m_pWorld->m_pSimulation->GetAnnotationColormap(DialogViewId, false)->m_bVisible);
    }

    void LegendPage()
    {
        CScriptedPrompt qPrompt;
        auto [a, b] = TwoSelectedWithLegends();
        CAnnotationColormap* la = DrawableOf(a)->GetAnnotationColormap();
        CAnnotationColormap* lb = DrawableOf(b)->GetAnnotationColormap();
        // The two legends differ in colour, label visibility, outline, pattern and decimals. That
        // shows which values the page takes from the first legend and that an edit reaches the
        // second.
        la->m_qTitleColor = QColor(10, 20, 30);
        lb->m_qTitleColor = QColor(200, 0, 0);
        lb->m_bLabelVisible = false;
        la->m_bFillBackground = lb->m_bFillBackground = true;
        la->m_bOutlineBackground = true;
        la->m_qBackground = QBrush(QColor(1, 1, 1), Qt::Dense4Pattern);
        la->m_nDecimals = 5;
        // Shown, so that "Show Legend" is checked and its page usable.
        la->m_bVisible = lb->m_bVisible = true;
        // The written state of both legends, taken before Setup. Filling widgets emits their
        // change signals, and if the dialog acted on them, the second legend would be overwritten
        // with the first one's values.
        const QByteArray qA = la->WriteDisplayState(), qB = lb->WriteDisplayState();

        // Filling the page writes nothing back and redraws nothing.
        CColormapDialog d;
        m_pWorld->m_qRedraws.clear();
        d.Setup(DialogViewId, m_pWorld->m_nSimulationId, false);
        QVERIFY(m_pWorld->m_qRedraws.isEmpty());
        QCOMPARE(la->WriteDisplayState(), qA);
        QCOMPARE(lb->WriteDisplayState(), qB);
        QCOMPARE(Form<QComboBox>(d, "m_pBackgroundCB")->currentIndex(), 1); // both flags: Solid
        QCOMPARE(Form<QSpinBox>(d, "m_pFloatingPointE")->value(), 5);

        // The colour picker starts at the first legend's colour; both take the pick.
        qPrompt.m_qColors << QColor(0, 255, 0);
        Form<QPushButton>(d, "m_pTitleColorB")->click();
        QVERIFY(!qPrompt.m_qMessages.isEmpty());
        // The message ends in the colour the picker was opened with: 10, 20, 30 is 0a, 14, 1e in
        // hexadecimal.
        QCOMPARE(qPrompt.m_qMessages.last(), QString("K::#0a141e"));
        QCOMPARE(la->m_qTitleColor, QColor(0, 255, 0));
        QCOMPARE(lb->m_qTitleColor, QColor(0, 255, 0));
        QCOMPARE(m_pWorld->m_qRedraws.size(), 1);
        // Rejected pickers change and redraw nothing.
        Form<QPushButton>(d, "m_pLabelColorB")->click();
        Form<QPushButton>(d, "m_pSubTitleFontB")->click();
        Form<QPushButton>(d, "m_pBackgroundColorB")->click();
        QCOMPARE(m_pWorld->m_qRedraws.size(), 1);
        QCOMPARE(lb->m_qLabelColor, QColor(Qt::black));
        QCOMPARE(lb->m_qSubtitleFont, QFont());
        QCOMPARE(lb->m_qBackground.color(), QColor(Qt::white));
        // An accepted font reaches both and lays them out again.
        QFont qFont("DejaVu Serif", 31);
        qPrompt.m_qFonts << qFont;
        const int nHeight = la->GetTitleRect().height();
        Form<QPushButton>(d, "m_pTitleFontB")->click();
        QCOMPARE(la->m_qTitleFont, qFont);
        QCOMPARE(lb->m_qTitleFont, qFont);
        QVERIFY(la->GetTitleRect().height() > nHeight);
        // The background colour keeps the first legend's pattern.
        qPrompt.m_qColors << QColor(0, 0, 255);
        Form<QPushButton>(d, "m_pBackgroundColorB")->click();
        QCOMPARE(lb->m_qBackground, QBrush(QColor(0, 0, 255), Qt::Dense4Pattern));

        // One visibility for all, from the first legend.
        Form<QPushButton>(d, "m_pLabelVisibleB")->click();
        QVERIFY(!la->m_bLabelVisible && !lb->m_bLabelVisible);
        Form<QPushButton>(d, "m_pLabelVisibleB")->click();
        QVERIFY(la->m_bLabelVisible && lb->m_bLabelVisible);

        QComboBox* pBackground = Form<QComboBox>(d, "m_pBackgroundCB");
        // Entry 2 draws the outline only and entry 0 neither outline nor fill. Each choice sets
        // both flags on both legends.
        pBackground->setCurrentIndex(2);
        QVERIFY(!la->m_bFillBackground && !lb->m_bFillBackground && la->m_bOutlineBackground && lb->m_bOutlineBackground);
        pBackground->setCurrentIndex(0);
        QVERIFY(!la->m_bFillBackground && !lb->m_bFillBackground && !la->m_bOutlineBackground && !lb->m_bOutlineBackground);

        // Texts and counts reach every legend and lay it out again.
        Form<QLineEdit>(d, "m_pTitleE")->setText("Mach number");
        Form<QSpinBox>(d, "m_pLabelE")->setValue(4);
        Form<QSpinBox>(d, "m_pColorbarHeightE")->setValue(120);
        Form<QComboBox>(d, "m_pNumericalFormatCB")->setCurrentIndex(1);
        for (CAnnotationColormap* p : {la, lb}) {
            QCOMPARE(p->m_sTitle, QString("Mach number"));
            // Label count and bar height are read from the laid-out rectangles, so they match only
            // if the legend was laid out again after the edit.
            QCOMPARE(p->GetLabelRects().size(), 4);
            QCOMPARE(p->GetBarRect().height(), 120);
            QCOMPARE(p->m_nNumberFormat, 1);
        }
        Form<QGroupBox>(d, "m_pShowLegendCB")->setChecked(false);
        emit Form<QGroupBox>(d, "m_pShowLegendCB")->clicked(false);
        QVERIFY(!la->m_bVisible && !lb->m_bVisible);
    }

    void ItemsGoneWhileOpen()
    {
        CScriptedPrompt qPrompt;
        auto [a, b] = TwoSelectedWithLegends();
        const qint64 nContours = DrawableOf(b)->GetContourCount();
        DrawableOf(a)->GetAnnotationColormap()->m_bVisible = true;
        DrawableOf(b)->GetAnnotationColormap()->m_bVisible = true;
        CColormapDialog d;
        d.Setup(DialogViewId, m_pWorld->m_nSimulationId, false);
        // The first of them goes with its drawable and legend, memory and all.
        delete a;
        // No event loop runs in the test, so objects released with deleteLater would stay alive.
        // This sends their pending deletions now, and what follows runs with the memory really
        // gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(d.GetSelectables(), QList<ISelectable*>{b});
        QCOMPARE(d.GetLegends(), QList<CAnnotationColormap*>{DrawableOf(b)->GetAnnotationColormap()});
        Form<QSpinBox>(d, "m_pContourAmountE")->setValue(40);
        QCOMPARE(DrawableOf(b)->GetContourCount(), qint64(40));
        Form<QLineEdit>(d, "m_pTitleE")->setText("Left");
        QCOMPARE(DrawableOf(b)->GetAnnotationColormap()->m_sTitle, QString("Left"));
        qPrompt.m_qColors << QColor(1, 2, 3);
        Form<QPushButton>(d, "m_pTitleColorB")->click();
        QCOMPARE(DrawableOf(b)->GetAnnotationColormap()->m_qTitleColor, QColor(1, 2, 3));
        Form<QPushButton>(d, "m_pTitleVisibleB")->click();
        QVERIFY(!DrawableOf(b)->GetAnnotationColormap()->m_bTitleVisible);
        // Cancel still holds the state saved for the deleted item. It has to pass over that one
        // and restore the remaining item's contours, title and title visibility.
        Form<QPushButton>(d, "m_pCancelB")->click();
        QCOMPARE(DrawableOf(b)->GetContourCount(), nContours);
        QVERIFY(DrawableOf(b)->GetAnnotationColormap()->m_sTitle.isEmpty());
        QVERIFY(DrawableOf(b)->GetAnnotationColormap()->m_bTitleVisible);
        QVERIFY(b->IsSelected());

        // One let go of with its item in a batch (a close, an undo), and
        // deleted later: out of the edit, and the others still edited.
        CTestSelectable* c = WithLegend(m_pWorld->Add(1, m_nMach, 1, 2));
        const qint64 nItem = 5;
        c->SetItemId(nItem);
        c->SetSelected(true);
        d.Setup(DialogViewId, m_pWorld->m_nSimulationId, false);
        QCOMPARE(d.GetSelectables().size(), 2);
        // Takes the item out by its id while the dialog is open. The dialog has to drop it from
        // its lists, and the other item, which was not given this id, stays in the edit.
        CSelectableManager::Instance()->UnregisterSelectablesOfItems(m_pWorld->m_nSimulationId, {nItem});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(d.GetSelectables(), QList<ISelectable*>{b});
        Form<QSpinBox>(d, "m_pContourAmountE")->setValue(30);
        QCOMPARE(DrawableOf(b)->GetContourCount(), qint64(30));
        Form<QPushButton>(d, "m_pCancelB")->click();

        // OK with every selected item gone.
        d.Setup(DialogViewId, m_pWorld->m_nSimulationId, false);
        delete b;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Changes the table with no item left to take it. The edit and the OK after it have to
        // work on empty lists, and the dialog still ends as accepted.
        Form<QComboBox>(d, "m_pColormapCB")->setCurrentIndex(4);
        Form<QPushButton>(d, "m_pOKB")->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(d.GetSelectables().isEmpty() && d.GetLegends().isEmpty());
    }
};

int main(int argc, char** argv)
{
    // Qt picks the platform plugin while QApplication is constructed, so the variable has to be
    // set before that. Offscreen lets the test run without a display; a value set by the caller is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qApplication(argc, argv);
    TestColormapDialog qTest;
    // qExec returns the number of failed tests, so the program exits with 0 only when all of them
    // passed.
    return QTest::qExec(&qTest, argc, argv);
}

#include "tst_colormapdialog.moc"
