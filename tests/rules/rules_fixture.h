// Helpers for the rules tests: fields laid from pictures, the field read
// back as a picture, and the invariants every frame of play must keep.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "../support/sound_stub.h"
#include "puz_base.h"

struct BaseDeleter {
    void operator()(TPuzzleBase *b) const
    {
        TPuzzleBase_Destroy(b);
    }
};
using BasePtr = std::unique_ptr<TPuzzleBase, BaseDeleter>;

// Rows top first, the last one row 0; '.' is empty, '1' to '7' a colour.
// Missing rows on top are empty. Pool entries are handed out in cell order.
// The game is at rest in STEP_NORMAL with a full rise interval, no block
// flagged for a search unless flagAll is set.
inline BasePtr MakeField(std::initializer_list<const char *> rows, int difficult = LevelEasy,
                         bool flagAll = false)
{
    std::srand(1);
    TPuzzleBase *b = TPuzzleBase_Create(difficult);
    TPuzzleBase_GameInit(b, 1);
    for (Block &blk : b->Item) {
        blk = Block{};
    }
    int color[FieldCells] = {};
    int y = static_cast<int>(rows.size()) - 1;
    for (const char *row : rows) {
        for (int x = 0; x < FieldWidth && row[x]; x++) {
            if (row[x] >= '1' && row[x] <= '9' && y >= 0 && y < FieldRows) {
                color[y * FieldWidth + x] = row[x] - '0';
            }
        }
        y--;
    }
    int next = 0;
    for (int i = 0; i < FieldCells; i++) {
        b->Field[i] = nullptr;
        if (color[i]) {
            Block *blk = &b->Item[next++];
            blk->Color = color[i];
            blk->LineCheck = flagAll ? 1 : 0;
            b->Field[i] = blk;
        }
    }
    b->GameStep = STEP_NORMAL;
    b->NextTimer = b->NextInterval;
    g_effects.clear();
    return BasePtr(b);
}

inline Block *At(TPuzzleBase *b, int x, int y)
{
    return b->Field[y * FieldWidth + x];
}

// The field as rows top first (10 of them); marked blocks show as '*'
// when showMarks is set.
inline std::vector<std::string> Picture(const TPuzzleBase *b, bool showMarks = false)
{
    std::vector<std::string> out;
    for (int y = FieldRows - 1; y >= 0; y--) {
        std::string row;
        for (int x = 0; x < FieldWidth; x++) {
            const Block *blk = b->Field[y * FieldWidth + x];
            if (!blk) {
                row += '.';
            } else if (showMarks && blk->LineBlock) {
                row += '*';
            } else {
                row += static_cast<char>('0' + blk->Color);
            }
        }
        out.push_back(row);
    }
    return out;
}

// A picture padded with empty rows on top to the full 10.
inline std::vector<std::string> Rows(std::initializer_list<const char *> rows)
{
    std::vector<std::string> out(FieldRows - rows.size(), std::string(FieldWidth, '.'));
    for (const char *r : rows) {
        out.emplace_back(r);
    }
    return out;
}

// Empty when every invariant of a game in play holds after a frame, else
// what broke. Cheap enough to run after every frame of many games.
inline std::string CheckInvariants(const TPuzzleBase *b)
{
    const auto where = [](const char *what, int i) { return std::string(what) + " at " + std::to_string(i); };
    int refs[FieldCells] = {};
    const auto lo = reinterpret_cast<std::uintptr_t>(&b->Item[0]);
    const auto hi = reinterpret_cast<std::uintptr_t>(&b->Item[FieldCells]);
    for (int i = 0; i < FieldCells; i++) {
        const Block *blk = b->Field[i];
        if (!blk) {
            if (i < FieldWidth) {
                return where("row 0 not full", i);
            }
            continue;
        }
        const auto p = reinterpret_cast<std::uintptr_t>(blk);
        if (p < lo || p >= hi || (p - lo) % sizeof(Block) != 0) {
            return where("cell points outside the pool", i);
        }
        refs[blk - b->Item]++;
        if (blk->Color < 1 || blk->Color > ColorMax) {
            return where("colour out of play", i);
        }
        if (b->GameStep == STEP_NORMAL && i >= 2 * FieldWidth && !b->Field[i - FieldWidth]) {
            return where("block left floating at rest", i);
        }
        if (blk->LineTimer < 0 || blk->LineTimer > 15 || (blk->LineTimer > 0) != (blk->LineBlock == 1) ||
            (blk->LineBlock != 0 && blk->LineBlock != 1)) {
            return where("flash state", i);
        }
        if (blk->LineTimer > 0 && b->GameStep != STEP_LINEFLASH) {
            return where("marked block outside a flash", i);
        }
        if (blk->PopupTimer < 0 || blk->PopupTimer > 4 || blk->PopupOffset != 6 * blk->PopupTimer) {
            return where("rise state", i);
        }
        if (blk->DropTimer < 0 || blk->DropTimer > 16 || blk->DropOffset != 12 * blk->DropTimer) {
            return where("fall state", i);
        }
        if (blk->DropTimer > 0 && b->GameStep != STEP_DROPWORK) {
            return where("falling block outside a fall", i);
        }
        if (blk->SwapTimer < 0 || blk->SwapTimer > 3 ||
            (blk->SwapTimer == 0) != (blk->SwapSide == SWAP_NONE)) {
            return where("swap state", i);
        }
        if (blk->SwapTimer > 0 && b->GameStep != STEP_SWAP) {
            return where("swapping block outside a swap", i);
        }
        if (blk->SwapTimer > 0 && blk->SwapTimer < 3) {
            const int dip = blk->SwapSide == SWAP_SLAVE ? SwapTable[blk->SwapTimer] : 0;
            if (blk->SwapOffsetX != 0 || blk->SwapOffsetY != dip) {
                return where("swap offset", i);
            }
        } else if (blk->SwapTimer == 0 && (blk->SwapOffsetX != 0 || blk->SwapOffsetY != 0)) {
            return where("swap offset at rest", i);
        }
    }
    for (int i = 0; i < FieldCells; i++) {
        const int want = b->Item[i].Color != 0 ? 1 : 0;
        if (refs[i] != want) {
            return where(
                refs[i] > want ? "block in more cells than it should be" : "block lost from the field", i);
        }
    }
    const Cursor &ua = b->UA;
    if (ua.X < 0 || ua.X >= FieldWidth || ua.Y < 1 || ua.Y >= FieldRows) {
        return "cursor off the play area";
    }
    if (ua.SwapTimer < 0 || ua.SwapTimer > 3 || ua.PopupTimer < 0 || ua.PopupTimer > 4 ||
        ua.PopupOffset != 6 * ua.PopupTimer) {
        return "cursor timers";
    }
    if (ua.SwapTimer == 0 && (ua.SwapOffsetX != 0 || ua.SwapOffsetY != 0)) {
        return "cursor swap offset at rest";
    }
    // A level change shortens NextInterval only from the next rise on, so the
    // running timer is held to the slowest interval of any table.
    constexpr int SlowestInterval = 2 * 240;
    if (b->NextTimer < 0 || b->NextTimer > SlowestInterval) {
        return "rise timer";
    }
    if (b->Level < 1 || b->Level > LevelMax || b->ColorNum < 3 || b->ColorNum > ColorMax) {
        return "level";
    }
    if (b->Combo < 1 || (b->Animation != 0 && b->Animation != 1) || b->GameStep < STEP_PAUSE ||
        b->GameStep > STEP_END) {
        return "step state";
    }
    return {};
}
