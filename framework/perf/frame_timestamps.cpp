/*
 * The GL side of the timestamp ring keeps 2 * kSlots query objects, with a slot's begin at even
 * index 2*slot and its end at 2*slot+1. The write calls record GL_TIMESTAMP counters. read first
 * polls whether the end result is available, so it never stalls the pipeline.
 */
#include "framework/perf/frame_timestamps.h"

#include "ffgl/ex/context_objects.h"

namespace fx {

GLFrameTimestamps::~GLFrameTimestamps() {
    // While ffglex::DroppedNames::Active() reports true, the queries are left as they are and not
    // deleted.
    if (!ffglex::DroppedNames::Active()) release();
}

void GLFrameTimestamps::make() {
    if (!made()) glGenQueries(static_cast<GLsizei>(queries.size()), queries.data());
}

void GLFrameTimestamps::release() {
    if (made()) glDeleteQueries(static_cast<GLsizei>(queries.size()), queries.data());
    // Zeroing makes made() report false, so the next make() generates fresh queries.
    queries.fill(0);
}

void GLFrameTimestamps::writeBegin(int slot) {
    glQueryCounter(query(slot, false), GL_TIMESTAMP);
}

void GLFrameTimestamps::writeEnd(int slot) {
    glQueryCounter(query(slot, true), GL_TIMESTAMP);
}

bool GLFrameTimestamps::read(int slot, uint64_t& begin, uint64_t& end) {
    GLint available = GL_FALSE;
    // GL_QUERY_RESULT_AVAILABLE only polls; asking for GL_QUERY_RESULT first would wait for the
    // GPU.
    glGetQueryObjectiv(query(slot, true), GL_QUERY_RESULT_AVAILABLE, &available);
    if (available != GL_TRUE) return false;
    // The begin timestamp was written before the end one, so it has arrived too.
    GLuint64 value = 0;
    glGetQueryObjectui64v(query(slot, false), GL_QUERY_RESULT, &value);
    begin = value;
    glGetQueryObjectui64v(query(slot, true), GL_QUERY_RESULT, &value);
    end = value;
    return true;
}

}  // namespace fx
