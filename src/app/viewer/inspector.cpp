#include "app/viewer/inspector.h"

#include <string>
#include <vector>

#include <imgui.h>

#include "app/editor/scene_file_edit.h"
#include "app/host/live_scene.h"
#include "platform/base/mathx.h"
#include "platform/core/field_traits.h"
#include "platform/core/reflect.h"
#include "platform/core/world.h"

namespace app {
namespace {

// Long lists and nested values are cut short: the overlay is a glance, not an editor.
std::string Shorten(std::string text, size_t max = 160) {
    if (text.size() > max) text = text.substr(0, max - 3) + "...";
    return text;
}

}  // namespace

void Inspector::Select(eng::Entity* entity) {
    selected_ = entity ? entity->ref() : eng::EntityRef();
}

std::string Inspector::SelectedPath() const {
    const eng::Entity* e = selected_.Get();
    std::string path;
    for (; e; e = e->parent()) path = e->name() + (path.empty() ? "" : "/" + path);
    return path;
}

void Inspector::SelectPath(eng::World& world, const std::string& path) {
    Select(path.empty() ? nullptr : world.FindPath(path));
}

void Inspector::SetSceneFiles(LiveScene& live) {
    edits_.clear();
    sceneFile_.clear();
    ids_ = nullptr;
    if (!live.hasScene()) return;
    sceneFile_ = live.sceneFile();
    ids_ = &live.host().loader().ids();
}

void Inspector::Edited(eng::Component& c, const eng::FieldInfo& field) {
    for (const Edit& e : edits_)
        if (e.component.Get() == &c && e.field == field.name) return;
    edits_.push_back({c.entity().ref(), eng::Ref<eng::Component>(&c), field.name});
}

std::string Inspector::WriteEdits() {
    if (edits_.empty()) return "no edited fields to write";
    if (sceneFile_.empty() || !ids_) return "this window has no scene file to write to";
    size_t written = 0;
    std::string failed;
    for (const Edit& e : edits_) {
        eng::Entity* entity = e.entity.Get();
        eng::Component* c = e.component.Get();
        const eng::FieldInfo* f = c ? c->type().FindField(e.field) : nullptr;
        if (!entity || !f) continue;
        std::string reason;
        if (EditSceneFile(sceneFile_, *ids_, *entity, *c, f->name, f->write(static_cast<const void*>(c)),
                          reason))
            ++written;
        else if (failed.empty())
            failed = reason;
    }
    edits_.clear();
    std::string status = std::to_string(written) + (written == 1 ? " field" : " fields") + " written to " +
                         sceneFile_.filename().string();
    return failed.empty() ? status : status + "; not written: " + failed;
}

void Inspector::Tree(eng::Entity& e) {
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (e.childCount() == 0) flags |= ImGuiTreeNodeFlags_Leaf;
    if (selected_.Get() == &e) flags |= ImGuiTreeNodeFlags_Selected;
    bool dim = !e.activeInHierarchy();
    if (dim) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    bool open = ImGui::TreeNodeEx(reinterpret_cast<void*>(uintptr_t(e.slot().index) + 1), flags, "%s",
                                  e.name().c_str());
    if (dim) ImGui::PopStyleColor();
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) Select(&e);
    if (!open) return;
    for (size_t i = 0; i < e.childCount(); ++i) Tree(*e.Child(i));
    ImGui::TreePop();
}

