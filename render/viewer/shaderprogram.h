#pragma once
// A shader program that knows the resource files of its stages and builds
// itself. Its constructor registers it with the shader manager under its
// kind (1 vector, 2 surface, 3 silhouette); the first program of a kind wins.

#include <QOpenGLShaderProgram>
#include <QString>

class CShaderProgram : public QOpenGLShaderProgram
{
public:
    CShaderProgram(int nKind, const QString& sVertexFile, const QString& sGeometryFile, const QString& sFragmentFile,
                   QObject* pParent);
    ~CShaderProgram() override;

    // Adds the named stages, binds the attributes, links and, after a
    // successful link, resolves the uniforms. Needs a current context.
    bool Build();

    virtual void InitAttributeLocations() {}
    virtual void InitUniformLocations() {}

protected:
    virtual QString VertexShaderPath() const { return m_sVertexFile; }
    virtual QString GeometryShaderPath() const { return m_sGeometryFile; }
    virtual QString FragmentShaderPath() const { return m_sFragmentFile; }

private:
    QString m_sVertexFile;
    QString m_sGeometryFile;
    QString m_sFragmentFile;
};
