// Preloaded into a host (LD_PRELOAD): counts the GL calls that one module makes, by entry point.
// GL_CALL_COUNTER_MODULE names the module (its file name); at exit the counts go to the file
// GL_CALL_COUNTER_OUT, one "count name" line per entry point the module called.
//
// Every entry point the module can reach goes through a small x86-64 stub that counts the call
// when its return address lies in the module, then jumps to the real function with the arguments
// untouched: the GL 1.1 functions the module links directly, and everything GLEW asks for by name.
// Calls from the host, GLEW or the driver are not counted.
#include <dlfcn.h>
#include <link.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

using Proc = void (*)();

// Shared with the stubs below; hidden, so that they reach them relative to the instruction pointer.
extern "C" {
__attribute__((visibility("hidden"))) std::uintptr_t glCallCounterFirst = 0;  // the module's range
__attribute__((visibility("hidden"))) std::uintptr_t glCallCounterEnd = 0;
__attribute__((visibility("hidden"))) std::uint64_t glCallCounts[1024];
__attribute__((visibility("hidden"))) Proc glCallTargets[1024];
__attribute__((visibility("hidden"))) void glCallStubs();
}

// The linked entry points, in the order of their stubs: the first stubs carry their names.
#define FX_LINKED_ENTRY_POINTS(X)                                                                                  \
    X(0, glBindTexture) X(1, glBlendFunc) X(2, glClear) X(3, glClearColor) X(4, glClearDepth)                      \
    X(5, glClearStencil) X(6, glColorMask) X(7, glCullFace) X(8, glDeleteTextures) X(9, glDepthFunc)               \
    X(10, glDepthMask) X(11, glDepthRange) X(12, glDisable) X(13, glDrawArrays) X(14, glDrawBuffer)                \
    X(15, glDrawElements) X(16, glEnable) X(17, glFinish) X(18, glFlush) X(19, glFrontFace) X(20, glGenTextures)   \
    X(21, glGetBooleanv) X(22, glGetDoublev) X(23, glGetError) X(24, glGetFloatv) X(25, glGetIntegerv)             \
    X(26, glGetString) X(27, glGetTexImage) X(28, glGetTexLevelParameterfv) X(29, glGetTexLevelParameteriv)        \
    X(30, glGetTexParameterfv) X(31, glGetTexParameteriv) X(32, glHint) X(33, glIsEnabled) X(34, glIsTexture)      \
    X(35, glLineWidth) X(36, glLogicOp) X(37, glPixelStoref) X(38, glPixelStorei) X(39, glPointSize)               \
    X(40, glPolygonMode) X(41, glPolygonOffset) X(42, glReadBuffer) X(43, glReadPixels) X(44, glScissor)           \
    X(45, glStencilFunc) X(46, glStencilMask) X(47, glStencilOp) X(48, glTexImage1D) X(49, glTexImage2D)           \
    X(50, glTexParameterf) X(51, glTexParameterfv) X(52, glTexParameteri) X(53, glTexParameteriv)                  \
    X(54, glTexSubImage1D) X(55, glTexSubImage2D) X(56, glCopyTexImage1D) X(57, glCopyTexImage2D)                  \
    X(58, glCopyTexSubImage1D) X(59, glCopyTexSubImage2D) X(60, glViewport)

#define FX_STRINGIFY(x) #x
#define FX_NAMED_STUB(slot, name) ".globl " #name "\n.type " #name ", @function\n.set " #name ", glCallStubs + 64 * " FX_STRINGIFY(slot) "\n"

// Stub i: r11 (free at a call) takes the return address; the flags are not preserved across calls.
asm(R"(
    .text
    .balign 64
    .globl glCallStubs
    .hidden glCallStubs
    .type glCallStubs, @function
glCallStubs:
    .set slot, 0
    .rept 1024
    .balign 64
    movq (%rsp), %r11
    cmpq glCallCounterFirst(%rip), %r11
    jb 1f
    cmpq glCallCounterEnd(%rip), %r11
    jae 1f
    lock incq glCallCounts + 8 * slot(%rip)
1:  jmpq *glCallTargets + 8 * slot(%rip)
    .set slot, slot + 1
    .endr
)" FX_LINKED_ENTRY_POINTS(FX_NAMED_STUB));

