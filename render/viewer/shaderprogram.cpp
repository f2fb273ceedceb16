/*
 * Registers a shader program when it is constructed and compiles and links it later in Build(),
 * writing any failure to the debug log.
 */
#include "render/viewer/shaderprogram.h"

#include "core/debuglog.h"
#include "render/viewer/shadermanager.h"

// Resources compiled into a static library are not registered by themselves, so this must run
// before a shader file is opened.
static void InitShaderResources()
{
    Q_INIT_RESOURCE(viewershaders);
    Q_INIT_RESOURCE(postprocessingshaders);
}

CShaderProgram::CShaderProgram(int nKind, const QString& sVertexFile, const QString& sGeometryFile,
                               const QString& sFragmentFile, QObject* pParent)
    : QOpenGLShaderProgram(pParent), m_sVertexFile(sVertexFile), m_sGeometryFile(sGeometryFile),
      m_sFragmentFile(sFragmentFile)
{
    CShaderManager::Instance()->Register(nKind, this);
}

CShaderProgram::~CShaderProgram()
{
    // The manager holds a plain pointer, which would dangle if it stayed registered.
    CShaderManager::Instance()->Unregister(this);
}

bool CShaderProgram::Build()
{
    InitShaderResources();
    const struct
    {
        QOpenGLShader::ShaderTypeBit eType;
        QString sFile;
    } stages[] = {{QOpenGLShader::Vertex, VertexShaderPath()},
                  {QOpenGLShader::Geometry, GeometryShaderPath()},
                  {QOpenGLShader::Fragment, FragmentShaderPath()}};
    for (const auto& s : stages) {
        // An empty path means the program has no such stage, as with one that uses no geometry
        // shader.
        if (s.sFile.isEmpty())
            continue;
        if (!addShaderFromSourceFile(s.eType, s.sFile)) {
            CDebugLog::Instance().Print("Shader compilation failed: " + s.sFile + "\n" + log(), 0);
            return false;
        }
    }
    // Attribute locations take effect only at the next link, and uniform locations exist only
    // after a successful one, so this order is fixed.
    InitAttributeLocations();
    const bool bLinked = link();
    if (bLinked)
        InitUniformLocations();
    else
        CDebugLog::Instance().Print("Shader link failed: " + log(), 0);
    return bLinked;
}
