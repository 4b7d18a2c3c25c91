#pragma once
// The view's level editor on top of the editor's core: select by a click in the scene or in the
// hierarchy, move on a ground handle (0.25 snapping, finer with Shift, track pieces kept within
// their straight's steering band), turn by 15 or 90 degrees, duplicate, delete, add from the
// palette, undo and redo, save; a free camera. Editing happens while the run is paused; each
// edit reloads the scene from the edited text back at the same frame.
#include <SDL.h>

#include <optional>
#include <string>

#include "app/editor/scene_editor.h"
#include "app/screen/screen_fit.h"
#include "app/viewer/free_camera.h"
#include "platform/core/projection.h"

namespace app {

class LiveScene;
class Inspector;

class EditView {
  public:
    EditView(LiveScene& live, Inspector& inspector);

    // Opens the editor on the live scene's file; false (with the reason in status) when the scene
    // has no file of its own to edit.
    bool Attach();
    bool attached() const { return attached_; }
    // The file changed on disk: the editor reads it again unless it holds unsaved edits.
    void FileChanged();

    // A key press; true when the editor took it.
    bool Key(const SDL_KeyboardEvent& key);
    // A mouse event over the game (pixels of the game's screen, y up); true when taken.
    bool Mouse(const SDL_Event& e, eng::Vec2 gamePixel, eng::Vec2 screen);
    // The handle, the palette and the editor's lines (inside an ImGui frame).
    void Draw(const GameViewport& view, eng::Vec2 drawable, eng::Vec2 display);

    // The camera the scene is drawn and picked through this frame.
    std::optional<eng::CameraPose> freePose() const;

    std::string status;
    FreeCamera camera;

  private:
    bool Pose(eng::CameraPose& pose, eng::Lens& lens) const;
    // Reloads the scene from the editor's text and selects the entry at pointer ("" keeps the
    // selection's entry).
    void Reloaded(const std::string& select);
    void Turn(float degrees);
    void JumpAlongTrack(float metres);
    // Moves e's world position to at, snapped and kept on its band; returns the local position.
    eng::Vec3 DragTo(eng::Entity& e, eng::Vec3 at, bool fine);

    LiveScene& live_;
    Inspector& inspector_;
    SceneEditor editor_;
    bool attached_ = false;
    bool dragging_ = false;
    bool orbiting_ = false, panning_ = false;
    eng::Vec3 grab_{0};  // the object's place less the ground point it was grabbed at
    float dragHeight_ = 0;
    float along_ = 0;       // where the last jump along the track left the camera
    std::string selected_;  // the selection's entry pointer
};

}  // namespace app
