#pragma once
// The main window's docks of derived selectables: coordinate surfaces, grid
// surfaces, iso-surfaces and extreme points. They are children of the
// window, registered with it, and found again among its children.

class CMainWindow;

void CreateDerivedDocks(CMainWindow* pWindow);
// Their line-thickness fields, and the streamline dock's, after the
// preference changed (coordinate surfaces, surfaces, streamlines).
void RefreshDerivedDockLineThickness(CMainWindow* pWindow);
