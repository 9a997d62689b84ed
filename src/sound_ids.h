// Sound numbers, named after what each plays. The generator (tools/gen)
// reads them from here to number the sound list "snd.lst" and its files.
// Plain numbers: the rules include this too.
#pragma once

// Effects (SoundSE).
constexpr int SeLogoLanding = 1; // a thump and a chime: the title logo lands
constexpr int SeArpeggio = 2;    // a rising arpeggio: a start, a level up, leaving the config screen
constexpr int SeLaidOut = 3;     // a whoosh and three pops: the blocks of a new game drop in
constexpr int SeDing = 5;        // two bells: lines found
constexpr int SePip = 6;         // a short bright pip: erase flash, logo bounce, config toggle
constexpr int SeGameOver = 7;    // a sad falling figure
constexpr int SeRiseWarning = 8; // two quick beeps: a row is about to rise

// Music tracks (SoundMusic, SoundMusicOneshot).
constexpr int MusicGameOver = 1; // played once
constexpr int MusicTitle = 2;    // loops
constexpr int MusicPlay = 3;     // loops
