// The fixed 16 ms logic tick with frame skipping, driven by main.
#pragma once
