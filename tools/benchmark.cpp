#include "benchmark.h"

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace fx::tools {

double medianFrameMilliseconds(const std::function<bool()>& drawFrame, int frames) {
    std::vector<double> times;
    for (int i = 0; i < frames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!drawFrame())
            return -1.0;
        glFinish();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times.empty() ? -1.0 : times[times.size() / 2];
}

namespace {

const char* kVertex =
    "#version 410 core\n"
    "out vec2 uv;\n"
    "void main() {\n"
    "    uv = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);\n"
    "    gl_Position = vec4(uv * 2.0 - 1.0, 0.0, 1.0);\n"
    "}\n";
const char* kCopyFragment =
    "#version 410 core\n"
    "uniform sampler2D src;\n"
    "in vec2 uv;\n"
    "out vec4 fragColor;\n"
    "void main() { fragColor = texture(src, uv); }\n";
const char* kPosterFragment =
    "#version 410 core\n"
    "uniform sampler2D src;\n"
    "in vec2 uv;\n"
    "out vec4 fragColor;\n"
    "void main() {\n"
    "    vec4 c = texture(src, uv);\n"
    "    vec2 px = 1.0 / vec2(textureSize(src, 0));\n"
    "    vec3 gx = vec3(0.0), gy = vec3(0.0);\n"
    "    for (int y = -1; y <= 1; ++y)\n"
    "        for (int x = -1; x <= 1; ++x) {\n"
    "            vec3 s = texture(src, uv + vec2(x, y) * px).rgb;\n"
    "            gx += float(x) * s;\n"
    "            gy += float(y) * s;\n"
    "        }\n"
    "    float edge = smoothstep(0.2, 0.6, length(gx) + length(gy));\n"
    "    vec3 bands = floor(c.rgb / max(c.a, 1e-4) * 5.0 + 0.5) / 5.0 * c.a;\n"
    "    fragColor = vec4(mix(bands, vec3(0.0), edge), c.a);\n"
    "}\n";

GLuint compile(GLenum stage, const char* text) {
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

}  // namespace

std::unique_ptr<ReferencePass> ReferencePass::copy() { return create(kCopyFragment); }

std::unique_ptr<ReferencePass> ReferencePass::poster() { return create(kPosterFragment); }

std::unique_ptr<ReferencePass> ReferencePass::create(const char* fragmentText) {
    const GLuint vertex = compile(GL_VERTEX_SHADER, kVertex);
    const GLuint fragment = compile(GL_FRAGMENT_SHADER, fragmentText);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLint linked = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        glDeleteProgram(program);
        return nullptr;
    }
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    return std::unique_ptr<ReferencePass>(new ReferencePass(program, vertexArray));
}

ReferencePass::~ReferencePass() {
    glDeleteVertexArrays(1, &vertexArray_);
    glDeleteProgram(program_);
}

void ReferencePass::draw(uint32_t texture) const {
    glUseProgram(program_);
    glBindVertexArray(vertexArray_);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform1i(glGetUniformLocation(program_, "src"), 0);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindVertexArray(0);
    glUseProgram(0);
}

}  // namespace fx::tools
