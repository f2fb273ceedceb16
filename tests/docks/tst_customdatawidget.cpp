// The generic property editor: the controls each editor code makes and where
// they stand, the signals of user actions with the position key, the refresh
// rules of UpdateProperty, and the row parts.

#include "core/dataproperty.h"
#include "docks/customdatawidget.h"
#include "docks/multiplehandleslider.h"
#include "support/scriptedprompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

// Qt's meta-type system must know the type before it can serve as a test data column and be read
// by QFETCH. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(CDataProperty)

namespace {
// One control as text: its kind and the state that matters.
QString DescribeControl(QWidget* p)
{
    // The first cast that succeeds names the control, so a class derived from another one tested
    // here has to come before its base. A range slider shows two values, one for each handle.
    if (auto* pSlider = qobject_cast<CRangeSlider*>(p))
        return QString("range %1..%2@%3,%4").arg(pSlider->GetMinimum()).arg(pSlider->GetMaximum())
            .arg(pSlider->GetValue(0)).arg(pSlider->GetValue(1));
    // The suffix " int" marks a slider in whole-number mode, as in "slider 0..10@5 int".
    if (auto* pSlider = qobject_cast<CSingleSlider*>(p))
        return QString("slider %1..%2@%3%4").arg(pSlider->GetMinimum()).arg(pSlider->GetMaximum())
            .arg(pSlider->GetValue(0)).arg(pSlider->m_bIntegerValue ? " int" : "");
    if (auto* pLabel = qobject_cast<QLabel*>(p))
        return "label " + pLabel->text();
    // The arg() overload with several strings replaces its markers in one pass, so a "%1" inside
    // the edit's own text would not be filled in by a later argument.
    if (auto* pEdit = qobject_cast<QLineEdit*>(p))
        return QString("edit %1%2 '%3'").arg(pEdit->text(), pEdit->isReadOnly() ? " ro" : "", pEdit->placeholderText());
    if (auto* pCheck = qobject_cast<QCheckBox*>(p))
        return QString("check %1").arg(pCheck->isChecked());
    // The text, the icon mark and the style sheet follow one another, and the last two bring their
    // own leading blank. A button with an icon and no text therefore reads "button  icon", with
    // two blanks.
    if (auto* pButton = qobject_cast<QPushButton*>(p))
        return QString("button %1%2%3").arg(pButton->text(), pButton->icon().isNull() ? "" : " icon",
                                            pButton->styleSheet().isEmpty() ? "" : " {" + pButton->styleSheet() + "}");
    if (auto* pCombo = qobject_cast<QComboBox*>(p)) {
        QStringList qItems;
        for (int i = 0; i < pCombo->count(); ++i)
            qItems << pCombo->itemText(i);
        // An empty combo box has the current index -1 and reads "combo @-1".
        return QString("combo %1@%2").arg(qItems.join(',')).arg(pCombo->currentIndex());
    }
    if (auto* pSpin = qobject_cast<QSpinBox*>(p))
        return QString("spin %1..%2=%3%4").arg(pSpin->minimum()).arg(pSpin->maximum()).arg(pSpin->value())
            .arg(pSpin->specialValueText().isEmpty() ? "" : " '" + pSpin->specialValueText() + "'");
    // A control of another kind shows up under its class name, so it appears in the failed
    // comparison instead of vanishing.
    return p->metaObject()->className();
}

// Row 0 of the widget's layout, column by column; a sub-layout in brackets.
QString Describe(CCustomDataWidget& q)
{
    auto* pLayout = q.findChild<QGridLayout*>("m_pLayout");
    QStringList qColumns;
    for (int c = 0; c < pLayout->columnCount(); ++c) {
        QLayoutItem* pItem = pLayout->itemAtPosition(0, c);
        // Grid cells may be empty. They are skipped and leave no trace in the text.
        if (!pItem)
            continue;
        if (pItem->widget()) {
            qColumns << DescribeControl(pItem->widget());
            continue;
        }
        // An item without a widget is taken to be a nested QGridLayout. The cast is unchecked, so
        // a bare spacer must not stand directly in row 0 of the outer layout.
        auto* pSub = static_cast<QGridLayout*>(pItem->layout());
        QStringList qParts;
        for (int s = 0; s < pSub->columnCount(); ++s) {
            QLayoutItem* pSubItem = pSub->itemAtPosition(0, s);
            // Inside a sub-layout an item without a widget counts as a spacer, which gives
            // "[spacer | button  icon]" for code 6. A sub-layout with no items gives "[]".
            if (pSubItem)
                qParts << (pSubItem->widget() ? DescribeControl(pSubItem->widget()) : QString("spacer"));
        }
        qColumns << "[" + qParts.join(" | ") + "]";
    }
    return qColumns.join(" ; ");
}

// Builds a description from the editor code and the value text alone. Rows that need a range,
// choices, a placeholder or an icon use the other constructors instead.
CDataProperty General(int nCode, const QString& sValue)
{
    return CDataProperty("Group", "Name", "Label", nCode, sValue);
}
} // namespace

