#pragma once
// The solution layer's start-up services, installed from above the data
// layer: what the drawables, the structured surfaces and the selectables ask
// of the variables and the solution manager (names, keys, kinds, blanking
// variables, value ranges, fields and solutions), answered by the
// process-wide CVariableManager and CSolutionManager.

class ISolution;
class ISurfaceField;
struct IVector3D;

// A surface field over a solution: values at the solution's own (i, j, k);
// it hands the solution back when it goes. Null for a null solution.
ISurfaceField* NewSolutionSurfaceField(ISolution* pSolution);

// Installs the functions into DrawableServices(), SurfaceServices() and
// SelectableServices(). Called once by the start-up.
void InstallSolutionServices();
