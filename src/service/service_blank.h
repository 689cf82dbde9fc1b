// tServiceExMTF: the blank of payment type 13, "Служебный2", the service order. An operator
// enters the calling side's phones (local phones), the called side's phones (destination
// phones), the channels of both parties, the order time and the ordered services (service
// notes); the blank finds the paying account through the tariff subsystem, connects the
// parties through the host's calls and charges the talk and the services.
//
// Files: service_blank.cpp (fields, class answers, accessors), service_blank_persistence.cpp
// (stored text), service_blank_tariff.cpp (account, number analysis, directories, orderable
// services, phones for tariffication), service_tar_services.cpp (the two tariff services),
// service_blank_calls.cpp (dial addresses, party texts, the calls' events and the services
// they open and finish), service_blank_operations.cpp (opening, execution, archiving and
// annulment, releasing the calls), service_blank_texts.cpp (template fields, help and talk
// texts), service_blank_panel.cpp (the account information panel).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "blank/rmt_blank.h"
#include "blank/rmt_blank_class.h"
#include "support/string_list.h"
#include "tariff/tar_blank.h"

class tBlankTarService;
class tServiceBlankTarSession;

// A talk without limit; a limit at or above kShownNoLimit counts as none where it is shown.
inline constexpr int32_t NoLimit = 2147483647;
inline constexpr int32_t kShownNoLimit = 2147483645;
// The refusal of a blank whose account is not authorised.
inline constexpr const char* kNotAuthorizedText = "Бланк не авторизован!";

class tServiceExMTFClass : public tRMTBlankClass {
 public:
  int32_t GetPaymentTypeId() const override { return 13; }
  const char* GetPaymentTypeName() const override { return "Служебный2"; }
  tRMTBlank* Create(tPTHandle hostHandle, tPTHandle sessionHandle, int64_t blankId) const override;
  // Two entries, both the default template.
  bool GetTemplateIds(int32_t* ids, int32_t& count) const override;
  // "%-8s -> %s" of the first local and the first destination phone; empty on any failure.
  std::string DescribeData(const uint8_t* data, int32_t size) const override;
  // The fields a template may name: sixteen lines "%NAME" in 15 places and its meaning.
  std::string GetFieldsHelp(int32_t templateId) const override;
};

// The one class object of payment type 13.
const tServiceExMTFClass& ServiceExClass();

class tServiceExMTF : public tRMTBlank, public tTarBlank {
 public:
  tServiceExMTF(const tRMTBlankClass& blankClass, tPTHandle hostHandle, tPTHandle sessionHandle,
                int64_t blankId);
  ~tServiceExMTF() override;

  // Base operations the service blank answers itself.
  void SaveToText(std::string& text) override;
  void LoadFromText(const std::string& text) override;
  bool SaveToData(uint8_t* buffer, int32_t& size, int32_t* code) override;
  bool LoadFromData(const uint8_t* data, int32_t size, int32_t* code) override;
  void GetInfoText(std::string& text) override;
  // The base stores the text; a window that shows the blank keeps it too.
  void SetInfoText(const std::string& text) override;
  int32_t GetTalkSeconds() override { return FActualDur; }
  void SetTalkSeconds(int32_t value) override { FActualDur = value; }
  int32_t GetTalkLimit() override { return NoLimit; }
  void Opened(bool fromStoredData) override;
  bool CanPostpone() override { return false; }
  bool Postpone() override { return false; }
  bool CanDuplicate() override { return false; }
  tRMTBlank* Duplicate() override { return nullptr; }
  bool CanExecute() override;
  bool Execute() override;
  bool Archive(bool keepCallA) override;
  bool Annul(bool keepCallA) override;
  void EvaluateField(int32_t templateId, const std::string& name, std::string& text,
                     tPTFieldValue* value, const std::string& format) override;
  void GetDestPhonesText(std::string& text) override;
  // Party A: the local phones on channel FNumLKA; party B: the destination phones on channel
  // FNumLKB (routed as an incoming party-A call came), or the channel's own number when there
  // is no phone and the channel dials by itself.
  tRMTDialAddressList* GetDialAddressList(char letter) override;
  // The parties' texts for the host: kind 0 the ordered and the allowed duration of party A,
  // kind 1 the party's number, kind 2 nothing, any other three NUL characters.
  void GetCallText(char letter, int32_t kind, std::string& text) override;
  // The host's call events (the base's part runs first).
  void CallAttached(tRMTCall* call) override;
  void CallDetached(tRMTCall* call) override;
  void CallChanged(tRMTCall* call, int32_t value) override;
  void CallTarChanged(tRMTCall* call) override;
  void CallReleased(tRMTCall* call) override;
  bool CallAnswered(tRMTCall* call) override;
  void TalkStarted() override;
  // Starts both services for the talk (reason 9); a failure releases the connection.
  void OnHostEvent25() override;
  // 1: a forced update of both services.
  void OnHostEvent26(uint8_t value) override;
  // The talk is being finished: reason 8, and the calls are told.
  void OnHostEvent27(int32_t kind, int32_t value) override;
  void OnHostEvent2C() override;
  // Re-points a party's call to a phone the operator added during the order.
  bool CheckTalkLimit() override;
  // Starts a forced dial, and the periodic updates of the services.
  void OnTimer() override;
  void ParseNumber(const std::string& text, std::string& first, std::string& second,
                   std::string& third) override;
  int32_t CheckNumber(const std::string& text) override;

