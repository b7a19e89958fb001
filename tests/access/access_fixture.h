// A document read with the accessibility checks on, recording the findings it reports.
//
// Most inputs are a body fragment or a head addition put into a page that by itself gets
// no finding at level 3: a doctype, a language, a description, and a body whose text
// colour counts as style markup.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tree/document_record.h"
#include "vesk/document.h"
#include "vesk/message_record.h"
#include "vesk/options.h"

namespace vesk::test {

using Codes = std::vector<int>;
using Options = std::vector<std::pair<const char*, const char*>>;

inline std::string quietPage(const std::string& body, const std::string& head = "",
                             const std::string& doctype = "<!DOCTYPE html>") {
    return doctype + "<html lang=\"en\"><head><title>t</title><meta name=\"description\" content=\"d\">" + head +
           "</head><body text=\"black\">" + body + "</body></html>";
}

// The same around a frameset: a style sheet link stands in for style markup.
inline std::string framesPage(const std::string& frameset) {
    return "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Frameset//EN\"><html lang=\"en\"><head><title>t</title>"
           "<meta name=\"description\" content=\"d\"><link rel=\"stylesheet\" href=\"s.css\"></head>"
           "<frameset cols=\"50%,50%\">" + frameset + "</frameset></html>";
}

struct Finding {
    int code;
    int line;
    int column;
};

class AccessRun {
public:
    AccessRun(int level, const Options& options = {}) {
        doc = createDocument();
        setAppData(doc, this);
        setMessageCallback(doc, record);
        EXPECT_EQ(setOptionByName(doc, "accessibility-check", std::to_string(level).c_str()), 1);
        for (const auto& [name, value] : options) EXPECT_EQ(setOptionByName(doc, name, value), 1) << name;
    }
    ~AccessRun() { releaseDocument(doc); }
    AccessRun(const AccessRun&) = delete;
    AccessRun& operator=(const AccessRun&) = delete;

    // The codes of the findings reading the input reports, in order.
    Codes read(const std::string& input) {
        findings.clear();
        EXPECT_GE(readFromString(doc, input.c_str()), 0);
        Codes codes;
        for (const Finding& f : findings) codes.push_back(f.code);
        return codes;
    }

    Document* doc = nullptr;
    std::vector<Finding> findings;
    int headings = 0;  // "Accessibility Checks:" reported

private:
    static bool record(MessageRecord* message) {
        auto* self = static_cast<AccessRun*>(getAppData(messageDocument(message)));
        int code = int(messageCode(message));
        if (code >= 658 && code <= 776) self->findings.push_back({code, messageLine(message), messageColumn(message)});
        if (code == STRING_HELLO_ACCESS) ++self->headings;
        return false;
    }
};

}  // namespace vesk::test
