// Checks on the messages of a run: texts that must appear in order, and one that must not.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vesk::test {

inline void expectMessages(const std::string& messages, const std::vector<const char*>& inOrder, const char* absent) {
    size_t at = 0;
    for (const char* text : inOrder) {
        size_t found = messages.find(text, at);
        EXPECT_NE(found, std::string::npos) << "no \"" << text << "\" in order in:\n" << messages;
        if (found != std::string::npos) at = found;
    }
    if (absent) {
        EXPECT_EQ(messages.find(absent), std::string::npos) << messages;
    }
}

}  // namespace vesk::test
