// The program-wide settings. They are fixed at build time; the one way in
// from outside is the log switch, so a player can send us a debug.log.
#include "common.h"

#include <cstdlib>
#include <cstring>

int sys_debug = 0;
int sys_fullscreen = 0;
int sys_scale = 0;
int sys_sound = 1;
int sys_bgm_volume = 0;
int sys_se_volume = 0;

void SettingsFromEnvironment()
{
    // Only the exact text "1": "yes", "01" or an empty value leave the log off.
    const char *value = std::getenv("BRUSHWAG_DEBUG");
    if (value && std::strcmp(value, "1") == 0) {
        sys_debug = 1;
    }
}
