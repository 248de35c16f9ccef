// The FFGL 2 binary interface: codes, structs and enums shared by a host and a plug-in.
// Layouts are the Win64 ones (natural alignment); the same holds on 64-bit Linux and macOS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#if defined(_WIN32)
// Expands to __stdcall on Windows builds and to nothing elsewhere; every function-pointer type
// below carries it, so a host and a plug-in built separately agree on how each call is made.
#define FF_API_CALL __stdcall
#else
#define FF_API_CALL
#endif

extern "C" {

// Must stay a plain union: a constructor or member initialiser makes MSVC-ABI compilers
// return it through a hidden pointer instead of RAX.
typedef union FFMixed {
    // Holds integers, result codes and float bit patterns; it overlaps the first four bytes of
    // PointerValue, which is why the helpers below zero the pointer before writing it.
    uint32_t UIntValue;
    // Carries addresses, such as those of the structs below; being eight bytes, it fixes the union
    // at 8 bytes with 8-byte alignment.
    void* PointerValue;
} FFMixed;

typedef void* FFInstanceID;
typedef uint32_t FFResult;
typedef uint32_t FFUInt32;

// The single entry point: functionCode picks an operation from the function-code enum, inputValue
// carries its argument (a number or a pointer to one of the structs below), and the answer comes
// back in the same union.
typedef FFMixed(FF_API_CALL* FF_Main_FuncPtr)(uint32_t functionCode, FFMixed inputValue, FFInstanceID instanceID);
// Takes one line of text from the plug-in; a host hands such a sink over through a function of the
// FF_SetLogCallback_FuncPtr type.
typedef void(FF_API_CALL* PFNLog)(const char* message);
typedef void(FF_API_CALL* FF_SetLogCallback_FuncPtr)(PFNLog callback);

// Four 4-byte fields surround two char arrays: the ID fills bytes 8 to 11 and the name bytes 12 to
// 27, so PluginType lands at 28 and the struct is 32 bytes with no padding.
typedef struct PluginInfoStruct {
    uint32_t APIMajorVersion;
    uint32_t APIMinorVersion;
    char PluginUniqueID[4];
    char PluginName[16];
    uint32_t PluginType;
} PluginInfoStruct;

// The two 32-bit versions fill the first eight bytes, so Description starts aligned at 8;
// FreeFrameExtendedDataSize at 24 is followed by four padding bytes that put the block pointer at
// 32, for 40 bytes in all.
typedef struct PluginExtendedInfoStruct {
    uint32_t PluginMajorVersion;
    uint32_t PluginMinorVersion;
    const char* Description;
    const char* About;
    uint32_t FreeFrameExtendedDataSize;
    void* FreeFrameExtendedDataBlock;
} PluginExtendedInfoStruct;

// ParameterNumber takes four bytes, then four bytes of padding bring the 8-aligned union to offset
// 8.
typedef struct SetParameterStruct {
    uint32_t ParameterNumber;
    FFMixed NewParameterValue;
} SetParameterStruct;

typedef struct SetBeatinfoStruct {
    float bpm;
    float barPhase;
} SetBeatinfoStruct;

typedef struct SetHostinfoStruct {
    const char* name;
    const char* version;
} SetHostinfoStruct;

typedef struct RangeStruct {
    float min;
    float max;
} RangeStruct;

// No member is wider than four bytes, so alignment stays 4 and the range follows the number
// directly at offset 4, for 12 bytes.
typedef struct GetRangeStruct {
    uint32_t parameterNumber;
    RangeStruct range;
} GetRangeStruct;

// maxToWrite bounds what may be written at address; the four bytes after it are padding up to 16.
typedef struct StringBufferStruct {
    char* address;
    uint32_t maxToWrite;
} StringBufferStruct;

// The nested buffer struct is 8-aligned, so four padding bytes follow parameterNumber.
typedef struct GetStringStruct {
    uint32_t parameterNumber;
    StringBufferStruct stringBuffer;
} GetStringStruct;

// The two 32-bit sizes fill the first eight bytes, so the pixel pointer sits at 8 with no padding.
typedef struct GetThumbnailStruct {
    uint32_t width;
    uint32_t height;
    void* rgbaPixelBuffer;
} GetThumbnailStruct;

typedef struct FFGLViewportStruct {
    uint32_t x;
    uint32_t y;
    uint32_t width;
    uint32_t height;
} FFGLViewportStruct;

// Five 4-byte fields at alignment 4 give 20 bytes with no padding anywhere.
typedef struct FFGLTextureStruct {
    uint32_t Width;
    uint32_t Height;
    uint32_t HardwareWidth;
    uint32_t HardwareHeight;
    uint32_t Handle;
} FFGLTextureStruct;

// inputTextures points to numInputTextures texture pointers. Padding after the count puts it at 8,
// and HostFBO at 16 is followed by four padding bytes, for 24 bytes.
typedef struct ProcessOpenGLStruct {
    uint32_t numInputTextures;
    FFGLTextureStruct** inputTextures;
    uint32_t HostFBO;
} ProcessOpenGLStruct;

typedef struct GetParameterElementNameStruct {
    uint32_t ParameterNumber;
    uint32_t ElementNumber;
} GetParameterElementNameStruct;

typedef struct GetParameterElementValueStruct {
    uint32_t ParameterNumber;
    uint32_t ElementNumber;
} GetParameterElementValueStruct;

// Two 32-bit numbers end at 8, where the union starts without padding, for 16 bytes.
typedef struct SetParameterElementValueStruct {
    uint32_t ParameterNumber;
    uint32_t ElementNumber;
    FFMixed NewParameterValue;
} SetParameterElementValueStruct;

typedef struct GetSeparatorElementIndexStruct {
    uint32_t ParameterNumber;
    uint32_t SeparatorIndex;
} GetSeparatorElementIndexStruct;

typedef struct GetFileParameterExtensionStruct {
    uint32_t ParameterNumber;
    uint32_t ExtensionNumber;
} GetFileParameterExtensionStruct;

// eventFlags is 64-bit, so four padding bytes follow the parameter number and the record is 16
// bytes.
typedef struct ParamEventStruct {
    uint32_t ParameterNumber;
    uint64_t eventFlags;
} ParamEventStruct;

// events points to numEvents records; padding after the count puts the pointer at 8.
typedef struct GetParamEventsStruct {
    uint32_t numEvents;
    ParamEventStruct* events;
} GetParamEventsStruct;

}  // extern "C"

