// On Linux the module carries its resources as a table that the build embeds, looked up here.
#include "resources/module_resources.h"

#include "support/text.h"

std::optional<std::string_view> FindModuleResource(std::string_view type, std::string_view name) {
  for (const tModuleResource& resource : EmbeddedResources())
    if (SameText(resource.type, type) && SameText(resource.name, name)) return resource.bytes;
  return std::nullopt;
}
