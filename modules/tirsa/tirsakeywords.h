#pragma once
// The vocabulary of the Tirsa solver's boundary conditions: the values an
// editor offers, the display texts and the solver keywords of the BC types,
// BC sub-types and wall functions, and the rule that turns a BC's type and
// sub-type into the keyword of its "--bc" section. Texts and keywords are
// indexed by value; a value outside a list gives the empty text.

#include <QStringList>
#include <QVector>

// BC types ("BC.%1.BCType"): 0 Wall, 1 Farfield, 2 Symmetry, 3 2D.
QVector<int> GetTirsaBCTypeValues();
QStringList GetTirsaBCTypeTexts();
QStringList GetTirsaBCTypeKeywords();

// BC sub-types ("BC.%1.BCSubType"), 0 to 16; the values offered depend on
// the type: Wall 1-4, Farfield 1 and 5-16, every other type none.
QVector<int> GetTirsaBCSubTypeValues(int nType);
QStringList GetTirsaBCSubTypeTexts();
QStringList GetTirsaBCSubTypeKeywords();

// Wall functions ("Turb.WallFunction"), offered in the order 0, 2, 1.
QVector<int> GetTirsaWallFunctionValues();
QStringList GetTirsaWallFunctionTexts();
QStringList GetTirsaWallFunctionKeywords();

// Entry nValue of a text or keyword list; empty outside it.
QString GetTirsaTableEntry(const QStringList& qList, qint64 nValue);

// The sub-type a BC acts as: a Wall with the Default sub-type follows the
// flow regime (0 inviscid: 2 impermeable, 1 viscous: 3 no-slip, any other:
// 4 wall function); a Farfield with the Default sub-type is 5 (Riemann);
// otherwise the sub-type itself.
qint64 GetTirsaEffectiveBCSubType(qint64 nType, qint64 nSubType, qint64 nFlowRegime);
// The solver keyword of a BC: the wall-function keyword when the effective
// sub-type is 4, else the type keyword, else the effective sub-type's
// keyword. Empty: the BC gets no section.
QString GetTirsaBCKeyword(qint64 nType, qint64 nSubType, qint64 nFlowRegime, qint64 nWallFunction);
