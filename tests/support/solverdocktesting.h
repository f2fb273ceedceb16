#pragma once
// Driving the Kovra solver-settings dock as a user does, and reading the
// solver keys back as text, for the dock's tests.
#include "core/geometry.h"
#include "modules/kovra/simulation/solver.h"

#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPointF>
#include <QSpinBox>
#include <QtTest>

// The text a solver key holds: "absent", or its value(s) joined by blanks.
inline QString StoredText(const CSolver& qSolver, const QString& sKey)
{
    auto fNumber = [](double d) { return QString::number(d, 'g', 12); };
    switch (CSolver::GetScalarKeyType(sKey)) {
    case CSolver::DoubleKey: {
        const double d = qSolver.GetDouble(sKey, -1.25);
        return d == -1.25 && qSolver.GetDouble(sKey, -2.5) == -2.5 ? "absent" : fNumber(d);
    }
    case CSolver::IntKey: {
        const qint64 n = qSolver.GetInt(sKey, -123);
        return n == -123 && qSolver.GetInt(sKey, -321) == -321 ? "absent" : QString::number(n);
    }
    case CSolver::BoolKey: {
        const bool b = qSolver.GetBool(sKey, false);
        return !b && qSolver.GetBool(sKey, true) ? "absent" : (b ? "true" : "false");
    }
    case CSolver::PairKey: {
        const QPointF q = qSolver.GetPointF(sKey, QPointF(-1.25, -1.25));
        return q == QPointF(-1.25, -1.25) ? "absent" : fNumber(q.x()) + " " + fNumber(q.y());
    }
    case CSolver::VectorKey: {
        const DVector3D d = qSolver.GetDVector3D(sKey, DVector3D(-1.25, -1.25, -1.25));
        return d.x == -1.25 && d.y == -1.25 && d.z == -1.25 ? "absent"
                                                              : fNumber(d.x) + " " + fNumber(d.y) + " " + fNumber(d.z);
    }
    default:
        return qSolver.ReadText(sKey);
    }
}

// Stores a value given as StoredText writes it.
inline void StoreText(CSolver& qSolver, const QString& sKey, const QString& sValue)
{
    const QStringList q = sValue.split(' ');
    switch (CSolver::GetScalarKeyType(sKey)) {
    case CSolver::DoubleKey:
        qSolver.WriteDouble(sKey, q[0].toDouble());
        break;
    case CSolver::IntKey:
        qSolver.WriteInt(sKey, q[0].toLongLong());
        break;
    case CSolver::BoolKey:
        qSolver.WriteBool(sKey, q[0] == "true");
        break;
    case CSolver::PairKey:
        qSolver.WritePair(sKey, QPointF(q[0].toDouble(), q[1].toDouble()));
        break;
    case CSolver::VectorKey:
        qSolver.WriteVector(sKey, DVector3D(q[0].toDouble(), q[1].toDouble(), q[2].toDouble()));
        break;
    default:
        qSolver.WriteText(sKey, sValue);
    }
}

// As a user does it: replaces the text by typing and presses Return.
inline void TypeInto(QLineEdit* pEdit, const QString& sText)
{
    pEdit->selectAll();
    QTest::keyClick(pEdit, Qt::Key_Backspace);
    QTest::keyClicks(pEdit, sText);
    QTest::keyClick(pEdit, Qt::Key_Return);
}

// Focus enters and leaves the edit without a key pressed.
inline void PassFocusThrough(QWidget* pWidget)
{
    QFocusEvent qIn(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(pWidget, &qIn);
    QFocusEvent qOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(pWidget, &qOut);
}

// Puts the text into a combo (the item with that text), a spin box or a line
// edit (typed); false for a combo without the item or another widget.
inline bool EnterWidgetValue(QWidget* pWidget, const QString& sText)
{
    if (auto* pCombo = qobject_cast<QComboBox*>(pWidget)) {
        const int nItem = pCombo->findText(sText);
        pCombo->setCurrentIndex(nItem);
        return nItem >= 0;
    }
    if (auto* pSpin = qobject_cast<QSpinBox*>(pWidget))
        pSpin->setValue(sText.toInt());
    else if (auto* pDoubleSpin = qobject_cast<QDoubleSpinBox*>(pWidget))
        pDoubleSpin->setValue(sText.toDouble());
    else if (auto* pEdit = qobject_cast<QLineEdit*>(pWidget))
        TypeInto(pEdit, sText);
    else
        return false;
    return true;
}
