// What the careless host checks of the plug-in: after every call, the host's GL state given
// back and a refusal where the call gave nothing to act on; strings written within their
// bounds; answers a host can read; and, after the run, every GL object the plug-in made gone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "ffgl/abi.h"
#include "tools/stress/gl_census.h"
#include "tools/stress/stress_host.h"

namespace fx::stress {

// Codes whose input is a pointer; a null one must be refused.
bool takesPointer(uint32_t code);

class CallChecks {
public:
    explicit CallChecks(FaultLog& faults) : faults_(faults) {}

    // The host's framebuffer and viewport as the seat set them before the call.
    void contract(const HostSeat& seat, const std::string& description);
    // A null pointer where one is due, or no live instance for a code that acts on one: the
    // plug-in must refuse.
    void refusal(uint32_t code, FFMixed input, bool liveInstance, FFMixed result, const std::string& description);
    // `text` (`size` bytes of 'x' before the call) is untouched past the buffer's maxToWrite.
    void stringBounds(uint32_t code, const GetStringStruct& string, const char* text, size_t size);
    // Reads what a pointer answer points at, as a host would, so a sanitizer sees a read of
    // freed or foreign memory.
    static void readAnswer(uint32_t code, FFMixed result);
    // The live GL objects after the run's clean-up are those before it.
    void census(const GLObjectCount& before, const GLObjectCount& after);

private:
    FaultLog& faults_;
};

}  // namespace fx::stress
