// A strict reader of the JSON the json message form writes: one object per line whose
// values are strings, integers or null. Anything else (a raw control character, a bad
// escape, a lone surrogate, invalid UTF-8, trailing bytes) makes the line unreadable, so a
// test that reads every line proves each one is valid JSON.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace vesk::test {

// A cursor moves once over the line, and object() drives the grammar: string() reads each field
// name, value() picks null, text or integer by what it sees, and both leave the cursor just past
// what they took. The first false from a helper ends the parse as nullopt, so nothing backs up and
// partly filled results are dropped. The cursor is not rewound, so one reader serves one call of
// object().
struct JsonValue {
    enum Kind { Null, Number, Text } kind = Null;
    long long number = 0;
    std::string text;  // UTF-8
};

using JsonObject = std::map<std::string, JsonValue>;

class JsonLineReader {
public:
    explicit JsonLineReader(const std::string& line) : s(line) {}

    // The object, or nothing when the line is not exactly one valid object.
    std::optional<JsonObject> object() {
        JsonObject result;
        skipBlanks();
        if (!take('{')) return std::nullopt;
        skipBlanks();
        // An empty object succeeds with an empty map, which differs from nullopt.
        if (!take('}')) {
            for (;;) {
                skipBlanks();
                std::string name;
                if (!string(name)) return std::nullopt;
                skipBlanks();
                if (!take(':')) return std::nullopt;
                skipBlanks();
                JsonValue value;
                // The local variable hides the member function of the same name, hence this->.
                if (!this->value(value)) return std::nullopt;
                if (!result.emplace(name, value).second) return std::nullopt;  // no field twice
                skipBlanks();
                if (take('}')) break;
                // After a comma the loop demands another name, so {"a":1,} fails at the closing
                // brace.
                if (!take(',')) return std::nullopt;
            }
        }
        skipBlanks();
        if (i != s.size()) return std::nullopt;
        return result;
    }

private:
    // Held by reference, so the line must outlive the reader.
    const std::string& s;
    size_t i = 0;

    // Moves the cursor only on a match, so a caller can try one character and then another.
    bool take(char c) {
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
    // Line breaks are not skipped, so a line that still holds one outside a string is rejected.
    void skipBlanks() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    }

    // Expects a fresh v, because digits and text are added to what it already holds. Arrays,
    // nested objects, true and false fall through to the number branch and fail there for want of
    // a digit. What follows the value is left to object(): 1.5 reads as 1, then the point is
    // refused.
    bool value(JsonValue& v) {
        if (s.compare(i, 4, "null") == 0) {
            i += 4;
            v.kind = JsonValue::Null;
            return true;
        }
        if (i < s.size() && s[i] == '"') {
            v.kind = JsonValue::Text;
            return string(v.text);
        }
        v.kind = JsonValue::Number;
        bool negative = take('-');
        size_t start = i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') v.number = v.number * 10 + (s[i++] - '0');
        // A lone minus has no digits and fails; 0 passes, 007 does not.
        if (i == start || (s[start] == '0' && i - start > 1)) return false;  // no leading zeros
        if (negative) v.number = -v.number;
        return true;
    }

    // Relies on string() having ruled out surrogates. U+00E9 takes the two-byte form: 0xE9 >> 6 is
    // 3, giving C3, and the low six bits 0x29 give A9.
    static void appendUtf8(std::string& out, uint32_t c) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xC0 | c >> 6);
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | c >> 12);
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | c >> 18);
            out += char(0x80 | (c >> 12 & 0x3F));
            out += char(0x80 | (c >> 6 & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }

    bool hex4(uint32_t& c) {
        if (i + 4 > s.size()) return false;
        c = 0;
        for (int k = 0; k < 4; ++k) {
            char h = s[i++];
            c <<= 4;
            if (h >= '0' && h <= '9') c |= uint32_t(h - '0');
            else if (h >= 'a' && h <= 'f') c |= uint32_t(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F') c |= uint32_t(h - 'A' + 10);
            else return false;
        }
        return true;
    }

    // A raw UTF-8 sequence inside a string, checked as strictly as the writer promises.
    bool rawCharacter(std::string& out) {
        auto b = uint8_t(s[i]);
        // C0, C1 and F5 upward can't begin valid UTF-8, nor can a continuation byte; all get
        // length 0.
        int length = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
        if (length == 0 || i + size_t(length) > s.size()) return false;
        // The shift leaves just the payload bits of the lead byte: 0x1F for two bytes, 0x0F for
        // three, 0x07 for four.
        uint32_t c = length == 1 ? b : b & (0xFF >> (length + 1));
        for (int k = 1; k < length; ++k) {
            auto next = uint8_t(s[i + size_t(k)]);
            if ((next & 0xC0) != 0x80) return false;
            c = c << 6 | (next & 0x3F);
        }
        // Indexed by length, this rejects overlong forms: E0 80 80 decodes to 0, below 0x800.
        static constexpr uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (c < smallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
        out.append(s, i, size_t(length));
        i += size_t(length);
        return true;
    }

    bool string(std::string& out) {
        if (!take('"')) return false;
        while (i < s.size()) {
            char c = s[i];
            if (c == '"') {
                ++i;
                return true;
            }
            // Without the cast, bytes from 0x80 up would be negative where char is signed and be
            // refused here.
            if (uint8_t(c) < 0x20) return false;  // raw control characters are not allowed
            if (c != '\\') {
                if (!rawCharacter(out)) return false;
                continue;
            }
            ++i;
            if (i >= s.size()) return false;
            char e = s[i++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    uint32_t unit;
                    if (!hex4(unit)) return false;
                    if (unit >= 0xD800 && unit <= 0xDBFF) {
                        uint32_t trail;
                        if (!take('\\') || !take('u') || !hex4(trail) || trail < 0xDC00 || trail > 0xDFFF) return false;
                        // Each half carries ten bits: D83D DE00 gives 0x10000 + (0x3D << 10) +
                        // 0x200 = 0x1F600.
                        unit = 0x10000 + ((unit - 0xD800) << 10) + (trail - 0xDC00);
                    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
                        return false;
                    }
                    appendUtf8(out, unit);
                    break;
                }
                default: return false;
            }
        }
        // The line ended before the closing quote.
        return false;
    }
};

}  // namespace vesk::test