  // What the tariff objects ask of their blank.
  int64_t GetBlankId() override { return tRMTBlank::GetBlankId(); }
  int32_t GetBaseIndex() override { return tRMTBlank::GetBaseIndex(); }
  int32_t GetTarErrorCode() override { return tRMTBlank::GetTarErrorCode(); }
  int32_t GetHostInputZone() override { return tRMTBlank::GetHostInputZone(); }
  void GetCallerNumber(std::string& text) override { tRMTBlank::GetCallerNumber(text); }
  bool IsOrderClosed() override { return GetStatus() == bsArchived || GetStatus() == bsAnnulled; }

  // Operations the service blank adds, in the order of its interface.
  virtual void UpdateTarServices();
  virtual uint8_t GetAccountAccess();
  virtual std::string GetCallingPhone();
  virtual int32_t GetCallingChannel();
  virtual std::string GetServNotes() { return FServNotes; }
  virtual std::string GetTarCallingPhone();
  virtual void CreateTarSession();
  virtual void FreeTarSession();
  virtual std::string GetLocalPhones() { return FLocalPhones; }
  virtual void SetLocalPhones(const std::string& text);
  virtual bool AuthorizeAccount(bool viewOnly, int32_t& errorCode);
  virtual int32_t GetAccountCurrID() { return FAccountCurrID; }
  virtual std::string GetAccountCurrName();
  virtual int32_t GetInputZoneID();
  virtual std::string GetInputZoneName();
  virtual void RefreshServiceList();
  virtual int32_t GetSelectableServices(StringList& list);
  virtual std::string LoadInfoTemplate();
  virtual std::string GetDefaultInfoTemplate();
  virtual bool Authorize(bool fullAccess);
  virtual std::string RenderAccountInfo();
  virtual std::string GetAccountField(const std::string& name, const std::string& format);
  virtual tBlankTarService* CreateTarService(const std::string& callText, const std::string& phone,
                                             bool callingSide, int32_t channel);
  virtual bool OpenCallingService();
  virtual bool OpenCalledService();
  virtual void CloseCallingServiceIfIdle(int32_t reason);
  virtual void CloseCallingService(int32_t duration, const std::string& notes, bool abnormal);
  virtual void CloseCalledServiceOnCallEnd(int32_t reason);
  virtual void CloseCalledService(int32_t duration, const std::string& notes, bool abnormal);
  virtual int32_t GetTalkTimeLimit(int32_t& error);
  virtual bool ChargeServices();
  virtual bool RegisterServiceRefusal();
  // The service is held for the call-outs: a message the host sends while it answers may
  // finish it and let it go.
  virtual void DisconnectCall(tRMTCall* call, std::shared_ptr<tBlankTarService> service);
  // When the blank is shown, its window refreshes the talk information.
  virtual void RefreshTalkInfo();

  const std::string& GetDestPhones() const { return FDestPhones; }
  void SetDestPhones(const std::string& text);
  void SetServNotes(const std::string& text);
  TDateTime GetEffectiveOrderTime();
  void OpenZoneLookup(const std::string& phone);
  std::string GetCalledTarPhone();
  int32_t GetCalledChannel();
  bool CheckAnnul(std::string& text);
  void NotifyCallsOfFinish(int32_t kind);
  void ReturnCallToSession();
  std::string CurrencyNameOf(int32_t id) const;
  std::string ZoneNameOf(int32_t id) const;
  // Both directories (requests 302 and 304), as the blank reads them when it is opened.
  void FillDirectories();

