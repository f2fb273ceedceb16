/*
 * Implements a variable whose value is a formula over other variables. A formula text names them
 * as references in angle brackets; setting it replaces each reference by a plain identifier made
 * from the variable's id and time, and compiles the result into a tree that reads its inputs from
 * an array of doubles. Dependency n, binding name n and input n belong together throughout.
 * Evaluation copies the inputs into that array and runs the tree under the task manager's mutex,
 * the same mutex under which a new tree is swapped in. Formulas built by the program from a
 * template skip the parsing and are compiled at their first evaluation.
 */
#include "solution/expressionvariable.h"

#include "core/taskmanager.h"
#include "solution/formula.h"
#include "solution/variablemanager.h"

#include <QDataStream>
#include <QIODevice>
#include <QLocale>
#include <QMutexLocker>
#include <QStringView>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

namespace {

IVariable* Lookup(qint64 nId)
{
    return nId == -1 ? nullptr : CVariableManager::Instance()->GetVariable(nId);
}

// A variable with an owner and at most one simulation gets the owner's number, such as "7@"; one
// that several simulations share, or that has no owner, gets "0@".
QString SimulationPrefix(const IVariable* pVariable)
{
    const qint64 nOwner = pVariable->GetOwner();
    const qint64 nNumber = pVariable->GetSimulationIds().size() <= 1 && nOwner != -1 ? nOwner : 0;
    return QString::number(nNumber) + "@";
}

// Ids and times are mostly whole numbers from 0 below a million: their
// text, that of QString::number(d, 'g', 6), is written digit by digit.
bool IsShortNumber(double d)
{
    // The sign bit is tested because -0.0 would print as "-0". The bound is where six significant
    // digits change to exponent form: 999999 prints in full, 1000000 as "1e+06". NaN fails the
    // comparison and so is not short.
    return !std::signbit(d) && d < 1e6 && d == std::floor(d);
}

// The digits of a short number at p; the end of what was written.
char* WriteShortNumber(char* p, double d)
{
    char szDigits[8];
    int n = 0;
    // The digits come out lowest first and are turned round below. The n == 0 test makes the value
    // 0 give one digit. At most six digits arise, so the eight places suffice, and no terminator
    // is written.
    for (qint64 v = qint64(d); n == 0 || v > 0; v /= 10)
        szDigits[n++] = char('0' + v % 10);
    while (n > 0)
        *p++ = szDigits[--n];
    return p;
}

void AppendNumber(QByteArray& q, double d)
{
    if (IsShortNumber(d)) {
        char szDigits[8];
        q.append(szDigits, int(WriteShortNumber(szDigits, d) - szDigits));
        return;
    }
    q += QString::number(d, 'g', 6).toLatin1();
}

// The identifier of ids and times of the short kind written at szText; its
// length, or -1 (nothing written) for others.
int WriteIdentifier(char (&szText)[32], qint64 nId, double dTime)
{
    // Id 12 at time 3 gives "ab12bap3ab", and at time -1 "ab12bam1ab". The sign is carried as a
    // letter. The closing "ab" keeps the text for time 1 from being the front part of the text for
    // time 12, which matters because identifiers are found and replaced as plain text.
    const double dId = double(nId);
    const double dAbsoluteTime = std::fabs(dTime);
    if (!IsShortNumber(dId) || !IsShortNumber(dAbsoluteTime))
        return -1;
    char* p = szText;
    *p++ = 'a';
    *p++ = 'b';
    p = WriteShortNumber(p, dId);
    *p++ = 'b';
    *p++ = 'a';
    *p++ = dTime >= 0.0 ? 'p' : 'm';
    p = WriteShortNumber(p, dAbsoluteTime);
    *p++ = 'a';
    *p++ = 'b';
    return int(p - szText);
}

// CExpressionVariable::Identifier in Latin-1 (the text is ASCII), as the
// compiled tree binds it.
QByteArray IdentifierBytes(qint64 nId, double dTime)
{
    char szText[32];
    const int nLength = WriteIdentifier(szText, nId, dTime);
    if (nLength >= 0)
        return QByteArray(szText, nLength);
    // The long way must build the same pattern as WriteIdentifier, with only the numbers written
    // differently, for instance 0.25.
    QByteArray q("ab");
    AppendNumber(q, double(nId));
    q += "ba";
    q += dTime >= 0.0 ? 'p' : 'm';
    AppendNumber(q, std::fabs(dTime));
    q += "ab";
    return q;
}

// CExpressionVariable::ReferenceText of a dependency on an existing variable.
QString ReferenceTextOf(const IVariable* pVariable, const SVariableDependency& d, bool bSimulation, bool bTime)
{
    const QString sName = pVariable->GetName();
    QString sText;
    sText.reserve(sName.size() + (bSimulation ? 24 : 2) + (bTime ? 16 : 0));
    sText += QLatin1Char('<');
    if (bSimulation)
        sText += SimulationPrefix(pVariable);
    sText += sName;
    if (bTime && d.second != -1.0) {
        sText += QLatin1Char('@');
        sText += QString::number(d.second, 'g', 6);
    }
    sText += QLatin1Char('>');
    return sText;
}

// The place of the first occurrence of the ASCII text sPart in sText, or
// -1: where the text in Latin-1 (one byte for each character, '?' for
// those beyond it) has it, without writing that out.
qsizetype FindAscii(const QString& sText, std::string_view sPart)
{
    const int nPart = int(sPart.size());
    const int nSize = sText.size();
    if (nPart == 0)
        return 0;
    const ushort* p = reinterpret_cast<const ushort*>(sText.constData());
    const ushort cFirst = ushort(uchar(sPart[0]));
    for (int n = 0; n + nPart <= nSize; ++n) {
        if (p[n] != cFirst)
            continue;
        int m = 1;
        while (m < nPart && p[n + m] == ushort(uchar(sPart[size_t(m)])))
            ++m;
        if (m == nPart)
            return n;
    }
    return -1;
}

// sText.replace(sBefore, sAfter, Qt::CaseSensitive) for the reference
// sBefore = sOpen + sName + sClose: every occurrence, found left to right
// without overlapping, replaced. The reference is never written out, and
// the text is written once, only when the reference occurs in it.
void ReplaceReference(QString& sText, QLatin1String sOpen, const QString& sName, QLatin1String sClose,
                      QLatin1String sAfter)
{
    const int nOpen = sOpen.size();
    const int nName = sName.size();
    const int nClose = sClose.size();
    const int nBefore = nOpen + nName + nClose;
    const int nSize = sText.size();
    if (nBefore == 0) {
        sText.replace(QString(), sAfter, Qt::CaseSensitive);
        return;
    }
    const ushort* p = reinterpret_cast<const ushort*>(sText.constData());
    const ushort* pName = reinterpret_cast<const ushort*>(sName.constData());
    // Does no bounds check of its own: the caller must make sure that nBefore characters are left
    // from nAt on.
    auto MatchesAt = [&](int nAt) {
        const ushort* q = p + nAt;
        for (int n = 0; n < nOpen; ++n)
            if (q[n] != ushort(uchar(sOpen.at(n).toLatin1())))
                return false;
        q += nOpen;
        for (int n = 0; n < nName; ++n)
            if (q[n] != pName[n])
                return false;
        q += nName;
        for (int n = 0; n < nClose; ++n)
            if (q[n] != ushort(uchar(sClose.at(n).toLatin1())))
                return false;
        return true;
    };
    // The places of the matches, leftmost first, none overlapping the one
    // before.
    const ushort cFirst = nOpen > 0 ? ushort(uchar(sOpen.at(0).toLatin1())) : nName > 0 ? pName[0]
                                                                            : ushort(uchar(sClose.at(0).toLatin1()));
    // The first character is taken from whichever part is the first not empty; one exists, since
    // nBefore is not 0 here. Most places are then ruled out by a single comparison.
    QVarLengthArray<int, 16> qAt;
    for (int n = 0; n + nBefore <= nSize;) {
        if (p[n] == cFirst && MatchesAt(n)) {
            qAt.append(n);
            n += nBefore;
        } else {
            ++n;
        }
    }
    if (qAt.isEmpty())
        return;
    const int nAfter = sAfter.size();
    // Each match changes the length by nAfter - nBefore: 20 characters with two references of 5,
    // replaced by identifiers of 10, make 30. The copying below fills exactly this length, which
    // is why the string may start uninitialized.
    QString sResult(nSize + int(qAt.size()) * (nAfter - nBefore), Qt::Uninitialized);
    ushort* pOut = reinterpret_cast<ushort*>(sResult.data());
    int nCopied = 0;
    for (int nAt : qAt) {
        std::memcpy(pOut, p + nCopied, size_t(nAt - nCopied) * sizeof(ushort));
        pOut += nAt - nCopied;
        for (int n = 0; n < nAfter; ++n)
            *pOut++ = ushort(uchar(sAfter.data()[n]));
        nCopied = nAt + nBefore;
    }
    std::memcpy(pOut, p + nCopied, size_t(nSize - nCopied) * sizeof(ushort));
    // Assigned last, because p points into the old text until the tail has been copied.
    sText = sResult;
}

} // namespace

