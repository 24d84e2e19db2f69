// The sounds of live play, made once as 16-bit mono samples: a wooden knock for a move, a
// heavier double knock for a capture, a two-note chime for check, a rising and a falling
// three-note phrase for a game's start and end, and two short ticks when time runs low.
#include "devices/game_sounds.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "shared/play_settings.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Adds a decaying knock at sample `at`: a low tone and a burst of noise, both dying fast.
void Knock(std::vector<double> &w, size_t at, double hz, double loud, double decay_ms) {
    uint32_t noise = 0x12345678u;
    const size_t n = (size_t)(kSoundRate * decay_ms * 5 / 1000);
    if (w.size() < at + n) w.resize(at + n, 0.0);
    for (size_t i = 0; i < n; i++) {
        const double t = (double)i / kSoundRate;
        const double env = std::exp(-t * 1000.0 / decay_ms);
        noise = noise * 1664525u + 1013904223u;
        const double white = ((double)(noise >> 8) / (1 << 24)) * 2.0 - 1.0;
        w[at + i] += loud * env * (0.7 * std::sin(2 * kPi * hz * t) + 0.3 * white * env);
    }
}

// Adds a note of hz for ms at sample `at`, with a soft start and a fading end.
void Note(std::vector<double> &w, size_t at, double hz, double ms, double loud) {
    const size_t n = (size_t)(kSoundRate * ms / 1000);
    if (w.size() < at + n) w.resize(at + n, 0.0);
    const size_t attack = kSoundRate / 200; // 5 ms
    for (size_t i = 0; i < n; i++) {
        const double t = (double)i / kSoundRate;
        double env = std::exp(-3.0 * (double)i / (double)n);
        if (i < attack) env *= (double)i / (double)attack;
        w[at + i] += loud * env * (std::sin(2 * kPi * hz * t) + 0.25 * std::sin(4 * kPi * hz * t));
    }
}

size_t Ms(double ms) {
    return (size_t)(kSoundRate * ms / 1000);
}

std::vector<int16_t> Make(GameSound sound) {
    std::vector<double> w;
    switch (sound) {
    case GameSound::kMove: Knock(w, 0, 520, 0.55, 12); break;
    case GameSound::kCapture:
        Knock(w, 0, 380, 0.7, 16);
        Knock(w, Ms(70), 300, 0.6, 18);
        break;
    case GameSound::kCheck:
        Note(w, 0, 880, 130, 0.35);
        Note(w, Ms(130), 1175, 200, 0.35);
        break;
    case GameSound::kStart:
        Note(w, 0, 523, 110, 0.3);
        Note(w, Ms(110), 659, 110, 0.3);
        Note(w, Ms(220), 784, 220, 0.3);
        break;
    case GameSound::kEnd:
        Note(w, 0, 784, 150, 0.3);
        Note(w, Ms(150), 659, 150, 0.3);
        Note(w, Ms(300), 523, 320, 0.3);
        break;
    case GameSound::kLowTime:
        Note(w, 0, 1500, 60, 0.3);
        Note(w, Ms(180), 1500, 60, 0.3);
        break;
    }
    std::vector<int16_t> out(w.size());
    for (size_t i = 0; i < w.size(); i++) {
        double v = w[i];
        if (v > 1) v = 1;
        if (v < -1) v = -1;
        out[i] = (int16_t)std::lround(v * 20000);
    }
    return out;
}

} // namespace

const short *GameSoundSamples(GameSound sound, unsigned long *count) {
    static std::vector<int16_t> made[kGameSounds];
    std::vector<int16_t> &s = made[(int)sound];
    if (s.empty()) s = Make(sound);
    if (count) *count = (unsigned long)s.size();
    return s.data();
}

void PlayGameSound(GameSound sound) {
    if (!play_settings.sound) return;
    unsigned long n = 0;
    const short *samples = GameSoundSamples(sound, &n);
    plat::PlaySound(samples, n, kSoundRate);
}