  // State read by the window, the host messages and tests.
  // When the talk started (0 until the services were started for it).
  TDateTime TalkStart() const { return FTalkStart; }
  void SetTalkStart(TDateTime time) { FTalkStart = time; }
  const std::string& NewDestPhones() const { return FNewDestPhones; }
  const std::string& NewLocalPhones() const { return FNewLocalPhones; }
  // The window's fields as the operator typed them, stored without normalisation or refresh
  // (what the window commits before an operation); the setters above normalise and follow.
  void StoreTypedLocalPhones(const std::string& text) { FLocalPhones = text; }
  void StoreTypedDestPhones(const std::string& text) { FDestPhones = text; }
  void StoreTypedServNotes(const std::string& text) { FServNotes = text; }
  const std::string& Notes() const { return FNotes; }
  void SetNotes(const std::string& notes) { FNotes = notes; }
  int32_t NumLKA() const { return FNumLKA; }
  int32_t NumLKB() const { return FNumLKB; }
  void SetNumLKA(int32_t channel) { FNumLKA = channel; }
  void SetNumLKB(int32_t channel) { FNumLKB = channel; }
  const StringList& FieldValues() const { return FFieldValues; }
  const std::string& PanelText() const { return FPanelText; }
  tServiceBlankTarSession* TarSession() const { return FTarSession.get(); }
  tBlankTarService* CallingService() const { return FCallingService.get(); }
  tBlankTarService* CalledService() const { return FCalledService.get(); }
  const StringList* Services() const { return FServices.get(); }
  const StringList* Currencies() const { return FCurrencies.get(); }
  const StringList* Zones() const { return FZones.get(); }
  // The three forms of an analysed number, as request 25 gave them.
  struct tNumberForms {
    std::string first, second, third;
  };
  // The caches of the number analysis and of the zone look-up, keyed by the trimmed text as
  // it is (any text, "=" included, is its own key); nullptr on a blank that only describes
  // stored data.
  using tPhoneCache = std::unordered_map<std::string, tNumberForms>;
  using tZoneIdCache = std::unordered_map<std::string, int32_t>;
  const tPhoneCache* PhoneCache() const { return FPhoneCache.get(); }
  const tZoneIdCache* ZoneIdCache() const { return FZoneIdCache.get(); }

 protected:
  // Whether a call is attached as party A or B (asked of the host).
  tRMTCall* PartyCall(char letter) { return GetCall(letter); }
  // Looks up the zone of the first of phones when it changed and no party-A call is there.
  void FollowFirstPhone(bool changed, const std::string& phones);
  // Whether the order may go on after a call-out: the host, while it answered, neither
  // destroyed the blank nor closed the order (archived or annulled it, or set such a status).
  // An operation that finds it interrupted stops; archive and annulment then answer as the
  // operation that closed the order did.
  bool Interrupted() { return IsDestroyed() || IsOrderClosed(); }
  // Opens and closes the tariff service of party A (the calling side) or B (the called side).
  bool OpenPartyService(char party);
  // Whether a service may be opened for the party now: none of its requests 30 is on its way
  // (the host may call back in while it answers one) and the order goes on.
  bool MayOpenService(char party);
  // Request 30 for the party, the one way a service is opened; the new service takes the
  // party's place. False when it may not be opened now or the host refused it.
  bool OpenService(char party, const std::string& callText, const std::string& phone,
                   int32_t channel);
  // Takes a service that request 30 just opened into the party's place (see the source).
  bool KeepOpenedService(char party, std::unique_ptr<tBlankTarService> opened);
  // The log line of a service whose finish the host never took.
  void LogUnfinished(const tBlankTarService& service);
  void ClosePartyService(char party, int32_t duration, const std::string& notes, bool abnormal);
  // What a party's finished services charged: the talk seconds and the service notes of the
  // finishes sent (taken, or waiting to be sent again as they are; an abnormal finish or one
  // of a service never started charges nothing). A later service of the party is asked only
  // for the rest.
  struct tPartyCharge {
    int32_t seconds = 0;
    std::string notes;
    bool finished = false;  // a charging finish was sent
  };
  // A finish sent for a party's service, kept while the host has not taken it.
  struct tFinish {
    std::shared_ptr<tBlankTarService> service;
    char party = 'A';
    bool charges = false;
    int32_t duration = 0;
    std::string notes;
  };
  tPartyCharge& ChargedFor(char party);
  // The talk seconds and the service notes the party's finished services have not charged:
  // what its service reports. Party A has no notes.
  int32_t PartyTalk(char party);
  std::string PartyNotes(char party);
  // Whether the order's service notes are paid: charged by a finished called-side service,
  // or by the final update of the open one.
  bool NotesCharged();
  // Whether the open called-side service charged this talk and these notes, and the money
  // sufficed (a balance of 0 or more, or an account that may go below 0).
  bool CalledServicePaid(int32_t talk, const std::string& notes);
  void RecordCharge(const tFinish& finish);
  // Finishes the party's service and lets it go; one the host refuses waits among the
  // pending finishes. The error text of the session becomes FLastError. Whether the host
  // took it.
  bool FinishService(char party, int32_t duration, int32_t reason, const std::string& notes,
                     bool charges);
  // A finish is on its way or waits to be sent again.
  bool HasPendingFinishes() const;
  // Sends each refused finish again (from the timer: only while it has tries left); whether
  // none is left.
  bool RetryPendingFinishes(bool fromTimer);
  // What an operation that ends the order asks first: no finish pending; otherwise false
  // with the session's error text in FLastError.
  bool FinishesSettled();
  void RetryFinishesOnTimer();
  // Archive and annulment refuse an order already archived or annulled (its money is
  // settled), and one whose request 30 or 31 is on its way (what it opens or registers is not
  // known yet).
  bool RefusedAsClosed();
  bool RefusedWhileAsking();
  // Archive and annulment: the operation, then its answer. One that the host interrupted
  // answers as the operation that closed the order did when that was the same one, else no.
  bool EndOrder(int32_t status, bool keepCallA);
  bool ArchiveOrder(bool keepCallA);
  bool AnnulOrder(bool keepCallA);
  // What became of the refusal of the ordered services that an annulment registers: not
  // asked for want of access, registered, or refused by the host (nothing registered).
  enum class tRefusal { NoAccess, Registered, Refused };
  tRefusal RegisterRefusalOfServices();
  std::string SessionErrorText();
  // The order ends without archive or annulment (the host destroys it, or the module is
  // finalised): the window lets it go, then each tariff service still open is finished with
  // the talk's duration, no notes and the abnormal reason, so that no charge stays reserved.
  void Ending() override;
  // Releases the blank's connection unless it is in keptState; tells whether there was one.
  void ReleaseConnection(int32_t keptState, bool& hadConnection);
  // The called side's end of archiving and annulment: its call disconnected, its service
  // finished with the notes, the execution time, the status and its history line.
  // False, with the status unchanged, while a finish is pending.
  bool CloseBothForGood(int32_t status, const char* historyLine);
  // ChargeServices without the showing of its text.
  bool ChargeNotes();
  // The call's tariff data to the service of its party.
  void PassCallTimes(tRMTCall* call, char party);
  void ReleaseConnectionNow();
  void ForceAutoDial(char party, std::string& newPhones, bool& autoDial);
  void StartForcedDial(char party, bool& autoDial);

