// The entry point as a host drives it, without a GL context.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ffgl/ex/host_log.h"
#include "ffgl/qs/plugin.h"
#include "module/exports.h"
#include "host_calls.h"

namespace {

using namespace test;

// The host must see 21 parameters; the same number is the first index past the end in the
// bad-input checks.
constexpr unsigned kParamCount = 21;
constexpr unsigned kMaterialIndex = 14;  // an option parameter

// The identity is read as a host reads it: the ID and the name are compared as fixed-length byte
// fields, since they need not end in a terminator.
TEST(PluginDispatch, ReportsTheIdentity) {
    const auto* info = static_cast<const PluginInfoStruct*>(call(FF_GET_INFO).PointerValue);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->APIMajorVersion, 2u);
    EXPECT_EQ(info->APIMinorVersion, 1u);
    EXPECT_EQ(std::string(info->PluginUniqueID, 4), "KV71");
    // The name is compared together with its zero padding, so all 16 bytes are checked.
    EXPECT_EQ(std::string(info->PluginName, 16), std::string("Zade Kestrovane\0", 16));
    EXPECT_EQ(info->PluginType, FF_EFFECT);

    // The extended info offers empty description and about strings rather than null pointers, and
    // no extended data block.
    const auto* extended = static_cast<const PluginExtendedInfoStruct*>(call(FF_GET_EXTENDED_INFO).PointerValue);
    ASSERT_NE(extended, nullptr);
    EXPECT_EQ(extended->PluginMajorVersion, 1u);
    EXPECT_EQ(extended->PluginMinorVersion, 0u);
    ASSERT_NE(extended->Description, nullptr);
    ASSERT_NE(extended->About, nullptr);
    EXPECT_STREQ(extended->Description, "");
    EXPECT_STREQ(extended->About, "");
    EXPECT_EQ(extended->FreeFrameExtendedDataSize, 0u);
    EXPECT_EQ(extended->FreeFrameExtendedDataBlock, nullptr);
}

// Only the capabilities this effect uses are answered: time from the host, exactly one input frame
// and textures not oriented top-left; any other number, known or not, is unsupported.
TEST(PluginDispatch, AnswersCapabilities) {
    const struct {
        uint32_t cap;
        uint32_t answer;
    } cases[] = {
        {FF_CAP_SET_TIME, FF_TRUE},
        {FF_CAP_MINIMUM_INPUT_FRAMES, 1},
        {FF_CAP_MAXIMUM_INPUT_FRAMES, 1},
        {FF_CAP_TOP_LEFT_TEXTURE_ORIENTATION, FF_FALSE},
        {FF_CAP_16BITVIDEO, FF_UNSUPPORTED},
        {FF_CAP_32BITVIDEO, FF_UNSUPPORTED},
        {FF_CAP_PROCESSFRAMECOPY, FF_UNSUPPORTED},
        {FF_CAP_PROCESSOPENGL, FF_UNSUPPORTED},
        {FF_CAP_COPYORINPLACE, FF_UNSUPPORTED},
        {17, FF_UNSUPPORTED},
        {0xFFFFFFFFu, FF_UNSUPPORTED},
    };
    for (const auto& c : cases) {
        const FFMixed m = callIndex(FF_GET_PLUGIN_CAPS, c.cap);
        // The whole pointer-sized answer is compared, so a non-zero upper half would fail the
        // check.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(m.PointerValue), c.answer) << "capability " << c.cap;
    }
}

// A second initialise succeeds and keeps the first; after deinitialise, description queries still
// answer, and a second deinitialise also succeeds.
TEST(PluginDispatch, DescribingInstanceLivesFromInitialiseToDeinitialise) {
    EXPECT_TRUE(isSuccess(call(FF_INITIALISE_V2)));
    EXPECT_TRUE(isSuccess(call(FF_INITIALISE_V2))) << "a second initialise keeps the first";
    EXPECT_EQ(call(FF_GET_NUM_PARAMETERS).UIntValue, kParamCount);
    EXPECT_TRUE(isSuccess(call(FF_DEINITIALISE)));
    // A host that skips initialisation still gets answers.
    EXPECT_EQ(call(FF_GET_NUM_PARAMETERS).UIntValue, kParamCount);
    EXPECT_STREQ(static_cast<const char*>(callIndex(FF_GET_PARAMETER_NAME, 0).PointerValue), "Levels");
    EXPECT_TRUE(isSuccess(call(FF_DEINITIALISE)));
}