// Binds name n to the address of pValues[n]. The tree reads its inputs through these addresses, so
// the array must live as long as the tree and must not be reallocated.
SFormulaNode* CExpressionVariable::CompileBound(const QByteArray& qText, const QList<QByteArray>& qNames,
                                               double* pValues)
{
    QVarLengthArray<SFormulaBinding, 16> qBindings;
    for (int n = 0; n < qNames.size(); ++n)
        qBindings.append(SFormulaBinding{qNames[n].constData(), &pValues[n]});
    return CompileFormula(qText.constData(), qBindings.data(), int(qBindings.size()), nullptr);
}

// The variable registers itself last, after its flags are set. It stays invalid until a formula is
// installed.
CExpressionVariable::CExpressionVariable(qint64 nOwner, bool bRegister) : IVariable(nOwner, false)
{
    m_bValid = false;
    m_bFileVariable = false;
    if (bRegister)
        CVariableManager::Instance()->AddVariable(this);
}

CExpressionVariable::~CExpressionVariable()
{
    // Evaluations walk the tree under this mutex, so it is not freed in the middle of one.
    QMutexLocker qLock(&CTaskManager::Instance()->GetMutex());
    FreeFormula(m_pFormula);
    m_pFormula = nullptr;
}

QString CExpressionVariable::Identifier(qint64 nId, double dTime)
{
    // Built in one string: the text is made for every reference whenever a
    // formula is set or written back.
    return QString::fromLatin1(IdentifierBytes(nId, dTime));
}

