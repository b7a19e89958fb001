// The XML listings for tools that build documentation or translations: the switches, the
// options, their descriptions, and the message strings. Every text that stands in
// character data or an attribute value is escaped, so each listing stays well-formed
// whatever its texts hold; descriptions, being markup themselves, go into -xml-config as
// they are and into CDATA sections elsewhere.
#include <cstdio>
#include <cstring>
#include <string>

#include "listings.h"
#include "option_info.h"
#include "switch_table.h"
#include "text_layout.h"
#include "vesk/vesk.h"

namespace vesk::console {

namespace {

// Leaves the root element open; each listing prints the matching end tag itself.
void printHeader(const char* root) {
    printf("<?xml version=\"1.0\"?>\n<%s version=\"%s\">\n", root, libraryVersion());
}

// Writes content unchanged, so callers must escape it first.
void printElement(const char* indent, const char* name, const std::string& content) {
    printf("%s<%s>%s</%s>\n", indent, name, content.c_str(), name);
}

// The row whose equivalent configuration line sets the option, if any.
const SwitchRow* switchForOption(const char* name) {
    // The colon test keeps an option from matching a longer name that starts with it: "indent"
    // does not match a line beginning "indent-attributes:". Reading at that index stays within the
    // line because the first length characters have just matched. If several rows fit, the first
    // in display order wins.
    size_t length = strlen(name);
    for (const SwitchRow* row = switchTable; row->name; ++row)
        if (row->eqconfig && strncmp(row->eqconfig, name, length) == 0 && row->eqconfig[length] == ':') return row;
    return nullptr;
}

}  // namespace

void printXmlHelp(Document*) {
    printHeader("cmdline");
    for (const SwitchRow* row = switchTable; row->name; ++row) {
        printf(" <option class=\"%s\">\n", switchCategoryName(row->category));
        // The label is put in before escaping, so the angle brackets of a name such as "-output
        // <%s>" and any special characters in the label are escaped together. Missing aliases are
        // skipped.
        for (const char* name : {row->name, row->alias1, row->alias2})
            if (name) printElement("  ", "name", xmlEscape(withLabel(*row, name).c_str()));
        const char* help = getString(row->help);
        printElement("  ", "description", xmlEscape(help ? help : ""));
        if (row->eqconfig)
            printElement("  ", "eqconfig", xmlEscape(withLabel(*row, row->eqconfig).c_str()));
        else
            printf("  <eqconfig />\n");
        printf(" </option>\n");
    }
    printf("</cmdline>\n");
}

// Builds each entry from describeOption and the catalogue, then looks for a switch that sets the
// same option. Values that are absent become empty elements, so the default, example, description
// and eqconsole elements appear in every entry.
void printXmlConfig(Document* doc) {
    printHeader("config");
    for (const OptionDef* option : listedOptionsByCatalogue()) {
        OptionInfo info = describeOption(doc, option);
        printf(" <option class=\"%s\">\n", info.categoryName);
        printElement("  ", "name", xmlEscape(info.name));
        printElement("  ", "type", xmlEscape(info.typeLabel));
        if (info.hasCurrentValue)
            printElement("  ", "default", xmlEscape(info.currentValue.c_str()));
        else
            printf("  <default />\n");
        // An option that has the column but no values text of its own shows its pick labels
        // instead.
        if (info.hasValuesColumn)
            printElement("  ", "example", xmlEscape((info.hasValues ? info.values : pickLabels(option)).c_str()));
        else
            printf("  <example />\n");
        const char* description = getOptionDescription(option);
        if (description && *description) {
            printf("  <description>%s</description>\n", description);
        } else {
            printf("  <description />\n");
            // The notice goes to standard error, because standard output carries the XML and a
            // stray line there would end up inside it.
            fprintf(stderr, getString(TC_STRING_OPT_NOT_DOCUMENTED), info.name);
            fprintf(stderr, "\n");
        }
        // The list ends with OptionCount and is read without a null test, so an option with no
        // related ones still needs a list holding that end mark.
        for (const OptionId* see = getOptionCrossReferences(option); *see != OptionCount; ++see)
            printElement("  ", "seealso", xmlEscape(getOptionName(getOptionById(*see))));
        if (const SwitchRow* row = switchForOption(info.name)) {
            for (const char* name : {row->name, row->alias1, row->alias2})
                if (name) printElement("  ", "eqconsole", xmlEscape(withLabel(*row, name).c_str()));
        } else {
            printf("  %s\n", "  <eqconsole />");
        }
        printf(" </option>\n");
    }
    printf("</config>\n");
}

void printXmlOptionsStrings(Document*) {
    printHeader("options_strings");
    for (const OptionDef* option : listedOptionsByCatalogue()) {
        printf(" <option>\n");
        printElement("  ", "name", xmlEscape(getOptionName(option)));
        printf("  <string class=\"%s\">", xmlEscape(currentLanguageName()).c_str());
        // A missing description gives an empty CDATA section here, with no notice on standard
        // error as in printXmlConfig.
        printCData(stdout, getOptionDescription(option));
        printf("</string>\n");
        printf(" </option>\n");
    }
    printf("</options_strings>\n");
}

void printXmlErrorStrings(Document*) {
    printHeader("error_strings");
    std::string language = xmlEscape(currentLanguageName());
    uint32_t cursor = 1;
    // nextKeyCode moves the cursor, and 0 ends the loop. The test comes before the call, so the
    // code returned by the call that sets the cursor to 0 is still printed.
    while (cursor) {
        uint32_t code = nextKeyCode(&cursor);
        printf(" <error_string>\n");
        printElement("  ", "name", xmlEscape(keyOfCode(code)));
        if (const char* message = getString(code)) {
            printf("  <string class=\"%s\">", language.c_str());
            printCData(stdout, message);
            printf("</string>\n");
        } else {
            // A code without a string gets the bare word NULL, while an empty string gets an empty
            // CDATA section.
            printf("  <string class=\"%s\">NULL</string>\n", language.c_str());
        }
        printf(" </error_string>\n");
    }
    printf("</error_strings>\n");
}

void printXmlStrings(Document*) {
    printHeader("localized_strings");
    const char* language = currentLanguageName();
    // In English the base text is the only one printed; other languages add a second string to
    // each entry.
    bool english = strcmp(language, "en") == 0;
    uint32_t cursor = 1;
    // Ends on a null row, unlike the loop in printXmlErrorStrings, which watches the cursor.
    while (const StringRow* row = nextStringRow(&cursor)) {
        // Codes without a key of their own come back as "UNDEFINED" and get an empty label; the id
        // still identifies them.
        const char* key = keyOfCode(row->code);
        printf("<localized_string id=\"%u\" label=\"%s\">\n", row->code,
               strcmp(key, "UNDEFINED") == 0 ? "" : xmlEscape(key).c_str());
        printf(" <string class=\"en\">%s</string>\n", xmlEscape(row->text).c_str());
        if (!english) {
            // Asks for the same plural index as the base row, so each form is compared with its
            // own counterpart.
            const char* localised = getStringForPluralIndex(row->code, row->pluralIndex);
            // strcmp below needs a text. A missing translation is therefore printed empty and
            // marked "no", unless the base text is empty too. The comparison uses the raw texts,
            // before escaping.
            if (!localised) localised = "";
            printf(" <string class=\"%s\" same_as_base=\"%s\">%s</string>\n", xmlEscape(language).c_str(),
                   strcmp(localised, row->text) == 0 ? "yes" : "no", xmlEscape(localised).c_str());
        }
        printf("</localized_string>\n");
    }
    printf("</localized_strings>\n");
}

}  // namespace vesk::console