TEST(PluginDispatch, InstantiationWithoutAGLContextFailsCleanly) {
    const FFGLViewportStruct viewport{0, 0, 64, 48};
    // Without a current GL context, the answer is the full failure value rather than an instance
    // id.
    const FFMixed m = callWith(FF_INSTANTIATE_GL, &viewport);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(m.PointerValue), FF_FAIL_POINTER);
    // Loading GL failed once, so every later instantiation fails the same way.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(callWith(FF_INSTANTIATE_GL, &viewport).PointerValue), FF_FAIL_POINTER);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(callWith(FF_INSTANTIATE_GL, nullptr).PointerValue), FF_FAIL_POINTER);
}

TEST(PluginDispatch, InstanceCallsReachTheInstance) {
    HostInstance instance;
    // FindInstance turns the id back into the instance object, and the cast shows it is a
    // quick-start plugin, so the values can be read straight from it.
    auto* plugin = dynamic_cast<ffglqs::Plugin*>(ffgl::FindInstance(instance.get()));
    ASSERT_NE(plugin, nullptr);

    const double seconds = 12.5;
    // Host time is passed as a pointer to a double.
    EXPECT_TRUE(isSuccess(callWith(FF_SET_TIME, &seconds, instance.get())));
    EXPECT_EQ(plugin->GetHostTime(), 12.5);

    // Beat info carries tempo and bar phase, and each is read back on its own.
    const SetBeatinfoStruct beat{97.0f, 0.25f};
    EXPECT_TRUE(isSuccess(callWith(FF_SET_BEATINFO, &beat, instance.get())));
    EXPECT_EQ(plugin->GetBpm(), 97.0f);
    EXPECT_EQ(plugin->GetBarPhase(), 0.25f);

    const FFGLViewportStruct viewport{0, 0, 320, 200};
    // A resize stores the viewport's width and height on the instance.
    EXPECT_TRUE(isSuccess(callWith(FF_RESIZE, &viewport, instance.get())));
    EXPECT_EQ(plugin->GetViewport().width, 320u);
    EXPECT_EQ(plugin->GetViewport().height, 200u);

    const SetHostinfoStruct host{"host", "1.0"};
    EXPECT_TRUE(isSuccess(callWith(FF_SET_HOSTINFO, &host, instance.get())));
    // Sample rate, host info, connect and disconnect are accepted, with nothing to check beyond
    // success.
    EXPECT_TRUE(isSuccess(callIndex(FF_SET_SAMPLERATE, 48000, instance.get())));
    EXPECT_TRUE(isSuccess(call(FF_CONNECT, ffMixedFromUInt(0), instance.get())));
    EXPECT_TRUE(isSuccess(call(FF_DISCONNECT, ffMixedFromUInt(0), instance.get())));
    // The single input is reported as in use.
    EXPECT_EQ(callIndex(FF_GET_INPUT_STATUS, 0, instance.get()).UIntValue, FF_INPUT_INUSE);

    // A null events array asks only for the count, which is written into numEvents; 7 becoming 0
    // shows that the field was written.
    GetParamEventsStruct pending{7, nullptr};
    EXPECT_TRUE(isSuccess(callWith(FF_GET_PARAMETER_EVENTS, &pending, instance.get())));
    EXPECT_EQ(pending.numEvents, 0u);
    ParamEventStruct events[4] = {};
    // With an array of four supplied, no event is copied, because none are pending.
    GetParamEventsStruct read{4, events};
    EXPECT_TRUE(isSuccess(callWith(FF_GET_PARAMETER_EVENTS, &read, instance.get())));
    EXPECT_EQ(read.numEvents, 0u);

    // An instance whose GL was never initialised draws nothing.
    ProcessOpenGLStruct frame{0, nullptr, 0};
    EXPECT_TRUE(isFail(callWith(FF_PROCESS_OPENGL, &frame, instance.get())));
}