QString CExpressionVariable::ReferenceText(const SVariableDependency& d, bool bSimulation, bool bTime)
{
    const IVariable* pVariable = Lookup(qint64(d.first));
    return pVariable ? ReferenceTextOf(pVariable, d, bSimulation, bTime) : QString();
}

// Finds the references in the text and returns each variable and time once, in the order of first
// appearance. References that match no candidate are passed over and stay in the text as they are.
QList<SVariableDependency> CExpressionVariable::ParseReferences(const QString& sText, bool bSimulation,
                                                                  bool bTime) const
{
    // The candidates' names as a formula writes them, made only as far as a
    // reference needs (a name's first candidate is the one meant).
    QVarLengthArray<QString, 16> qNames;
    QVarLengthArray<qint64, 16> qIds;
    int nNext = 0;
    // The names made so far are searched first, then the list of candidates is continued from
    // nNext, so a candidate is looked up at most once per parse. Ids without a variable are
    // skipped in both arrays, which keeps qNames and qIds parallel.
    auto FindCandidate = [&](QStringView sName) {
        for (int n = 0; n < qNames.size(); ++n)
            if (QStringView(qNames[n]) == sName)
                return n;
        while (nNext < m_qCandidateIds.size()) {
            const qint64 nId = m_qCandidateIds[nNext++];
            const IVariable* pCandidate = Lookup(nId);
            if (!pCandidate)
                continue;
            qNames.append(bSimulation ? SimulationPrefix(pCandidate) + pCandidate->GetName() : pCandidate->GetName());
            qIds.append(nId);
            if (QStringView(qNames.last()) == sName)
                return int(qNames.size()) - 1;
        }
        return -1;
    };

    QList<SVariableDependency> qPairs;
    const QStringView sAll(sText);
    int nOpen = sText.indexOf('<');
    while (nOpen >= 0) {
        const int nClose = sText.indexOf('>', nOpen + 1);
        if (nClose < 0)
            break;
        // Empty brackets name nothing; the search goes on behind them.
        if (nClose == nOpen + 1) {
            nOpen = sText.indexOf('<', nClose + 1);
            continue;
        }
        const QStringView sToken = sAll.mid(nOpen + 1, nClose - nOpen - 1);
        QStringView sName = sToken;
        // A reference without a time reads as time -1.
        bool bConverted = true;
        double dTime = -1.0;
        if (bTime) {
            qsizetype nAt = sToken.indexOf(QLatin1Char('@'));
            if (nAt >= 0 && bSimulation)
                nAt = sToken.indexOf(QLatin1Char('@'), nAt + 1);
            if (nAt >= 0) {
                sName = sToken.left(nAt);
                const QStringView sTime = sToken.mid(nAt + 1);
                bConverted = false;
                if (!sTime.isEmpty())
                    dTime = QLocale::c().toDouble(sTime, &bConverted);
            }
        }
        // An empty or unreadable time leaves bConverted false, and the reference is then not taken
        // at all, rather than taken without a time.
        const int nCandidate = bConverted ? FindCandidate(sName) : -1;
        if (nCandidate >= 0) {
            const SVariableDependency d{double(qIds[nCandidate]), dTime};
            bool bKnown = false;
            // A repeated reference shares one input. The same variable at two different times
            // makes two dependencies.
            for (const SVariableDependency& e : qPairs)
                bKnown = bKnown || DependencyEquals(d, e);
            if (!bKnown)
                qPairs.append(d);
        }
        nOpen = sText.indexOf('<', nClose + 1);
    }
    return qPairs;
}

