# The boundary edges of a polygon mesh as VTK's feature-edge filter finds
# them (boundary edges only), printed as pairs of the input's point ids.
# Input on stdin: the point count, one "x y z" line per point, then one line
# per polygon: its size and its point ids.
import sys

from vtkmodules.vtkCommonCore import vtkPoints
from vtkmodules.vtkCommonDataModel import vtkCellArray, vtkPolyData
from vtkmodules.vtkFiltersCore import vtkFeatureEdges, vtkIdFilter

lines = sys.stdin.read().split("\n")
count = int(lines[0])
points = vtkPoints()
for line in lines[1:1 + count]:
    x, y, z = (float(v) for v in line.split())
    points.InsertNextPoint(x, y, z)
polys = vtkCellArray()
for line in lines[1 + count:]:
    values = [int(v) for v in line.split()]
    if not values:
        continue
    polys.InsertNextCell(values[0], values[1:])
mesh = vtkPolyData()
mesh.SetPoints(points)
mesh.SetPolys(polys)

ids = vtkIdFilter()
ids.SetInputData(mesh)
ids.PointIdsOn()
ids.CellIdsOff()
ids.SetPointIdsArrayName("ids")

edges = vtkFeatureEdges()
edges.SetInputConnection(ids.GetOutputPort())
edges.BoundaryEdgesOn()
edges.FeatureEdgesOff()
edges.NonManifoldEdgesOff()
edges.ManifoldEdgesOff()
edges.ColoringOff()
edges.Update()

out = edges.GetOutput()
original = out.GetPointData().GetArray("ids")
pairs = []
for c in range(out.GetNumberOfCells()):
    cell = out.GetCell(c)
    a = int(original.GetTuple1(cell.GetPointId(0)))
    b = int(original.GetTuple1(cell.GetPointId(1)))
    pairs.append((min(a, b), max(a, b)))
for a, b in sorted(pairs):
    print(a, b)