// Most tests build a widget with AddProperty or the row methods, act on a child control and read
// the outcome through Describe or a QSignalSpy. In the signals whose arguments are checked here,
// argument 0 is the position key where it is read, and argument 1 is the new value or, for row
// parts, the number of the part.
class TestCustomDataWidget : public QObject
{
    Q_OBJECT

private slots:
    // The number that starts a row name is the editor code. In the expected text the first column
    // is the label and the bracketed second column holds the editor's controls.
    void editorCodes_data()
    {
        QTest::addColumn<CDataProperty>("qProperty");
        QTest::addColumn<QString>("sShown");
        // The value "abc" is shown although userActionsBecomeSignals() finds that the same last
        // argument, 2, rejects it as typed text. An initial value is displayed whether or not it
        // passes the check.
        QTest::newRow("0 line edit") << CDataProperty("G", "n", "Label", false, "type here", "abc", 2)
                                     << "label Label ; [edit abc 'type here']";
        // Code 1 gets its label and an empty sub-layout but no control, just like 11, 12 and the
        // unknown 42 further down.
        QTest::newRow("1 none") << General(1, "x") << "label Label ; []";
        QTest::newRow("2 colour")
            << General(2, "#ff8000")
            << "label Label ; [edit #ff8000 ro 'Choose Color' | button  {background-color: #ff8000; border: 0}]";
        // An empty value falls back to black in both the edit and the button's style sheet.
        QTest::newRow("2 colour without value")
            << General(2, QString())
            << "label Label ; [edit #000000 ro 'Choose Color' | button  {background-color: #000000; border: 0}]";
        QFont qFont("DejaVu Sans");
        // The caption shows whole points, rounded: 10.6 becomes 11, where cutting off would give
        // 10.
        qFont.setPointSizeF(10.6);
        QTest::newRow("3 font") << General(3, qFont.toString()) << "label Label ; [button DejaVu Sans,11]";
        QFont qPixels("DejaVu Sans");
        // A QFont sized in pixels reports a point size of -1, and the caption shows that number as
        // it is.
        qPixels.setPixelSize(14);
        QTest::newRow("3 font in pixels") << General(3, qPixels.toString()) << "label Label ; [button DejaVu Sans,-1]";
        // The stored value is the index written as text, so "2" selects "c".
        QTest::newRow("4 choice") << CDataProperty("G", "n", "Label", QStringList{"a", "b", "c"}, "2")
                                  << "label Label ; [combo a,b,c@2]";
        // The stored index 2 has no entry to select, so the box stays at -1.
        QTest::newRow("4 no choices") << CDataProperty("G", "n", "Label", QStringList(), "2")
                                      << "label Label ; [combo @-1]";
        QTest::newRow("5 line edit with button")
            << CDataProperty("G", "n", "Label", "ph", ":/Icons/zoom_in.png", "v", true, 999999)
            << "label Label ; [edit v ro 'ph' | button  icon]";
        // The file name is the same, but the path lies outside the ":/" resource tree. The button
        // is still made, just without an icon.
        QTest::newRow("5 icon outside the resources")
            << CDataProperty("G", "n", "Label", "ph", "/tmp/zoom_in.png", "v", true, 999999)
            << "label Label ; [edit v ro 'ph' | button ]";
        QTest::newRow("6 button") << CDataProperty("G", "n", "Label", ":/Icons/zoom_in.png")
                                  << "label Label ; [spacer | button  icon]";
        QTest::newRow("7 check box") << General(7, "0") << "label Label ; [check 0]";
        // The QPoint holds the range, x as minimum and y as maximum. The final true adds a slider
        // beside the spin box; the next row passes false and gets the spin box alone.
        QTest::newRow("8 whole number") << CDataProperty("G", "n", "Label", QPoint(0, 10), "none", "5", true)
                                        << "label Label ; [spin 0..10=5 'none' | slider 0..10@5 int]";
        // The value -9 lies below the range and is clamped to its lower end, -3.
        QTest::newRow("8 without slider") << CDataProperty("G", "n", "Label", QPoint(-3, 3), "", "-9", false)
                                          << "label Label ; [spin -3..3=-3]";
        // No value: the spin box clamps to 1, the slider widens to reach it.
        QTest::newRow("8 not set") << General(8, QString()) << "label Label ; [spin 0..1=1 | slider 0..999999@999999 int]";
        QTest::newRow("9 slider") << CDataProperty("G", "n", "Label", QPointF(0, 2), 1.5, false)
                                  << "label Label ; [slider 0..2@1.5]";
        // A minimum above the maximum is not swapped: the range 5..2 is replaced by 0..1, and the
        // value 0.5 fits into that.
        QTest::newRow("9 reversed range") << CDataProperty("G", "n", "Label", QPointF(5, 2), 0.5, false)
                                          << "label Label ; [slider 0..1@0.5]";
        // Fractions are cut off, so 2.9 becomes 2 and 7.2 becomes 7. Each box is also bounded by
        // the other's value: the lower one runs 0..7 and the upper one 2..10, so the two ends
        // cannot cross.
        QTest::newRow("10 spin boxes") << CDataProperty("G", "n", "Label", QPointF(0, 10), QPointF(2.9, 7.2), true, true)
                                       << "label Label ; [spin 0..7=2 | spin 2..10=7]";
        QTest::newRow("10 range slider")
            << CDataProperty("G", "n", "Label", QPointF(0, 10), QPointF(2, 7), false, false)
            << "label Label ; [range 0..10@2,7]";
        // As with code 9, a reversed range turns into 0..1.
        QTest::newRow("10 reversed range")
            << CDataProperty("G", "n", "Label", QPointF(10, 0), QPointF(0.25, 0.5), false, false)
            << "label Label ; [range 0..1@0.25,0.5]";
        QTest::newRow("11") << General(11, "x") << "label Label ; []";
        QTest::newRow("12") << General(12, "x") << "label Label ; []";
        QTest::newRow("unknown code") << General(42, "x") << "label Label ; []";
        // Without any keys the label text is empty, which leaves two blanks before the semicolon.
        QTest::newRow("no keys at all") << CDataProperty() << "label  ; []";
    }
    void editorCodes()
    {
        QFETCH(CDataProperty, qProperty);
        QFETCH(QString, sShown);
        CCustomDataWidget q;
        q.AddProperty(qProperty);
        QCOMPARE(Describe(q), sShown);
        auto* pLayout = q.findChild<QGridLayout*>("m_pLayout");
        // Equal stretch gives the label and the editor the same share of extra width.
        QCOMPARE(pLayout->columnStretch(0), 1);
        QCOMPARE(pLayout->columnStretch(1), 1);
    }

