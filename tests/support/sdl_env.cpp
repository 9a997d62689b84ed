// Linked into every test program that touches SDL (and the tools that run
// the game headlessly): the headless drivers, whatever the caller's shell
// exports, since a desktop's driver carried into a container or an SSH
// session cannot open here; and a working folder of its own for each test
// case. ctest runs the cases of one binary side by side, and many of them
// write pictures, sound lists and logs into the working folder, so sharing
// one folder would let them trample each other.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string GtestFilterOfThisProcess()
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string arg;
    std::string filter;
    while (std::getline(in, arg, '\0')) {
        if (arg == "--gtest_list_tests") {
            return "";
        }
        if (arg.rfind("--gtest_filter=", 0) == 0) {
            filter = arg.substr(std::strlen("--gtest_filter="));
        }
    }
    return filter;
}

int RemoveEntry(const char *path, const struct stat *, int, struct FTW *)
{
    return remove(path);
}

struct HeadlessDrivers {
    HeadlessDrivers()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);

        std::string name = GtestFilterOfThisProcess();
        if (name.empty()) {
            return; // listing tests, or a run of the whole binary by hand
        }
        for (char &c : name) {
            if (!isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '_' && c != '-') {
                c = '_';
            }
        }
        if (name.size() > 200) {
            name.resize(200);
        }
        const std::string dir = "case-" + name;
        nftw(dir.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
        if (mkdir(dir.c_str(), 0755) == 0 && chdir(dir.c_str()) == 0) {
            // Tests that look for files next to the binary's folder still find them.
            setenv("BRUSHWAG_TEST_CASE_DIR", dir.c_str(), 1);
        }
    }
};
const HeadlessDrivers headless;

} // namespace
