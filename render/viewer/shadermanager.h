#pragma once
// The process-wide registry of the shader programs by kind: 1 the vector
// program, 2 the surface program, 3 the silhouette program. It keeps the
// first program registered under a kind and does not own the programs.

#include <QVector>

class CShaderProgram;
class CSurfaceShaderProgram;

// What a look-up answers: the program, which also converts to the surface
// program class that the vector and surface programs share (null for the
// silhouette program).
class CShaderProgramHandle
{
public:
    CShaderProgramHandle(CShaderProgram* pProgram = nullptr) : m_pProgram(pProgram) {}
    operator CShaderProgram*() const { return m_pProgram; }
    operator CSurfaceShaderProgram*() const;
    CShaderProgram* operator->() const { return m_pProgram; }
    explicit operator bool() const { return m_pProgram != nullptr; }
    CShaderProgram* Get() const { return m_pProgram; }

private:
    CShaderProgram* m_pProgram;
};

class CShaderManager
{
public:
    static CShaderManager* Instance();
    virtual ~CShaderManager();

    // Creates the surface, vector and silhouette programs, in this order,
    // without parent. Needs no context.
    void CreatePrograms();
    // Keeps the first program of a kind.
    void Register(int nKind, CShaderProgram* pProgram);
    void RegisterProgram(int nKind, CShaderProgram* pProgram) { Register(nKind, pProgram); }
    // Drops every entry of the program (a program going away).
    void Unregister(CShaderProgram* pProgram);
    void UnregisterProgram(int nKind);
    CShaderProgramHandle GetProgram(int nKind) const;
    int GetProgramCount() const { return m_qPrograms.size(); }

    // Builds every registered program not linked yet, in registration order;
    // false at the first failure, leaving the later ones unlinked.
    bool LinkAll();
    // Writes the colour preferences into the surface and vector programs.
    void ApplyColorPreferences();
    // Re-applies the preference-driven colours and flags after the
    // preferences changed; needs the views' context current, else the
    // programs take them when a view next starts up.
    void UpdateUniforms();

private:
    QVector<CShaderProgram*> m_qPrograms;
    QVector<int> m_qKinds;
};
