// Shared helpers of the configuration tests: a document per test, message counts, and
// files written to a private temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "lexer/doctype.h"
#include "support/temp_files.h"
#include "tree/document_record.h"
#include "vesk/document.h"
#include "vesk/message_record.h"
#include "vesk/options.h"

namespace vesk::test {

class ConfigTest : public ::testing::Test {
protected:
    Document* doc = createDocument();
    // "KEY: text" of every message reported on doc, in order; none is printed.
    std::vector<std::string> reported;

    ConfigTest() {
        setAppData(doc, this);
        setMessageCallback(doc, recordMessage);
    }
    ~ConfigTest() override { releaseDocument(doc); }

    static bool recordMessage(MessageRecord* record) {
        auto* self = static_cast<ConfigTest*>(getAppData(messageDocument(record)));
        if (self) {
            const char* key = messageKey(record);
            const char* text = messageDefaultText(record);
            self->reported.push_back(std::string(key ? key : "?") + ": " + (text ? text : ""));
        }
        return false;
    }

    // The keys of the reported messages, in order.
    std::vector<std::string> keys() const {
        std::vector<std::string> result;
        for (const std::string& m : reported) result.push_back(m.substr(0, m.find(':')));
        return result;
    }

    // Messages of the configuration level (unknown option, malformed or bad argument,
    // muting notices) and of the document level (files that cannot be opened).
    unsigned configMessages() const { return doc->counters.configErrors; }
    unsigned documentMessages() const { return doc->counters.documentMessages; }

    static std::string tempFolder() {
        static std::string folder = test::makeTempFolder("config");
        return folder;
    }

    // Writes bytes to a file in the temporary folder; returns its path.
    static std::string writeFile(const std::string& name, const std::string& bytes) {
        std::string path = tempFolder() + name;
        FILE* f = fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr) << path;
        if (f) {
            fwrite(bytes.data(), 1, bytes.size(), f);
            fclose(f);
        }
        return path;
    }

    static std::string readFile(const std::string& path) {
        std::string bytes;
        if (FILE* f = fopen(path.c_str(), "rb")) {
            char block[4096];
            size_t n;
            while ((n = fread(block, 1, sizeof block, f)) > 0) bytes.append(block, n);
            fclose(f);
        }
        return bytes;
    }

    int load(const std::string& contents) {
        return loadConfigFile(doc, writeFile("config.txt", contents).c_str());
    }

    std::string text(OptionId id) const {
        const char* t = getOptionText(doc, id);
        return t ? t : "<none>";
    }
};

}  // namespace vesk::test
