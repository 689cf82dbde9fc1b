// tRMTBlank: the base of every payment type's blank. It holds the fields all blanks
// share, answers the host's questions about them, forwards the host's blank events to
// operations that payment types override, and sends the blank's own messages to the host.
//
// The virtual operations are declared in the order of the blank's interface table
// (slots 0 to 118); the class-level ones (64 to 70) live on tRMTBlankClass.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "blank/blank_history.h"
#include "boundary/field_value.h"
#include "boundary/internal_class.h"
#include "protocol/blank_status.h"
#include "support/date_time.h"

class NameValueReader;
class tBlankWindow;
class tRMTBlankClass;
class tRMTCall;
class tRMTConn;
class tRMTDialAddressList;
class tRMTSession;

// Fixed-point money with four decimals, as the platform's currency type.
using tCurrency = int64_t;

class tRMTBlank : public tInternalClass {
 public:
  // The class-level constructor: the host's handle of its record, the operator session
  // and the host's identifier of the blank; every other field takes its initial value.
  tRMTBlank(const tRMTBlankClass& blankClass, tPTHandle hostHandle, tPTHandle sessionHandle,
            int64_t blankId);
  // Lets the window go if it is still bound to this blank, then frees its lists and
  // history.
  ~tRMTBlank() override;

  const tRMTBlankClass& BlankClass() const { return FClass; }

  // Slots 0 to 63 and 71 to 118.
  virtual void SaveToText(std::string& text);
  virtual void LoadFromText(const std::string& text);
  virtual void SetForm(tBlankWindow* form);
  virtual bool IsFormUpdating();
  virtual void GetInfoText(std::string& text);
  virtual void SetInfoText(const std::string& text);
  virtual int32_t GetBaseIndex();
  virtual int32_t GetTarErrorCode();
  virtual int32_t GetHostInputZone();
  virtual void GetCallerNumber(std::string& text);
  virtual tRMTSession* GetSession();
  virtual int32_t GetOrderNo();
  virtual TDateTime GetOrderTime();
  virtual TDateTime GetProcTime();
  virtual void SetProcTime(TDateTime value);
  virtual TDateTime GetExecTime();
  virtual void SetExecTime(TDateTime value);
  virtual int32_t GetAttributes();
  virtual void SetAttributes(int32_t value);
  virtual int32_t GetOrderedDuration();
  virtual void SetOrderedDuration(int32_t value);
  virtual int32_t GetStatus();
  virtual void SetStatus(int32_t value);
  virtual int32_t GetFirstOper();
  virtual int32_t GetLastOper();
  virtual TDateTime GetCloseTime();
  virtual TDateTime GetHostDateTime();
  virtual int32_t GetCurOper();
  virtual int32_t GetHostParam3();
  virtual tRMTCall* GetSessionCall();
  virtual tRMTCall* GetCall(char letter);
  virtual tRMTConn* GetConnection();
  virtual bool IsShownInForm();
  virtual void GetCallLetters(std::string& text);
  virtual int32_t GetTalkSeconds();
  virtual void SetTalkSeconds(int32_t value);
  virtual int32_t GetCallParam(char letter);
  virtual void SetCallParam(char letter, int32_t value);
  virtual int32_t GetTalkLimit();
  virtual int32_t GetCallParam2(char letter);
  virtual int32_t Hook40();
  virtual void Hook41();
  virtual int32_t Hook42();
  virtual void Hook43();
  virtual int32_t GetTag1();
  virtual void SetTag1(int32_t value);
  virtual int32_t GetTag2();
  virtual void SetTag2(int32_t value);
  virtual void GetPropText11(std::string& text);
  virtual void GetDestPhonesText(std::string& text);
  virtual tCurrency GetAmount();
  virtual tRMTDialAddressList* GetDialAddressList(char letter);
  virtual void GetHeaderText(int32_t index, std::string& text);
  virtual int32_t GetExtraValue();
  virtual int32_t GetExtraValue2();
  virtual void GetCallText(char letter, int32_t kind, std::string& text);
  virtual bool LoadFromHost();
  virtual bool NotifyHost();
  // buffer of size bytes (in: room, out: bytes written); code receives a result code.
  virtual bool SaveToData(uint8_t* buffer, int32_t& size, int32_t* code);
  virtual bool LoadFromData(const uint8_t* data, int32_t size, int32_t* code);
  // A property block (header, id at 9, value size at 13, value offset at 17).
  virtual bool GetProperty(void* block, int32_t* code);
  virtual bool SetProperty(void* block, int32_t* code);
  virtual void GetDefaultTemplate(std::string& text);
  virtual void EvaluateField(int32_t templateId, const std::string& name, std::string& text,
                             tPTFieldValue* value, const std::string& format);
  virtual void Refresh();
  virtual void Opened(bool fromData);
  virtual void OnTimer();
  virtual void UpdateView();
  virtual void CallAttached(tRMTCall* call);
  virtual void CallDetached(tRMTCall* call);
  virtual void CallChanged(tRMTCall* call, int32_t value);
  virtual void CallTarChanged(tRMTCall* call);
  virtual void CallReleased(tRMTCall* call);
  virtual void CallStateChanged(tRMTCall* call);
  virtual bool CallAnswered(tRMTCall* call);
  virtual bool OnHostEvent20();
  virtual void TalkStarted();
  virtual bool CheckTalkLimit();
  virtual void TalkStopped();
  virtual void OnHostEvent2C();
  virtual bool OnHostEvent24();
  virtual void OnHostEvent25();
  virtual void OnHostEvent26(uint8_t value);
  virtual void OnHostEvent27(int32_t value1, int32_t value2);
  virtual void OnHostEvent17(int32_t value);
  virtual void OnHostEvent2D(tRMTCall* call);
  virtual void OnHostEvent40(int32_t value, const int32_t* items, int32_t count, uint8_t flag);
  virtual bool OnHostEvent42(tRMTCall* call);
  virtual void ShowMessage(const std::string& text);
  virtual void Show(int32_t mode);
  virtual void Hide();
  virtual void FlushInput();
  virtual void OutputTemplate();
  virtual void OutputTemplateById(int32_t templateId);
  virtual bool CanAttachCall(char letter);
  virtual bool CanArchive();
  virtual bool CanAnnul();
  virtual bool CanPostpone();
  virtual bool CanExecute();
  virtual bool CanDuplicate();
  virtual bool Archive(bool flag);
  virtual bool Annul(bool flag);
  virtual bool Postpone();
  virtual bool Execute();
  virtual tRMTBlank* Duplicate();
  virtual bool CanChangeCall(char letter);
  virtual bool HasCall(char letter);
  virtual bool GetHostFlag();
  virtual void ParseNumber(const std::string& text, std::string& part1, std::string& part2,
                           std::string& part3);
  virtual int32_t CheckNumber(const std::string& text);
  virtual int32_t Hook117();
  virtual void ShowLastError();