// Parses the text, binds what can be bound and installs the new tree; the result tells whether it
// compiled. m_sFormula ends up holding identifiers in place of the references, and GetFormula
// turns them back.
bool CExpressionVariable::SetFormula(const QString& sFormula, bool bSimulation, bool bTime)
{
    m_sFormula = sFormula;
    m_qDependencies.clear();

    const QList<SVariableDependency> qParsed = ParseReferences(sFormula, bSimulation, bTime);
    m_qDependencies.reserve(qParsed.size());
    QList<QByteArray> qNames;
    qNames.reserve(qParsed.size());
    for (const SVariableDependency& d : qParsed) {
        const qint64 nId = qint64(d.first);
        // A reference whose variable is gone, or that would close a cycle, is not bound and keeps
        // its brackets in the text. The cycle test needs an id, so it is skipped while the
        // variable has none (-1).
        IVariable* pDependency = Lookup(nId);
        if (!pDependency)
            continue;
        // A reference back to this variable would close a cycle.
        if (m_nId != -1 && (pDependency == this || pDependency->DependsOn(m_nId)))
            continue;
        // The two lists grow together, so index n means the same input in the dependencies, the
        // names and the value array.
        m_qDependencies.append(d);
        qNames.append(IdentifierBytes(nId, d.second));
        // The reference as ReferenceTextOf writes it, "<name>" unless it is
        // qualified, replaced by the identifier.
        const QLatin1String sIdentifier(qNames.last());
        // Without qualifiers the brackets and the name are compared in place, and no reference
        // text has to be built. For id 12, "<Pressure>*2" becomes "ab12bam1ab*2".
        if (bSimulation || (bTime && d.second != -1.0))
            ReplaceReference(m_sFormula, QLatin1String(), ReferenceTextOf(pDependency, d, bSimulation, bTime),
                             QLatin1String(), sIdentifier);
        else
            ReplaceReference(m_sFormula, QLatin1String("<"), pDependency->GetName(), QLatin1String(">"),
                             sIdentifier);
    }

    // Build the new tree beside the old one; evaluations keep using the old
    // one until the swap.
    std::unique_ptr<double[]> qValues(new double[size_t(qMax<qint64>(m_qDependencies.size(), 1))]());
    // The array has at least one element, zeroed, even for a formula without references. Compiling
    // comes before Install, so the mutex taken there is held only for the swap.
    Install(CompileBound(m_sFormula.toLatin1(), qNames, qValues.get()), false, qValues, qNames);
    return m_bValid;
}

namespace {
// Walks a formula template: fText(c) for each character of its own,
// fVariable(k) for each $k naming one of nCount variables.
template <typename Text, typename Variable>
void WalkTemplate(const char* szTemplate, int nCount, Text fText, Variable fVariable)
{
    for (const char* p = szTemplate; *p; ++p) {
        // Only one digit belongs to the mark, so "$12" is variable 1 followed by the character 2.
        // A '$' whose number is out of range passes as ordinary text. Reading p[1] is in bounds,
        // since at worst it is the terminator.
        const int k = p[0] == '$' && p[1] >= '0' && p[1] <= '9' ? p[1] - '0' : -1;
        if (k < 0 || k >= nCount) {
            fText(*p);
            continue;
        }
        fVariable(k);
        ++p;
    }
}
} // namespace

