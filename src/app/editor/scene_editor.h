#pragma once
// The level editor's core, without a window: a scene file's text under edit, changed by the
// editor's operations (a field, a pose, duplicate, delete, add from a template) on objects of
// a world loaded from that same text, with undo and redo of every edit. Each edit is test-loaded
// before it is taken, so the text always loads; a save test-loads it once more and replaces the
// file whole (written beside and renamed), keeping the rest of the file's text as it was.
#include <filesystem>
#include <string>
#include <vector>

#include "app/editor/scene_file_edit.h"
#include "platform/scene/project_settings.h"

namespace app {

class Host;

// What the palette offers: a template of the scene and the kind of track piece it makes.
struct PaletteEntry {
    std::string templateName;
    std::string kind;  // "gates", "pickups", "enemies", "spawn points", "hazards", "corners", "other"
};

class SceneEditor {
  public:
    // Reads the file to edit; settings give the content folder its includes resolve against.
    bool Open(const std::filesystem::path& file, const eng::ProjectSettings& settings, std::string& error);

    const std::string& text() const { return text_; }
    const std::string& fileName() const { return display_; }  // as the loader names it
    const std::filesystem::path& file() const { return file_; }
    bool dirty() const { return text_ != saved_; }
    // Where the file comes from when a tool makes it ("" for a hand-written file).
    const std::string& generatedNote() const { return generated_; }

    // Starts host on the text as it stands (the host is Init'ed; the scene plays as it is).
    bool LoadInto(Host& host, std::string& error) const;

    // The edits. Each names an object of a world loaded from the current text by that loader;
    // false with a reason leaves the text alone. `made` is the pointer of a new entry.
    bool SetField(const eng::SceneLoader& loader, const eng::Entity& e, const eng::Component& c,
                  const std::string& field, const eng::Json& value, std::string& reason);
    bool SetPose(const eng::SceneLoader& loader, const eng::Entity& e, eng::Vec3 localPosition,
                 eng::Vec3 eulerDegrees, std::string& reason);
    bool Duplicate(const eng::SceneLoader& loader, const eng::Entity& e, std::string& made,
                   std::string& reason);
    bool Delete(const eng::SceneLoader& loader, const eng::Entity& e, std::string& reason);
    bool Add(const std::string& templateName, eng::Vec3 position, std::string& made, std::string& reason);

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    // What the last edit did and was undone or redone, for the status line.
    bool Undo(std::string& what);
    bool Redo(std::string& what);

    // Test-loads the text and writes it over the file; what was done, or why not.
    bool Save(std::string& message);

    // Templates a designer may place, from a world loaded from this text.
    std::vector<PaletteEntry> Palette(const eng::World& world, const eng::SceneLoader& loader) const;

  private:
    // Takes newText as the next state when it loads; otherwise the reason says why not.
    bool Take(std::string newText, const std::string& what, std::string& reason);

    struct State {
        std::string text;
        std::string what;
    };
    std::filesystem::path file_;
    std::string display_;
    eng::ProjectSettings settings_;
    std::string text_, saved_, onDisk_;
    std::string generated_;
    std::vector<State> undo_, redo_;
};

// The object a world loaded from the file shows for the entry at pointer, or null.
eng::Entity* EntityAt(const eng::World& world, const eng::SceneLoader& loader, const std::string& pointer);

}  // namespace app
