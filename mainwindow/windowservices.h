#pragma once
// The main window's start-up services: redrawing the 3-D views for the
// variables and the views themselves, and the status bar, module actions
// and terminal dock that the views reach, through the process-wide
// CWidgetManager.

// Installs the functions into VariableServices() and ViewerServices().
// Called once by the start-up.
void InstallWindowServices();
