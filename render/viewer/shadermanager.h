#pragma once
// The process-wide registry of the shader programs, by kind: 1 the vector
// program, 2 the surface program. The registry does not own the programs.

#include <QMap>

class CSurfaceShaderProgram;

class CShaderManager
{
public:
    static CShaderManager* Instance();
    virtual ~CShaderManager();

    // The program of that kind; null before it is registered.
    CSurfaceShaderProgram* GetProgram(int nKind) const;
    void RegisterProgram(int nKind, CSurfaceShaderProgram* pProgram);
    void UnregisterProgram(int nKind);

private:
    QMap<int, CSurfaceShaderProgram*> m_qPrograms;
};
