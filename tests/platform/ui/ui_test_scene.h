#pragma once
// A world with the engine's services and helpers to lay out widgets and feed the pointer the
// way a frame runner does.
#include <string>

#include "platform/core/world.h"
#include "platform/engine_types.h"
#include "platform/ui/ui_button.h"
#include "platform/ui/ui_canvas.h"
#include "platform/ui/ui_canvas_group.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_rect.h"
#include "platform/ui/ui_slider.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/ui_text_label.h"

namespace eng::uitest {

class UiScene {
  public:
    UiScene() {
        InstallEngineSystems(world);
        canvas = &world.Create("Canvas");
        canvas->Add<UiCanvas>();
    }

    // An object with a UiRect under parent (the canvas by default).
    Entity& Place(const std::string& name, Vec2 position, Vec2 size, Entity* parent = nullptr) {
        Entity& e = world.Create(name, parent ? parent : canvas);
        UiRect& r = e.Add<UiRect>();
        r.position = position;
        r.size = size;
        return e;
    }

    Button& AddButton(const std::string& name, Vec2 position, Vec2 size, Entity* parent = nullptr) {
        return Place(name, position, size, parent).Add<Button>();
    }

    // Screen point of a reference-pixel offset from the canvas centre (reference = screen).
    Vec2 At(Vec2 offset) const { return world.screenSize() * 0.5f + offset; }

    // One frame as the runner feeds it: pointer position and button 0.
    void Frame(Vec2 pointer, bool down) {
        world.input().BeginFrame();
        world.input().SetPointer(pointer);
        world.input().SetButton(0, down);
        world.Frame(1 / 60.f);
    }
    void Click(Vec2 pointer) {
        Frame(pointer, true);
        Frame(pointer, false);
    }

    World world;
    Entity* canvas = nullptr;
};

}  // namespace eng::uitest
