#include "render/viewer/shadermanager.h"

CShaderManager* CShaderManager::Instance()
{
    static CShaderManager s_qManager;
    return &s_qManager;
}

CShaderManager::~CShaderManager() = default;

CSurfaceShaderProgram* CShaderManager::GetProgram(int nKind) const
{
    return m_qPrograms.value(nKind, nullptr);
}

void CShaderManager::RegisterProgram(int nKind, CSurfaceShaderProgram* pProgram)
{
    m_qPrograms.insert(nKind, pProgram);
}

void CShaderManager::UnregisterProgram(int nKind)
{
    m_qPrograms.remove(nKind);
}
