#pragma once
// The skin engine's three functions, as the loader calls them and the engine defines them: every
// argument 32 bits wide, and on 32-bit Windows the stdcall convention of the engine the program was
// made for (the names stay plain in the library's exports all the same).
#if defined(_WIN32) && defined(__i386__)
#define SKIN_CALL __stdcall
#else
#define SKIN_CALL
#endif

// The skin's bytes and their count, a password text for protected skins and three flags.
using SkinAttachRes = int SKIN_CALL(const unsigned char* data, int size, const char* password, int, int, int);
// The aero effect's settings: its intensity, then eight more values.
using SkinAdjustAero = int SKIN_CALL(int intensity, int, int, int, int, int, int, int, int);
// Switches the aero effect on (non-zero) or off.
using SkinSetAero = int SKIN_CALL(int on);