// Sets a formula from a template in which $0 to $9 stand for the variables in qIds. With ids 3 and
// 5, "$0*$1" becomes "ab3bam1ab*ab5bam1ab" directly, with no search for names. The names in qNames
// serve only the fallback.
bool CExpressionVariable::SetBoundFormula(const char* szTemplate, const QList<qint64>& qIds,
                                          std::initializer_list<const QString*> qNames)
{
    // A variable no other names is on no cycle through its dependencies.
    const bool bReferenced = IsReferenced();
    bool bBound = qNames.size() == size_t(qIds.size());
    for (int k = 0; k < qIds.size() && bBound; ++k) {
        const IVariable* pDependency = Lookup(qIds[k]);
        bBound = pDependency
              && !(m_nId != -1 && (pDependency == this || (bReferenced && pDependency->DependsOn(m_nId))));
    }
    // When the lists differ in length, a variable is missing or a cycle would arise, the template
    // is written out with bracketed names and takes the ordinary way, which finds its variables
    // among the candidates.
    if (!bBound) {
        QString sFormula;
        WalkTemplate(
            szTemplate, int(qNames.size()), [&](char c) { sFormula += QLatin1Char(c); },
            [&](int k) { sFormula += QLatin1Char('<') + *qNames.begin()[k] + QLatin1Char('>'); });
        return SetFormula(sFormula, false, false);
    }
    // The identifiers of the variables, made once; a variable's dependency
    // comes where its $k first appears.
    QVarLengthArray<QByteArray, 10> qIdentifiers;
    QVarLengthArray<int, 10> qFirst; // dependency of each variable, -1 before it appears
    for (qint64 nId : qIds) {
        qIdentifiers.append(IdentifierBytes(nId, -1.0));
        qFirst.append(-1);
    }
    QByteArray qText;
    qText.reserve(int(std::strlen(szTemplate)) + 16 * int(qIds.size()));
    QList<SVariableDependency> qDependencies;
    QList<QByteArray> qBound;
    WalkTemplate(
        szTemplate, int(qIdentifiers.size()), [&](char c) { qText += c; },
        [&](int k) {
            qText += qIdentifiers[k];
            // A variable becomes a dependency at its first $k only. One that the template never
            // mentions gets no dependency and no input.
            if (qFirst[k] < 0) {
                qFirst[k] = int(qDependencies.size());
                qDependencies.append(SVariableDependency{double(qIds[k]), -1.0});
                qBound.append(qIdentifiers[k]);
            }
        });
    m_sFormula = QString::fromLatin1(qText);
    m_qDependencies.swap(qDependencies); // not shared: FormulaChanged reads it unshared
    std::unique_ptr<double[]> qValues(new double[size_t(qMax<qint64>(m_qDependencies.size(), 1))]());
    // No tree is passed: the text is kept as pending, and TreeReadyLocked compiles it when a value
    // is first asked for. The true returned below therefore does not yet say that it compiles.
    Install(nullptr, true, qValues, qBound, bReferenced, qText);
    return true;
}

// Makes tree, inputs and names current in one step, so that an evaluation never meets a tree with
// another formula's array. The swaps hand the old array back to the caller, where it outlives the
// old tree that points into it.
void CExpressionVariable::Install(SFormulaNode* pNew, bool bPending, std::unique_ptr<double[]>& qValues,
                                  QList<QByteArray>& qNames, bool bReferenced, const QByteArray& qPendingText)
{
    SFormulaNode* pOld = nullptr;
    {
        QMutexLocker qLock(&CTaskManager::Instance()->GetMutex());
        pOld = m_pFormula;
        m_pFormula = pNew;
        m_bTreePending = bPending;
        m_qPendingText = bPending ? qPendingText : QByteArray();
        m_qValues.swap(qValues);
        // The count is stored with the array it belongs to. Evaluation relies on it rather than on
        // m_qDependencies, which changes before the swap.
        m_nValueCount = m_qDependencies.size();
        m_qBindingNames.swap(qNames);
        // A pending formula counts as valid until its compilation fails.
        m_bValid = bPending || pNew != nullptr;
    }
    // No evaluation can reach the old tree any more, so it is freed after the mutex is released.
    FreeFormula(pOld);
    FormulaChanged(bReferenced);
}

