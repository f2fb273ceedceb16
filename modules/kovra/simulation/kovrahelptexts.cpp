#include "modules/kovra/simulation/kovrahelptexts.h"

#include "core/userprompt.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <iterator>

namespace {

constexpr int s_nHelpTextSlots = 3;

QString TrKovraHelp(const char* szText)
{
    return QCoreApplication::translate("KovraHelpTexts", szText);
}

struct SKovraHelpTables
{
    SKovraLogOptions sLog[s_nHelpTextSlots];
    SKovraPostOptions sPost[s_nHelpTextSlots];
    SMulvComponents sComponents;
};

SKovraHelpTables& KovraHelpTables()
{
    static SKovraHelpTables s_sTables;
    return s_sTables;
}

// One list of a help slot; an index outside the slots gives an empty list.
template <typename Options>
const QStringList& HelpSlot(const Options (&sSlots)[s_nHelpTextSlots], int nIndex, QStringList Options::*pList)
{
    Q_ASSERT_X(nIndex >= 0 && nIndex < s_nHelpTextSlots, "Kovra help tables", "help-text index outside 0 to 2");
    static const QStringList s_qNone;
    if (nIndex < 0 || nIndex >= s_nHelpTextSlots)
        return s_qNone;
    return sSlots[nIndex].*pList;
}

const QStringList& MulvAirSpecies()
{
    static const QStringList s_q{"N2", "O2", "NO", "N", "O", "N2+", "O2+", "NO+", "N+", "O+", "e"};
    return s_q;
}

// The lines of a text without their line ends (LF or CR LF).
QStringList TextLines(const QString& sText)
{
    QStringList qLines = sText.split(QLatin1Char('\n'));
    for (QString& s : qLines)
        if (s.endsWith(QLatin1Char('\r')))
            s.chop(1);
    return qLines;
}

// The name and description halves of a help-text entry line; false for a
// line that is no entry (no " - ", or more than one).
bool SplitHelpEntry(QString sLine, QStringList& qParts)
{
    sLine.remove(QLatin1Char('\t'));
    sLine.remove(QLatin1Char('\n'));
    sLine.remove(QLatin1Char('#'));
    sLine = sLine.trimmed();
    const QString sSeparator(QStringLiteral(" - "));
    if (!sLine.contains(sSeparator))
        return false;
    qParts = sLine.split(sSeparator, Qt::KeepEmptyParts);
    return qParts.size() == 2;
}

// The name and description halves of the entries of a section: after the
// first line holding the title, up to the first line holding the end title.
QVector<QStringList> SectionEntries(const QString& sText, const QString& sTitle, const QString& sEndTitle)
{
    QVector<QStringList> qEntries;
    QStringList qParts;
    bool bInside = false;
    for (const QString& sLine : TextLines(sText)) {
        if (!bInside) {
            bInside = sLine.contains(sTitle);
            continue;
        }
        if (sLine.contains(sEndTitle))
            break;
        if (SplitHelpEntry(sLine, qParts))
            qEntries << qParts;
    }
    return qEntries;
}

// The text of a resource, or false when it does not open.
bool ReadHelpResource(const QString& sPath, QString& sText)
{
    QFile qFile(sPath);
    if (sPath.isEmpty() || !qFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream qStream(&qFile);
    qStream.setCodec("UTF-8");
    sText = qStream.readAll();
    return true;
}

// Runs a help-text reader over the three slots: the Kovra text, the Mulv
// text, then again the last text that opened. A slot whose text does not
// open is skipped.
template <typename Reader>
void ForEachHelpText(Reader fnRead, bool bReportFailure)
{
    const SKovraResourcePaths& sPaths = KovraResourcePaths();
    const QStringList qPaths{sPaths.sKovraHelp, sPaths.sMulvHelp};
    QString sCarried;
    for (int nIndex = 0; nIndex < s_nHelpTextSlots; ++nIndex) {
        const QString sPath = nIndex < qPaths.size() ? qPaths.at(nIndex) : sCarried;
        QString sText;
        if (!ReadHelpResource(sPath, sText)) {
            if (bReportFailure)
                UserPrompt()->Critical(TrKovraHelp("Read Error"), TrKovraHelp("Failed to load kovra help file"));
            continue;
        }
        sCarried = sPath;
        fnRead(nIndex, sText);
    }
}

} // namespace

const QStringList& GetKovraLogOptionNames(int nIndex)
{
    return HelpSlot(KovraHelpTables().sLog, nIndex, &SKovraLogOptions::qNames);
}

const QStringList& GetKovraLogOptionDescriptions(int nIndex)
{
    return HelpSlot(KovraHelpTables().sLog, nIndex, &SKovraLogOptions::qDescriptions);
}

const QStringList& GetKovraPostOptionNames(int nIndex)
{
    return HelpSlot(KovraHelpTables().sPost, nIndex, &SKovraPostOptions::qNames);
}

const QStringList& GetKovraPostOptionArguments(int nIndex)
{
    return HelpSlot(KovraHelpTables().sPost, nIndex, &SKovraPostOptions::qArguments);
}

const QStringList& GetKovraPostOptionDescriptions(int nIndex)
{
    return HelpSlot(KovraHelpTables().sPost, nIndex, &SKovraPostOptions::qDescriptions);
}

const QStringList& GetMulvComponentList()
{
    return KovraHelpTables().sComponents.qNames;
}

const QVector<qint64>& GetMulvAir5SpeciesIndices()
{
    return KovraHelpTables().sComponents.qAir5Indices;
}

const QVector<qint64>& GetMulvAir11SpeciesIndices()
{
    return KovraHelpTables().sComponents.qAir11Indices;
}

SKovraResourcePaths DefaultKovraResourcePaths()
{
    SKovraResourcePaths s;
    s.sKovraHelp = QStringLiteral(":/modules/kovra/files/kovra_2293_help.txt");
    s.sMulvHelp = QStringLiteral(":/modules/kovra/files/mulv_2293_help.txt");
    s.sThermo = QStringLiteral(":/modules/kovra/files/thermo.inp");
    return s;
}

SKovraResourcePaths& KovraResourcePaths()
{
    static SKovraResourcePaths s_sPaths = DefaultKovraResourcePaths();
    return s_sPaths;
}

SKovraLogOptions ParseKovraLogOptions(const QString& sText)
{
    SKovraLogOptions sOptions;
    for (const QStringList& qParts :
         SectionEntries(sText, QStringLiteral("# Log Options"), QStringLiteral("# Post Processing Options"))) {
        sOptions.qNames << qParts.at(0);
        sOptions.qDescriptions << qParts.at(1);
    }
    if (!sOptions.qNames.contains(QStringLiteral("default"))) {
        sOptions.qNames << QStringLiteral("default");
        sOptions.qDescriptions << QStringLiteral("Default log parameters");
    }
    return sOptions;
}

SKovraPostOptions ParseKovraPostOptions(const QString& sText)
{
    SKovraPostOptions sOptions;
    for (const QStringList& qParts :
         SectionEntries(sText, QStringLiteral("# Post Processing Options"), QStringLiteral("# Run-Time Options"))) {
        sOptions.qNames << qParts.at(0).trimmed();
        // The tag stands between "<<<" and ">>>" after the description; the
        // cleaning of the line left no other "#" in the text.
        QString sRest = qParts.at(1);
        sRest.replace(QStringLiteral("<<<"), QStringLiteral("#"));
        const QStringList qPieces = sRest.split(QLatin1Char('#'), Qt::SkipEmptyParts);
        const QString sDescription = qPieces.isEmpty() ? QString() : qPieces.at(0).trimmed();
        QString sArgument = qPieces.size() >= 2 ? qPieces.at(1) : qParts.at(0);
        sArgument.remove(QStringLiteral(">>>"));
        sOptions.qArguments << sArgument;
        sOptions.qDescriptions << sDescription;
    }
    return sOptions;
}

SMulvComponents ParseMulvComponents(const QString& sText)
{
    SMulvComponents sComponents;
    const QStringList& qAir = MulvAirSpecies();
    sComponents.qNames = qAir;
    for (const QString& sLine : TextLines(sText)) {
        // Data lines begin with a blank, or with "-" for a negative first
        // coefficient; "END" closes the product and reactant groups.
        if (sLine.isEmpty() || sLine.startsWith(QLatin1Char(' ')) || sLine.startsWith(QStringLiteral("END"))
            || sLine.startsWith(QLatin1Char('-')))
            continue;
        const int nBlank = sLine.indexOf(QLatin1Char(' '));
        const QString sName = nBlank < 0 ? sLine : sLine.left(nBlank);
        if (sName.contains(QLatin1Char(',')) || qAir.contains(sName))
            continue;
        sComponents.qNames << sName;
    }
    for (int i = 0; i < qAir.size(); ++i) {
        const qint64 nPosition = sComponents.qNames.indexOf(qAir.at(i));
        if (i < 5)
            sComponents.qAir5Indices << nPosition;
        sComponents.qAir11Indices << nPosition;
    }
    return sComponents;
}

void LoadKovraPostOptions()
{
    SKovraPostOptions(&sSlots)[s_nHelpTextSlots] = KovraHelpTables().sPost;
    std::fill(std::begin(sSlots), std::end(sSlots), SKovraPostOptions());
    ForEachHelpText([&sSlots](int nIndex, const QString& sText) { sSlots[nIndex] = ParseKovraPostOptions(sText); },
                    true);
}

void LoadKovraLogOptions()
{
    SKovraLogOptions(&sSlots)[s_nHelpTextSlots] = KovraHelpTables().sLog;
    std::fill(std::begin(sSlots), std::end(sSlots), SKovraLogOptions());
    ForEachHelpText([&sSlots](int nIndex, const QString& sText) { sSlots[nIndex] = ParseKovraLogOptions(sText); },
                    false);
}

void LoadMulvComponents()
{
    QString sText;
    if (!ReadHelpResource(KovraResourcePaths().sThermo, sText)) {
        UserPrompt()->Critical(TrKovraHelp("Read Error"), TrKovraHelp("Failed to load Mulv components"));
        return;
    }
    KovraHelpTables().sComponents = ParseMulvComponents(sText);
}
