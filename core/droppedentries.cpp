/*
 * Gathers the texts noted while a scope is open, each once with a count, and turns them into a
 * single warning. Open scopes form a stack: a static pointer holds the innermost one, and each
 * scope keeps the one it replaced, which its destructor puts back. Texts and counts sit in two
 * parallel lists that must grow and be cleared together.
 */
#include "core/droppedentries.h"

#include "core/userprompt.h"

#include <QCoreApplication>

namespace {

CDroppedEntriesScope*& InnermostDroppedScope()
{
    static CDroppedEntriesScope* s_pScope = nullptr;
    return s_pScope;
}

// A damaged file may hold thousands of bad records: the message lists the
// first distinct ones and counts the rest.
constexpr int s_nListedDroppedEntries = 12;
// Distinct entries kept per scope; further ones only count.
constexpr int s_nKeptDroppedEntries = 1000;

} // namespace

namespace DroppedEntries {

void Note(const QString& sWhat)
{
    CDroppedEntriesScope* pScope = InnermostDroppedScope();
    if (!pScope)
        return;
    const int n = pScope->m_qEntries.indexOf(sWhat);
    if (n >= 0) {
        ++pScope->m_qCounts[n];
    } else if (pScope->m_qEntries.size() < s_nKeptDroppedEntries) {
        pScope->m_qEntries << sWhat;
        pScope->m_qCounts << 1;
    } else {
        // With 1000 texts kept, a new one is counted on the last of them. That entry lies past the
        // twelve listed, so its count reaches the user only within "and %1 more".
        ++pScope->m_qCounts.last();
    }
}

} // namespace DroppedEntries

CDroppedEntriesScope::CDroppedEntriesScope(const QString& sTitle, const QString& sPath)
    : m_sTitle(sTitle), m_sPath(sPath), m_pOuter(InnermostDroppedScope())
{
    InnermostDroppedScope() = this;
}

CDroppedEntriesScope::~CDroppedEntriesScope()
{
    // Scopes end in the reverse order they began.
    if (InnermostDroppedScope() == this)
        InnermostDroppedScope() = m_pOuter;
}

QStringList CDroppedEntriesScope::Entries() const
{
    return m_qEntries;
}

void CDroppedEntriesScope::Report()
{
    if (m_qEntries.isEmpty())
        return;
    QStringList qLines;
    int nOthers = 0;
    for (int i = 0; i < m_qEntries.size(); ++i) {
        if (i >= s_nListedDroppedEntries) {
            // Adds up notes, not distinct texts: two unlisted entries noted 3 times and once give
            // "and 4 more".
            nOthers += m_qCounts[i];
            continue;
        }
        qLines << (m_qCounts[i] > 1 ? QString("%1 (%2 times)").arg(m_qEntries[i]).arg(m_qCounts[i]) : m_qEntries[i]);
    }
    if (nOthers > 0)
        qLines << QCoreApplication::translate("CDroppedEntriesScope", "and %1 more").arg(nOthers);
    // Emptied before the warning is shown, so a note made during that call starts new lists and is
    // not wiped afterwards.
    m_qEntries.clear();
    m_qCounts.clear();
    UserPrompt()->Warning(m_sTitle, QCoreApplication::translate("CDroppedEntriesScope",
                                                                "Parts of the display state of %1 are damaged and were "
                                                                "left out; the rest was applied:\n%2")
                                        .arg(m_sPath, qLines.join("\n")));
}
