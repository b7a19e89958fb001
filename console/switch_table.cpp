/*
 * Holds the fixed descriptions of the command-line switches and turns them into displayable text.
 * Each row carries message codes, not text, so help and labels can be looked up through getString
 * when a listing is made. A row's category feeds the two lookup functions, one giving a fixed
 * identifier and the other a title from the message strings. Its name, alias or configuration
 * template goes through withLabel together with the row itself, which supplies the word for the
 * placeholder. Nothing here changes after start-up.
 */
#include "switch_table.h"

#include "vesk/language.h"

namespace vesk::console {

namespace {

// Zero is what withLabel tests for, so a row with this code never causes a string lookup for its
// label.
constexpr MessageCode NoLabel = MessageCode(0);

}  // namespace

// The header's extern declaration gives this const array external linkage, so that include must
// stay. Readers see no array size, so the row with a null name has to remain last. Fields are
// positional: a row with %s in any of its texts needs a label code, and the same label serves its
// name, configuration line and aliases.
const SwitchRow switchTable[] = {
    {FileManip, "-output <%s>", TC_OPT_OUTPUT, TC_LABEL_FILE, "output-file: <%s>", "-o <%s>", nullptr},
    {FileManip, "-config <%s>", TC_OPT_CONFIG, TC_LABEL_FILE, nullptr, nullptr, nullptr},
    {FileManip, "-file <%s>", TC_OPT_FILE, TC_LABEL_FILE, "error-file: <%s>", "-f <%s>", nullptr},
    {FileManip, "-modify", TC_OPT_MODIFY, NoLabel, "write-back: yes", "-m", nullptr},
    {FileManip, "--check", TC_OPT_CHECK, NoLabel, "check-formatted: yes", nullptr, nullptr},
    {ProcessDirectives, "-indent", TC_OPT_INDENT, NoLabel, "indent: auto", "-i", nullptr},
    {ProcessDirectives, "-wrap <%s>", TC_OPT_WRAP, TC_LABEL_COL, "wrap: <%s>", "-w <%s>", nullptr},
    {ProcessDirectives, "-upper", TC_OPT_UPPER, NoLabel, "uppercase-tags: yes", "-u", nullptr},
    {ProcessDirectives, "-clean", TC_OPT_CLEAN, NoLabel, "clean: yes", "-c", nullptr},
    {ProcessDirectives, "-bare", TC_OPT_BARE, NoLabel, "bare: yes", "-b", nullptr},
    {ProcessDirectives, "-gdoc", TC_OPT_GDOC, NoLabel, "gdoc: yes", "-g", nullptr},
    {ProcessDirectives, "-numeric", TC_OPT_NUMERIC, NoLabel, "numeric-entities: yes", "-n", nullptr},
    {ProcessDirectives, "-errors", TC_OPT_ERRORS, NoLabel, "markup: no", "-e", nullptr},
    {ProcessDirectives, "-quiet", TC_OPT_QUIET, NoLabel, "quiet: yes", "-q", nullptr},
    {ProcessDirectives, "-omit", TC_OPT_OMIT, NoLabel, "omit-optional-tags: yes", nullptr, nullptr},
    {ProcessDirectives, "-xml", TC_OPT_XML, NoLabel, "input-xml: yes", nullptr, nullptr},
    {ProcessDirectives, "-asxml", TC_OPT_ASXML, NoLabel, "output-xhtml: yes", "-asxhtml", nullptr},
    {ProcessDirectives, "-ashtml", TC_OPT_ASHTML, NoLabel, "output-html: yes", nullptr, nullptr},
    {ProcessDirectives, "-access <%s>", TC_OPT_ACCESS, TC_LABEL_LEVL, "accessibility-check: <%s>", nullptr, nullptr},
    {CharEncoding, "-raw", TC_OPT_RAW, NoLabel, nullptr, nullptr, nullptr},
    {CharEncoding, "-ascii", TC_OPT_ASCII, NoLabel, nullptr, nullptr, nullptr},
    {CharEncoding, "-latin0", TC_OPT_LATIN0, NoLabel, nullptr, nullptr, nullptr},
    {CharEncoding, "-latin1", TC_OPT_LATIN1, NoLabel, nullptr, nullptr, nullptr},
    {CharEncoding, "-iso2022", TC_OPT_ISO2022, NoLabel, nullptr, nullptr, nullptr},
    {CharEncoding, "-utf8", TC_OPT_UTF8, NoLabel, nullptr, nullptr, nullptr},
    {CharEncoding, "-mac", TC_OPT_MAC, NoLabel, nullptr, nullptr, nullptr},
    {CharEncoding, "-win1252", TC_OPT_WIN1252, NoLabel, nullptr, nullptr, nullptr},
    {CharEncoding, "-ibm858", TC_OPT_IBM858, NoLabel, nullptr, nullptr, nullptr},
    {CharEncoding, "-utf16le", TC_OPT_UTF16LE, NoLabel, nullptr, nullptr, nullptr},
    {CharEncoding, "-utf16be", TC_OPT_UTF16BE, NoLabel, nullptr, nullptr, nullptr},
    {CharEncoding, "-utf16", TC_OPT_UTF16, NoLabel, nullptr, nullptr, nullptr},
    {CharEncoding, "-big5", TC_OPT_BIG5, NoLabel, nullptr, nullptr, nullptr},
    {CharEncoding, "-shiftjis", TC_OPT_SHIFTJIS, NoLabel, nullptr, nullptr, nullptr},
    {Misc, "-version", TC_OPT_VERSION, NoLabel, nullptr, "-v", nullptr},
    {Misc, "-help", TC_OPT_HELP, NoLabel, nullptr, "-h", "-?"},
    {Misc, "-help-config", TC_OPT_HELPCFG, NoLabel, nullptr, nullptr, nullptr},
    {Misc, "-help-env", TC_OPT_HELPENV, NoLabel, nullptr, nullptr, nullptr},
    {Misc, "-show-config", TC_OPT_SHOWCFG, NoLabel, nullptr, nullptr, nullptr},
    {Misc, "-export-config", TC_OPT_EXP_CFG, NoLabel, nullptr, nullptr, nullptr},
    {Misc, "-export-default-config", TC_OPT_EXP_DEF, NoLabel, nullptr, nullptr, nullptr},
    {Misc, "-help-option <%s>", TC_OPT_HELPOPT, TC_LABEL_OPT, nullptr, nullptr, nullptr},
    {Misc, "-language <%s>", TC_OPT_LANGUAGE, TC_LABEL_LANG, "language: <%s>", nullptr, nullptr},
    {XmlSwitches, "-xml-help", TC_OPT_XMLHELP, NoLabel, nullptr, nullptr, nullptr},
    {XmlSwitches, "-xml-config", TC_OPT_XMLCFG, NoLabel, nullptr, nullptr, nullptr},
    {XmlSwitches, "-xml-strings", TC_OPT_XMLSTRG, NoLabel, nullptr, nullptr, nullptr},
    {XmlSwitches, "-xml-error-strings", TC_OPT_XMLERRS, NoLabel, nullptr, nullptr, nullptr},
    {XmlSwitches, "-xml-options-strings", TC_OPT_XMLOPTS, NoLabel, nullptr, nullptr, nullptr},
    {SwitchCategoryCount, nullptr, MessageCode(0), NoLabel, nullptr, nullptr, nullptr},
};

// Names are indexed by the enum's value, so their order must follow SwitchCategory. A new category
// needs an entry here and in the titles below, since the bound checked is the enum's count and not
// the array's length. SwitchCategoryCount itself, carried by the ending row, gives "".
const char* switchCategoryName(SwitchCategory category) {
    static constexpr const char* names[] = {"file-manip", "process-directives", "char-encoding", "misc", "xml"};
    return category < SwitchCategoryCount ? names[category] : "";
}

const char* switchCategoryTitle(SwitchCategory category) {
    // Codes are stored instead of strings so that each call looks the title up afresh.
    static constexpr MessageCode titles[] = {TC_STRING_FILE_MANIP, TC_STRING_PROCESS_DIRECTIVES,
                                             TC_STRING_CHAR_ENCODING, TC_STRING_MISC, TC_STRING_XML};
    const char* title = category < SwitchCategoryCount ? getString(titles[category]) : nullptr;
    // Covers both a category past the end and a lookup that found no string, so callers get a
    // printable pointer either way.
    return title ? title : "";
}

std::string withLabel(const SwitchRow& row, const char* text) {
    std::string out;
    // Rows leave absent aliases and configuration lines null, so this case is ordinary.
    if (!text) return out;
    const char* label = row.label ? getString(row.label) : nullptr;
    for (const char* p = text; *p; ++p) {
        // Reading p[1] stays within the string even when % is the last character, because it then
        // meets the terminator. A % not followed by s is copied as it is.
        if (p[0] == '%' && p[1] == 's') {
            if (label) out += label;
            // Steps over the %, and the loop's own increment steps over the s.
            ++p;
        } else {
            out += *p;
        }
    }
    return out;
}

}  // namespace vesk::console
