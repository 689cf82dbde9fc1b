// The two messages of the tariff channel: the envelope that carries a tariff request
// record to the host and back, and the host's text for a tariffication error.
#pragma once

#include <cstdint>
#include <string>

// Sends the recSize bytes of record in an HCM_TARIFF_REQUEST envelope and, when the host
// answers, copies back as many bytes as it says it wrote, never more than recSize (a
// negative length copies nothing). The result is whether the host answered.
bool SendTariffEnvelope(void* record, uint32_t recSize);
// The host's text for a tariffication error of a database, at most 1024 characters;
// empty when not answered. sent, when given, receives whether the host answered.
std::string HostTariffErrorText(int32_t dbIndex, int32_t errorCode, bool* sent);
