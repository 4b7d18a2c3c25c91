/*
 * Draws the hierarchy window and, while something is selected, a second window with its details.
 * Tree turns a click into the selection, which is kept as an EntityRef and resolved again in each
 * Draw. Details lists the components, and Field picks a widget from a field's reflected type name,
 * passing changes back as JSON. Edits act on the live objects at once; onField and onPose are
 * called when an edit is finished.
 */
#include "app/viewer/inspector.h"

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include <imgui.h>
#include <nlohmann/json.hpp>

#include "platform/base/mathx.h"
#include "platform/core/field_traits.h"
#include "platform/core/reflect.h"
#include "platform/core/world.h"

namespace app {
namespace {

// Long lists and nested values are cut short: the overlay is a glance, not an editor.
std::string Shorten(std::string text, size_t max = 160) {
    // The dots count towards max: with 160, a text of 200 characters keeps 157 and gains three. A
    // max below 3 would wrap around.
    if (text.size() > max) text = text.substr(0, max - 3) + "...";
    return text;
}

}  // namespace

void Inspector::Select(eng::Entity* entity) {
    selected_ = entity ? entity->ref() : eng::EntityRef();
}

// Climbs from the selection to its root, putting each parent's name in front: "Gun" under "Arm"
// under "Hero" gives "Hero/Arm/Gun". No selection gives an empty path, which SelectPath turns back
// into no selection.
std::string Inspector::SelectedPath() const {
    const eng::Entity* e = selected_.Get();
    std::string path;
    for (; e; e = e->parent()) path = e->name() + (path.empty() ? "" : "/" + path);
    return path;
}

void Inspector::SelectPath(eng::World& world, const std::string& path) {
    Select(path.empty() ? nullptr : world.FindPath(path));
}

// Ignores case and searches the whole subtree: the filter "gun" keeps "Hero" if a "GunMount" lies
// anywhere below it. A match does not keep its own children, which have to match for themselves.
bool Inspector::Shown(const eng::Entity& e) const {
    if (filter.empty()) return true;
    auto lower = [](std::string s) {
        for (char& ch : s) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return s;
    };
    if (lower(e.name()).find(lower(filter)) != std::string::npos) return true;
    for (size_t i = 0; i < e.childCount(); ++i)
        if (Shown(*e.Child(i))) return true;
    return false;
}

void Inspector::Tree(eng::Entity& e) {
    if (!Shown(e)) return;
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (e.childCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
    if (selected_.Get() == &e) flags |= ImGuiTreeNodeFlags_Selected;
    bool dim = !e.activeInHierarchy();
    if (dim) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    // Forced open on each frame while a filter is set, so that matches deep in the tree are in
    // view.
    if (!filter.empty()) ImGui::SetNextItemOpen(true, ImGuiCond_Always);
    // The id comes from the slot, not the name, so siblings of the same name fold separately.
    // Adding 1 keeps slot 0 from becoming a null pointer.
    bool open = ImGui::TreeNodeEx(reinterpret_cast<void*>(uintptr_t(e.slot().index) + 1), flags, "%s",
                                  e.name().c_str());
    if (dim) ImGui::PopStyleColor();
    // Both questions are about the last item drawn, so they come before the children. A click that
    // only folds or unfolds the node leaves the selection alone.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) Select(&e);
    if (!open) return;
    for (size_t i = 0; i < e.childCount(); ++i) Tree(*e.Child(i));
    ImGui::TreePop();
}

void Inspector::Field(eng::Component& c, const eng::FieldInfo& f) {
    void* obj = static_cast<void*>(&c);
    // The names are seen from the JSON's side: write produces JSON from the field, and read stores
    // JSON into it.
    eng::Json value = f.write(obj);
    const char* name = f.name.c_str();
    bool writable = f.read && !f.readOnly;
    eng::NullReadContext ctx;
    auto write = [&](const eng::Json& v) {
        if (!writable) return;
        f.read(obj, v, ctx);
    };
    // Told once the widget lets go of a changed value, so a drag is one edit.
    auto done = [&] {
        // Properties can be changed here but are not reported.
        if (writable && !f.property && onField && ImGui::IsItemDeactivatedAfterEdit()) onField(c, f.name);
    };
    ImGui::PushID(name);
    // Plain kinds are edited in place; references, lists and the rest show their scene-file form.
    const std::string& kind = f.typeName;
    // These literals have to equal typeName exactly, and the value's JSON shape is checked as
    // well; a field that fails either test falls through to the text form below.
    if (writable && kind == "a boolean" && value.is_boolean()) {
        bool b = value.get<bool>();
        if (ImGui::Checkbox(name, &b)) write(b);
        done();
    } else if (writable && kind == "an integer" && value.is_number()) {
        int i = value.get<int>();
        if (ImGui::InputInt(name, &i)) write(i);
        done();
    } else if (writable && kind == "a number" && value.is_number()) {
        float x = value.get<float>();
        if (ImGui::DragFloat(name, &x, 0.05f)) write(x);
        done();
    } else if (writable && kind == "a vector [x, y, z]" && value.is_array() && value.size() == 3) {
        float v[3] = {value[0].get<float>(), value[1].get<float>(), value[2].get<float>()};
        if (ImGui::DragFloat3(name, v, 0.05f)) write(eng::Json::array({v[0], v[1], v[2]}));
        done();
    } else if (writable && kind == "a colour [r, g, b, a]" && value.is_array() && value.size() == 4) {
        float rgba[4] = {value[0].get<float>(), value[1].get<float>(), value[2].get<float>(),
                         value[3].get<float>()};
        if (ImGui::ColorEdit4(name, rgba)) write(eng::Json::array({rgba[0], rgba[1], rgba[2], rgba[3]}));
        done();
    } else if (writable && (kind == "a string" || kind.rfind("one of", 0) == 0) && value.is_string() &&
               value.get<std::string>().size() < 255) {
        // The size test above lets through at most 254 bytes, which fit here with their
        // terminator. Longer texts are shown as text, since editing them here would cut them.
        char buf[256];
        std::snprintf(buf, sizeof buf, "%s", value.get<std::string>().c_str());
        // Nothing is written before Enter, so half-typed text does not reach the field. The edit
        // is therefore reported right here and not through done.
        if (ImGui::InputText(name, buf, sizeof buf, ImGuiInputTextFlags_EnterReturnsTrue)) {
            write(std::string(buf));
            if (writable && !f.property && onField) onField(c, f.name);
        }
    } else {
        ImGui::TextWrapped("%s%s: %s", name, f.property ? " (property)" : "", Shorten(value.dump()).c_str());
    }
    ImGui::PopID();
}

void Inspector::Details(eng::Entity& e) {
    ImGui::Text("%s", e.name().c_str());
    const auto& layers = e.world().layerNames;
    ImGui::TextDisabled(
        "tag %s, layer %d %s%s", e.tag().c_str(), e.layer(),
        e.layer() >= 0 && size_t(e.layer()) < layers.size() ? layers[size_t(e.layer())].c_str() : "",
        e.destroyPending() ? ", being destroyed" : "");
    bool active = e.activeSelf();
    if (ImGui::Checkbox("active", &active)) e.SetActive(active);
    eng::Transform& t = e.transform();
    eng::Vec3 p = t.localPosition(), r = t.localEulerAngles(), s = t.localScale();
    // The widget edits three floats starting at x, so it relies on x, y and z lying next to each
    // other. The check for a finished edit must follow directly, because it asks about the last
    // item.
    if (ImGui::DragFloat3("position", &p.x, 0.05f)) t.SetLocalPosition(p);
    if (ImGui::IsItemDeactivatedAfterEdit() && onPose) onPose(e);
    if (ImGui::DragFloat3("rotation", &r.x, 0.5f)) t.SetLocalEulerAngles(r);
    if (ImGui::IsItemDeactivatedAfterEdit() && onPose) onPose(e);
    if (ImGui::DragFloat3("scale", &s.x, 0.01f)) t.SetLocalScale(s);
    eng::Vec3 world = t.position();
    ImGui::TextDisabled("world position %.2f %.2f %.2f", world.x, world.y, world.z);
    std::vector<const eng::FieldInfo*> fields;
    int index = 0;
    for (const auto& up : e.components()) {
        eng::Component& c = *up;
        // Numbered so that two components of the same type on one object do not share widget ids.
        ImGui::PushID(index++);
        if (ImGui::CollapsingHeader(c.type().name.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
            bool enabled = c.enabled();
            if (ImGui::Checkbox("enabled", &enabled)) c.SetEnabled(enabled);
            // The one vector serves all the components, so the previous one's fields are cleared
            // out first.
            fields.clear();
            c.type().AllFields(fields);
            for (const eng::FieldInfo* f : fields) Field(c, *f);
        }
        ImGui::PopID();
    }
}

void Inspector::Draw(eng::World& world, double fps, eng::Vec2 panelTopLeft, eng::Vec2 panelSize) {
    ImGuiIO& io = ImGui::GetIO();
    const bool inPanel = panelSize.x > 0 && panelSize.y > 0;
    // In a panel the two windows split the height 45 to 55 and are placed anew each frame: 800
    // high gives 360 for the hierarchy and 440 below it. Without one, the positions are only first
    // suggestions and the user can move the windows.
    if (inPanel) {
        ImGui::SetNextWindowPos(ImVec2(panelTopLeft.x, panelTopLeft.y), ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(panelSize.x, panelSize.y * 0.45f), ImGuiCond_Always);
    } else {
        ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x * 0.45f, io.DisplaySize.y * 0.5f),
                                 ImGuiCond_FirstUseEver);
    }
    ImGui::SetNextWindowBgAlpha(0.85f);
    if (ImGui::Begin("Hierarchy (F1)")) {
        eng::Time& time = world.time();
        ImGui::Text("%s  frame %llu  t %.2f s  %.0f fps", world.sceneName().c_str(),
                    static_cast<unsigned long long>(time.frameCount), time.time, fps);
        float scale = float(time.timeScale);
        // Written back only when the slider moves, so a scale set elsewhere, even one beyond 2, is
        // left as it is.
        if (ImGui::SliderFloat("time scale", &scale, 0, 2)) time.timeScale = scale;
        char find[128];
        std::snprintf(find, sizeof find, "%s", filter.c_str());
        if (ImGui::InputTextWithHint("##find", "find by name", find, sizeof find)) filter = find;
        ImGui::Separator();
        ImGui::BeginChild("tree");
        for (eng::Entity* root : world.roots()) Tree(*root);
        ImGui::EndChild();
    }
    // ImGui wants End after each Begin, even one that returned false for a collapsed window.
    ImGui::End();
    // Resolved after the tree is drawn, so a click there shows its details in the same frame.
    eng::Entity* selected = selected_.Get();
    if (!selected) return;
    if (inPanel) {
        ImGui::SetNextWindowPos(ImVec2(panelTopLeft.x, panelTopLeft.y + panelSize.y * 0.45f),
                                ImGuiCond_Always);
        ImGui::SetNextWindowSize(ImVec2(panelSize.x, panelSize.y * 0.55f), ImGuiCond_Always);
    } else {
        ImGui::SetNextWindowPos(ImVec2(8, io.DisplaySize.y * 0.5f + 16), ImGuiCond_FirstUseEver);
        ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x * 0.6f, io.DisplaySize.y * 0.45f - 24),
                                 ImGuiCond_FirstUseEver);
    }
    ImGui::SetNextWindowBgAlpha(0.85f);
    bool open = true;
    if (ImGui::Begin("Inspector", &open)) Details(*selected);
    ImGui::End();
    // The window's close box clears the selection, which keeps the window away until something is
    // selected again.
    if (!open) Select(nullptr);
}

}  // namespace app
