#pragma once
// A scene file's JSON as spans of its text, so that an edit changes only the bytes it must and
// the rest keeps its layout: where each value stands, members and items, and small edits
// (set a member, insert or remove a list item) written in the file's own style.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/reflect.h"

namespace app {

// A JSON value of the text and where it stands: [begin, end) in bytes.
struct Span {
    enum class Kind { Object, Array, Scalar } kind = Kind::Scalar;
    size_t begin = 0, end = 0;
    std::vector<std::string> keys;  // objects: member names, decoded
    std::vector<size_t> keyBegins;  // objects: where each member's name starts
    std::vector<Span> values;       // objects: member values; arrays: items
    eng::Json scalar;               // scalars: the value

    const Span* Member(const std::string& key) const {
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] == key) return &values[i];
        return nullptr;
    }
    std::string Text(const std::string& key) const {
        const Span* m = Member(key);
        return m && m->scalar.is_string() ? m->scalar.get<std::string>() : std::string();
    }
};

// Parses the whole text into root; false when it is not one JSON value.
bool ParseSpans(const std::string& text, Span& root);

// The span a JSON pointer names ("/objects/3/children/0"), or null.
const Span* SpanAt(const Span& root, std::string_view pointer);

// A string as JSON text.
std::string Quote(const std::string& s);

// The text of a value in the scene files' hand-written spacing: [1, 2, 3], {"a": 1}.
std::string HandWritten(const eng::Json& value);

// Sets key of the object span to valueText: the old value's text is replaced, or the member is
// added after the last one, on its own line when the object's members stand on their own lines.
void SetMember(std::string& text, const Span& object, const std::string& key, const std::string& valueText);

// Inserts itemText into the list after its item `after` (npos: at the end), separated as the
// list's items already are.
void InsertItem(std::string& text, const Span& list, size_t after, const std::string& itemText);

// Removes item `index` of the list with the separator that joined it to its neighbour.
void RemoveItem(std::string& text, const Span& list, size_t index);

}  // namespace app
