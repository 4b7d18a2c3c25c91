/*
 * Parses JSON into a tree of spans, each with its byte range in the text, and uses these ranges to
 * change single values without touching the layout around them. ParseSpans builds the tree, SpanAt
 * walks it by JSON pointer, and SetMember, InsertItem and RemoveItem splice the text at the
 * offsets they find. The spans are not updated by an edit, so the text has to be parsed again
 * before the next one. The parser follows brackets and separators itself and leaves names and
 * scalars to the JSON library.
 */
#include "app/editor/json_spans.h"

#include <cmath>
#include <cstdio>

namespace app {
namespace {

// A recursive descent over the text with one shared position, i_. When a step fails the span is
// left half filled, so it is of use only after Parse has returned true.
class SpanParser {
  public:
    explicit SpanParser(const std::string& text) : t_(text) {}
    bool Parse(Span& out) {
        if (!Value(out)) return false;
        Skip();
        // Anything but white space after the value fails the parse: `{} x` is refused.
        return i_ == t_.size();
    }

  private:
    void Skip() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\r' || t_[i_] == '\t')) ++i_;
    }
    // Finds the end of the string at i_ without moving i_; `end` is one past the closing quote.
    // The character after a backslash is skipped, so the six characters `"a\"b"` give an end of 6
    // and not 4.
    bool String(size_t& end) {
        if (i_ >= t_.size() || t_[i_] != '"') return false;
        for (size_t j = i_ + 1; j < t_.size(); ++j) {
            if (t_[j] == '\\') {
                ++j;
            } else if (t_[j] == '"') {
                end = j + 1;
                return true;
            }
        }
        return false;
    }
    bool Value(Span& out) {
        Skip();
        if (i_ >= t_.size()) return false;
        out.begin = i_;
        const char c = t_[i_];
        if (c == '{' || c == '[') {
            out.kind = c == '{' ? Span::Kind::Object : Span::Kind::Array;
            const char close = c == '{' ? '}' : ']';
            ++i_;
            Skip();
            // An empty container must be caught before the loop, which expects a value each time
            // round. For the same reason a comma before the closing bracket, as in `[1,]`, fails.
            if (i_ < t_.size() && t_[i_] == close) {
                out.end = ++i_;
                return true;
            }
            while (true) {
                Skip();
                if (out.kind == Span::Kind::Object) {
                    size_t keyEnd = 0;
                    if (!String(keyEnd)) return false;
                    // The `false` makes the library return a discarded value instead of throwing.
                    // Parsing the name decodes its escapes, while keyBegins keeps the place of the
                    // raw text.
                    eng::Json key = eng::Json::parse(t_.substr(i_, keyEnd - i_), nullptr, false);
                    if (!key.is_string()) return false;
                    out.keys.push_back(key.get<std::string>());
                    out.keyBegins.push_back(i_);
                    i_ = keyEnd;
                    Skip();
                    if (i_ >= t_.size() || t_[i_] != ':') return false;
                    ++i_;
                }
                Span v;
                if (!Value(v)) return false;
                // Pushed once for each key, so keys[i], keyBegins[i] and values[i] belong
                // together. A repeated name is kept twice, and Member finds the first.
                out.values.push_back(std::move(v));
                Skip();
                if (i_ < t_.size() && t_[i_] == ',') {
                    ++i_;
                    continue;
                }
                if (i_ < t_.size() && t_[i_] == close) {
                    out.end = ++i_;
                    return true;
                }
                return false;
            }
        }
        size_t end = i_;
        if (c == '"') {
            if (!String(end)) return false;
        } else {
            // Takes what stands before the next delimiter and lets the library judge it: `12x` is
            // cut out whole and then refused.
            while (end < t_.size() && std::string_view(",}] \n\r\t").find(t_[end]) == std::string_view::npos)
                ++end;
        }
        out.scalar = eng::Json::parse(t_.substr(i_, end - i_), nullptr, false);
        if (out.scalar.is_discarded()) return false;
        out.end = i_ = end;
        return true;
    }

    const std::string& t_;
    size_t i_ = 0;
};

}  // namespace

bool ParseSpans(const std::string& text, Span& root) {
    // Cleared first, since the parser appends to the key and value lists.
    root = Span();
    return SpanParser(text).Parse(root);
}

