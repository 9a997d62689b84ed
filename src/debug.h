// The diagnostic log "debug.log". The earlier build has no log at all, so
// there every report compiles away and its arguments are never evaluated.
#pragma once

//
// DebugReason says on standard error why a data file failed to load
// ("brushwag: gfx/title_320.png: picture data cut short at byte 4096"),
// beside the log's one line, whatever `sys_debug` is: the log keeps only its
// own lines, and the reason is what a player or modder acts on. The earlier
// build says nothing of its failures, reasons included.
#if defined(EARLY_PROFILE) && EARLY_PROFILE
#define Debugger(...) ((void)0)
#define DebugReason(file, reason) ((void)0)
#else
void Debugger(const char *text, ...) __attribute__((format(printf, 1, 2)));
void DebugReason(const char *file, const char *reason); // nothing for an empty reason
#endif
