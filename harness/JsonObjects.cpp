/*
 * Parses a JSON list of flat objects with a small recursive reader that keeps one position in the
 * text. ParseJsonObjects() handles the list, Object() the pairs and String() the keys and values;
 * a false from one of them ends the whole parse.
 */
#include "JsonObjects.h"

namespace clitest {

namespace {

// Holds a reference to the text, which must outlive the reader. Take() and Word() move past what
// they match; without a match they skip only the blanks, so the caller can try something else at
// the same place.
class Reader {
public:
    explicit Reader(const std::string &text) : m_text(text) {}

    void Blanks() {
        while (m_at < m_text.size() && (m_text[m_at] == ' ' || m_text[m_at] == '\n' || m_text[m_at] == '\r' ||
                                        m_text[m_at] == '\t'))
            ++m_at;
    }
    bool Take(char c) {
        Blanks();
        if (m_at >= m_text.size() || m_text[m_at] != c) return false;
        ++m_at;
        return true;
    }
    bool Word(const char *word) {
        Blanks();
        const std::string w(word);
        if (m_text.compare(m_at, w.size(), w) != 0) return false;
        m_at += w.size();
        return true;
    }
    // A string with the escapes the tool writes (\" \\ \n \r \t \u00XX).
    bool String(std::string &out) {
        if (!Take('"')) return false;
        out.clear();
        while (m_at < m_text.size()) {
            const char c = m_text[m_at++];
            if (c == '"') return true;
            // JSON allows control characters in a string only as escapes, so a raw line break is
            // refused.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (m_at >= m_text.size()) return false;
            const char e = m_text[m_at++];
            if (e == '"' || e == '\\' || e == '/') out += e;
            else if (e == 'n') out += '\n';
            else if (e == 'r') out += '\r';
            else if (e == 't') out += '\t';
            else if (e == 'u' && m_at + 4 <= m_text.size()) {
                const unsigned long code = std::stoul(m_text.substr(m_at, 4), nullptr, 16);
                if (code >= 0x80) return false;
                out += static_cast<char>(code);
                m_at += 4;
            } else {
                return false;
            }
        }
        // The text ended before the closing quote.
        return false;
    }
    bool Object(JsonObject &object) {
        if (!Take('{')) return false;
        if (Take('}')) return true;
        do {
            std::string key, value;
            // A key that comes twice is refused instead of replacing the first value.
            if (!String(key) || !Take(':') || object.count(key)) return false;
            // The key is stored even for null, so a null value can be told from a missing key.
            if (Word("null")) object[key] = std::nullopt;
            else if (String(value)) object[key] = value;
            else return false;
        } while (Take(','));
        return Take('}');
    }
    bool AtEnd() {
        Blanks();
        return m_at == m_text.size();
    }

private:
    const std::string &m_text;
    size_t m_at = 0;
};

}  // namespace

bool ParseJsonObjects(const std::string &text, std::vector<JsonObject> &objects) {
    Reader reader(text);
    // Collects into a local list, so the caller's objects stay as they were when the text is
    // refused.
    std::vector<JsonObject> read;
    if (!reader.Take('[')) return false;
    if (!reader.Take(']')) {
        do {
            JsonObject object;
            if (!reader.Object(object)) return false;
            read.push_back(object);
        } while (reader.Take(','));
        if (!reader.Take(']')) return false;
    }
    if (!reader.AtEnd()) return false;
    objects = read;
    return true;
}

}  // namespace clitest
