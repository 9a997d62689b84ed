// One random number generator for both C libraries, linked into the test
// builds that compare a browser run with a native run: the two libraries
// deal other numbers for the same seed, and the game keeps calling rand and
// srand. (No <cstdlib> here: its declarations differ between the two.)

namespace {

unsigned long long State = 1;

} // namespace

extern "C" void srand(unsigned seed)
{
    State = seed;
}

extern "C" int rand()
{
    State = State * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<int>((State >> 33) & 0x7fffffffULL);
}
