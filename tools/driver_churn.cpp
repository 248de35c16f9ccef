// What a driver keeps when GL objects come and go, with no code of the plug-in's: on one headless
// 4.1 core context, `programs` links a small program (one of eight texts), draws with it and
// deletes it, round after round; `targets` makes a texture and framebuffer of a changing size,
// draws into it and deletes both. Prints the process's resident memory as it goes and what a
// round added after the first quarter (0 where the driver gives everything back).
//   driver-churn programs|targets [ROUNDS]
#define GL_GLEXT_PROTOTYPES 1
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glcorearb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Takes the resident page count, statm's second field, and counts each page as 4 KiB; gives 0 when
// the file cannot be read.
long residentKiB() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    long pages = 0, resident = 0;
    if (f) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return resident * 4;
}

GLuint shader(GLenum stage, const std::string& text) {
    const GLuint s = glCreateShader(stage);
    const char* source = text.c_str();
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    return s;
}

GLuint program(int variant) {
    const GLuint p = glCreateProgram();
    // Needs no vertex buffers: gl_VertexID 0 to 3 gives corners (-1,-1), (1,-1), (-1,1) and (1,1),
    // a triangle strip over the whole viewport.
    const GLuint v = shader(GL_VERTEX_SHADER,
                            "#version 410 core\n"
                            "void main() { gl_Position = vec4(vec2(gl_VertexID & 1, gl_VertexID >> 1) * 2.0 - 1.0, 0.0, 1.0); }\n");
    // variant % 8 makes eight distinct fragment texts, which the rounds cycle through.
    const GLuint f = shader(GL_FRAGMENT_SHADER, "#version 410 core\nout vec4 c;\nuniform float u;\n"
                                                "void main() { c = vec4(u * " + std::to_string(variant % 8) + ".0); }\n");
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Deleting the shaders once linked only marks them; they go with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    return p;
}

}  // namespace

int main(int argc, char** argv) {
    const bool programs = argc > 1 && std::strcmp(argv[1], "programs") == 0;
    // At least 4 rounds, so rounds / 4 is at least 1 for the modulo and division below; 400 when
    // no count is given.
    const int rounds = argc > 2 ? std::max(4, std::atoi(argv[2])) : 400;
    auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getDisplay == nullptr) return 1;
    // The surfaceless platform needs no window or display server.
    EGLDisplay display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr) || !eglBindAPI(EGL_OPENGL_API)) return 1;
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 1,
                                 EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    // No config and no surface: the context draws only into the framebuffer objects made each
    // round.
    EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT || !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) return 1;
    std::printf("%s, %s\n", glGetString(GL_RENDERER), programs ? "programs" : "targets");
    GLuint vao = 0;
    // A core profile context draws only with a vertex array object bound, even one with no
    // attributes.
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    GLuint kept = program(0);
    long settled = 0;
    for (int round = 0; round <= rounds; ++round) {
        // Round 3 gives 175 by 123, and sizes repeat every 35 rounds. In programs mode the texture
        // stays 64 by 64, so only the program changes.
        const int width = 64 + (round % 7) * 37, height = 36 + (round % 5) * 29;
        GLuint texture = 0, framebuffer = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, programs ? 64 : width, programs ? 64 : height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
        const GLuint drawn = programs ? program(round) : kept;
        glUseProgram(drawn);
        glViewport(0, 0, width, height);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        unsigned char pixel[4];
        // Reading a pixel back makes the draw finish before the objects it used are deleted.
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        glUseProgram(0);
        if (programs) glDeleteProgram(drawn);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &framebuffer);
        glDeleteTextures(1, &texture);
        // With 400 rounds this prints at rounds 0, 100, 200, 300 and 400, and takes the settled
        // figure at round 100.
        if (round % (rounds / 4) == 0) std::printf("round %5d: resident %ld KiB\n", round, residentKiB());
        if (round == rounds / 4) settled = residentKiB();
    }
    // Growth since the settled figure, spread over the rounds after it: 300 of them with 400
    // rounds.
    std::printf("%.1f KiB a round\n", static_cast<double>(residentKiB() - settled) / (rounds - rounds / 4));
    glDeleteProgram(kept);
    glDeleteVertexArrays(1, &vao);
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
    eglTerminate(display);
    return 0;
}