    // Each Add call that returns a number counts within its own kind of part, from 0. Signals
    // carry that number, so the owner can tell which edit or button was used.
    void rowPartsLineUpAndCountByKind()
    {
        CCustomDataWidget q;
        QCOMPARE(q.AddRowWidget(new QLabel("Host")), qint64(0));
        auto* pEdit = new QLineEdit("7");
        // The palette is stored while the edit still has its normal colours, because the text must
        // return to them after a failed check has turned it red.
        q.m_qNormalPalette = pEdit->palette();
        QCOMPARE(q.AddLineEdit(pEdit, "port", 1), qint64(0));
        QCOMPARE(q.AddPushButton("Go", QIcon()), qint64(0));
        QCOMPARE(q.AddSubLayout(), qint64(0));
        // The button made along with this edit takes number 1 among the push buttons, so the next
        // AddPushButton returns 2.
        q.AddLineEditWithButton("path", "file", true, QIcon(":/Icons/Browse.png"), "Browse");
        QCOMPARE(q.AddPushButton(QString(), QIcon(":/Icons/zoom_in.png")), qint64(2));
        // The "Host" label was row widget 0, so this one is 1, whatever edits and buttons lie
        // between them.
        QCOMPARE(q.AddRowWidget(new QLabel("end")), qint64(1));
        QCOMPARE(Describe(q), QString("label Host ; edit 7 'port' ; button Go ; [] ; edit path ro 'file' ; "
                                      "button  icon ; button  icon ; label end"));

        // Every change of a row line edit that passes its check is reported.
        QSignalSpy qText(&q, &CCustomDataWidget::SignalLineEdit_textChanged);
        // The spies are attached after the row is built, so what was set up before does not count.
        QSignalSpy qFinished(&q, &CCustomDataWidget::SignalLineEdit_editingFinished);
        QSignalSpy qClicked(&q, &CCustomDataWidget::SignalPushButton_clicked);
        // setText emits textChanged just as typing does. "x8" fails the edit's check, so the text
        // turns red and nothing is reported.
        pEdit->setText("x8");
        QCOMPARE(qText.count(), 0);
        QCOMPARE(pEdit->palette().color(QPalette::Text), QColor(Qt::red));
        pEdit->setText("8");
        QCOMPARE(qText.count(), 1);
        QCOMPARE(qText.first().at(0).toPoint(), QPoint(-1, -1)); // key never set
        QCOMPARE(qText.first().at(1).toLongLong(), 0LL);
        QCOMPARE(qText.first().at(2).toString(), QString("8"));
        QCOMPARE(pEdit->palette().color(QPalette::Text), q.m_qNormalPalette.color(QPalette::Text));
        // The key is read when a signal is sent, not when the part is added: the edit already
        // exists, yet its next signal carries (3, 4).
        q.m_qPosition = QPoint(3, 4);
        emit pEdit->editingFinished();
        // The test emits editingFinished itself, since no Enter key or loss of focus occurs here.
        QCOMPARE(qFinished.count(), 1);
        QCOMPARE(qFinished.first().at(0).toPoint(), QPoint(3, 4));
        // Child objects are listed in the order they were added, so last() is the zoom button,
        // which has number 2.
        q.findChildren<QPushButton*>().last()->click();
        QCOMPARE(qClicked.last().at(1).toLongLong(), 2LL);
    }

