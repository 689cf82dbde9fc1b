// The registration record: which blank class and window class make up the payment
// type, the message handler, the one blank window and the host callback.
#pragma once

#include <cstdint>

#include "protocol/pt_api.h"

// Class-level operations of a payment type's blank class. The blank layer derives
// the concrete class object; the boundary reaches the class only through this.
class tBlankClass {
 public:
  virtual ~tBlankClass() = default;
  virtual int32_t GetPaymentTypeId() const = 0;
  // A zero-terminated Windows-1251 name that lives as long as the module is loaded.
  virtual const char* GetPaymentTypeName() const = 0;
};

// The module's one blank window, as the boundary sees it.
class tFormInstance {
 public:
  virtual ~tFormInstance() = default;
  // Hides the window and unbinds the blank bound to it (committing its input), so that
  // the window never points at a freed blank.
  virtual void Hide() = 0;
  // Shows a stored blank's name=value text read-only; nil data shows the window as it is.
  virtual void ShowStored(const uint8_t* data, int32_t length) = 0;
  // Where the window's working area lies on the screen.
  virtual void GetOrigin(int32_t& x, int32_t& y) = 0;
  // The window's handle as the host knows it (32 bits).
  virtual uint32_t WindowHandle() const = 0;
};

// Makes the blank window; the window layer derives it.
class tFormClass {
 public:
  virtual ~tFormClass() = default;
  virtual tFormInstance* CreateForm() const = 0;
  // The window made by CreateForm has been freed (what it needed may go too).
  virtual void FormFreed() const {}
};

using tHookFunction = bool (*)(int32_t* errOut);
using tMessageFunction = bool (*)(tPTHandle handle, uint32_t code, void* block, int32_t* errOut);

struct tPTRegistration {
  const tBlankClass* BlankClass;
  const tFormClass* FormClass;
  tHookFunction OnInitialize;
  tMessageFunction OnMessage;
  tFormInstance* Form;
  tHostCallback HostCallback;
  tHookFunction OnFinalize;
};

extern tPTRegistration Registration;

// Stores the five values; a nil onMessage becomes DefaultMessageHandler. Clears Form
// and leaves HostCallback alone.
void RegisterPaymentType(const tBlankClass* blankClass, const tFormClass* formClass,
                         tHookFunction onInitialize, tMessageFunction onMessage,
                         tHookFunction onFinalize);

// The window that the module's top-level windows belong to: the host's main window
// from PT_Initialize on, the one saved before it after PT_Finalize. The window layer
// reads it when it creates a top-level window.
uint32_t ApplicationWindow();
void SetApplicationWindow(uint32_t window);