TEST(PluginDispatch, OptionalExtrasAnswerNothingToOffer) {
    // Short name and file-parameter extensions answer null, meaning there is nothing to offer.
    EXPECT_EQ(call(FF_GET_PLUGIN_SHORT_NAME).PointerValue, nullptr);
    EXPECT_EQ(callIndex(FF_GET_NUM_FILE_PARAMETER_EXTENSIONS, 0).PointerValue, nullptr);
    GetFileParameterExtensionStruct extension{0, 0};
    EXPECT_EQ(callWith(FF_GET_FILE_PARAMETER_EXTENSION, &extension).PointerValue, nullptr);
    GetThumbnailStruct thumbnail{160, 120, nullptr};
    // A thumbnail request is refused, and the requested size is reset to zero.
    EXPECT_TRUE(isFail(callWith(FF_GET_THUMBNAIL, &thumbnail)));
    EXPECT_EQ(thumbnail.width, 0u);
    EXPECT_EQ(thumbnail.height, 0u);
}

// Parameter 1's display name is cut to the three bytes allowed and gets no terminator; the '#'
// fill shows exactly which bytes were written.
TEST(PluginDispatch, HostBuffersGetAtMostMaxToWriteBytesAndNoTerminator) {
    HostInstance instance;
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    GetStringStruct request{1, {buffer, 3}};  // "Hue Shift"
    EXPECT_TRUE(isSuccess(callWith(FF_GET_PARAM_DISPLAY_NAME, &request, instance.get())));
    EXPECT_EQ(std::string(buffer, sizeof buffer), "Hue#####");

    std::memset(buffer, '#', sizeof buffer);
    GetStringStruct group{1, {buffer, 8}};
    // A group request needs no instance.
    EXPECT_TRUE(isSuccess(callWith(FF_GET_PARAM_GROUP, &group)));
    EXPECT_EQ(std::string(buffer, sizeof buffer), "########") << "no group: nothing written";
}

// An id added directly and then deinstantiated is removed: a second deinstantiate fails, and so
// does a parameter read on that id.
TEST(PluginDispatch, DeinstantiatedIdsAreRefused) {
    FFInstanceID id = ffgl::AddInstance(ffgl::CreateInstanceWithDefaults());
    EXPECT_TRUE(isSuccess(call(FF_DEINSTANTIATE_GL, ffMixedFromUInt(0), id)));
    EXPECT_TRUE(isFail(call(FF_DEINSTANTIATE_GL, ffMixedFromUInt(0), id)));
    EXPECT_TRUE(isFail(callIndex(FF_GET_PARAMETER, 0, id)));
}

