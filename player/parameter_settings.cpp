/*
 * Resolves one command-line "Name=value" against a plug-in's parameters into a ParameterSetting.
 * resolveSetting splits at the first '=' and finds the parameter through matchParameter, then
 * refuses text parameters. Option parameters go to optionValue; all others go to numberValue, once
 * for a single value or twice for a ramp "a:b". Each helper either returns a value or leaves a
 * message in `error` naming what was given and what would be accepted.
 */
#include "player/parameter_settings.h"

#include "player/description_text.h"
#include "player/name_match.h"

#include <cmath>
#include <cstdlib>

namespace fx::player {
namespace {

std::optional<float> parseNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    // strtof must consume the whole text, so "0.5x" fails while "1e3" gives 1000.
    const float value = std::strtof(text.c_str(), &end);
    // "nan" is no number a range holds; "inf" is refused by the range.
    if (*end != '\0' || std::isnan(value)) return std::nullopt;
    return value;
}

std::string joinedNames(const PluginDescription& plugin) {
    std::string names;
    for (const ParameterDescription& parameter : plugin.parameters) names += (names.empty() ? "" : ", ") + parameter.name;
    return names;
}

// "A or B", "A, B or C".
std::string listed(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    return text;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::optional<float> optionValue(const ParameterDescription& parameter, const std::string& text, std::string& error) {
    std::vector<std::vector<std::string>> labels;
    for (const std::string& label : parameter.optionLabels) labels.push_back({label});
    const NameMatch match = matchName(labels, text);
    // matchName can find a label by its start, so `labelled` holds only when the text is the whole
    // label after normalisation.
    const bool labelled = match.found && normalisedName(parameter.optionLabels[*match.found]) == normalisedName(text);
    const std::optional<float> index = parseNumber(text);
    const size_t count = parameter.optionValues.size();
    // An index before a label that only starts with it: "2" is element 2, even beside a "2x".
    if (!labelled && index && *index >= 0 && *index < float(count) && *index == float(size_t(*index)))
        return parameter.optionValues[size_t(*index)];
    if (match.found) return parameter.optionValues[*match.found];
    const std::string choices = "choose one of " + optionList(parameter) + ", or an index 0.." +
                                std::to_string(count == 0 ? 0 : count - 1);
    // A colon that did not make the text ambiguous is taken as an attempted ramp, which options
    // never take.
    if (text.find(':') != std::string::npos && match.ambiguous.empty()) {
        error = parameter.name + " is an option, and options cannot ramp: " + choices;
        return std::nullopt;
    }
    std::string hint;
    if (!match.ambiguous.empty()) {
        std::vector<std::string> names;
        for (size_t i : match.ambiguous) names.push_back(quoted(parameter.optionLabels[i]));
        hint = " (it starts " + listed(names) + ")";
    } else if (match.nearest && !index) {
        hint = " (did you mean " + quoted(parameter.optionLabels[*match.nearest]) + "?)";
    }
    error = "'" + text + "' is not an option of " + parameter.name + hint + "; " + choices;
    return std::nullopt;
}

const ParameterDescription* matchParameter(const PluginDescription& plugin, const std::string& name,
                                          std::string& error) {
    std::vector<std::vector<std::string>> names;
    // Each parameter is offered under its name and, when it has one, its display name, so
    // matchName's indices point straight into plugin.parameters.
    for (const ParameterDescription& parameter : plugin.parameters)
        names.push_back(parameter.displayName.empty() ? std::vector<std::string>{parameter.name}
                                                      : std::vector<std::string>{parameter.name, parameter.displayName});
    const NameMatch match = matchName(names, name);
    if (match.found) return &plugin.parameters[*match.found];
    // Ambiguity lists only the candidates; an unknown name adds the nearest one when matchName
    // found it, then every parameter name.
    if (!match.ambiguous.empty()) {
        std::vector<std::string> candidates;
        for (size_t i : match.ambiguous) candidates.push_back(plugin.parameters[i].name);
        error = "parameter '" + name + "' could be " + listed(candidates) + "; give more of the name";
    } else {
        error = "unknown parameter '" + name + "'" +
                (match.nearest ? " (did you mean " + plugin.parameters[*match.nearest].name + "?)" : std::string()) +
                "; the module has: " + joinedNames(plugin);
    }
    return nullptr;
}

std::optional<float> numberValue(const ParameterDescription& parameter, const std::string& text, std::string& error) {
    const std::optional<float> value = parseNumber(text);
    if (!value) {
        error = "'" + text + "' is not a number (for " + parameter.name + ")";
        return std::nullopt;
    }
    // Both ends are inclusive; "inf" passes parseNumber and is refused here unless the range's end
    // is itself infinite.
    if (*value < parameter.range.min || *value > parameter.range.max) {
        error = parameter.name + " takes values from " + formatNumber(parameter.range.min) + " to " +
                formatNumber(parameter.range.max) + ", got " + text;
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<ParameterSetting> resolveSetting(const PluginDescription& plugin, const std::string& assignment,
                                               std::string& error) {
    const size_t equals = assignment.find('=');
    if (equals == std::string::npos) {
        error = "expected Name=value, got '" + assignment + "'";
        return std::nullopt;
    }
    // Only the first '=' splits, so everything after it, further '=' included, is the value.
    const std::string name = assignment.substr(0, equals), text = assignment.substr(equals + 1);
    const ParameterDescription* parameter = matchParameter(plugin, name, error);
    if (!parameter) return std::nullopt;
    if (parameter->isText()) {
        error = parameter->name + " takes text, which cannot be set from the command line";
        return std::nullopt;
    }
    if (parameter->isOption()) {
        const std::optional<float> value = optionValue(*parameter, text, error);
        if (!value) return std::nullopt;
        return ParameterSetting{parameter->index, *value, *value};
    }
    // Without a colon, substr(0, npos) is the whole text and both ends get the same value, so
    // ramps() is false. "0:1" gives value 0 and endValue 1, and "0:" fails on its empty second
    // half.
    const size_t colon = text.find(':');
    const std::optional<float> value = numberValue(*parameter, text.substr(0, colon), error);
    if (!value) return std::nullopt;
    if (colon == std::string::npos) return ParameterSetting{parameter->index, *value, *value};
    const std::optional<float> endValue = numberValue(*parameter, text.substr(colon + 1), error);
    if (!endValue) return std::nullopt;
    return ParameterSetting{parameter->index, *value, *endValue};
}

}  // namespace fx::player
