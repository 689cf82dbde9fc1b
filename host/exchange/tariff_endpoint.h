// TariffEndpoint: the host's tariffication as tests see it. Each request code can be given a
// scripted answer or be answered by the tariff engine, and every request record is kept as it
// came, readable by field name through the host's own description of the request bodies.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "messages/block_view.h"
#include "messages/message_catalogue.h"
#include "store/tariff_engine.h"

class TariffEndpoint {
 public:
  // How the host answers one request code.
  struct ScriptedAnswer {
    // Writes answer fields into the record by name (the record's size bounds every write);
    // may be empty.
    std::function<void(BlockView& record)> fill;
    int32_t tarError = 0;
    int32_t tarStatus = 0;
    bool answer = true;  // false: the host declines the message
  };

  // One request record as the module sent it.
  struct Request {
    int32_t code = 0;
    std::vector<uint8_t> bytes;
    const MessageLayout* layout = nullptr;

    // Fields by name, header and body; BlockError for a name the request does not have or a
    // field the record is too short for.
    int64_t Int(std::string_view field) const;
    double Double(std::string_view field) const;
    std::string Text(std::string_view field) const;
    // The fields the module fills, decoded, in offset order.
    std::vector<DecodedField> Fields() const;
    // Offsets of the bytes that are not 0 although no field of the request covers them.
    std::vector<size_t> StrayBytes() const;

   private:
    BlockView View() const;
  };

  // The layout of a request code's record: header and body fields with their offsets from
  // the record's start, and the record's size; an unknown code has the header only.
  static const MessageLayout& Layout(int32_t code);
  // The name of element index of an array of sub-records: Element("items", 3, "mark") is
  // "items[3].mark".
  static std::string Element(std::string_view array, size_t index, std::string_view field);

  // The engine on a database of its own in memory, or on the one given.
  explicit TariffEndpoint(std::shared_ptr<Database> database = nullptr);

  void Script(int32_t code, ScriptedAnswer answer);
  void Unscript(int32_t code);

  // tarError of a request the host refused before anyone answered it (its database busy).
  static constexpr int32_t kHostBusy = 207;
  // From now on a request for which refuse answers true is refused (tarStatus 1, kHostBusy)
  // before a script or the engine sees it, as a host whose database is busy or down would;
  // an empty function refuses nothing.
  void RefuseWhen(std::function<bool(int32_t code)> refuse) { FRefuse = std::move(refuse); }

  // The tariff engine; it answers only while in use (off at first, so that a code without a
  // script keeps the default answer until a test or the demo turns the engine on).
  TariffEngine& Engine() { return FEngine; }
  void UseEngine(bool use = true) { FUseEngine = use; }

  // Takes one request record (recSize bytes at most, as the envelope gave them): keeps it,
  // then answers by the code's script; without one, from the engine when it is in use and
  // answers the code; otherwise with defaultError and defaultStatus. The result is whether
  // the host answered.
  bool Receive(std::span<uint8_t> record, int32_t defaultError, int32_t defaultStatus);

  const std::vector<Request>& Requests() const { return FRequests; }
  size_t Count(int32_t code) const;
  // The latest request of the code, or nullptr.
  const Request* Last(int32_t code) const;
  void Clear() { FRequests.clear(); }

 private:
  std::map<int32_t, ScriptedAnswer> FScripts;
  std::function<bool(int32_t code)> FRefuse;
  std::vector<Request> FRequests;
  TariffEngine FEngine;
  bool FUseEngine = false;
};
