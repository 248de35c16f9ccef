/*
 * Turns a PluginDescription into the text a host is shown: a block of "key: value" lines followed
 * by a table with one row per parameter. describeForHost writes the header lines through line(),
 * then collects a header Row and one Row per parameter from parameterRow, and table() sizes every
 * column to its widest cell before writing any row. Numbers go through formatNumber, whose
 * std::to_chars output does not depend on locale. Plug-in and parameter types that match no known
 * case are still printed, as "type N" or "unknown".
 */
#include "player/description_text.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace fx::player {
namespace {

std::string pluginTypeName(uint32_t type) {
    switch (type) {
    case FF_EFFECT: return "effect";
    case FF_SOURCE: return "source";
    case FF_MIXER: return "mixer";
    // A value that matches none of the three cases keeps its number, so it still shows as "type "
    // followed by that number.
    default: return "type " + std::to_string(type);
    }
}

std::string yesNo(bool value) { return value ? "yes" : "no"; }

std::string line(const std::string& key, const std::string& value) {
    // An empty value leaves just "key:" with no space after the colon, so no line ends in a blank;
    // line("id", "x") gives "id: x\n".
    return key + ":" + (value.empty() ? "" : " " + value) + "\n";
}

std::string defaultText(const ParameterDescription& parameter) {
    // A text parameter shows its default text in quotes, and its numeric default is not shown.
    if (parameter.isText()) return "\"" + parameter.defaultText + "\"";
    std::string text = formatNumber(parameter.defaultValue);
    // The first option whose value equals the default exactly (float ==) adds its label: a default
    // of 1 with options "Auto"=0 and "Full"=1 gives 1 "Full". optionLabels needs an entry at each
    // index of optionValues.
    for (size_t i = 0; i < parameter.optionValues.size(); ++i)
        if (parameter.optionValues[i] == parameter.defaultValue) return text + " \"" + parameter.optionLabels[i] + "\"";
    return text;
}

using Row = std::array<std::string, 8>;

Row parameterRow(const ParameterDescription& p) {
    // Options and text parameters have no numeric range to show, so their range cell is "-".
    const bool hasRange = !p.isOption() && !p.isText();
    // The cell order must match the header row built in describeForHost, since table() aligns
    // cells by position alone.
    return {std::to_string(p.index),
            p.name,
            p.displayName.empty() ? "-" : p.displayName,
            parameterTypeName(p.type),
            hasRange ? formatNumber(p.range.min) + ".." + formatNumber(p.range.max) : "-",
            defaultText(p),
            yesNo(p.visible),
            p.isOption() ? optionList(p) : "-"};
}

// Columns padded to their widest cell; the last one is not padded, so lines carry no trailing blanks.
std::string table(const std::vector<Row>& rows) {
    // This is 8, taken from Row, so the header and the cells cannot disagree on the column count.
    constexpr size_t columns = std::tuple_size<Row>::value;
    std::array<size_t, columns> widths = {};
    for (const Row& row : rows)
        for (size_t c = 0; c < columns; ++c) widths[c] = std::max(widths[c], row[c].size());
    std::string text;
    for (const Row& row : rows) {
        // A width of 5 and a cell "3" give "3" plus four spaces, then " | ".
        for (size_t c = 0; c + 1 < columns; ++c) text += row[c] + std::string(widths[c] - row[c].size(), ' ') + " | ";
        text += row[columns - 1] + "\n";
    }
    return text;
}

}  // namespace

std::string formatNumber(float value) {
    char buffer[32];
    // With no format argument, to_chars writes the shortest digits that read back as the same
    // float, so 0.5f gives "0.5". It writes no terminating null, so the string ends at result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

const char* parameterTypeName(uint32_t type) {
    switch (type) {
    case FF_TYPE_BOOLEAN: return "boolean";
    case FF_TYPE_EVENT: return "event";
    case FF_TYPE_RED: return "red";
    case FF_TYPE_GREEN: return "green";
    case FF_TYPE_BLUE: return "blue";
    case FF_TYPE_XPOS: return "xpos";
    case FF_TYPE_YPOS: return "ypos";
    case FF_TYPE_STANDARD: return "standard";
    case FF_TYPE_OPTION: return "option";
    case FF_TYPE_BUFFER: return "buffer";
    case FF_TYPE_INTEGER: return "integer";
    case FF_TYPE_FILE: return "file";
    case FF_TYPE_TEXT: return "text";
    case FF_TYPE_HUE: return "hue";
    case FF_TYPE_SATURATION: return "saturation";
    case FF_TYPE_BRIGHTNESS: return "brightness";
    case FF_TYPE_ALPHA: return "alpha";
    default: return "unknown";
    }
}

std::string optionList(const ParameterDescription& parameter) {
    std::string text;
    for (size_t i = 0; i < parameter.optionLabels.size(); ++i)
        text += (i ? ", \"" : "\"") + parameter.optionLabels[i] + "\"=" + formatNumber(parameter.optionValues[i]);
    return text;
}

std::string describeForHost(const PluginDescription& plugin) {
    std::string text;
    text += line("id", plugin.id);
    text += line("name", plugin.name);
    text += line("type", pluginTypeName(plugin.type));
    // Major and minor are joined with a dot, so 2 and 1 give "2.1".
    text += line("api version", std::to_string(plugin.apiMajor) + "." + std::to_string(plugin.apiMinor));
    text += line("plugin version", std::to_string(plugin.pluginMajor) + "." + std::to_string(plugin.pluginMinor));
    // Said, rather than left blank, when the plug-in gives none.
    text += line("description", plugin.description.empty() ? "(none given)" : plugin.description);
    text += line("about", plugin.about.empty() ? "(none given)" : plugin.about);
    text += line("set time", yesNo(plugin.supportsSetTime));
    text += line("min inputs", std::to_string(plugin.minInputs));
    text += line("max inputs", std::to_string(plugin.maxInputs));
    text += line("top-left orientation", yesNo(plugin.topLeftOrientation));
    text += line("parameters", std::to_string(plugin.parameters.size()));
    // The header row takes part in the width pass, so a column is never narrower than its title.
    std::vector<Row> rows = {{"index", "name", "display name", "type", "range", "default", "visible", "options"}};
    for (const ParameterDescription& parameter : plugin.parameters) rows.push_back(parameterRow(parameter));
    // The table follows the last "key: value" line directly, with no blank line between them.
    return text + table(rows);
}

}  // namespace fx::player
