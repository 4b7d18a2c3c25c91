#pragma once
// The window in a browser: the frame loop runs from the page's frame callback, the save folder
// (kept in the browser's IndexedDB) is written back after each save, and the page can read the
// game's state for its tests. Built only for the browser.
#include <memory>

#include "app/viewer/viewer.h"

namespace app {

// Starts the loop and hands its frames to the browser; returns at once with 0, or the status
// of a loop that could not start.
int RunInBrowser(std::unique_ptr<ViewerLoop> loop);

}  // namespace app