    void userActionsBecomeSignals()
    {
        // One prompt serves all blocks below and answers the colour and font dialogs from its
        // queues. Each block has its own widget, so no signal count carries over.
        CScriptedPrompt qPrompt;
        {
            CCustomDataWidget q;
            q.m_qPosition = QPoint(2, 5);
            q.AddProperty(CDataProperty("G", "n", "Label", false, "", "1", 2));
            QSignalSpy qSpy(&q, &CCustomDataWidget::SignalTextChanged);
            auto* pEdit = q.findChild<QLineEdit*>();
            pEdit->setText("abc");
            emit pEdit->editingFinished();
            QCOMPARE(qSpy.count(), 0); // a failed check: red, nothing reported
            QCOMPARE(pEdit->palette().color(QPalette::Text), QColor(Qt::red));
            // The exponent form passes the check, and the signal carries the text as typed, not
            // converted to 25.
            pEdit->setText("2.5e1");
            emit pEdit->editingFinished();
            QCOMPARE(qSpy.count(), 1);
            QCOMPARE(qSpy.first().at(0).toPoint(), QPoint(2, 5));
            QCOMPARE(qSpy.first().at(1).toString(), QString("2.5e1"));
        }
        {
            CCustomDataWidget q;
            q.AddProperty(CDataProperty("G", "n", "Label", QStringList{"a", "b"}, "0"));
            QSignalSpy qSpy(&q, &CCustomDataWidget::SignalComboBoxChanged);
            // Choosing an entry from code is reported like a choice by the user. refreshRules()
            // checks when a refresh does the same.
            q.findChild<QComboBox*>()->setCurrentIndex(1);
            QCOMPARE(qSpy.count(), 1);
            QCOMPARE(qSpy.first().at(1).toLongLong(), 1LL);
        }
        {
            CCustomDataWidget q;
            q.AddProperty(General(7, "1"));
            QSignalSpy qSpy(&q, &CCustomDataWidget::SignalCheckboxChanged);
            // The box starts checked from the value "1", so one click clears it and false is
            // reported.
            q.findChild<QCheckBox*>()->click();
            QCOMPARE(qSpy.count(), 1);
            QCOMPARE(qSpy.first().at(1).toBool(), false);
        }
        {
            // Finishing the editing reports the value again, also unchanged.
            CCustomDataWidget q;
            q.AddProperty(CDataProperty("G", "n", "Label", QPoint(0, 10), "", "4", false));
            QSignalSpy qSpy(&q, &CCustomDataWidget::SignalSpinBoxChanged);
            auto* pSpin = q.findChild<QSpinBox*>();
            pSpin->setValue(6);
            emit pSpin->editingFinished();
            QCOMPARE(qSpy.count(), 2);
            QCOMPARE(qSpy.at(0).at(1).toLongLong(), 6LL);
            QCOMPARE(qSpy.at(1).at(1).toLongLong(), 6LL);
        }
        {
            // 999999 marks the end that did not change; each bound stays as
            // the description held it until the owner refreshes.
            CCustomDataWidget q;
            const CDataProperty qMinMax("G", "n", "Label", QPointF(0, 10), QPointF(2, 7), true, true);
            q.AddProperty(qMinMax);
            QSignalSpy qSpy(&q, &CCustomDataWidget::SignalMinMaxChanged);
            const QList<QSpinBox*> qSpins = q.findChildren<QSpinBox*>();
            // The first box runs 0..7, so 9 is clamped to 7, and the signal carries the clamped
            // value: (7, 999999).
            qSpins[0]->setValue(9);
            QCOMPARE(qSpins[0]->value(), 7);
            // The first box now holds 7, but the second still has the minimum 2 from the
            // description, so 3 is accepted and reported as (999999, 3).
            qSpins[1]->setValue(3);
            QCOMPARE(qSpy.count(), 2);
            QCOMPARE(qSpy.at(0).at(1).toPointF(), QPointF(7, 999999));
            QCOMPARE(qSpy.at(1).at(1).toPointF(), QPointF(999999, 3));
            QCOMPARE(qSpins[1]->minimum(), 2);
        }
        {
            CCustomDataWidget q;
            q.AddProperty(CDataProperty("G", "n", "Label", QPointF(0, 10), QPointF(2, 7), false, false));
            QSignalSpy qSpy(&q, &CCustomDataWidget::SignalMinMaxChanged);
            // The handle's signal is emitted directly instead of dragging with the mouse. The
            // range slider keeps the fraction 8.5, which the spin boxes would cut off.
            emit q.findChild<CRangeSlider*>()->MaxValueChanged(8.5);
            QCOMPARE(qSpy.first().at(1).toPointF(), QPointF(999999, 8.5));
        }
        {
            CCustomDataWidget q;
            q.AddProperty(CDataProperty("G", "n", "Label", "", ":/Icons/zoom_in.png", "v", true, 0));
            QSignalSpy qSpy(&q, &CCustomDataWidget::SignalButtonPressed);
            q.findChild<QPushButton*>()->click();
            QCOMPARE(qSpy.count(), 1);
        }
        {
            // Colour and font go through the prompt layer; a cancel reports nothing.
            CCustomDataWidget q;
            q.AddProperty(General(2, "#102030"));
            QSignalSpy qSpy(&q, &CCustomDataWidget::SignalColorChanged);
            // No colour is queued yet, so the prompt acts as if it had been cancelled.
            q.findChild<QPushButton*>()->click();
            QCOMPARE(qSpy.count(), 0);
            // The queued colour answers the next click, which then sends exactly one signal.
            qPrompt.m_qColors << QColor("#abcdef");
            q.findChild<QPushButton*>()->click();
            QCOMPARE(qSpy.count(), 1);
            QCOMPARE(qSpy.first().at(1).value<QColor>(), QColor("#abcdef"));
            // The prompt's log shows that the dialog was opened with the colour the property
            // holds.
            QVERIFY(qPrompt.m_qMessages.contains("K::#102030"));
            QCOMPARE(q.findChild<QLineEdit*>()->text(), QString("#102030")); // the owner refreshes
        }
        {
            CCustomDataWidget q;
            q.AddProperty(General(3, QFont("DejaVu Serif", 9).toString()));
            QSignalSpy qSpy(&q, &CCustomDataWidget::SignalFontChanged);
            // The font is queued before the click because the prompt is answered while click() is
            // still running.
            qPrompt.m_qFonts << QFont("DejaVu Sans", 14);
            q.findChild<QPushButton*>()->click();
            QCOMPARE(qSpy.count(), 1);
            QCOMPARE(qSpy.first().at(1).value<QFont>().pointSize(), 14);
            // The caption keeps the old font: the widget reports the choice and waits for the
            // owner to call UpdateProperty.
            QCOMPARE(q.findChild<QPushButton*>()->text(), QString("DejaVu Serif,9"));
        }
    }

