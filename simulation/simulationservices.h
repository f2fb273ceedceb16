#pragma once
// The simulation framework's start-up services: what variables, drawables,
// surfaces, selectables and the 3-D view ask of the open simulations (the
// time a view shows, identities, highlight switches, instance transforms,
// the time steps of a view's active simulation),
// answered by the process-wide CSimulationManager.

// Installs the functions into VariableServices(), DrawableServices(),
// SurfaceServices(), SelectableServices(), ViewerServices() and
// COglViewer::ActiveTimeCount(). Called once by the start-up.
void InstallSimulationServices();
