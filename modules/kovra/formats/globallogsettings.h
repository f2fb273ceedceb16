#pragma once
// Readers that turn the solver-settings sections of a Kovra global log
// ("global.log") back into the simulation's solver settings (CSolver) and
// into the per-zone override keys ("1D.*") of the zones that the same
// reading created.
//
// Each reader takes the lines of its own section: the stored log lines after
// the first one that contains the section's start text, up to and not
// including the next line that contains "#############", with their "#"
// characters and blanks as the log has them. An empty list stands for a
// missing section. None of them needs any other log line. Every reader
// returns true: the settings never stop a reading. Keys that no line
// addresses keep their values, except where a reader notes otherwise.
//
//   reader                          start text of its section
//   ReadGlobalLogEquationSet        "## Equation Set"
//   ReadGlobalLogScheme             "## Scheme"
//   ReadGlobalLogMCG                "### Multi-Component Gas (MCG)"
//   ReadGlobalLogMultigrid          "## Multigrid"
//   ReadGlobalLogFarField           "## Far Field Conditions " (one trailing blank)
//   ReadGlobalLogSteps              "## Step / Iteration"
//   ReadGlobalLogFilesAndFolders    "## Files & Folders"
//
// They run in the order equation set, scheme, (tricks, chimera), MCG,
// multigrid, (reference values), far field, steps, (outputs, logs, chimera
// rules), files and folders.
//
// Zones: a line about one zone names it by its log name
// (CKovraItem::GetAnalyzeName) and reaches only the zones of the current
// reading, those whose id is greater than the simulation's item-id mark
// (ISimulation::GetItemIdOffset); the first zone with that name wins, and a
// name that none carries changes nothing. A zone override is stored with
// its "follow the simulation" value as the default ("1D.SpatialOrder" 3,
// "1D.GISShield" 4 ...), so that storing that value removes it.

#include "modules/kovra/formats/globallog.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

class CKovraSimulation;
class CKovraItem;

// Gas constants, time marching and time step, equation set and physical
// model, turbulence and hybrid RANS/LES models (global and per zone).
// Always writes "Numerical.LowMachPreconditioning" (true unless a line says
// "No Low-Mach preconditioning"); afterwards a zone's shield value and
// shield kind that equal the simulation's are removed from the zone.
bool ReadGlobalLogEquationSet(CKovraSimulation& qSimulation, const QStringList& qSectionLines);

// B2 form, excluded time-step directions, dimensions and axisymmetry, sweep
// order, method with its implicit or explicit scheme and sub-iterations,
// realizability, turbulence time scheme, convective fluxes and Jacobians,
// turbulent diffusion, spatial order, epsilon and limiters (global and per
// zone). Always writes "Numerical.AxisymmetricMode", "Numerical.UniformDT"
// and "Numerical.AxisymmetricAngleDeg", and turns an implicit method (1)
// into 2 unless a line says "Not using b2 scheme"; afterwards a zone's
// spatial order and reconstruction that equal the simulation's are removed
// from the zone.
bool ReadGlobalLogScheme(CKovraSimulation& qSimulation, const QStringList& qSectionLines);

// Chemistry: preset (0 "Custom" whenever the section has lines, 6 or 7 from
// a Cantera line), kinetics with its database or reaction file, equilibrium
// constants, thermal mode, transport and viscosity models, mass diffusion,
// Cantera database, disabled kinetics.
bool ReadGlobalLogMCG(CKovraSimulation& qSimulation, const QStringList& qSectionLines);

// Multigrid levels, cycle counts and defect correction; per zone the levels,
// damping and the coarsening directions of each level.
bool ReadGlobalLogMultigrid(CKovraSimulation& qSimulation, const QStringList& qSectionLines);

// Free-stream state ("Flow.Entry" becomes 0 whenever the section has lines)
// and the chemistry components with their fractions, read all or nothing.
bool ReadGlobalLogFarField(CKovraSimulation& qSimulation, const QStringList& qSectionLines);

// Steps, iterations, residual drop, the three CFL schedules with their
// initial values and modes (always written, also for a missing section:
// then empty schedules and own-schedule modes 2), per-zone CFL factors.
bool ReadGlobalLogSteps(CKovraSimulation& qSimulation, const QStringList& qSectionLines);

// Save interval and overwrite, backup count, chimera and wall-distance
// files to save or load.
bool ReadGlobalLogFilesAndFolders(CKovraSimulation& qSimulation, const QStringList& qSectionLines);

// ---------------------------------------------------------------------------
// The text rules the readers share.
namespace GlobalLogText {

// Piece n (from 0) of a text split at every occurrence of a separator, empty
// pieces dropped; the empty text for a missing piece. A piece of blanks is
// not empty.
QString Piece(const QString& sText, const QString& sSeparator, int n);
// Piece n at the blank, and all such pieces.
QString Token(const QString& sText, int n);
QStringList Tokens(const QString& sText);
// The text without any occurrence of the given characters.
QString Without(const QString& sText, const QString& sCharacters);
// Whether the text holds the word; the empty word is in every text.
bool Contains(const QString& sText, const QString& sWord);
// A C-locale decimal number, blanks around it allowed; false for empty
// text, for words, for "nan", "inf" and values beyond double range.
bool ToNumber(const QString& sText, double& dValue);
// A base-10 whole number of 64 bits, blanks around it allowed.
bool ToInteger(const QString& sText, qint64& nValue);

// The value-list search over an option table: the first value of qValues,
// in listing order, whose word (qWords indexed by the value itself) passes
// the test. bNonEmptyOnly skips the empty words; otherwise they are tested
// like the others (Contains lets them pass, so that an option's Default
// entry catches a line without any other word). A value that indexes no
// word is skipped. Nothing when no value passes.
std::optional<int> FindListedValue(const QVector<int>& qValues, const QStringList& qWords,
                                   const std::function<bool(const QString&)>& fnTest, bool bNonEmptyOnly = false);

// The search for the first value whose word the text contains, and for the
// first value whose word, lower-cased, equals the text.
std::optional<int> FindContainedValue(const QVector<int>& qValues, const QStringList& qWords, const QString& sText,
                                      bool bNonEmptyOnly = false);
std::optional<int> FindLowerCaseValue(const QVector<int>& qValues, const QStringList& qWords, const QString& sText);

// The zones of the current reading, in item order, with their log names.
class CImportedZones
{
public:
    explicit CImportedZones(const CKovraSimulation& qSimulation);
    // The first zone of that log name (exact comparison); null when none.
    CKovraItem* Find(const QString& sLogName) const;
    const QVector<CKovraItem*>& Zones() const { return m_qZones; }
    // Called with the position of each zone in a pass over all of them:
    // the window handles its events every few thousand zones.
    void Answer(int n) const;

private:
    const CKovraSimulation& m_qSimulation;
    QVector<CKovraItem*> m_qZones;
    QStringList m_qNames; // the zones' log names
    CGlobalLogFirstNames m_qFirst;
};

} // namespace GlobalLogText
