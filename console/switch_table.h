// The table of command-line switches as the help listings show them. Recognising switches
// is the driver's fixed sequence of comparisons; this table only describes them.
#pragma once

#include <string>

#include "vesk/message_codes.h"

namespace vesk::console {

// The groups of switches, in display order.
enum SwitchCategory : int {
    FileManip,
    ProcessDirectives,
    CharEncoding,
    Misc,
    XmlSwitches,
    SwitchCategoryCount,
};

struct SwitchRow {
    SwitchCategory category;
    const char* name;       // the switch, with %s where it takes a value ("-output <%s>")
    MessageCode help;       // its help text
    MessageCode label;      // the word shown for its value (TC_LABEL_...), or 0
    const char* eqconfig;   // the equivalent configuration line, with %s, or nothing
    const char* alias1;     // other spellings, or nothing
    const char* alias2;
};

// The rows in display order; the table ends with a row whose name is nothing.
extern const SwitchRow switchTable[];

// The class name of a category in the XML listings ("file-manip", ...).
const char* switchCategoryName(SwitchCategory category);
// The title of a category in the current language ("File manipulation", ...).
const char* switchCategoryTitle(SwitchCategory category);

// A switch text with its value label put in place of the %s; nothing gives "".
std::string withLabel(const SwitchRow& row, const char* text);

}  // namespace vesk::console
