// Where the account panel's HTML template comes from: a ".nfo" file beside the module file,
// else the template the module carries for the screen's width class, else the built-in one.
#pragma once

#include <string>

// The template for a module file at modulePath:
//   1. modulePath with its extension changed to ".nfo": when that file exists, its lines,
//      each followed by CR LF;
//   2. otherwise the module's resource of type "TEMPLATE_HTML" + ScreenWidthClass() whose
//      name is that file's name without folder, every "." made "_" (PT_SERVICEEX_NFO for
//      pt_ServiceEx.so);
//   3. any failure gives an empty text, and a text that is empty after trimming gives
//      GetDefaultInfoTemplate().
std::string LoadInfoTemplate(const std::string& modulePath);

// The template for this module's own file (ModulePath).
std::string LoadInfoTemplate();