// Bad host input: every case answers the failure value and changes nothing.
TEST(PluginDispatch, RefusesBadInput) {
    HostInstance instance;
    const FFInstanceID live = instance.get();
    // A local address serves as an instance id that the plugin never issued.
    int notAnInstance = 0;
    const FFInstanceID unknown = &notAnInstance;
    // The parameter count is the first index out of range.
    const uint32_t badIndex = kParamCount;

    // Filled with '#' so that any byte written by a refused call shows up in the final check.
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    const double seconds = 3.0;
    const SetBeatinfoStruct beat{140.0f, 0.5f};
    const FFGLViewportStruct viewport{0, 0, 8, 8};
    SetParameterStruct setBadIndex{badIndex, ffMixedFromFloat(0.5f)};
    // A valid set that is only ever sent with no instance or an unknown one, so the live Levels
    // must still read its default afterwards.
    SetParameterStruct setGood{0, ffMixedFromFloat(5.0f)};
    SetParameterElementValueStruct setElement{0, 0, ffMixedFromFloat(0.5f)};
    GetParameterElementNameStruct badParamElement{badIndex, 0};
    // Material has 12 elements, so element 12 is one past the end.
    GetParameterElementNameStruct badElement{kMaterialIndex, 12};
    GetParameterElementNameStruct rangeElement{0, 0};  // a range parameter has no elements
    GetParameterElementNameStruct goodElement{kMaterialIndex, 1};
    // Primed with -7, so a refused call that still wrote a range would be seen.
    GetRangeStruct badRange{badIndex, {-7.0f, -7.0f}};
    GetStringStruct badStringIndex{badIndex, {buffer, 8}};
    // A null buffer and a zero length are each expected to be refused.
    GetStringStruct nullAddress{0, {nullptr, 8}};
    GetStringStruct zeroLength{0, {buffer, 0}};
    GetStringStruct goodString{0, {buffer, 8}};
    GetParamEventsStruct events{0, nullptr};
    ProcessOpenGLStruct frame{0, nullptr, 0};

    // Null marks codes whose answer is a pointer, where a refusal is null; Fail marks codes that
    // answer the failure value.
    enum Expect { Fail, Null };
    struct Case {
        const char* what;
        uint32_t code;
        FFMixed input;
        FFInstanceID instance;
        Expect expect;
    };
    // Builds the input as a pointer or as an integer, to match what each code reads.
    auto ptr = [](const void* p) { return ffMixedFromPointer(p); };
    auto idx = [](uint32_t i) { return ffMixedFromUInt(i); };
    std::vector<Case> cases = {
        // Null input pointers.
        {"set parameter", FF_SET_PARAMETER, ptr(nullptr), live, Fail},
        {"process", FF_PROCESS_OPENGL, ptr(nullptr), live, Fail},
        {"set time", FF_SET_TIME, ptr(nullptr), live, Fail},
        {"resize", FF_RESIZE, ptr(nullptr), live, Fail},
        {"element name", FF_GET_PARAMETER_ELEMENT_NAME, ptr(nullptr), nullptr, Null},
        {"element value", FF_GET_PARAMETER_ELEMENT_VALUE, ptr(nullptr), nullptr, Fail},
        {"set element", FF_SET_PARAMETER_ELEMENT_VALUE, ptr(nullptr), live, Fail},
        {"beat info", FF_SET_BEATINFO, ptr(nullptr), live, Fail},
        {"host info", FF_SET_HOSTINFO, ptr(nullptr), live, Fail},
        {"range", FF_GET_RANGE, ptr(nullptr), nullptr, Fail},
        {"thumbnail", FF_GET_THUMBNAIL, ptr(nullptr), nullptr, Fail},
        {"events", FF_GET_PARAMETER_EVENTS, ptr(nullptr), live, Fail},
        {"group", FF_GET_PARAM_GROUP, ptr(nullptr), nullptr, Fail},
        {"display name", FF_GET_PARAM_DISPLAY_NAME, ptr(nullptr), live, Fail},
        {"group, null buffer", FF_GET_PARAM_GROUP, ptr(&nullAddress), nullptr, Fail},
        {"group, maxToWrite 0", FF_GET_PARAM_GROUP, ptr(&zeroLength), nullptr, Fail},
        {"display name, null buffer", FF_GET_PARAM_DISPLAY_NAME, ptr(&nullAddress), live, Fail},
        {"display name, maxToWrite 0", FF_GET_PARAM_DISPLAY_NAME, ptr(&zeroLength), live, Fail},
        // Bad indexes.
        {"name", FF_GET_PARAMETER_NAME, idx(badIndex), nullptr, Null},
        {"name, index in the upper half only", FF_GET_PARAMETER_NAME, idx(0xFFFFFFFFu), nullptr, Null},
        {"default", FF_GET_PARAMETER_DEFAULT, idx(badIndex), nullptr, Fail},
        {"type", FF_GET_PARAMETER_TYPE, idx(badIndex), nullptr, Fail},
        {"usage", FF_GET_PARAMETER_USAGE, idx(badIndex), nullptr, Fail},
        {"element count", FF_GET_NUM_PARAMETER_ELEMENTS, idx(badIndex), nullptr, Fail},
        {"visibility", FF_GET_PRAMETER_VISIBILITY, idx(badIndex), nullptr, Fail},
        {"display", FF_GET_PARAMETER_DISPLAY, idx(badIndex), live, Fail},
        {"get", FF_GET_PARAMETER, idx(badIndex), live, Fail},
        {"set", FF_SET_PARAMETER, ptr(&setBadIndex), live, Fail},
        {"element name, bad parameter", FF_GET_PARAMETER_ELEMENT_NAME, ptr(&badParamElement), nullptr, Null},
        {"element name, bad element", FF_GET_PARAMETER_ELEMENT_NAME, ptr(&badElement), nullptr, Null},
        {"element name, range parameter", FF_GET_PARAMETER_ELEMENT_NAME, ptr(&rangeElement), nullptr, Null},
        {"element value, bad parameter", FF_GET_PARAMETER_ELEMENT_VALUE, ptr(&badParamElement), nullptr, Fail},
        {"element value, bad element", FF_GET_PARAMETER_ELEMENT_VALUE, ptr(&badElement), nullptr, Fail},
        {"range", FF_GET_RANGE, ptr(&badRange), nullptr, Fail},
        {"group", FF_GET_PARAM_GROUP, ptr(&badStringIndex), nullptr, Fail},
        {"display name", FF_GET_PARAM_DISPLAY_NAME, ptr(&badStringIndex), live, Fail},
        {"input slot beyond the one input", FF_GET_INPUT_STATUS, idx(1), live, Fail},
        {"element values are not taken", FF_SET_PARAMETER_ELEMENT_VALUE, ptr(&setElement), live, Fail},
        // Optional-instance codes with an instance that does not exist.
        {"element count", FF_GET_NUM_PARAMETER_ELEMENTS, idx(kMaterialIndex), unknown, Fail},
        {"element name", FF_GET_PARAMETER_ELEMENT_NAME, ptr(&goodElement), unknown, Null},
        {"element value", FF_GET_PARAMETER_ELEMENT_VALUE, ptr(&goodElement), unknown, Fail},
        {"visibility", FF_GET_PRAMETER_VISIBILITY, idx(0), unknown, Fail},
    };
    // Every instance code, with no instance and with one that does not exist.
    const struct {
        uint32_t code;
        FFMixed input;
    } instanceCodes[] = {
        {FF_GET_PARAMETER_DISPLAY, idx(0)},      {FF_SET_PARAMETER, ptr(&setGood)},
        {FF_GET_PARAMETER, idx(0)},              {FF_GET_INPUT_STATUS, idx(0)},
        {FF_PROCESS_OPENGL, ptr(&frame)},        {FF_DEINSTANTIATE_GL, idx(0)},
        {FF_SET_TIME, ptr(&seconds)},            {FF_CONNECT, idx(0)},
        {FF_DISCONNECT, idx(0)},                 {FF_RESIZE, ptr(&viewport)},
        {FF_SET_PARAMETER_ELEMENT_VALUE, ptr(&setElement)},
        {FF_SET_BEATINFO, ptr(&beat)},           {FF_SET_HOSTINFO, ptr(&beat)},
        {FF_SET_SAMPLERATE, idx(44100)},         {FF_GET_PARAMETER_EVENTS, ptr(&events)},
        {FF_GET_PARAM_DISPLAY_NAME, ptr(&goodString)},
    };
    // Every instance code must fail both with no instance and with an id that was never issued.
    for (const auto& c : instanceCodes) {
        cases.push_back({"no instance", c.code, c.input, nullptr, Fail});
        cases.push_back({"unknown instance", c.code, c.input, unknown, Fail});
    }
    // Legacy, unused and later codes.
    for (uint32_t code : {1u, 3u, 11u, 12u, 14u, 24u, 25u, 26u, 27u, 28u, 29u, 30u, 47u, 48u, 49u, 52u, 1000u,
                          0xFFFFFFFFu}) {
        // Each of these codes fails whether or not an instance is named.
        cases.push_back({"unknown code", code, idx(0), nullptr, Fail});
        cases.push_back({"unknown code with an instance", code, idx(0), live, Fail});
    }

    // Null cases compare the whole pointer with null; Fail cases use isFail, which compares
    // against FF_FAIL_POINTER.
    for (const Case& c : cases) {
        const FFMixed m = call(c.code, c.input, c.instance);
        if (c.expect == Null)
            EXPECT_EQ(m.PointerValue, nullptr) << c.what << " (code " << c.code << ")";
        else
            EXPECT_TRUE(isFail(m)) << c.what << " (code " << c.code << "), answered "
                                   << reinterpret_cast<uintptr_t>(m.PointerValue);
    }

    // Nothing changed: values, host buffers and out-structs are as they were.
    for (uint32_t i = 0; i < kParamCount; ++i)
        EXPECT_EQ(getParameter(live, i), ffMixedToFloat(callIndex(FF_GET_PARAMETER_DEFAULT, i))) << "parameter " << i;
    // The shared buffer still holds only '#', so no refused string call wrote into it.
    EXPECT_EQ(std::string(buffer, sizeof buffer), "########");
    // The range stays at -7, so the refused range call wrote neither bound.
    EXPECT_EQ(badRange.range.min, -7.0f);
    EXPECT_EQ(badRange.range.max, -7.0f);
    auto* plugin = dynamic_cast<ffglqs::Plugin*>(ffgl::FindInstance(live));
    ASSERT_NE(plugin, nullptr) << "the live instance survived";
    // The live instance keeps host time 0, tempo 120 and a zero width, so neither the null-input
    // calls on it nor the valid inputs sent to other ids reached it.
    EXPECT_EQ(plugin->GetHostTime(), 0.0);
    EXPECT_EQ(plugin->GetBpm(), 120.0f);
    EXPECT_EQ(plugin->GetViewport().width, 0u);
}

}  // namespace

