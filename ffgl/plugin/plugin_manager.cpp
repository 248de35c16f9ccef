/*
 * Keeps the parameter table: an index is a position in it, so a new entry's index is the size
 * before the push, and an index outside the table is refused or ignored.
 */
#include "ffgl/plugin/plugin_manager.h"

#include <utility>

const ParamInfo* CFFGLPluginManager::GetParamInfo(unsigned index) const {
    return index < params.size() ? &params[index] : nullptr;
}

unsigned CFFGLPluginManager::AddParamInfo(ParamInfo info) {
    params.push_back(std::move(info));
    return static_cast<unsigned>(params.size() - 1);
}

void CFFGLPluginManager::SetParamDisplayName(unsigned index, std::string displayName) {
    if (index < params.size()) params[index].displayName = std::move(displayName);
}
