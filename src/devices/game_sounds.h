// Interface of the sounds of live play: moves, captures, checks, game start and end, low time.
#pragma once

// The sounds of live play.
enum class GameSound { kMove, kCapture, kCheck, kStart, kEnd, kLowTime };
constexpr int kGameSounds = 6;

// Plays one sound (made here as 16-bit samples), unless sounds are turned off (play.cfg).
// Returns at once; without an audio device nothing is heard and nothing is said.
void PlayGameSound(GameSound sound);
// The samples of a sound at kSoundRate samples a second; *count gets their number.
const short *GameSoundSamples(GameSound sound, unsigned long *count);
constexpr int kSoundRate = 22050; // samples a second of the sounds