namespace {

// Collects each message the host's log callback receives, one entry per call.
std::vector<std::string> hostLogLines;
// Matches the host log function's calling convention and copies each message it is given.
void FF_API_CALL hostLog(const char* message) { hostLogLines.push_back(message); }

// Whatever the plug-in has to say reaches the host's log, one line each under its name; with no
// log function (or after the host takes it back) it goes to standard error instead.
TEST(PluginDispatch, MessagesGoToTheHostsLogOneLineEachUnderThePluginsName) {
    // Cleared first because the vector is global and outlives each test.
    hostLogLines.clear();
    // From here on, messages go to the registered function until it is reset to null.
    SetLogCallback(hostLog);
    // A message of several lines arrives as one line, its inner newline turned into a space and
    // the trailing one dropped, with the plugin's name and a colon in front.
    ffglex::Log("Fragment Shader error: 0:1(1): error: first\n0:2(1): error: second\n");
    // LogOnce passes a given message only the first time, so the repeat adds no line.
    ffglex::LogOnce("a refused 20000x10 target");
    ffglex::LogOnce("a refused 20000x10 target");
    EXPECT_EQ(hostLogLines, (std::vector<std::string>{
                                "Zade Kestrovane: Fragment Shader error: 0:1(1): error: first 0:2(1): error: second",
                                "Zade Kestrovane: a refused 20000x10 target"}));

    // Once the callback is cleared, the message goes to standard error with a trailing newline,
    // and the host's list stays at two lines.
    SetLogCallback(nullptr);
    testing::internal::CaptureStderr();
    ffglex::Log("to standard error");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Zade Kestrovane: to standard error\n");
    EXPECT_EQ(hostLogLines.size(), 2u);
}

}  // namespace
