// The module's own resources (the account panel's HTML templates), found by type and name as a
// resource of the module file is found. The build makes them of the files in src/resources/:
// PE resources of the DLL on Windows (module_resources_win.cpp), a table embedded in the
// module on Linux (module_resources_unix.cpp).
#pragma once

#include <optional>
#include <span>
#include <string_view>

struct tModuleResource {
  std::string_view type;
  std::string_view name;
  std::string_view bytes;
};

// Every resource the module carries, on Linux, where the build generates this table.
std::span<const tModuleResource> EmbeddedResources();

// The bytes of the resource of that type and name, both compared without regard to case;
// nullopt when the module carries no such resource.
std::optional<std::string_view> FindModuleResource(std::string_view type, std::string_view name);
