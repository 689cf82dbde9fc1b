// tTarBlank: what the tariff session and services ask of the blank that owns them. The
// blank answers each question from the host when it is asked, so the tariff objects keep
// none of these values and the tariff layer needs nothing of the blank layer's classes.
#pragma once

#include <cstdint>
#include <string>

class tTarBlank {
 public:
  virtual ~tTarBlank() = default;

  // The blank's identifier; -1 when it has none.
  virtual int64_t GetBlankId() = 0;
  // The database index of the identifier (-1 for none).
  virtual int32_t GetBaseIndex() = 0;
  // The host's code of the blank's last tariffication error; 0 when unanswered.
  virtual int32_t GetTarErrorCode() = 0;
  // The input zone the host keeps for the blank; -1 when unanswered.
  virtual int32_t GetHostInputZone() = 0;
  // The caller's number the host keeps for the blank; empty when unanswered.
  virtual void GetCallerNumber(std::string& text) = 0;
  // Whether the blank's order is closed (archived or annulled): nothing more is charged or
  // refused for it, so no service is created, started or updated and no refusal registered;
  // a finish still goes out. Asked right before such a request, after the question for the
  // blank's id, while which the host may have closed it.
  virtual bool IsOrderClosed() { return false; }
};