// Call with the mutex held, before using m_pFormula. It compiles a pending text against the names
// and the array stored with it. The flag is cleared first, so a text that fails is tried once and
// leaves the variable invalid.
bool CExpressionVariable::TreeReadyLocked()
{
    if (m_bTreePending) {
        m_bTreePending = false;
        m_pFormula = CompileBound(m_qPendingText, m_qBindingNames, m_qValues.get());
        m_qPendingText.clear();
        if (!m_pFormula)
            m_bValid = false; // written by the program: not to be met
    }
    return m_bValid;
}

void CExpressionVariable::FormulaChanged(bool bReferenced)
{
    // The manager's NotifyVariableChanged, then ClearRangeCache, with the
    // dependents found once for both.
    const IVariable* pRegistered = bReferenced ? CVariableManager::Instance()->GetVariable(m_nId) : nullptr;
    const QList<qint64> qDependents = pRegistered ? pRegistered->GetDependentIds(true) : QList<qint64>();
    for (qint64 nDependent : qDependents)
        if (IVariable* p = Lookup(nDependent)) {
            p->ClearOwnRangeCache();
            p->RefreshDrawables();
        }
    // Location and value type are those of the first dependency, or 0 when there is none.
    const IVariable* pFirst = m_qDependencies.isEmpty() ? nullptr : Lookup(qint64(m_qDependencies.constFirst().first));
    m_nLocation = pFirst ? pFirst->GetLocation() : 0;
    m_nValueType = pFirst ? pFirst->GetValueType() : 0;
    ClearOwnRangeCache();
    if (!bReferenced)
        return;
    // The dependents' ranges are cleared again, because the refreshes above ran before the
    // location and value type were updated. The list is reused only if the registered variable is
    // this one.
    for (qint64 nDependent : pRegistered == this ? qDependents : GetDependentIds(true))
        if (IVariable* p = Lookup(nDependent))
            p->ClearOwnRangeCache();
}

bool CExpressionVariable::RebindsAsBound() const
{
    // Every reference is bound (no '<' is left in the text) and the tree was
    // compiled from the identifiers the dependencies have now.
    if (!m_qValues || m_sFormula.contains('<') || m_qBindingNames.size() != m_qDependencies.size())
        return false;
    // Starting at -1 lets one comparison below cover two failures: an identifier that is not in
    // the text (-1) and one that appears before its predecessor's.
    qsizetype nLastFirst = -1;
    for (int n = 0; n < m_qDependencies.size(); ++n) {
        const SVariableDependency& d = m_qDependencies[n];
        const qint64 nId = qint64(d.first);
        char szIdentifier[32];
        const int nLength = WriteIdentifier(szIdentifier, nId, d.second);
        // Declared outside the branch because the view made below may point into it.
        QByteArray qLong;
        if (nLength < 0)
            qLong = IdentifierBytes(nId, d.second);
        const std::string_view sIdentifier = nLength >= 0 ? std::string_view(szIdentifier, size_t(nLength))
                                                          : std::string_view(qLong.constData(), size_t(qLong.size()));
        const QByteArray& qBound = m_qBindingNames[n];
        if (std::string_view(qBound.constData(), size_t(qBound.size())) != sIdentifier)
            return false;
        // The dependencies are in the order their references first appear.
        const qsizetype nFirst = FindAscii(m_sFormula, sIdentifier);
        if (nFirst <= nLastFirst)
            return false;
        nLastFirst = nFirst;
        const IVariable* pDependency = Lookup(nId);
        if (!pDependency || (m_nId != -1 && (pDependency == this || pDependency->DependsOn(m_nId))))
            return false;
        // The reference text reads back as this name and time: no '@', '<'
        // or '>' and no "ab" in it ...
        const QString sName = pDependency->GetName();
        // An empty name would be written as "<>", which ParseReferences skips.
        if (sName.isEmpty())
            return false;
        const QChar* pName = sName.constData();
        const int nNameLength = sName.size();
        for (int c = 0; c < nNameLength; ++c) {
            const ushort u = pName[c].unicode();
            if (u == '@' || u == '<' || u == '>' || (u == 'a' && c + 1 < nNameLength && pName[c + 1].unicode() == 'b'))
                return false;
        }
        // The time is written with six digits and must survive that: 0.1 does, but 1234567 reads
        // back as 1234570, and the formula must then be set anew.
        if (d.second != -1.0) {
            bool bConverted = false;
            const double dTime = QLocale::c().toDouble(QString::number(d.second, 'g', 6), &bConverted);
            if (!bConverted || dTime != d.second)
                return false;
        }
        // ... and names this variable first among the candidates (the
        // prefix is made only when a candidate before it has the name).
        QString sPrefix;
        bool bFirst = false;
        for (qint64 nCandidate : m_qCandidateIds) {
            if (nCandidate == nId) {
                bFirst = true;
                break;
            }
            const IVariable* pCandidate = Lookup(nCandidate);
            if (!pCandidate || pCandidate->GetName() != sName)
                continue;
            // A prefix is never a null string, so null means that it has not been made yet.
            if (sPrefix.isNull())
                sPrefix = SimulationPrefix(pDependency);
            if (SimulationPrefix(pCandidate) == sPrefix)
                break;
        }
        if (!bFirst)
            return false;
    }
    return true;
}

