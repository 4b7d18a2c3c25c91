#include "app/editor/scene_file_edit.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/base/file_read.h"
#include "platform/core/component.h"
#include "platform/core/entity.h"

namespace app {
namespace {

namespace fs = std::filesystem;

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

class SpanParser {
  public:
    explicit SpanParser(const std::string& text) : t_(text) {}
    bool Parse(Span& out) {
        if (!Value(out)) return false;
        Skip();
        return i_ == t_.size();
    }

  private:
    void Skip() {
        while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\n' || t_[i_] == '\r' || t_[i_] == '\t')) ++i_;
    }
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
            if (i_ < t_.size() && t_[i_] == close) {
                out.end = ++i_;
                return true;
            }
            while (true) {
                Skip();
                if (out.kind == Span::Kind::Object) {
                    size_t keyEnd = 0;
                    if (!String(keyEnd)) return false;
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
    if (object.keys.empty()) {
        text.replace(object.begin, object.end - object.begin, "{" + member + "}");
        return;
    }
    const size_t after = object.values.back().end;
    const size_t lastKey = object.keyBegins.back();
    const size_t lineStart = text.rfind('\n', lastKey);
    const bool ownLines = lineStart != std::string::npos && lineStart > object.begin;
    if (ownLines) {
        const std::string indent = text.substr(lineStart + 1, lastKey - lineStart - 1);
        const bool blank = indent.find_first_not_of(" \t") == std::string::npos;
        text.insert(after, ",\n" + (blank ? indent : std::string(indent.size(), ' ')) + member);
    } else {
        text.insert(after, ", " + member);
    }
}

// The object with that id anywhere in the objects tree.
const Span* FindId(const Span& objects, const std::string& id) {
    for (const Span& o : objects.values) {
        if (o.kind != Span::Kind::Object) continue;
        if (o.Text("id") == id) return &o;
        if (const Span* children = o.Member("children"))
            if (const Span* found = FindId(*children, id)) return found;
    }
    return nullptr;
}

const Span* ChildNamed(const Span& object, const std::string& name) {
    const Span* children = object.Member("children");
    if (!children || children->kind != Span::Kind::Array) return nullptr;
    for (const Span& c : children->values)
        if (c.kind == Span::Kind::Object && c.Text("name") == name) return &c;
    return nullptr;
}

}  // namespace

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
        if (!std::isfinite(d)) return "0";
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.7g", d);
        return buf;
    }
    return v.dump(-1, ' ', false, eng::Json::error_handler_t::replace);
}

bool EditSceneText(std::string& text, const std::map<std::string, eng::EntityRef>& ids,
                   const eng::Entity& entity, const eng::Component& component, const std::string& field,
                   const eng::Json& value, std::string& reason) {
    Span root;
    if (!SpanParser(text).Parse(root) || root.kind != Span::Kind::Object) {
        reason = "the scene file is not valid JSON as it stands";
        return false;
    }
    const Span* objects = root.Member("objects");
    if (!objects || objects->kind != Span::Kind::Array) {
        reason = "the scene file has no objects";
        return false;
    }
    std::vector<const eng::Entity*> chain;
    for (const eng::Entity* e = &entity; e; e = e->parent()) chain.insert(chain.begin(), e);
    // The deepest object of the chain with an id of the file, else the root by its name.
    const Span* node = nullptr;
    size_t at = 0;
    for (size_t i = 0; i < chain.size(); ++i)
        for (const auto& [id, ref] : ids)
            if (ref.Get() == chain[i])
                if (const Span* found = FindId(*objects, id)) {
                    node = found;
                    at = i;
                }
    if (!node) {
        for (const Span& o : objects->values)
            if (o.kind == Span::Kind::Object && o.Text("name") == chain[0]->name()) {
                node = &o;
                break;
            }
        at = 0;
    }
    if (!node) {
        reason = "'" + entity.name() + "' is not an object of the scene file";
        return false;
    }
    // Down the file's own children; inside a template's copy the rest is an override path.
    const Span* copy = nullptr;
    std::string path;
    for (size_t i = at + 1; i < chain.size(); ++i) {
        if (!copy)
            if (const Span* child = ChildNamed(*node, chain[i]->name())) {
                node = child;
                continue;
            }
        if (!copy) {
            if (!node->Member("template")) {
                reason = "'" + entity.name() + "' was made while the scene ran, not by the scene file";
                return false;
            }
            copy = node;
        }
        path += (path.empty() ? "" : "/") + chain[i]->name();
    }
    const std::string type = component.type().name;
    if (!copy) {
        // The object's own entry for this component: the same place among those of its type.
        size_t nth = 0;
        for (const auto& c : entity.components()) {
            if (c.get() == &component) break;
            if (c->type().name == type) ++nth;
        }
        if (const Span* list = node->Member("components"); list && list->kind == Span::Kind::Array)
            for (const Span& c : list->values)
                if (c.kind == Span::Kind::Object && c.Text("type") == type && nth-- == 0) {
                    SetMember(text, c, field, HandWritten(value));
                    return true;
                }
        if (!node->Member("template")) {
            reason = "the scene file gives '" + entity.name() + "' no " + type + " component";
            return false;
        }
        copy = node;
    }
    const std::string key = (path.empty() ? "" : path + "/") + type + "." + field;
    if (const Span* override = copy->Member("override"); override && override->kind == Span::Kind::Object)
        SetMember(text, *override, key, HandWritten(value));
    else
        SetMember(text, *copy, "override", "{" + Quote(key) + ": " + HandWritten(value) + "}");
    return true;
}

bool EditSceneFile(const fs::path& file, const std::map<std::string, eng::EntityRef>& ids,
                   const eng::Entity& entity, const eng::Component& component, const std::string& field,
                   const eng::Json& value, std::string& reason) {
    std::string text, why;
    if (!eng::ReadRegularFile(file, eng::kMaxSceneBytes, text, why)) {
        reason = file.string() + ": cannot read the file: " + why;
        return false;
    }
    if (!EditSceneText(text, ids, entity, component, field, value, reason)) {
        reason = file.string() + ": " + reason;
        return false;
    }
    // Written beside and moved over, so a failed write leaves the file as it was.
    const fs::path temp = file.string() + ".writing";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.flush()) {
            reason = temp.string() + ": cannot write the file";
            std::error_code ec;
            fs::remove(temp, ec);
            return false;
        }
    }
    std::error_code ec;
    fs::rename(temp, file, ec);
    if (ec) {
        reason = file.string() + ": " + ec.message();
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace app
