// The module's exported interface: the three entry points that a host resolves by
// name, and the host callback through which the module sends its messages back.
#pragma once

#include <cstdint>

// Standard-call on 32-bit Windows, the platform's default elsewhere.
#if defined(_WIN32) && !defined(_WIN64)
#define PT_API __stdcall
#else
#define PT_API
#endif

#if defined(_WIN32)
#define PT_EXPORT __declspec(dllexport)
#else
#define PT_EXPORT __attribute__((visibility("default")))
#endif

// A handle names an object across the boundary; always 32 bits on the wire.
using tPTHandle = uint32_t;

// The host's receiver of module messages. Its result is read from the lowest byte:
// non-zero when the host carried out the message and filled the block's answer.
using tHostCallback = int32_t(PT_API*)(int32_t paymentTypeId, tPTHandle handle, uint32_t code,
                                       void* block, int32_t* errOut);

extern "C" {
PT_EXPORT int32_t PT_API PT_Initialize(uint32_t hostWindow, int32_t* typeIdOut,
                                       const char** typeNameOut, tHostCallback hostCallback,
                                       int32_t* errOut);
PT_EXPORT int32_t PT_API PT_Finalize(int32_t* errOut);
PT_EXPORT int32_t PT_API PT_ProcessMessage(tPTHandle handle, uint32_t code, void* params,
                                           int32_t* errOut);
}