void Inspector::Field(eng::Component& c, const eng::FieldInfo& f) {
    void* obj = static_cast<void*>(&c);
    eng::Json value = f.write(obj);
    const char* name = f.name.c_str();
    bool writable = f.read && !f.readOnly;
    eng::NullReadContext ctx;
    auto write = [&](const eng::Json& v) {
        if (!writable) return;
        f.read(obj, v, ctx);
        if (!f.property) Edited(c, f);
    };
    ImGui::PushID(name);
    // Plain kinds are edited in place; references, lists and the rest show their scene-file form.
    const std::string& kind = f.typeName;
    if (writable && kind == "a boolean" && value.is_boolean()) {
        bool b = value.get<bool>();
        if (ImGui::Checkbox(name, &b)) write(b);
    } else if (writable && kind == "an integer" && value.is_number()) {
        int i = value.get<int>();
        if (ImGui::InputInt(name, &i)) write(i);
    } else if (writable && kind == "a number" && value.is_number()) {
        float x = value.get<float>();
        if (ImGui::DragFloat(name, &x, 0.05f)) write(x);
    } else if (writable && kind == "a vector [x, y, z]" && value.is_array() && value.size() == 3) {
        float v[3] = {value[0].get<float>(), value[1].get<float>(), value[2].get<float>()};
        if (ImGui::DragFloat3(name, v, 0.05f)) write(eng::Json::array({v[0], v[1], v[2]}));
    } else if (writable && kind == "a colour [r, g, b, a]" && value.is_array() && value.size() == 4) {
        float c[4] = {value[0].get<float>(), value[1].get<float>(), value[2].get<float>(),
                      value[3].get<float>()};
        if (ImGui::ColorEdit4(name, c)) write(eng::Json::array({c[0], c[1], c[2], c[3]}));
    } else if (writable && (kind == "a string" || kind.rfind("one of", 0) == 0) && value.is_string() &&
               value.get<std::string>().size() < 255) {
        char buf[256];
        std::snprintf(buf, sizeof buf, "%s", value.get<std::string>().c_str());
        if (ImGui::InputText(name, buf, sizeof buf, ImGuiInputTextFlags_EnterReturnsTrue))
            write(std::string(buf));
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
    if (ImGui::DragFloat3("position", &p.x, 0.05f)) t.SetLocalPosition(p);
    if (ImGui::DragFloat3("rotation", &r.x, 0.5f)) t.SetLocalEulerAngles(r);
    if (ImGui::DragFloat3("scale", &s.x, 0.01f)) t.SetLocalScale(s);
    eng::Vec3 world = t.position();
    ImGui::TextDisabled("world position %.2f %.2f %.2f", world.x, world.y, world.z);
    std::vector<const eng::FieldInfo*> fields;
    int index = 0;
    for (const auto& up : e.components()) {
        eng::Component& c = *up;
        ImGui::PushID(index++);
        if (ImGui::CollapsingHeader(c.type().name.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) {
            bool enabled = c.enabled();
            if (ImGui::Checkbox("enabled", &enabled)) c.SetEnabled(enabled);
            fields.clear();
            c.type().AllFields(fields);
            for (const eng::FieldInfo* f : fields) Field(c, *f);
        }
        ImGui::PopID();
    }
}

void Inspector::Draw(eng::World& world, double fps) {
    ImGuiIO& io = ImGui::GetIO();
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x * 0.45f, io.DisplaySize.y * 0.5f),
                             ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.85f);
    if (ImGui::Begin("Hierarchy (F1)")) {
        eng::Time& time = world.time();
        ImGui::Text("%s  frame %llu  t %.2f s  %.0f fps", world.sceneName().c_str(),
                    static_cast<unsigned long long>(time.frameCount), time.time, fps);
        float scale = float(time.timeScale);
        if (ImGui::SliderFloat("time scale", &scale, 0, 2)) time.timeScale = scale;
        ImGui::Separator();
        ImGui::BeginChild("tree");
        for (eng::Entity* root : world.roots()) Tree(*root);
        ImGui::EndChild();
    }
    ImGui::End();
    eng::Entity* selected = selected_.Get();
    if (!selected) return;
    ImGui::SetNextWindowPos(ImVec2(8, io.DisplaySize.y * 0.5f + 16), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x * 0.6f, io.DisplaySize.y * 0.45f - 24),
                             ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.85f);
    bool open = true;
    if (ImGui::Begin("Inspector", &open)) Details(*selected);
    ImGui::End();
    if (!open) Select(nullptr);
}

}  // namespace app