// Takes one step off the pointer each time round; an empty pointer gives the root itself. The
// result points into `root`, so it lasts only as long as that tree does.
const Span* SpanAt(const Span& root, std::string_view pointer) {
    const Span* at = &root;
    while (!pointer.empty()) {
        if (pointer[0] != '/') return nullptr;
        pointer.remove_prefix(1);
        const size_t slash = pointer.find('/');
        std::string step(pointer.substr(0, slash));
        // The rest keeps its leading slash, which the check at the top of the loop asks for:
        // "/a/b" gives the step "a" and leaves "/b".
        pointer = slash == std::string_view::npos ? std::string_view() : pointer.substr(slash);
        std::string key;
        for (size_t i = 0; i < step.size(); ++i) {
            // In a JSON pointer ~1 stands for a slash and ~0 for a tilde. Decoding comes after the
            // split, so "a~1b" stays one step and names the member "a/b".
            if (step[i] == '~' && i + 1 < step.size()) {
                key += step[i + 1] == '1' ? '/' : '~';
                ++i;
            } else {
                key += step[i];
            }
        }
        if (at->kind == Span::Kind::Object) {
            at = at->Member(key);
        } else if (at->kind == Span::Kind::Array) {
            // Digits only, so a sign or a letter never reaches stoul.
            if (key.empty() || key.find_first_not_of("0123456789") != std::string::npos) return nullptr;
            const size_t index = std::stoul(key);
            at = index < at->values.size() ? &at->values[index] : nullptr;
        } else {
            return nullptr;
        }
        if (!at) return nullptr;
    }
    return at;
}

std::string Quote(const std::string& s) {
    return eng::Json(s).dump();
}

// Sets key of the object span to valueText: the old value's text is replaced, or the member is
// added after the last one, on its own line when the object's members stand on their own lines.
void SetMember(std::string& text, const Span& object, const std::string& key, const std::string& valueText) {
    if (const Span* old = object.Member(key)) {
        text.replace(old->begin, old->end - old->begin, valueText);
        return;
    }
    const std::string member = Quote(key) + ": " + valueText;
    // With no member there is no separator or indent to copy, so the braces are written anew: `{
    // }` becomes `{"a": 1}`.
    if (object.keys.empty()) {
        text.replace(object.begin, object.end - object.begin, "{" + member + "}");
        return;
    }
    const size_t after = object.values.back().end;
    const size_t lastKey = object.keyBegins.back();
    const size_t lineStart = text.rfind('\n', lastKey);
    // A line break counts only when it lies inside the object; one before the opening brace
    // belongs to the text around it.
    const bool ownLines = lineStart != std::string::npos && lineStart > object.begin;
    if (ownLines) {
        const std::string indent = text.substr(lineStart + 1, lastKey - lineStart - 1);
        // The text before the last name may hold another member, as in `"b": 2, "c": 3` on one
        // line. Spaces of the same width then put the new member under "c".
        const bool blank = indent.find_first_not_of(" \t") == std::string::npos;
        text.insert(after, ",\n" + (blank ? indent : std::string(indent.size(), ' ')) + member);
    } else {
        text.insert(after, ", " + member);
    }
}

void InsertItem(std::string& text, const Span& list, size_t after, const std::string& itemText) {
    const size_t n = list.values.size();
    if (n == 0) {
        text.replace(list.begin, list.end - list.begin, "[" + itemText + "]");
        return;
    }
    if (after >= n) after = n - 1;
    // The separator the list already uses: after this item when one follows, else before it.
    std::string sep = ", ";
    if (after + 1 < n)
        sep = text.substr(list.values[after].end, list.values[after + 1].begin - list.values[after].end);
    else if (after > 0)
        sep = text.substr(list.values[after - 1].end, list.values[after].begin - list.values[after - 1].end);
    // Goes in right behind the item, so the old separator now joins the new item to the next: 9
    // after item 0 of `[1, 2]` gives `[1, 9, 2]`.
    text.insert(list.values[after].end, sep + itemText);
}

void RemoveItem(std::string& text, const Span& list, size_t index) {
    const size_t n = list.values.size();
    if (index >= n) return;
    if (n == 1) {
        text.replace(list.begin, list.end - list.begin, "[]");
    } else if (index + 1 < n) {
        // Up to the start of the next item, so the separator goes too; the last item takes the one
        // before it instead. From `[1, 2, 3]`, removing index 1 leaves `[1, 3]` and removing index
        // 2 leaves `[1, 2]`.
        text.erase(list.values[index].begin, list.values[index + 1].begin - list.values[index].begin);
    } else {
        text.erase(list.values[index - 1].end, list.values[index].end - list.values[index - 1].end);
    }
}

std::string HandWritten(const eng::Json& v) {
    if (v.is_array()) {
        std::string s = "[";
        for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + HandWritten(v[i]);
        return s + "]";
    }
    if (v.is_object()) {
        std::string s = "{";
        bool first = true;
        for (auto it = v.begin(); it != v.end(); ++it) {
            s += (first ? "" : ", ") + Quote(it.key()) + ": " + HandWritten(it.value());
            first = false;
        }
        return s + "}";
    }
    if (v.is_number_float()) {
        // Fields are single precision: seven digits say the same number without float noise.
        const double d = v.get<double>();
        // JSON has no way to write infinity or NaN.
        if (!std::isfinite(d)) return "0";
        char buf[32];
        // The float 0.1 is 0.10000000149 as a double and comes out as "0.1"; a whole 2.0 comes out
        // as "2".
        std::snprintf(buf, sizeof buf, "%.7g", d);
        return buf;
    }
    return v.dump(-1, ' ', false, eng::Json::error_handler_t::replace);
}

}  // namespace app