// Function codes.
enum : uint32_t {
    FF_GET_INFO = 0,
    FF_INITIALISE = 1,  // legacy: always refused
    FF_DEINITIALISE = 2,
    FF_PROCESSFRAME = 3,
    FF_GET_NUM_PARAMETERS = 4,
    FF_GET_PARAMETER_NAME = 5,
    FF_GET_PARAMETER_DEFAULT = 6,
    FF_GET_PARAMETER_DISPLAY = 7,
    FF_SET_PARAMETER = 8,
    FF_GET_PARAMETER = 9,
    FF_GET_PLUGIN_CAPS = 10,
    FF_INSTANTIATE = 11,
    FF_DEINSTANTIATE = 12,
    FF_GET_EXTENDED_INFO = 13,
    FF_PROCESSFRAMECOPY = 14,
    FF_GET_PARAMETER_TYPE = 15,
    FF_GET_INPUT_STATUS = 16,
    FF_PROCESS_OPENGL = 17,
    FF_INSTANTIATE_GL = 18,
    FF_DEINSTANTIATE_GL = 19,
    FF_SET_TIME = 20,
    FF_CONNECT = 21,
    FF_DISCONNECT = 22,
    FF_RESIZE = 23,
    // Codes 24 to 30 have no name here, so the numbering jumps from 23 to 31.
    FF_GET_NUM_PARAMETER_ELEMENTS = 31,
    FF_GET_PARAMETER_USAGE = 32,
    FF_GET_PLUGIN_SHORT_NAME = 33,
    FF_INITIALISE_V2 = 34,
    FF_GET_PARAMETER_ELEMENT_NAME = 35,
    FF_GET_PARAMETER_ELEMENT_VALUE = 36,
    FF_SET_PARAMETER_ELEMENT_VALUE = 37,
    FF_SET_BEATINFO = 38,
    FF_SET_HOSTINFO = 39,
    FF_SET_SAMPLERATE = 40,
    FF_GET_RANGE = 41,
    FF_GET_THUMBNAIL = 42,
    FF_GET_NUM_FILE_PARAMETER_EXTENSIONS = 43,
    FF_GET_FILE_PARAMETER_EXTENSION = 44,
    FF_GET_PRAMETER_VISIBILITY = 45,  // the standard's own spelling
    FF_GET_PARAMETER_EVENTS = 46,
    FF_GET_NUM_ELEMENT_SEPARATORS = 47,
    FF_GET_SEPARATOR_ELEMENT_INDEX = 48,
    FF_ENABLE_PLUGIN_CAP = 49,
    FF_GET_PARAM_GROUP = 50,
    FF_GET_PARAM_DISPLAY_NAME = 51,
};

