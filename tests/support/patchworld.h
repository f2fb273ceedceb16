#pragma once
// An unstructured block with boundary patches for the boundary drawables: a
// CGNS file of one layer of hexahedra written through the CGNS library,
// registered with the grid manager for an item of a test simulation shown
// in one view, with vertex fields registered as solutions of file
// variables. The bottom face of the layer (z = z0) is the patch "wall":
// quadrilaterals, and two triangles where (i + j) % 3 == 0, around a hole of
// cells; one quadrilateral of the top face is the patch "lid".
#include "grid/gridmanager.h"
#include "grid/grid.h"
#include "solution/solutionmanager.h"
#include "solution/variable.h"
#include "solution/variablemanager.h"
#include "support/cgnsfixture.h"
#include "support/itemworld.h"

#include <QMap>
#include <QString>

#include <cgnsconfig.h>
#include <cgnslib.h>

#include <functional>

class CPatchWorld : public CItemWorld
{
public:
    typedef std::function<double(const DVector3D&)> FnField;

    struct SLayout
    {
        int m_nI = 16;
        int m_nJ = 16;
        DVector3D m_dOrigin{0, 0, 0};
        double m_dStep = 1.0;
        // Cells (i, j) left out of the wall: lo <= i, j <= hi.
        int m_nHoleLo = 6;
        int m_nHoleHi = 8;
    };

    // Writes the file, registers the grid for a new item and a variable with
    // a solution for each field; false with the library's text on failure.
    bool Create(const QString& sPath, const SLayout& sLayout, const QMap<QString, FnField>& qFields,
                QString* pError = nullptr)
    {
        m_sLayout = sLayout;
        using namespace CgnsFixture;
        const int ni = sLayout.m_nI;
        const int nj = sLayout.m_nJ;
        SZone sZone = HexBlock(ni, nj, 2);
        for (int n = 0; n < sZone.m_qX.size(); ++n) {
            sZone.m_qX[n] = sLayout.m_dOrigin.x + sZone.m_qX[n] * sLayout.m_dStep;
            sZone.m_qY[n] = sLayout.m_dOrigin.y + sZone.m_qY[n] * sLayout.m_dStep;
            sZone.m_qZ[n] = sLayout.m_dOrigin.z + sZone.m_qZ[n] * sLayout.m_dStep;
        }
        auto V = [&](int i, int j, int k) { return qint64((k * nj + j) * ni + i + 1); };
        SSection sQuads{"WallQuads", CGNS_ENUMV(QUAD_4), {}, 0, 0};
        SSection sTris{"WallTris", CGNS_ENUMV(TRI_3), {}, 0, 0};
        for (int j = 0; j + 1 < nj; ++j) {
            for (int i = 0; i + 1 < ni; ++i) {
                if (i >= sLayout.m_nHoleLo && i <= sLayout.m_nHoleHi && j >= sLayout.m_nHoleLo
                    && j <= sLayout.m_nHoleHi)
                    continue;
                const qint64 a = V(i, j, 0), b = V(i + 1, j, 0), c = V(i + 1, j + 1, 0), d = V(i, j + 1, 0);
                if ((i + j) % 3 == 0)
                    sTris.m_qConnectivity << a << b << c << a << c << d;
                else
                    sQuads.m_qConnectivity << a << b << c << d;
            }
        }
        const qint64 nCells = sZone.m_nCellCount;
        sQuads.m_nStart = nCells + 1;
        sQuads.m_nEnd = nCells + sQuads.m_qConnectivity.size() / 4;
        sTris.m_nStart = sQuads.m_nEnd + 1;
        sTris.m_nEnd = sQuads.m_nEnd + sTris.m_qConnectivity.size() / 3;
        SSection sLid{"Lid", CGNS_ENUMV(QUAD_4), {V(0, 0, 1), V(1, 0, 1), V(1, 1, 1), V(0, 1, 1)}, sTris.m_nEnd + 1,
                      sTris.m_nEnd + 1};
        sZone.m_qSections << sQuads << sTris << sLid;
        sZone.m_qBocos << SBoco{"wall", sQuads.m_nStart, sTris.m_nEnd} << SBoco{"lid", sLid.m_nStart, sLid.m_nEnd};
        for (auto it = qFields.constBegin(); it != qFields.constEnd(); ++it) {
            QVector<double> q;
            for (int n = 0; n < sZone.m_qX.size(); ++n)
                q << it.value()(DVector3D(sZone.m_qX[n], sZone.m_qY[n], sZone.m_qZ[n]));
            sZone.m_qFields.insert(it.key(), q);
        }
        m_nNodeCount = sZone.m_qX.size();
        if (!Write(sPath, {SBase{"Base", {sZone}}}, pError))
            return false;
        m_sFile = sPath;
        m_nItem = AddItem(DMatrix4x4(), "Block");
        CGridManager::Instance()->addUnstructuredGrid(m_nSimulationId, m_nItem, 0, sPath, IVector3D(1, 1, 1),
                                                      IVector3D(1, 1, 1), -1.0);
        for (auto it = qFields.constBegin(); it != qFields.constEnd(); ++it)
            m_qVariables[it.key()] = AddFileVariable(it.key());
        return true;
    }

    // A file variable of the simulation with the file's field of that name.
    qint64 AddFileVariable(const QString& sName)
    {
        auto* p = new IVariable(m_nSimulationId, true);
        p->SetName(sName);
        const IVector3D nOne(1, 1, 1);
        CSolutionManager::Instance()->AddUnstructuredSolution(m_nSimulationId, m_nItem, p->GetId(), {m_sFile}, m_sFile,
                                                              0, 0, -1.0, nOne, nOne);
        return p->GetId();
    }

    ~CPatchWorld()
    {
        CSolutionManager::Instance()->RemoveItemSolutions(m_nSimulationId, -1, -1);
        CVariableManager::Instance()->RemoveSimulationVariables(m_nSimulationId);
        CGridManager::Instance()->removeItemGrids(m_nSimulationId, -1, -1);
    }

    // The registered grid, loaded; the caller gives it back with Dispose.
    IGrid* Grid() const
    {
        IGrid* p = CGridManager::Instance()->getGrid(m_nSimulationId, m_nItem, -1, -1.0);
        if (p)
            p->GetPatchNames();
        return p;
    }
    // Replaces a patch's faces in the loaded grid (it stays loaded while
    // the memory limit is not reached), or adds the patch.
    void SetPatch(const QString& sName, const QVector<QVector<qint64>>& qFaces) const
    {
        IGrid* p = Grid();
        if (!p)
            return;
        QStringList& qNames = p->GetPatchNames();
        QVector<QVector<QVector<qint64>>>& qPatches = p->GetPatchFaces();
        const int n = qNames.indexOf(sName);
        if (n < 0) {
            qNames << sName;
            qPatches << qFaces;
        } else {
            qPatches[n] = qFaces;
        }
        p->Dispose();
    }

    QString m_sFile;
    SLayout m_sLayout;
    qint64 m_nItem = -1;
    qint64 m_nNodeCount = 0;
    QMap<QString, qint64> m_qVariables;
};
