// The account information panel of the service blank: its template, rendering and the text
// rebuilt from stored values.
#include "service/service_blank.h"

std::string tServiceExMTF::LoadInfoTemplate() { return GetDefaultInfoTemplate(); }

std::string tServiceExMTF::GetDefaultInfoTemplate() { return {}; }

std::string tServiceExMTF::RenderAccountInfo() { return {}; }

std::string tServiceExMTF::GetAccountField(const std::string&, const std::string&) { return {}; }

void tServiceExMTF::GetInfoText(std::string& text) { tRMTBlank::GetInfoText(text); }