// Return values.
enum : uint32_t {
    // FF_FAIL has all 32 bits set, so it never collides with the 0 and 1 answers below.
    FF_SUCCESS = 0,
    FF_FAIL = 0xFFFFFFFFu,
    FF_TRUE = 1,
    // FF_FALSE, FF_UNSUPPORTED and FF_INPUT_NOTINUSE all share 0 with FF_SUCCESS, so what a 0
    // reply means depends on the function code that was sent.
    FF_FALSE = 0,
    FF_SUPPORTED = 1,
    FF_UNSUPPORTED = 0,
    FF_INPUT_NOTINUSE = 0,
    FF_INPUT_INUSE = 1,
};

// Parameter types.
enum : uint32_t {
    // The numbering has gaps (7 to 9, 15 to 99, 101 to 199), so these values cannot serve as array
    // indices.
    FF_TYPE_BOOLEAN = 0,
    FF_TYPE_EVENT = 1,
    FF_TYPE_RED = 2,
    FF_TYPE_GREEN = 3,
    FF_TYPE_BLUE = 4,
    FF_TYPE_XPOS = 5,
    FF_TYPE_YPOS = 6,
    FF_TYPE_STANDARD = 10,
    FF_TYPE_OPTION = 11,
    FF_TYPE_BUFFER = 12,
    FF_TYPE_INTEGER = 13,
    FF_TYPE_FILE = 14,
    FF_TYPE_TEXT = 100,
    FF_TYPE_HUE = 200,
    FF_TYPE_SATURATION = 201,
    FF_TYPE_BRIGHTNESS = 202,
    FF_TYPE_ALPHA = 203,
};

// Parameter usage.
enum : uint32_t { FF_USAGE_STANDARD = 0, FF_USAGE_FFT = 1 };

// Capability indices (FF_GET_PLUGIN_CAPS, FF_ENABLE_PLUGIN_CAP).
enum : uint32_t {
    // These are indices, not bit masks; 6 to 9 and 12 to 14 have no name here.
    FF_CAP_16BITVIDEO = 0,
    FF_CAP_24BITVIDEO = 1,
    FF_CAP_32BITVIDEO = 2,
    FF_CAP_PROCESSFRAMECOPY = 3,
    FF_CAP_PROCESSOPENGL = 4,
    FF_CAP_SET_TIME = 5,
    FF_CAP_MINIMUM_INPUT_FRAMES = 10,
    FF_CAP_MAXIMUM_INPUT_FRAMES = 11,
    FF_CAP_COPYORINPLACE = 15,
    FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION = 16,
};

// Plug-in types.
enum : uint32_t { FF_EFFECT = 0, FF_SOURCE = 1, FF_MIXER = 2 };

// Parameter event flags.
enum : uint64_t {
    // Bit flags that combine in ParamEventStruct::eventFlags: a value change together with new
    // elements reads 0x04 | 0x08 = 0x0C.
    FF_EVENT_FLAG_VISIBILITY = 0x01,
    FF_EVENT_FLAG_DISPLAY_NAME = 0x02,
    FF_EVENT_FLAG_VALUE = 0x04,
    FF_EVENT_FLAG_ELEMENTS = 0x08,
};

// A failed FF_INSTANTIATE_GL answers FF_FAIL widened to a pointer, not NULL.
inline constexpr uintptr_t FF_FAIL_POINTER = 0x00000000FFFFFFFFull;

