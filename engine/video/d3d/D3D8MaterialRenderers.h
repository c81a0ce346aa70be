// The Direct3D 8 driver's built-in material renderers: the shared state lists of each type, sent
// through the driver, then the material's common states through its services.
#pragma once

class CD3D8Driver;

// Registers the fourteen built-in renderers at their type numbers; types 27 and 28 draw with the
// renderer of type 26. The other built-in types get no renderer.
void registerD3D8MaterialRenderers(CD3D8Driver* driver);