// Binds the formula again to the candidates as they are now. The full way writes the text with
// prefixes and times and parses it back; it is skipped when RebindsAsBound shows that the outcome
// would be the same.
void CExpressionVariable::Rebind()
{
    if (!RebindsAsBound()) {
        SetFormula(GetFormula(true, true), true, true);
        return;
    }
    // Parsing the text again would bind the same variables to the same
    // identifiers and compile the same tree: only what a new tree brings
    // is done (cleared inputs, dependents and ranges told).
    {
        QMutexLocker qLock(&CTaskManager::Instance()->GetMutex());
        std::fill_n(m_qValues.get(), size_t(qMax<qint64>(m_nValueCount, 1)), 0.0);
    }
    FormulaChanged();
}

// Reverses the binding: each identifier becomes a reference again, so "ab12bam1ab*2" reads
// "<Pressure>*2" without prefix. For a variable that no longer exists the reference text is empty,
// and its identifier vanishes from the result.
QString CExpressionVariable::GetFormula(bool bSimulation, bool bTime) const
{
    QString sText = m_sFormula;
    for (const SVariableDependency& d : m_qDependencies)
        sText.replace(Identifier(qint64(d.first), d.second), ReferenceText(d, bSimulation, bTime));
    return sText;
}

// Replaces identifiers by the position of their dependency: "ab12bam1ab*2" becomes "<0>*2". The
// text then does not depend on the ids given to the variables, which lets keys use it.
QString CExpressionVariable::NormalisedFormula() const
{
    QString sText = m_sFormula;
    for (int n = 0; n < m_qDependencies.size(); ++n)
        sText.replace(Identifier(qint64(m_qDependencies[n].first), m_qDependencies[n].second),
                      QString("<%1>").arg(n));
    return sText;
}

QByteArray CExpressionVariable::GetKey() const
{
    QByteArray qKey;
    QDataStream qOut(&qKey, QIODevice::WriteOnly);
    // The fixed stream version keeps the layout of the key independent of the Qt version in use;
    // MatchesKey must set the same one and read in the same order.
    qOut.setVersion(QDataStream::Qt_5_15);
    qOut << BaseKey() << NormalisedFormula();
    return qKey;
}

bool CExpressionVariable::MatchesKey(const QByteArray& qKey) const
{
    QDataStream qIn(qKey);
    qIn.setVersion(QDataStream::Qt_5_15);
    QByteArray qBase;
    QString sFormula;
    qIn >> qBase >> sFormula;
    if (qIn.status() != QDataStream::Ok)
        return false;
    return MatchesBaseKey(qBase) && sFormula == NormalisedFormula();
}

// Only the text and the dependencies take the new id. The tree, a pending text and the binding
// names keep the old identifier and still agree with each other, because inputs are matched by
// index. RebindsAsBound then sees the difference, so the next Rebind parses anew.
void CExpressionVariable::ReplaceVariableId(qint64 nOldId, qint64 nNewId)
{
    for (SVariableDependency& d : m_qDependencies) {
        if (d.first != double(nOldId))
            continue;
        m_sFormula.replace(Identifier(nOldId, d.second), Identifier(nNewId, d.second));
        d.first = double(nNewId);
    }
}

