#pragma once

// The dialog templates and accelerators of the recording's dialogs. They
// are added to a module's resources the first time one of the dialogs is
// made on it, so any module the dialogs are made on carries them.

namespace OWL {
class TModule;
class TWindow;
} // namespace OWL

namespace win {
class ResourceModule;
}

// Adds the recording dialogs' resources to `resources` (once).
void AddAcquisitionResources(win::ResourceModule& resources);

// The module a dialog of the recording is made on (the given one, else the
// parent's), with the resources added; null when there is neither.
OWL::TModule* AcquisitionModule(OWL::TWindow* parent, OWL::TModule* module);
