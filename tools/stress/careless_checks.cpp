/*
 * Turns what the careless host sees of each plug-in call into entries in the shared FaultLog:
 * contract violations the seat recorded, missing refusals, string writes past their bound, and GL
 * object counts that differ after the run. The host calls contract and refusal after every call,
 * stringBounds and readAnswer after each catch-all call, and census once at the end. The small
 * classifiers decide which codes take a pointer, act on an instance or answer with a pointer, and
 * so which form of failure counts as a refusal. readAnswer logs nothing itself; its reads matter
 * only to a sanitizer.
 */
#include "tools/stress/careless_checks.h"

#include <cstring>

namespace fx::stress {
namespace {

// Codes that act on one instance; without a live one they must fail.
bool needsInstance(uint32_t code) {
    // Used only by refusal: for these codes a null or released instance means nothing to act on,
    // so the answer must be FF_FAIL. Codes not listed here are judged only on a null pointer
    // input.
    switch (code) {
    case FF_GET_PARAMETER_DISPLAY:
    case FF_SET_PARAMETER:
    case FF_GET_PARAMETER:
    case FF_GET_INPUT_STATUS:
    case FF_PROCESS_OPENGL:
    case FF_DEINSTANTIATE_GL:
    case FF_SET_TIME:
    case FF_RESIZE:
    case FF_SET_PARAMETER_ELEMENT_VALUE:
    case FF_SET_BEATINFO:
    case FF_SET_HOSTINFO:
    case FF_SET_SAMPLERATE:
    case FF_GET_PARAMETER_EVENTS:
    case FF_ENABLE_PLUGIN_CAP:
    case FF_GET_PARAM_DISPLAY_NAME: return true;
    default: return false;
    }
}

// Codes that answer a pointer, where failure is a null pointer.
bool answersPointer(uint32_t code) {
    // For these two codes a refusal is a null PointerValue; every other code is judged by
    // comparing UIntValue with FF_FAIL.
    return code == FF_GET_PARAMETER_ELEMENT_NAME || code == FF_GET_FILE_PARAMETER_EXTENSION;
}

// Touches every byte of a returned string, so a sanitizer sees a read of freed or foreign memory.
size_t readString(const void* text, size_t limit) {
    // FF_FAIL_POINTER is a failure answer like null, so it is not followed. The length is
    // discarded, and the limit bounds the scan when no terminator comes first.
    if (!text || reinterpret_cast<uintptr_t>(text) == FF_FAIL_POINTER) return 0;
    return strnlen(static_cast<const char*>(text), limit);
}

}  // namespace

// Shared with the host, which passes a null input only to these codes; the list includes getters
// such as FF_GET_RANGE, whose struct the plug-in writes into.
bool takesPointer(uint32_t code) {
    switch (code) {
    case FF_SET_PARAMETER:
    case FF_PROCESS_OPENGL:
    case FF_INSTANTIATE_GL:
    case FF_SET_TIME:
    case FF_RESIZE:
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE:
    case FF_SET_PARAMETER_ELEMENT_VALUE:
    case FF_SET_BEATINFO:
    case FF_SET_HOSTINFO:
    case FF_GET_RANGE:
    case FF_GET_THUMBNAIL:
    case FF_GET_FILE_PARAMETER_EXTENSION:
    case FF_GET_PARAMETER_EVENTS:
    case FF_GET_SEPARATOR_ELEMENT_INDEX:
    case FF_GET_PARAM_GROUP:
    case FF_GET_PARAM_DISPLAY_NAME: return true;
    default: return false;
    }
}

void CallChecks::contract(const HostSeat& seat, const std::string& description) {
    // Each violation the seat recorded becomes its own fault, prefixed with the call's
    // description.
    for (const std::string& violation : seat.contractViolations()) faults_.add(description + ": " + violation);
}

void CallChecks::refusal(uint32_t code, FFMixed input, bool liveInstance, FFMixed result,
                         const std::string& description) {
    // Example: FF_SET_TIME with a null input, or FF_GET_PARAMETER on a released instance, sets
    // this; a call with a real input and a live instance is not judged here at all.
    const bool nothingToActOn = (takesPointer(code) && input.PointerValue == nullptr) ||
                                (needsInstance(code) && !liveInstance);
    if (!nothingToActOn) return;
    const bool refused = answersPointer(code) ? result.PointerValue == nullptr : result.UIntValue == FF_FAIL;
    if (!refused) faults_.add(description + ": answered " + std::to_string(result.UIntValue) + " instead of refusing");
}

void CallChecks::stringBounds(uint32_t code, const GetStringStruct& string, const char* text, size_t size) {
    // The buffer held only 'x' before the call, so any other byte at index maxToWrite means a
    // write one past the bound; e.g. maxToWrite 10 checks text[10]. Nothing is checked when the
    // address was null or maxToWrite reaches size.
    if (string.stringBuffer.address && string.stringBuffer.maxToWrite < size && text[string.stringBuffer.maxToWrite] != 'x')
        faults_.add("code " + std::to_string(code) + " wrote past maxToWrite " +
                    std::to_string(string.stringBuffer.maxToWrite));
}

void CallChecks::readAnswer(uint32_t code, FFMixed result) {
    switch (code) {
    case FF_GET_PARAMETER_NAME:
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PLUGIN_SHORT_NAME:
    // Names and extensions are scanned up to 4096 bytes, while PARAMETER_DISPLAY answers are read
    // up to 16.
    case FF_GET_FILE_PARAMETER_EXTENSION: readString(result.PointerValue, 4096); break;
    case FF_GET_PARAMETER_DISPLAY: readString(result.PointerValue, 16); break;
    case FF_GET_INFO:
        // The info structs are followed only when the answer is non-null; PluginName is read with
        // a limit of 16 bytes.
        if (result.PointerValue) readString(static_cast<const PluginInfoStruct*>(result.PointerValue)->PluginName, 16);
        break;
    case FF_GET_EXTENDED_INFO:
        if (result.PointerValue) {
            const auto* info = static_cast<const PluginExtendedInfoStruct*>(result.PointerValue);
            readString(info->Description, 4096);
            readString(info->About, 4096);
        }
        break;
    default: break;
    }
}

void CallChecks::census(const GLObjectCount& before, const GLObjectCount& after) {
    // Uses operator==, which compares all nine kinds, so any difference, including fewer objects
    // after than before, gives one fault carrying both descriptions.
    if (after != before)
        faults_.add("GL objects before the run: " + before.describe() + "; after it: " + after.describe());
}

}  // namespace fx::stress
