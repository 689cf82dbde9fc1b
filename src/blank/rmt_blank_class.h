// tRMTBlankClass: the class-level operations of a payment type's blank class (its
// constructor, template ids, field help, stored-data description, class parameter), the
// object that the registration record refers to.
#pragma once

#include <cstdint>
#include <string>

#include "protocol/pt_api.h"
#include "boundary/registration.h"

class tRMTBlank;

class tRMTBlankClass : public tBlankClass {
 public:
  // The class's virtual constructor.
  virtual tRMTBlank* Create(tPTHandle hostHandle, tPTHandle sessionHandle,
                            int64_t blankId) const = 0;
  // Writes as many ids as count allows; count becomes the number of ids the class has.
  // False when ids is nil or count was too small. The base has one template.
  virtual bool GetTemplateIds(int32_t* ids, int32_t& count) const;
  virtual std::string GetFieldsHelp(int32_t templateId) const;
  // A one-line description of a stored blank given as its data.
  virtual std::string DescribeData(const uint8_t* data, int32_t size) const = 0;
  virtual int32_t GetClassParam() const { return -1; }

  // 1000 + 100 x the payment type number.
  int32_t DefaultTemplateId() const { return 1000 + 100 * GetPaymentTypeId(); }
};

// The registered blank class, or nil when none is registered.
const tRMTBlankClass* RegisteredBlankClass();
