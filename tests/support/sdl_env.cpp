// Linked into every test that touches SDL: headless drivers unless the
// caller (a real-window run under Xvfb) has chosen others.
#include <cstdlib>

namespace {
struct HeadlessDrivers {
    HeadlessDrivers()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
};
const HeadlessDrivers headless;
}  // namespace
