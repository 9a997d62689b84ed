// The diagnostic log "debug.log". The earlier build has no log at all, so
// there every report compiles away and its arguments are never evaluated.
#pragma once

#if defined(EARLY_PROFILE) && EARLY_PROFILE
#define Debugger(...) ((void)0)
#else
void Debugger(const char *text, ...) __attribute__((format(printf, 1, 2)));
#endif