namespace {

constexpr int kSlots = 1024;
constexpr int kLinked = 61;

const char* linkedNames[kLinked] = {
#define FX_NAME(slot, name) #name,
    FX_LINKED_ENTRY_POINTS(FX_NAME)
#undef FX_NAME
};

std::mutex slotsLock;
const char* names[kSlots];  // plain pointers: no static object's lifetime to mind
int slotsUsed = kLinked;

Proc stubOf(int slot) {
    return reinterpret_cast<Proc>(reinterpret_cast<std::uintptr_t>(&glCallStubs) + 64u * static_cast<unsigned>(slot));
}

// The loaded module's address range, once it is loaded.
void findModule() {
    if (glCallCounterEnd != 0)
        return;
    const char* wanted = std::getenv("GL_CALL_COUNTER_MODULE");
    if (wanted == nullptr)
        return;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* data) {
            const char* file = std::strrchr(info->dlpi_name, '/');
            if (std::strcmp(file != nullptr ? file + 1 : info->dlpi_name, static_cast<const char*>(data)) != 0)
                return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD || (segment.p_flags & PF_X) == 0)
                    continue;
                glCallCounterFirst = info->dlpi_addr + segment.p_vaddr;
                glCallCounterEnd = glCallCounterFirst + segment.p_memsz;
            }
            return 1;
        },
        const_cast<char*>(wanted));
}

// The stub for an entry point found by name; the real one when the stubs are used up.
Proc stubFor(const char* name, Proc real) {
    if (real == nullptr)
        return nullptr;
    const std::lock_guard<std::mutex> hold(slotsLock);
    findModule();
    for (int slot = kLinked; slot < slotsUsed; ++slot)
        if (std::strcmp(names[slot], name) == 0) {
            glCallTargets[slot] = real;
            return stubOf(slot);
        }
    if (slotsUsed == kSlots)
        return real;
    names[slotsUsed] = strdup(name);
    glCallTargets[slotsUsed] = real;
    return stubOf(slotsUsed++);
}

__attribute__((constructor)) void linkStubs() {
    for (int slot = 0; slot < kLinked; ++slot) {
        names[slot] = linkedNames[slot];
        glCallTargets[slot] = reinterpret_cast<Proc>(dlsym(RTLD_NEXT, linkedNames[slot]));
    }
}

__attribute__((destructor)) void report() {
    const char* path = std::getenv("GL_CALL_COUNTER_OUT");
    std::FILE* out = path != nullptr ? std::fopen(path, "w") : nullptr;
    if (out == nullptr)
        return;
    for (int slot = 0; slot < slotsUsed; ++slot)
        if (glCallCounts[slot] != 0)
            std::fprintf(out, "%llu %s\n", static_cast<unsigned long long>(glCallCounts[slot]), names[slot]);
    std::fclose(out);
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) Proc glXGetProcAddressARB(const unsigned char* name) {
    static const auto real = reinterpret_cast<Proc (*)(const unsigned char*)>(dlsym(RTLD_NEXT, "glXGetProcAddressARB"));
    return stubFor(reinterpret_cast<const char*>(name), real(name));
}

__attribute__((visibility("default"))) Proc glXGetProcAddress(const unsigned char* name) {
    return glXGetProcAddressARB(name);
}

__attribute__((visibility("default"))) Proc eglGetProcAddress(const char* name) {
    static const auto real = reinterpret_cast<Proc (*)(const char*)>(dlsym(RTLD_NEXT, "eglGetProcAddress"));
    return stubFor(name, real(name));
}

}  // extern "C"
