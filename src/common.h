// Program-wide settings. They are compiled in; only the log switch may be
// turned on from the environment, for diagnosing a player's machine.
#pragma once

extern int sys_debug;
extern int sys_fullscreen;
extern int sys_scale;
extern int sys_sound;
extern int sys_bgm_volume;
extern int sys_se_volume;

// Sets sys_debug to 1 when BRUSHWAG_DEBUG is exactly "1"; nothing else changes.
void SettingsFromEnvironment();
