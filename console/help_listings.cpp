// The plain-text listings: command-line help, configuration help, one option's
// description, environment and language help, and the configuration listings.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "listings.h"
#include "option_info.h"
#include "switch_table.h"
#include "text_layout.h"
#include "vesk/vesk.h"

namespace vesk::console {

namespace {

// Turns a null from getString into an empty string, since callers hand the result straight to
// printf, fputs and snprintf, which need a valid pointer.
const char* text(unsigned code) {
    const char* t = getString(code);
    return t ? t : "";
}

// A title, its underline and the line ends after each.
void printTitle(const char* title, char underline) {
    printf("%s\n", title);
    printUnderline(stdout, title, underline);
    printf("\n");
}

// The switch and its aliases as the help shows them: "-output <file>, -o <file>".
std::string switchNames(const SwitchRow& row) {
    // Each alias is tested by itself, so a row that sets only alias2 still shows it. The label is
    // added to every name, not just to the last.
    std::string names = withLabel(row, row.name);
    for (const char* alias : {row.alias1, row.alias2}) {
        if (!alias) continue;
        names += ", ";
        names += withLabel(row, alias);
    }
    return names;
}

// The columns of the configuration listings and of the switches in the help.
constexpr ColumnLayout ConfigColumns = {3, {"", " ", "  "}, {27, 9, 40}};
constexpr ColumnLayout SwitchColumns = {2, {" ", " "}, {26, 50}};

void printConfigRow(const char* name, const char* type, const char* value) {
    const char* texts[] = {name, type, value};
    printRow(stdout, ConfigColumns, texts);
}

void printConfigRule() {
    // One string serves all three columns because it is longer than the widest, 40 characters. A
    // column widened past its length would no longer be filled by the rule.
    const char* rule = "=================================================================";
    printConfigRow(rule, rule, rule);
}

// One "name: value" line per option, in name order.
void printConfigLines(Document* doc) {
    for (const OptionDef* option : listedOptionsByName()) {
        OptionId id = getOptionId(option);
        if (isTagListOption(id)) {
            // The first tag on the option's line and the others on continuation lines,
            // which the configuration reader takes as part of the list.
            std::vector<std::string> tags = declaredTags(doc, id);
            // With tags a and b this prints "name: a" and then "  b". An option without tags keeps
            // its line, with nothing after the colon, and the loop below does not run.
            printf("%s: %s\n", getOptionName(option), tags.empty() ? "" : tags[0].c_str());
            for (size_t i = 1; i < tags.size(); ++i) printf("  %s\n", tags[i].c_str());
            continue;
        }
        // Tag lists must be dealt with before this point, because describeOption leaves their
        // current value unset and they would come out empty.
        OptionInfo info = describeOption(doc, option);
        printf("%s: %s\n", info.name, info.hasCurrentValue ? info.currentValue.c_str() : "");
    }
}

}  // namespace

void printHelp(Document*, const char* programPath) {
    printf("\n");
    printf(text(TC_TXT_HELP_1), programName(programPath), libraryVersion());
    printf("\n");

    const char* platform = platformName();
    char title[512];
    if (platform && *platform)
        snprintf(title, sizeof title, text(TC_TXT_HELP_2A), platform);
    else
        snprintf(title, sizeof title, "%s", text(TC_TXT_HELP_2B));
    printTitle(title, '=');
    printf("\n");

    // The whole table is scanned once per category, so rows come out grouped even if the table
    // mixes them, and keep table order within a group. A row whose category lies outside 0 to
    // SwitchCategoryCount - 1 is not printed.
    for (int category = 0; category < SwitchCategoryCount; ++category) {
        printTitle(switchCategoryTitle(SwitchCategory(category)), '-');
        for (const SwitchRow* row = switchTable; row->name; ++row) {
            if (row->category != category) continue;
            // Kept in a variable because columns holds only a pointer to its characters, which
            // must last until printColumns returns.
            std::string names = switchNames(*row);
            const char* columns[] = {names.c_str(), text(row->help)};
            printColumns(stdout, SwitchColumns, columns);
        }
        printf("\n");
    }

    printf("\n");
    // Written with fputs as it is no format: a percent sign in the message prints as itself.
    fputs(text(TC_TXT_HELP_FOLDERS), stdout);
    printf("\n");
    printf(text(TC_TXT_HELP_3), "\n");
    printf("\n");
}

void printHelpConfig(Document* doc) {
    printf("\n");
    fputs(text(TC_TXT_HELP_CONFIG), stdout);
    printConfigRow(text(TC_TXT_HELP_CONFIG_NAME), text(TC_TXT_HELP_CONFIG_TYPE), text(TC_TXT_HELP_CONFIG_ALLW));
    printConfigRule();
    // Rows use the same ConfigColumns as the heading and the rule, so the three line up. String
    // options carry no list of values and show "-".
    for (const OptionDef* option : listedOptionsByName()) {
        OptionInfo info = describeOption(doc, option);
        std::string values = info.hasValues          ? info.values
                             : info.hasValuesColumn ? pickLabels(option)
                                                    : std::string("-");
        const char* columns[] = {info.name, info.typeLabel, values.c_str()};
        printColumns(stdout, ConfigColumns, columns);
    }
}

void printHelpEnv(Document*) {
    const char* config = getenv("HTML_VESK");
    printf("\n");
    // A variable that is set but empty prints as empty; the fallback message appears only when it
    // is not set at all.
    printf(text(TC_TXT_HELP_ENV_1), "", config ? config : text(TC_TXT_HELP_ENV_1B));
    printf("\n");
}

void printHelpOption(Document*, const char* name) {
    const OptionDef* option = getOptionByName(name);
    std::string description;
    // An internal option gets the same answer as an unknown name. The null test has to come first,
    // as the category is read from the option.
    if (!option || getOptionCategory(option) == VeskInternalCategory)
        description = text(TC_STRING_UNKNOWN_OPTION_B);
    else
        description = descriptionToText(stdout, getOptionDescription(option));
    printf("\n");
    printf("`--%s`\n\n", name);
    // WordWrap receives only a pointer to the text, so description must stay alive and unchanged
    // until the loop ends.
    WordWrap wrap(description.c_str(), 78);
    for (std::string_view line; wrap.next(&line);) printf("%s\n", fitColumn(line, 78).c_str());
    printf("\n");
}

void printLanguageHelp(Document*) {
    printf("\n");
    fputs(text(TC_TXT_HELP_LANG_1), stdout);
    printf("\n");
    // The cursor holds the position between calls and starts at 1; a null row ends the list. It is
    // set back to 1 before the second listing, which would otherwise start where this one stopped.
    uint32_t cursor = 1;
    while (const WindowsLanguageName* row = nextWindowsLanguageName(&cursor))
        printf("  %-20s -> %s\n", row->name, row->locale);
    printf("\n");
    fputs(text(TC_TXT_HELP_LANG_2), stdout);
    printf("\n");
    cursor = 1;
    while (const char* code = nextInstalledLanguage(&cursor)) printf("  %s\n", code);
    printf("\n");
    printf(text(TC_TXT_HELP_LANG_3), currentLanguageName());
    printf("\n");
}

void printShowConfig(Document* doc) {
    printf("\n%s\n", text(TC_STRING_CONF_HEADER));
    printConfigRow(text(TC_STRING_CONF_NAME), text(TC_STRING_CONF_TYPE), text(TC_STRING_CONF_VALUE));
    printConfigRule();
    for (const OptionDef* option : listedOptionsByName()) {
        OptionInfo info = describeOption(doc, option);
        OptionId id = getOptionId(option);
        if (isTagListOption(id)) {
            std::vector<std::string> tags = declaredTags(doc, id);
            // One empty entry makes the loop run once, so an option without tags still gets a row
            // with its name and type. With tags a and b, the second row leaves those two columns
            // blank.
            if (tags.empty()) tags.emplace_back();
            for (size_t i = 0; i < tags.size(); ++i)
                printConfigRow(i == 0 ? info.name : "", i == 0 ? info.typeLabel : "", tags[i].c_str());
            continue;
        }
        printConfigRow(info.name, info.typeLabel, info.hasCurrentValue ? info.currentValue.c_str() : "");
    }
}

// Shows the options as they stand when the switch is reached: the driver works left to right and
// ends the run after the listing, so later arguments have no effect on it.
void printExportConfig(Document* doc) { printConfigLines(doc); }

void printExportDefaultConfig(Document* doc) {
    // This resets the caller's document itself, not a copy, so settings made earlier are lost. The
    // driver can afford that because it releases the document and exits straight afterwards.
    resetAllOptionValues(doc);
    printConfigLines(doc);
}

}  // namespace vesk::console