  TDateTime FTalkStart = 0;
  int32_t FActualDur = 0;
  std::string FDestPhones;
  std::string FLocalPhones;
  std::string FNewDestPhones;
  std::string FNewLocalPhones;
  std::string FServNotes;
  std::unique_ptr<tServiceBlankTarSession> FTarSession;
  std::string FInfoTemplate;
  TDateTime FServiceStart = 0;
  StringList FFieldValues;
  std::string FPanelText;
  std::unique_ptr<StringList> FCurrencies;
  int32_t FAccountCurrID = -1;
  std::string FAccountCurrName;
  std::unique_ptr<StringList> FZones;
  int32_t FInputZoneID = -1;
  std::string FInputZoneName;
  // Shared so that a request in progress keeps its service alive while the host, answering
  // it, makes the blank finish and let go of that service.
  std::shared_ptr<tBlankTarService> FCallingService;
  int32_t FCallingCloseReason = 0;
  std::shared_ptr<tBlankTarService> FCalledService;
  int32_t FCalledCloseReason = 0;
  tPartyCharge FCharged[2];           // party A, party B
  bool FOpening[2] = {false, false};  // request 30 of the party's service is on its way
  bool FRefusing = false;   // request 31 of the annulment is on its way
  bool FRefusalRegistered = false;  // the host took a request 31, refusing FRefusedNotes
  std::string FRefusedNotes;
  bool FEndAnswer = false;  // the host's answer to the archive or annulment that closed it
  // The start time the party's last service was created with: the host tells services of one
  // blank and side apart by their start time, so a later one starts at least a second later.
  TDateTime FLastServiceStart[2] = {0, 0};
  std::vector<tFinish> FPendingFinishes;
  int32_t FFinishesInFlight = 0;
  int32_t FTicksToFinishRetry = 0;
  std::unique_ptr<StringList> FServices;
  std::unique_ptr<tPhoneCache> FPhoneCache;
  std::unique_ptr<tZoneIdCache> FZoneIdCache;
  int32_t FTarServiceKind = 12;
  bool FAutoDialA = false;
  bool FAutoDialB = false;
  int32_t FNumLKB = -1;
  int32_t FNumLKA = -1;
  std::string FNotes;
};
