#pragma once

#include "embedder/plugin_registrar_c.h"
#include "plugin/cfapi_bridge_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The library's one entry point: serves the method channel "korvane/vfs" on the registrar's
 * messenger until the registrar is destroyed. The registrar's platform pointer, when set, is a
 * korvane::cloud_files::PlatformApis giving the Cloud Files and Win32 services to use, which the
 * host keeps alive and whose window messages it pumps. Without it, or with either service missing,
 * the library touches nothing: "isSupported" answers false and every other method "UNSUPPORTED". */
CFAPI_BRIDGE_EXPORT void CfapiBridgeCApiRegisterWithRegistrar(KorvanePluginRegistrarRef registrar);

#ifdef __cplusplus
}
#endif
