/*
 * Finds, links and colours the shader programs, held in two parallel vectors in which one index
 * gives a program and its kind. Programs enter from their own constructor and leave from their
 * destructor, so a look-up can return one that is not linked yet. LinkAll() therefore has to run,
 * with a context current, before the colours can be applied.
 */
#include "render/viewer/shadermanager.h"

#include "core/preferences.h"
#include "postprocessing/surfaceshaderprogram.h"
#include "render/viewer/silhouetteshaderprogram.h"

#include <QOpenGLContext>
#include <QColor>

CShaderProgramHandle::operator CSurfaceShaderProgram*() const
{
    // A null program casts to null, so an empty handle converts without a check.
    return dynamic_cast<CSurfaceShaderProgram*>(m_pProgram);
}

CShaderManager* CShaderManager::Instance()
{
    static CShaderManager s_qManager;
    return &s_qManager;
}

CShaderManager::~CShaderManager() = default;

void CShaderManager::CreatePrograms()
{
    // The pointers are not kept here because each constructor registers its program.
    new CSurfaceShaderProgram(nullptr);
    new CVectorShaderProgram(nullptr);
    new CSilhouetteShaderProgram(nullptr);
}

void CShaderManager::Register(int nKind, CShaderProgram* pProgram)
{
    if (!pProgram || m_qKinds.contains(nKind))
        return;
    m_qPrograms.append(pProgram);
    m_qKinds.append(nKind);
}

void CShaderManager::Unregister(CShaderProgram* pProgram)
{
    // Walks backwards so that a removal does not shift entries still to be visited.
    for (int i = m_qPrograms.size() - 1; i >= 0; --i) {
        if (m_qPrograms[i] == pProgram) {
            m_qPrograms.remove(i);
            m_qKinds.remove(i);
        }
    }
}

void CShaderManager::UnregisterProgram(int nKind)
{
    const int i = m_qKinds.indexOf(nKind);
    if (i >= 0) {
        m_qPrograms.remove(i);
        m_qKinds.remove(i);
    }
}

CShaderProgramHandle CShaderManager::GetProgram(int nKind) const
{
    const int i = m_qKinds.indexOf(nKind);
    return i >= 0 ? CShaderProgramHandle(m_qPrograms[i]) : CShaderProgramHandle();
}

bool CShaderManager::LinkAll()
{
    // Iterates over a copy, so a change to the registry during a build cannot disturb the loop.
    const QVector<CShaderProgram*> qPrograms = m_qPrograms;
    for (CShaderProgram* p : qPrograms) {
        if (p->isLinked())
            continue;
        if (!p->Build())
            return false;
    }
    return true;
}

void CShaderManager::ApplyColorPreferences()
{
    const CPreferences& qPrefs = CPreferences::Instance();
    const QColor qHighlight = qPrefs.m_qHighlightColor;
    const QColor qSelect = qPrefs.m_qSelectColor;
    const QColor qOutline = qPrefs.m_qOutlineColor;
    const QColor qPreview = qPrefs.m_qPreviewColor;
    const float fUseOutline = qPrefs.m_bUseOutlineColor ? 1.0f : 0.0f;
    for (int nKind : {2, 1}) {
        CSurfaceShaderProgram* p = GetProgram(nKind);
        // Uniforms are written to the bound program; one that is missing or cannot be bound is
        // skipped, and the other still gets its colours.
        if (!p || !p->bind())
            continue;
        p->ApplyColors(qHighlight, qSelect, qOutline, QColor(255, 102, 178), qPreview, fUseOutline);
    }
}

void CShaderManager::UpdateUniforms()
{
    if (QOpenGLContext::currentContext())
        ApplyColorPreferences();
}
