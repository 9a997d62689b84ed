// The diagnostic log "debug.log": every failure report of the game ends here.
// The file is opened and closed per message so that nothing is lost when the
// game dies right after a report.
#include "debug.h"

#include <cstdarg>
#include <cstdio>

#include "common.h"

void Debugger(const char *text, ...)
{
    FILE *fp = std::fopen("debug.log", "a");
    if (!fp) {
        std::fputs("Debugger failed: Cannot open debug.log\n", stdout);
        return;
    }
    // The file is created even while logging is off; only the text is held back.
    if (sys_debug == 1) {
        va_list args;
        va_start(args, text);
        // The analyser loses track of va_start here; args is started just above.
        std::vfprintf(fp, text, args); // NOLINT(clang-analyzer-valist.Uninitialized)
        va_end(args);
    }
    std::fclose(fp);
}
