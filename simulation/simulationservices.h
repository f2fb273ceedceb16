#pragma once
// The simulation framework's start-up services: what variables, drawables,
// surfaces, selectables and the 3-D view ask of the open simulations (the
// time a view shows, identities, highlight switches, instance transforms),
// answered by the process-wide CSimulationManager.

// Installs the functions into VariableServices(), DrawableServices(),
// SurfaceServices(), SelectableServices() and ViewerServices(). Called once
// by the start-up.
void InstallSimulationServices();