// Layout checks: every size and offset a host relies on.
static_assert(std::is_trivial<FFMixed>::value && std::is_standard_layout<FFMixed>::value, "FFMixed must be a plain union");
// Eight bytes because the pointer member is; a 32-bit build would shrink it, and the next check
// refuses that build.
static_assert(sizeof(FFMixed) == 8 && alignof(FFMixed) == 8, "FFMixed");
static_assert(sizeof(void*) == 8, "64-bit only");

static_assert(sizeof(PluginInfoStruct) == 32 && alignof(PluginInfoStruct) == 4, "PluginInfoStruct");
static_assert(offsetof(PluginInfoStruct, APIMajorVersion) == 0, "");
static_assert(offsetof(PluginInfoStruct, APIMinorVersion) == 4, "");
static_assert(offsetof(PluginInfoStruct, PluginUniqueID) == 8, "");
static_assert(offsetof(PluginInfoStruct, PluginName) == 12, "");
static_assert(offsetof(PluginInfoStruct, PluginType) == 28, "");

static_assert(sizeof(PluginExtendedInfoStruct) == 40 && alignof(PluginExtendedInfoStruct) == 8, "PluginExtendedInfoStruct");
static_assert(offsetof(PluginExtendedInfoStruct, PluginMajorVersion) == 0, "");
static_assert(offsetof(PluginExtendedInfoStruct, PluginMinorVersion) == 4, "");
static_assert(offsetof(PluginExtendedInfoStruct, Description) == 8, "");
static_assert(offsetof(PluginExtendedInfoStruct, About) == 16, "");
static_assert(offsetof(PluginExtendedInfoStruct, FreeFrameExtendedDataSize) == 24, "");
static_assert(offsetof(PluginExtendedInfoStruct, FreeFrameExtendedDataBlock) == 32, "");

static_assert(sizeof(SetParameterStruct) == 16 && alignof(SetParameterStruct) == 8, "SetParameterStruct");
static_assert(offsetof(SetParameterStruct, ParameterNumber) == 0, "");
static_assert(offsetof(SetParameterStruct, NewParameterValue) == 8, "");

static_assert(sizeof(SetBeatinfoStruct) == 8 && alignof(SetBeatinfoStruct) == 4, "SetBeatinfoStruct");
static_assert(offsetof(SetBeatinfoStruct, bpm) == 0, "");
static_assert(offsetof(SetBeatinfoStruct, barPhase) == 4, "");

static_assert(sizeof(SetHostinfoStruct) == 16 && alignof(SetHostinfoStruct) == 8, "SetHostinfoStruct");
static_assert(offsetof(SetHostinfoStruct, name) == 0, "");
static_assert(offsetof(SetHostinfoStruct, version) == 8, "");

static_assert(sizeof(RangeStruct) == 8 && alignof(RangeStruct) == 4, "RangeStruct");
static_assert(offsetof(RangeStruct, min) == 0, "");
static_assert(offsetof(RangeStruct, max) == 4, "");
static_assert(sizeof(GetRangeStruct) == 12 && alignof(GetRangeStruct) == 4, "GetRangeStruct");
static_assert(offsetof(GetRangeStruct, parameterNumber) == 0, "");
static_assert(offsetof(GetRangeStruct, range) == 4, "");

static_assert(sizeof(StringBufferStruct) == 16 && alignof(StringBufferStruct) == 8, "StringBufferStruct");
static_assert(offsetof(StringBufferStruct, address) == 0, "");
static_assert(offsetof(StringBufferStruct, maxToWrite) == 8, "");
static_assert(sizeof(GetStringStruct) == 24 && alignof(GetStringStruct) == 8, "GetStringStruct");
static_assert(offsetof(GetStringStruct, parameterNumber) == 0, "");
static_assert(offsetof(GetStringStruct, stringBuffer) == 8, "");

static_assert(sizeof(GetThumbnailStruct) == 16 && alignof(GetThumbnailStruct) == 8, "GetThumbnailStruct");
static_assert(offsetof(GetThumbnailStruct, width) == 0, "");
static_assert(offsetof(GetThumbnailStruct, height) == 4, "");
static_assert(offsetof(GetThumbnailStruct, rgbaPixelBuffer) == 8, "");

