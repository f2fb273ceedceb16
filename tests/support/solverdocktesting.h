#pragma once
// Helpers of the Kovra solver-dock tests: what a settings key holds, and
// typing into a field as a user does.
#include "core/geometry.h"
#include "modules/kovra/solver.h"

#include <QLineEdit>
#include <QPointF>
#include <QString>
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

// As a user does it: replaces the text by typing and presses Return.
inline void TypeInto(QLineEdit* pEdit, const QString& sText)
{
    pEdit->selectAll();
    QTest::keyClick(pEdit, Qt::Key_Backspace);
    QTest::keyClicks(pEdit, sText);
    QTest::keyClick(pEdit, Qt::Key_Return);
}