    // Each block adds a property, refreshes it with another description of the same code and reads
    // the controls back. Spies are attached after AddProperty, so they count what the refresh
    // sends and not what the set-up may send.
    void refreshRules()
    {
        {
            // Same length: renamed in place, nothing reported.
            CCustomDataWidget q;
            q.AddProperty(CDataProperty("G", "n", "Label", QStringList{"a", "b", "c"}, "1"));
            QSignalSpy qSpy(&q, &CCustomDataWidget::SignalComboBoxChanged);
            q.UpdateProperty(CDataProperty("G", "n", "Label", QStringList{"x", "y", "z"}, "1"));
            QCOMPARE(Describe(q), QString("label Label ; [combo x,y,z@1]"));
            QCOMPARE(qSpy.count(), 0);
            // Another length: refilled silently, then the stored choice is
            // reported once because it differs from the refilled box's 0.
            q.UpdateProperty(CDataProperty("G", "n", "Label", QStringList{"p", "q"}, "1"));
            QCOMPARE(Describe(q), QString("label Label ; [combo p,q@1]"));
            QCOMPARE(qSpy.count(), 1);
            QCOMPARE(qSpy.first().at(1).toLongLong(), 1LL);
            // Refilling leaves the box at 0, which is also the stored choice, so there is no
            // further change to report and the count stays 1.
            q.UpdateProperty(CDataProperty("G", "n", "Label", QStringList{"r"}, "0"));
            QCOMPARE(qSpy.count(), 1);
        }
        {
            CCustomDataWidget q;
            q.AddProperty(General(7, "1"));
            QSignalSpy qSpy(&q, &CCustomDataWidget::SignalCheckboxChanged);
            // Unlike a click, a refresh changes the check box without a signal, so an owner that
            // writes values back on signals is not called again.
            q.UpdateProperty(General(7, "0"));
            QCOMPARE(Describe(q), QString("label Label ; [check 0]"));
            QCOMPARE(qSpy.count(), 0);
        }
        {
            CCustomDataWidget q;
            q.AddProperty(CDataProperty("G", "n", "Label", false, "", "old", 0));
            QSignalSpy qSpy(&q, &CCustomDataWidget::SignalTextChanged);
            // The new text replaces the old one silently as well.
            q.UpdateProperty(CDataProperty("G", "n", "Label", false, "", "new", 0));
            QCOMPARE(q.findChild<QLineEdit*>()->text(), QString("new"));
            QCOMPARE(qSpy.count(), 0);
        }
        {
            CCustomDataWidget q;
            q.AddProperty(General(2, "#010203"));
            q.UpdateProperty(General(2, "#a0b0c0"));
            // After a refresh the style sheet holds the background colour alone; the "border: 0"
            // that AddProperty set is no longer part of it.
            QCOMPARE(Describe(q), QString("label Label ; [edit #a0b0c0 ro 'Choose Color' | button  {background-color: #a0b0c0}]"));
        }
        {
            // A refreshed value comes back out of the spin boxes; the new
            // bounds follow the refreshed description.
            CCustomDataWidget q;
            q.AddProperty(CDataProperty("G", "n", "Label", QPointF(0, 10), QPointF(2, 7), true, true));
            QSignalSpy qSpy(&q, &CCustomDataWidget::SignalMinMaxChanged);
            // Both ends change, 2 to 3 and 7 to 9, and each box reports its own change, hence two
            // signals. Owners must expect signals from a refresh of this editor.
            q.UpdateProperty(CDataProperty("G", "n", "Label", QPointF(0, 10), QPointF(3, 9), true, true));
            QCOMPARE(Describe(q), QString("label Label ; [spin 0..9=3 | spin 3..10=9]"));
            QCOMPARE(qSpy.count(), 2);
        }
        {
            CCustomDataWidget q;
            q.AddProperty(CDataProperty("G", "n", "Label", QPoint(0, 10), "", "4", false));
            // The range has to be widened before the value is set: under the old maximum of 10 the
            // new value 15 would be clamped to 10.
            q.UpdateProperty(CDataProperty("G", "n", "Label", QPoint(0, 20), "off", "15", false));
            QCOMPARE(Describe(q), QString("label Label ; [spin 0..20=15 'off']"));
        }
        {
            CCustomDataWidget q;
            q.AddProperty(CDataProperty("G", "n", "Label", QPointF(0, 2), 1.0, false));
            // The value 3 lies above the old maximum 2, so the expected text proves that both the
            // range and the handle follow the new description.
            q.UpdateProperty(CDataProperty("G", "n", "Label", QPointF(0, 4), 3.0, false));
            QCOMPARE(Describe(q), QString("label Label ; [slider 0..4@3]"));
        }
    }
};

// The controls are real widgets, fonts and icons included, so a QApplication is needed and
// QTEST_APPLESS_MAIN would not do.
QTEST_MAIN(TestCustomDataWidget)
#include "tst_customdatawidget.moc"