  // The host's identifier: the stored one, or the host's answer once that is -1.
  int64_t GetBlankId();
  void SetBlankId(int64_t blankId) { FBlankId = blankId; }
  // Whether a dial address list was made for the letter.
  bool HasDialAddressList(char letter) const {
    return FDialLists.count(std::string(1, letter)) > 0;
  }
  // Write the history entry of an attached or detached call, then tell the blank.
  void RecordCallAttached(tRMTCall* call);
  void RecordCallDetached(tRMTCall* call);

  // State read by the window layer, the dispatchers and tests.
  tPTHandle SessionHandle() const { return FSession; }
  bool ViewOnly() const { return FViewOnly; }
  void SetViewOnly(bool viewOnly) { FViewOnly = viewOnly; }
  tBlankWindow* Form() const { return FForm; }
  int32_t ShowCount() const { return FShowCount; }
  void CountShow() { ++FShowCount; }
  const std::string& LastError() const { return FLastError; }
  void SetLastError(std::string text) { FLastError = std::move(text); }
  tBlankHistory& History() { return *FHistory; }
  // The blank's handle in the module: the token the host names it by (0 until created).
  tPTHandle ModuleHandle() const { return FModuleHandle; }
  void SetModuleHandle(tPTHandle handle) { FModuleHandle = handle; }

 protected:
  // LoadFromText on a text read already, so that a payment type that stores more reads its
  // text once.
  void LoadFromValues(const NameValueReader& values);
  // The module's shared blank window, when it is one.
  static tBlankWindow* SharedWindow();
  // Sends a message about this blank; answer fields are read only on true. A blank the
  // host has destroyed sends nothing.
  bool Send(uint32_t code, void* block);
  // Unbinds the blank from any window that still has it bound.
  void ReleaseWindow();
  // The blank's life ends: the window that is bound to it, visible or not, unbinds it
  // (committing its input). A payment type that has more to end overrides this and calls it
  // last.
  void Ending() override;

  const tRMTBlankClass& FClass;
  tPTHandle FSession;
  bool FViewOnly = false;
  tBlankWindow* FForm = nullptr;
  int32_t FShowCount = 0;
  std::string FInfoText;
  std::map<std::string, std::unique_ptr<tRMTDialAddressList>> FDialLists;
  int64_t FBlankId;
  int32_t FTag1 = 0;
  int32_t FTag2 = 0;
  std::string FLastError;
  TDateTime FProcTime;
  TDateTime FExecTime = 0;
  int32_t FAttributes = 0;
  int32_t FStatus = -1;
  int32_t FOrderNo = -1;
  TDateTime FOrderTime;
  std::unique_ptr<tBlankHistory> FHistory;
  int32_t FFirstOper;
  int32_t FLastOper = -1;
  TDateTime FCloseTime = 0;
  TDateTime FHostDateTime = 0;
  int32_t FOrderedDuration = -1;
  int32_t FExtraValue2 = -2;
  tPTHandle FModuleHandle = 0;
};
