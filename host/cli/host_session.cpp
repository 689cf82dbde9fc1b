// The frame of a pt-host run around a command.
#include "host_session.h"

#include <cstdio>
#include <exception>

#include "cli/exchange_recording.h"
#include "cli/host_clock.h"
#include "cli/log_setting.h"
#include "cli/report.h"
#include "exchange/pt_host.h"

namespace {
// Once: in the JSON document, or as the plain report's last word on stderr.
void ReportError(const HostOptions& options, Report& report, const char* what) {
  if (options.json)
    report.Set("error", std::string(what));
  else
    std::fprintf(stderr, "pt-host: %s\n", what);
}
}  // namespace

int RunOnModule(const HostOptions& options, const HostCommand& command) {
  Report report(options.json, stdout);
  int status = 0;
  try {
    // The blank store and the tariff engine keep their data in the database, the one database
    // of the run; the engine answers every tariff request.
    PtHost host(options.modulePath,
                Database::Open(options.dbPath.empty() ? ":memory:" : options.dbPath));
    host.SetKeyboard(options.keyboard);
    // Only a file that loaded as a module gets its log setting, before it starts.
    PointProgramLogToSystemLog(options.modulePath);
    report.Set("module", host.Module()->Path());
    report.Set("database", options.dbPath.empty() ? std::string("in memory")
                                                  : Database::Shown(options.dbPath));
    host.Model().tariff.UseEngine();
    // The module's clock is the host's from its start: the recording keeps its every value.
    HostClock::Set(HostClock::StartSeconds(), &host.GetTrace());
    const PtModule::InitResult init = host.Initialize(0);
    report.Set("paymentType", Json::Object()
                                  .Add("result", init.result != 0)
                                  .Add("id", init.typeId)
                                  .Add("name", Json::FromCp1251(init.typeName)));
    try {
      if (!init.result) throw std::runtime_error("the module did not start (PT_Initialize false)");
      command(host, report);
    } catch (const std::exception& e) {
      ReportError(options, report, e.what());
      status = 1;
    }
    const PtHost::Reply finalized = host.Finalize();
    report.Set("finalized",
               Json::Object().Add("result", finalized.result).Add("errOut", finalized.errOut));
    // Transactions that met another host's conflicting work and were run again.
    if (const int64_t retries = host.Model().database->BusyRetries())
      report.Set("databaseRetries", Json(retries));
    // Connections to the server made again after it went away (a standby promoted in its
    // place).
    if (const int64_t reconnects = host.Model().database->Reconnects())
      report.Set("databaseReconnects", Json(reconnects));
    // What the database did not keep fails the run, after the module's last tries.
    const std::string database = Database::Shown(options.dbPath.empty() ? ":memory:" : options.dbPath);
    for (const std::string& failure : host.Model().databaseFailures) {
      report.Append("databaseFailures", Json(failure),
                    "database failure (" + database + "): " + failure);
      status = 1;
    }
    if (options.trace) report.AddTrace(host.GetTrace());
    if (!options.recordPath.empty()) {
      WriteRecording(host.GetTrace(), options.recordPath);
      report.Set("recorded", options.recordPath);
    }
  } catch (const std::exception& e) {
    // The module or the database could not be opened, or the recording could not be written.
    ReportError(options, report, e.what());
    status = 1;
  }
  HostClock::Release();
  report.Finish();
  return status;
}
