/*
 * Counts open DroppedNames scopes per thread; with nested scopes, Active stays true until the last
 * one on that thread closes.
 */
#include "ffgl/ex/context_objects.h"

namespace ffglex {

namespace {
thread_local int droppedScopes = 0;
}  // namespace

DroppedNames::DroppedNames() { ++droppedScopes; }

DroppedNames::~DroppedNames() { --droppedScopes; }

bool DroppedNames::Active() { return droppedScopes > 0; }

}  // namespace ffglex