void CExpressionVariable::OnVariableRemoved(qint64 nId)
{
    if (!GetDependencyIds(false).contains(nId))
        return;
    // Goes backwards so that removing an element does not shift those still to be visited; one
    // variable can occur at several times.
    for (int n = m_qDependencies.size() - 1; n >= 0; --n) {
        if (qint64(m_qDependencies[n].first) != nId)
            continue;
        m_sFormula.remove(Identifier(nId, m_qDependencies[n].second));
        m_qDependencies.removeAt(n);
    }
    SetFormula(GetFormula(true, true), false, false);
}

// Needs the mutex held and a ready tree. Input n is read from pValues[n * nStride + nComponent],
// so input 2 of a vector array (stride 3), component 1, is element 7. Without pValues, or beyond
// nCount, the inputs keep what was last stored.
double CExpressionVariable::EvaluateLocked(const double* pValues, qint64 nCount, qint64 nStride, int nComponent)
{
    if (pValues) {
        const qint64 nCopy = qMin(nCount, m_nValueCount);
        for (qint64 n = 0; n < nCopy; ++n)
            m_qValues[size_t(n)] = pValues[n * nStride + nComponent];
    }
    return ShownValue(EvaluateFormula(m_pFormula));
}

double CExpressionVariable::EvaluateScalar()
{
    QMutexLocker qLock(&CTaskManager::Instance()->GetMutex());
    // Uses the inputs as they stand: zeros after a new formula, else those of the last evaluation.
    return TreeReadyLocked() ? ShownValue(EvaluateFormula(m_pFormula)) : InvalidValue;
}

double CExpressionVariable::EvaluateScalarAt(const double* pValues, qint64 nCount, bool bVectorInput)
{
    QMutexLocker qLock(&CTaskManager::Instance()->GetMutex());
    // Vector input is stepped over in threes, and only the first component of each vector is used.
    return TreeReadyLocked() ? EvaluateLocked(pValues, nCount, bVectorInput ? 3 : 1, 0) : InvalidValue;
}

// The mutex is taken once for all points. Input n of point m lies at pValues[m + n * nStride]:
// with a stride of 100, input 1 of point 5 is element 105. If the formula cannot be used, each
// point gets InvalidValue.
void CExpressionVariable::EvaluateScalarsAt(const double* pValues, qint64 nCount, qint64 nStride, qint64 nPoints,
                                            double* pOut)
{
    QMutexLocker qLock(&CTaskManager::Instance()->GetMutex());
    if (!TreeReadyLocked()) {
        std::fill(pOut, pOut + nPoints, double(InvalidValue));
        return;
    }
    for (qint64 m = 0; m < nPoints; ++m)
        pOut[m] = EvaluateLocked(pValues + m, nCount, nStride, 0);
}

void CExpressionVariable::EvaluateVector(DVector3D& dOut)
{
    dOut = GetVectorValue();
}

// The formula has one result, which fills all three components.
DVector3D CExpressionVariable::GetVectorValue()
{
    const double v = EvaluateScalar();
    return DVector3D(v, v, v);
}

void CExpressionVariable::EvaluateVectorAt(const double* pValues, qint64 nCount, bool bVectorInput, DVector3D& dOut)
{
    dOut = GetVectorValueAt(pValues, nCount, bVectorInput);
}

DVector3D CExpressionVariable::GetVectorValueAt(const double* pValues, qint64 nCount, bool bVectorInput)
{
    // Held over all three component evaluations, so that they use the same tree and no other
    // evaluation changes the inputs in between.
    QMutexLocker qLock(&CTaskManager::Instance()->GetMutex());
    if (!TreeReadyLocked())
        return DVector3D(InvalidValue, InvalidValue, InvalidValue);
    if (!bVectorInput) {
        const double v = EvaluateLocked(pValues, nCount, 1, 0);
        return DVector3D(v, v, v);
    }
    // The formula runs once per component, so a product of two vectors is taken component by
    // component: (1, 2, 3) times (4, 5, 6) goes in as 1*4, 2*5 and 3*6.
    const double x = EvaluateLocked(pValues, nCount, 3, 0);
    const double y = EvaluateLocked(pValues, nCount, 3, 1);
    const double z = EvaluateLocked(pValues, nCount, 3, 2);
    return DVector3D(x, y, z);
}