static_assert(sizeof(FFGLViewportStruct) == 16 && alignof(FFGLViewportStruct) == 4, "FFGLViewportStruct");
static_assert(offsetof(FFGLViewportStruct, x) == 0, "");
static_assert(offsetof(FFGLViewportStruct, y) == 4, "");
static_assert(offsetof(FFGLViewportStruct, width) == 8, "");
static_assert(offsetof(FFGLViewportStruct, height) == 12, "");

static_assert(sizeof(FFGLTextureStruct) == 20 && alignof(FFGLTextureStruct) == 4, "FFGLTextureStruct");
static_assert(offsetof(FFGLTextureStruct, Width) == 0, "");
static_assert(offsetof(FFGLTextureStruct, Height) == 4, "");
static_assert(offsetof(FFGLTextureStruct, HardwareWidth) == 8, "");
static_assert(offsetof(FFGLTextureStruct, HardwareHeight) == 12, "");
static_assert(offsetof(FFGLTextureStruct, Handle) == 16, "");

static_assert(sizeof(ProcessOpenGLStruct) == 24 && alignof(ProcessOpenGLStruct) == 8, "ProcessOpenGLStruct");
static_assert(offsetof(ProcessOpenGLStruct, numInputTextures) == 0, "");
static_assert(offsetof(ProcessOpenGLStruct, inputTextures) == 8, "");
static_assert(offsetof(ProcessOpenGLStruct, HostFBO) == 16, "");

static_assert(sizeof(GetParameterElementNameStruct) == 8 && alignof(GetParameterElementNameStruct) == 4, "");
static_assert(offsetof(GetParameterElementNameStruct, ElementNumber) == 4, "");
static_assert(sizeof(GetParameterElementValueStruct) == 8 && alignof(GetParameterElementValueStruct) == 4, "");
static_assert(offsetof(GetParameterElementValueStruct, ElementNumber) == 4, "");
static_assert(sizeof(SetParameterElementValueStruct) == 16 && alignof(SetParameterElementValueStruct) == 8, "");
static_assert(offsetof(SetParameterElementValueStruct, ElementNumber) == 4, "");
static_assert(offsetof(SetParameterElementValueStruct, NewParameterValue) == 8, "");
static_assert(sizeof(GetSeparatorElementIndexStruct) == 8 && alignof(GetSeparatorElementIndexStruct) == 4, "");
static_assert(sizeof(GetFileParameterExtensionStruct) == 8 && alignof(GetFileParameterExtensionStruct) == 4, "");

static_assert(sizeof(ParamEventStruct) == 16 && alignof(ParamEventStruct) == 8, "ParamEventStruct");
static_assert(offsetof(ParamEventStruct, eventFlags) == 8, "");
static_assert(sizeof(GetParamEventsStruct) == 16 && alignof(GetParamEventsStruct) == 8, "GetParamEventsStruct");
static_assert(offsetof(GetParamEventsStruct, events) == 8, "");

// Floats travel as their bit pattern in the low 32 bits.
inline FFMixed ffMixedFromUInt(uint32_t v) {
    FFMixed m;
    // Zeroes all eight bytes first, so the half that UIntValue does not cover is 0 rather than
    // leftover stack contents; FF_FAIL then reads as FF_FAIL_POINTER when taken as a pointer.
    m.PointerValue = nullptr;
    m.UIntValue = v;
    return m;
}
inline FFMixed ffMixedFromPointer(const void* p) {
    FFMixed m;
    // The const_cast only fits the union's non-const member; whether the pointee may be changed is
    // left to the receiver.
    m.PointerValue = const_cast<void*>(p);
    return m;
}
inline FFMixed ffMixedFromFloat(float f) {
    uint32_t bits;
    static_assert(sizeof(bits) == sizeof(f), "");
    // Copies the four bytes instead of converting the value, so 1.0f travels as 0x3F800000, not as
    // 1.
    __builtin_memcpy(&bits, &f, sizeof bits);
    return ffMixedFromUInt(bits);
}
inline float ffMixedToFloat(FFMixed m) {
    float f;
    // Reads back only the low four bytes and ignores whatever the upper half holds.
    __builtin_memcpy(&f, &m.UIntValue, sizeof f);
    return f;
}
