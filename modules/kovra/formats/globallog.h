#pragma once
// The Kovra solver's global log ("global.log") as text: the comment lines of
// its last execution, and an index over them that cuts sections by the
// first line holding a marker. The readers of the log's sections
// (CKovraSimulation::ParseGlobalLog...) work on what is kept here; the
// functions below know nothing of simulations, so that benchmarks and the
// fuzz target use them directly.

#include "core/geometry.h"
#include "core/numbertext.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <vector>

class QIODevice;

namespace KovraGlobalLog {

// Keeps the lines of the last execution from the bytes of a log: lines that
// begin with "#" and hold no "---"; a line holding "# Execution H-hour:"
// drops what was kept before it; the lines between an execution banner
// ("##### Execution #####") and the next H-hour line are dropped. A last line
// without its line feed (the solver is still writing it) is left out.
class CLineFilter
{
public:
    // One complete line without its line feed (a carriage return before it
    // is dropped here).
    void AddLine(const char* pData, qint64 nSize);
    // Feeds bytes; complete lines are taken, the rest waits for more. A
    // pending line that cannot be kept is not buffered.
    void AddBytes(const char* pData, qint64 nSize);
    // The kept lines, decoded as UTF-8; the filter is emptied.
    QStringList TakeLines();
    // Decodes the lines kept so far (TakeLines then has only the rest to
    // decode): a reader calls it after each block, so that the decoding of
    // a large log goes in pieces of a block's size.
    void DecodeKept();

private:
    QString DecodeLine(const QByteArray& qLine);
    static constexpr size_t RecentLines = 4096; // a power of two

    QList<QByteArray> m_qKept;
    QStringList m_qDecoded; // the lines kept before m_qKept's, decoded
    QByteArray m_qPending;
    bool m_bPendingDropped = false;
    bool m_bAtLineStart = true;
    bool m_bSkipping = false;
    // Lately decoded lines of ASCII alone, by a hash of their bytes.
    std::vector<QString> m_qRecent;
};

// Reads at most nLimit bytes of an open device in large blocks and filters
// them; never waits for more.
// fnBetweenBlocks, when given, runs after each block read (a megabyte);
// when it answers false the reading stops and no line is returned.
QStringList ReadLastExecution(QIODevice& qDevice, qint64 nLimit,
                              const std::function<bool()>& fnBetweenBlocks = std::function<bool()>());
QStringList ReadLastExecution(const QByteArray& qBytes);

} // namespace KovraGlobalLog

// Looks markers up in a list of stored log lines. Every look-up gives the
// first line that holds the text, as a plain scan would; the scans are
// made once per text and the per-item headings ("# Transformations for
// <type>: <name> ", "## Disturbances <name> ##") are indexed in one pass, so
// that a reading stays linear in the size of the log. The lines must not
// change while the index is in use.
// Lets go of the lines from their end, 65,536 at a time with fnBetween
// called after each slice (all at once without it, or once it answered
// false).
void LetGoOfLinesInSlices(QStringList&& qLines, const std::function<bool()>& fnBetween);

class CGlobalLogIndex
{
public:
    // fnAnswer, when given, is called every few thousand lines of a scan of
    // the whole log, for the window to handle its events meanwhile.
    explicit CGlobalLogIndex(const QStringList& qLines, std::function<void()> fnAnswer = nullptr);

    // The first line index holding the text, or -1.
    int FindFirst(const QString& sText);
    // The index's own line n (the lines it was made over).
    const QString& Line(int n) const { return m_qLines.at(n); }
    // The lines after the first line holding the start text, up to and
    // without the first later line that holds an end marker and none of the
    // exception texts; to the last line when there is no such line.
    QStringList Extract(const QString& sStart, const QStringList& qEndMarkers, const QStringList& qExceptions);
    // Lets go of the lines and the tables made over them, a few thousand
    // entries at a time with fnBetween called between them (its false lets
    // the rest go at once); the index is empty after.
    void LetGo(const std::function<bool()>& fnBetween);

private:
    struct SKeyedPrefix
    {
        QString sPrefix;
        int nBlanks;                           // blanks after the prefix that end the key
        QHash<QString, QVector<int>> qLines;   // key -> lines holding it, in order
        bool bBuilt = false;
    };
    static QString KeyOf(const QString& sText, int nFrom, const QString& sPrefix, int nBlanks);
    void BuildKeyed(SKeyedPrefix& qKeyed);
    int ScanFirst(const QString& sText);
    // The lines that end a section under those markers and exceptions, in
    // order, found once for each.
    const QVector<int>& EndLines(const QStringList& qEndMarkers, const QStringList& qExceptions);

    // Called every s_nLinesPerAnswer lines of a scan (i counts them).
    void Answer(int i) const
    {
        if (m_fnAnswer && (i & (s_nLinesPerAnswer - 1)) == s_nLinesPerAnswer - 1)
            m_fnAnswer();
    }
    static constexpr int s_nLinesPerAnswer = 8192;

    QStringList m_qLines;
    std::function<void()> m_fnAnswer;
    // The lines holding "##", in order, found on the first scan for a text
    // that holds it: the section headings are asked for in turn, most of
    // them absent, and each such scan went over every line.
    QVector<int> m_qDoubleHashLines;
    bool m_bDoubleHashBuilt = false;
    QHash<QString, int> m_qFirst;
    QHash<QString, QVector<int>> m_qEndLines;
    QVector<SKeyedPrefix> m_qKeyed;
};

