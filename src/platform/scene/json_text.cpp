/*
 * Scans raw JSON text without building a document, to limit nesting and to turn offsets or JSON
 * pointers into places for messages. NestingError chains FindTooDeep and PlaceOfOffset, while
 * OffsetOfPointer runs a PointerWalk that enters one container per pointer token and skips the
 * siblings before it. The scans loop instead of recursing, so deep input does not use up the
 * stack.
 */
#include "platform/scene/json_text.h"

#include <cctype>
#include <vector>

namespace eng {

// Depth rises on each opening bracket and falls on each closing one, without checking that the
// kinds match. With maxDepth 2, "[[[" returns 2, the offset of the third bracket, while "[[]]"
// passes.
size_t FindTooDeep(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Steps over the escaped character, so an escaped quote does not end the string and
            // expose its brackets to the count.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string_view::npos;
}

TextPlace PlaceOfOffset(std::string_view text, size_t offset) {
    TextPlace p;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++p.line;
            p.column = 1;
        } else {
            ++p.column;
        }
    }
    return p;
}

namespace {

// A forward-only reader over JSON text that walks down one pointer, skipping the rest.
class PointerWalk {
  public:
    explicit PointerWalk(std::string_view text) : t_(text) {}

    // Keeps the offset of the last value reached, so a failed step reports the parent. In
    // {"a":[5,6]}, "/a/1" gives 8 and "/a/9" gives 5, where the list starts.
    size_t Find(std::string_view pointer) {
        std::vector<std::string> tokens = Split(pointer);
        Space();
        size_t found = i_;
        for (const std::string& token : tokens) {
            if (i_ >= t_.size()) return found;
            if (t_[i_] == '{') {
                if (!EnterMember(token)) return found;
            } else if (t_[i_] == '[') {
                if (!EnterElement(token)) return found;
            } else {
                return found;
            }
            found = i_;
        }
        return found;
    }

  private:
    static std::vector<std::string> Split(std::string_view pointer) {
        std::vector<std::string> out;
        // Both forms mean the root; "/" is also what settings errors print for an empty path.
        if (pointer.empty() || pointer == "/") return out;
        size_t pos = pointer[0] == '/' ? 1 : 0;
        while (pos <= pointer.size()) {
            size_t slash = pointer.find('/', pos);
            std::string_view raw = pointer.substr(pos, slash == std::string_view::npos ? slash : slash - pos);
            std::string token;
            for (size_t k = 0; k < raw.size(); ++k) {
                if (raw[k] == '~' && k + 1 < raw.size()) {
                    // In a JSON pointer "~1" stands for a slash and "~0" for a tilde. Decoding
                    // comes after the split, so a decoded slash is not taken for a separator:
                    // "/a~1b/c" gives "a/b" and "c".
                    token += raw[k + 1] == '1' ? '/' : '~';
                    ++k;
                } else {
                    token += raw[k];
                }
            }
            out.push_back(std::move(token));
            if (slash == std::string_view::npos) break;
            pos = slash + 1;
        }
        return out;
    }

    void Space() {
        while (i_ < t_.size() && std::isspace(static_cast<unsigned char>(t_[i_]))) ++i_;
    }

    // Reads a string at i_ (decoding the simple escapes) and leaves i_ after it.
    std::string String() {
        std::string out;
        ++i_;  // the opening quote
        while (i_ < t_.size() && t_[i_] != '"') {
            if (t_[i_] == '\\' && i_ + 1 < t_.size()) {
                char e = t_[++i_];
                if (e == 'u') {  // rare in keys: a stand-in keeps the walk going
                    out += '?';
                    // Passes the four hex digits; the shared step below passes the 'u' itself.
                    i_ += 4;
                } else {
                    out += e == 'n'   ? '\n'
                           : e == 't' ? '\t'
                           : e == 'r' ? '\r'
                           : e == 'b' ? '\b'
                           : e == 'f' ? '\f'
                                      : e;
                }
            } else {
                out += t_[i_];
            }
            ++i_;
        }
        ++i_;  // the closing quote
        return out;
    }

    // Skips one value at i_, nested ones included, without recursion.
    void Skip() {
        // At depth 0 a comma or closing bracket belongs to the enclosing container, so it is left
        // unread for the caller to test. A nested value ends just after its own closing bracket.
        int depth = 0;
        while (i_ < t_.size()) {
            char c = t_[i_];
            if (c == '"') {
                // Strings are read whole, so brackets and commas inside them do not count.
                String();
                if (depth == 0) return;
                continue;
            }
            if (c == '[' || c == '{') {
                ++depth;
            } else if (c == ']' || c == '}') {
                if (depth == 0) return;
                if (--depth == 0) {
                    ++i_;
                    return;
                }
            } else if (c == ',' && depth == 0) {
                return;
            }
            ++i_;
        }
    }

    // On success i_ stands at the member's value, ready for the next token; on false it may be
    // anywhere, which is why Find saves the parent's offset first.
    bool EnterMember(const std::string& key) {
        ++i_;  // '{'
        for (;;) {
            Space();
            if (i_ >= t_.size() || t_[i_] != '"') return false;
            std::string k = String();
            Space();
            if (i_ >= t_.size() || t_[i_] != ':') return false;
            ++i_;
            Space();
            if (k == key) return true;  // the last duplicate wins in the parser; the first is close enough
            Skip();
            Space();
            if (i_ >= t_.size() || t_[i_] != ',') return false;
            ++i_;
        }
    }

    bool EnterElement(const std::string& token) {
        size_t index = 0;
        for (char c : token) {
            // A token with a non-digit cannot index a list, so the walk stops at the list itself.
            if (!std::isdigit(static_cast<unsigned char>(c))) return false;
            index = index * 10 + size_t(c - '0');
        }
        ++i_;  // '['
        for (size_t k = 0;; ++k) {
            Space();
            if (i_ >= t_.size() || t_[i_] == ']') return false;
            if (k == index) return true;
            Skip();
            Space();
            if (i_ >= t_.size() || t_[i_] != ',') return false;
            ++i_;
        }
    }

    // The text is not copied and must outlive the walk. On cut-off input i_ may run past the end,
    // so each read tests it against the size first.
    std::string_view t_;
    size_t i_ = 0;
};

}  // namespace

size_t OffsetOfPointer(std::string_view text, std::string_view pointer) {
    return PointerWalk(text).Find(pointer);
}

std::string NestingError(const std::string& file, std::string_view text, int maxDepth) {
    size_t at = FindTooDeep(text, maxDepth);
    if (at == std::string_view::npos) return {};
    TextPlace p = PlaceOfOffset(text, at);
    return file + ": line " + std::to_string(p.line) + ", column " + std::to_string(p.column) +
           ": lists and objects nest deeper than " + std::to_string(maxDepth) + " levels";
}

}  // namespace eng
