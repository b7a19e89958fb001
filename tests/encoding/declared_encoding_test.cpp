// The encoding a document declares: the labels browsers accept and the scan of the first
// bytes for a charset meta or an XML declaration.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "encoding/declared_encoding.h"
#include "encoding/encoding_labels.h"

namespace vesk {
namespace {

const char* declared(const std::string& text) {
    const WebEncoding* found = findDeclaredEncoding(reinterpret_cast<const uint8_t*>(text.data()), text.size());
    return found ? found->name : nullptr;
}

const char* labelled(const char* label) {
    const WebEncoding* found = webEncodingForLabel(label, strlen(label));
    return found ? found->name : nullptr;
}

TEST(EncodingLabels, AliasesCaseAndWhiteSpace) {
    EXPECT_STREQ(labelled("utf8"), "UTF-8");
    EXPECT_STREQ(labelled(" \tLATIN1\n"), "windows-1252");  // as browsers read it
    EXPECT_STREQ(labelled("ks_c_5601-1987"), "EUC-KR");
    EXPECT_STREQ(labelled("x-sjis"), "Shift_JIS");
    EXPECT_STREQ(labelled("gb2312"), "GBK");
    EXPECT_STREQ(labelled("iso-8859-9"), "windows-1254");
    EXPECT_STREQ(labelled("cseucpkdfmtjapanese"), "EUC-JP");  // the longest label
    // Labels no browser decodes, and near misses.
    for (const char* label : {"iso-2022-kr", "hz-gb-2312", "replacement", "utf-7", "utf 8", "", "   "})
        EXPECT_EQ(labelled(label), nullptr) << label;
    // What decodes each: a decoder of our own, or the converter.
    EXPECT_EQ(webEncodingForLabel("latin1", 6)->builtin, EncWin1252);
    EXPECT_EQ(webEncodingForLabel("l9", 2)->builtin, EncLatin0);
    EXPECT_EQ(webEncodingForLabel("euc-kr", 6)->builtin, -1);
    EXPECT_TRUE(webEncodingForLabel("big5", 4)->passesBytes);
}

TEST(DeclaredEncoding, FoundAsBrowsersFindIt) {
    const std::string pad(1100, 'x');
    struct Case {
        std::string text;
        const char* found;
    };
    const Case cases[] = {
        {"<meta charset=\"euc-kr\">", "EUC-KR"},
        {"<html><head><META CHARSET=' Latin1 '>", "windows-1252"},
        {"<meta charset=koi8-r />", "KOI8-R"},
        {"<meta charset=koi8-r/>", nullptr},  // an unquoted value runs up to white space or '>'
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1256\">", "windows-1256"},
        {"<meta content='text/html;charset=\"gbk\"' http-equiv=content-type>", "GBK"},
        {"<meta content=\"text/html; charset=gbk\">", nullptr},  // without http-equiv it is no pragma
        {"<meta http-equiv=refresh content=\"charset=gbk\">", nullptr},
        {"<meta charset=\"utf-16\">", "UTF-8"},  // a document readable as ASCII is not UTF-16
        {"<meta charset=\"x-user-defined\">", "windows-1252"},
        {"<meta charset=\"no-such\"><meta charset=\"iso-8859-2\">", "ISO-8859-2"},
        {"<meta charset=\"iso-8859-2\" charset=\"koi8-r\">", "ISO-8859-2"},  // the first of a name counts
        // What only looks like a declaration.
        {"<!-- <meta charset=\"koi8-r\"> --><meta charset=\"iso-8859-5\">", "ISO-8859-5"},
        {"<!--><meta charset=koi8-r>", "KOI8-R"},  // "<!-->" is a whole comment
        {"<div title='<meta charset=koi8-r>'><meta charset=big5>", "Big5"},
        {"<metal charset=koi8-r>", nullptr},
        {"<?php echo '<meta charset=koi8-r>' ?>", nullptr},  // "<?" ends at the first '>'
        {"<!-- unterminated <meta charset=koi8-r>", nullptr},
        // Only the first 1024 bytes count, and a declaration cut off there does not.
        {"<!--" + pad + "--><meta charset=koi8-r>", nullptr},
        {std::string(1004, ' ') + "<meta charset=koi8-r>", nullptr},
        {std::string(1003, ' ') + "<meta charset=koi8-r>", "KOI8-R"},
        // An XML declaration at the very start, when no meta declares one.
        {"<?xml version=\"1.0\" encoding='ISO-8859-2'?><p>", "ISO-8859-2"},
        {"<?xml version=\"1.0\" encoding=\"iso-8859-2\"?><meta charset=koi8-r>", "KOI8-R"},
        {" <?xml version=\"1.0\" encoding=\"iso-8859-2\"?>", nullptr},
        {"<?xml version=\"1.0\"?>", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        const char* got = declared(c.text);
        if (c.found)
            EXPECT_STREQ(got, c.found) << c.text.substr(0, 80);
        else
            EXPECT_EQ(got, nullptr) << c.text.substr(0, 80);
    }
}

}  // namespace
}  // namespace vesk