// Items of a reading looked up by name: the first entry with a name wins.
// The position of the first entry of each name in a list of names: the
// names' hashes and positions in one flat table (a node hash of a hundred
// thousand zones' names, made and freed for each section read, held the
// window for a tenth of a second each time).
class CGlobalLogFirstNames
{
public:
    // sName is the list's entry at n, the entries before it added first.
    void Add(const QString& sName, int n, const QStringList& qNames);
    // The position of the first entry with the name, or -1.
    int Find(const QString& sName, const QStringList& qNames) const;

private:
    struct SPlace
    {
        uint nHash = 0;
        int n = -1; // -1: empty
    };
    void Grow();
    QVector<SPlace> m_qPlaces;
    int m_nUsed = 0;
};

// Values of a reading looked up by name: the first entry of a name wins.
template <typename T>
struct TGlobalLogNamed
{
    QStringList qNames;
    QVector<T> qValues;
    CGlobalLogFirstNames qFirst;

    void Append(const QString& sName, const T& t)
    {
        qFirst.Add(sName, qNames.size(), qNames);
        qNames.append(sName);
        qValues.append(t);
    }
    int size() const { return qNames.size(); }
    bool contains(const QString& sName) const { return qFirst.Find(sName, qNames) >= 0; }
    // The value of the first entry with the name; T() when none.
    T value(const QString& sName) const
    {
        const int n = qFirst.Find(sName, qNames);
        return n < 0 ? T() : qValues.at(n);
    }
};

struct SGlobalLogNames
{
    QStringList qNames;
    QList<qint64> qIds;
    CGlobalLogFirstNames qFirst;

    void Append(const QString& sName, qint64 nId)
    {
        qFirst.Add(sName, qNames.size(), qNames);
        qNames.append(sName);
        qIds.append(nId);
    }
    // The position of the first entry with the name, or -1.
    int Find(const QString& sName) const { return qFirst.Find(sName, qNames); }
    qint64 FindId(const QString& sName) const
    {
        const int n = Find(sName);
        return n < 0 ? -1 : qIds.at(n);
    }
};

// Text helpers shared by the section readers: splits that drop empty pieces
// unless told to keep them, and integer conversion in the C locale (numbers
// go through ParseFiniteNumber).
namespace KovraGlobalLog {
QStringList Split(const QString& sText, const QString& sSeparator, bool bKeepEmpty = false);
QString Piece(const QStringList& qPieces, int n);
QString WithoutBlanks(QString sText);
QString WithoutHashes(QString sText);
// A name as the output lines of the log give it: without blanks, "#" and
// tabs. Zone names are compared in this form with the names of those lines.
QString CompactName(QString sName);
bool ToInt(const QString& sText, qint64& nValue);
bool ToInt(const QStringRef& sText, qint64& nValue);
} // namespace KovraGlobalLog

// The line forms of the log's sections, read without a simulation (the
// readers apply what they give to the items).
namespace KovraGlobalLog {

// One boundary-condition line of a zone block.
struct SBCLine
{
    int nFace = -1;
    int nFamily = -1;
    int nSubType = -1;
    bool bIsForce = false;
    bool bIsEntity = false;
    qint64 nIsDistance = 0;
    qint64 nWallFunction = 0;
    IVector3D nLower;
    IVector3D nUpper;
    QVector<QPair<QString, double>> qParameters; // parameter name, value (in degrees for angles)
    bool bComponents = false;
    QVector<QPair<QString, double>> qComponents; // component name, fraction
    int nAutoForce = -1;                         // value of the automatic force criterion
    bool bLogiZone = false;
    QString sLogiZone;
};
enum BCLineResult_e { NoBCLine = 0, BCLineRead = 1, BCLineMalformed = -1 };
// Reads a line against a zone of the given node counts; a malformed index
// range gives BCLineMalformed and nothing else.
BCLineResult_e ParseBCLine(QString sLine, const IVector3D& nDimensions, SBCLine& sBC);

// The transform of one item's transformation block (offsets, scales and
// rotations applied in the order of the lines) and its conversion flags.
STransform ReadTransformationBlock(const QStringList& qBlock);
IVector3D ReadConvertFlags(const QStringList& qBlock);

// "# Envelope <zone> : [i,j,k - i,j,k]": the zone's name and corners; false
// unless the line has that form with lower corners of at least 1 and upper
// corners not below them.
bool ParseEnvelopeLine(const QString& sLine, QString& sZone, IVector3D& nLower, IVector3D& nUpper);

// An overlap side line ("... Keeping: <face>; a=lo,hi; b=lo,hi; <zone>"),
// its face, zone name and the two ranges (the lower other direction first);
// false unless it has that form with 0 <= lo <= hi.
bool ParseOverlapSideLine(const QString& sLine, int& nFace, QString& sZone, qint64 aLower[2], qint64 aUpper[2]);

// A phantom's region bound line ("x > 1", "z < 2"): the axis and whether
// it is the lower bound; false for a line of another form.
bool ParseRegionBoundLine(const QString& sLine, int& nAxis, bool& bLower, double& dValue);
// Three reals separated by "," (empty pieces dropped); false otherwise.
bool ReadTriple(const QString& sText, DVector3D& dValue);

} // namespace KovraGlobalLog
