// The sound service: short PCM sounds and the speaker's tones on SDL's audio device, opened at
// the first sound and closed again once it has been quiet a while.
#include <SDL.h>
#include <glob.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/internal.h"
#include "platform/platform.h"

namespace plat {

int sound_count = 0;
std::chrono::milliseconds detail::sound_close_after{3000};

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRate = 22050;     // samples a second asked for
SDL_AudioDeviceID audio = 0;     // the open device, 0 when none
int audio_rate = 0;              // its samples a second
bool no_device = false;          // none to be had: never asked for again
Clock::time_point quiet_since{}; // when what was queued last has played
std::vector<int16_t> resampled;  // a sound at the device's rate

bool Exists(const std::string &path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// Whether a sound device can be there at all: an audio driver chosen for SDL, a sound server's
// socket, or a playback device of the kernel. Without one SDL is never asked, so that nothing
// prints its failures and no thread of its own looks for devices.
bool DeviceLikely() {
    for (const char *v : {"SDL_AUDIODRIVER", "PULSE_SERVER", "PIPEWIRE_REMOTE"})
        if (const char *s = std::getenv(v); s && *s) return true;
    if (const char *run = std::getenv("XDG_RUNTIME_DIR"); run && *run)
        if (Exists(std::string(run) + "/pulse/native") || Exists(std::string(run) + "/pipewire-0"))
            return true;
    glob_t g{};
    const bool alsa = glob("/dev/snd/pcmC*D*p", 0, nullptr, &g) == 0 && g.gl_pathc > 0;
    globfree(&g);
    return alsa;
}

bool Open() {
    if (audio) return true;
    if (no_device) return false;
    if (!DeviceLikely() || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        no_device = true;
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (!audio) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        no_device = true;
        return false;
    }
    audio_rate = have.freq;
    return true;
}

void Close() {
    if (!audio) return;
    SDL_CloseAudioDevice(audio);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audio = 0;
}

// Plays the samples in place of what still plays.
void Queue(const int16_t *samples, size_t count, int rate) {
    const int16_t *data = samples;
    size_t n = count;
    if (rate != audio_rate) { // nearest sample: these are short sounds, not music
        n = (size_t)((double)count * audio_rate / rate);
        resampled.resize(n);
        for (size_t i = 0; i < n; i++)
            resampled[i] = samples[(size_t)((double)i * rate / audio_rate)];
        data = resampled.data();
    }
    SDL_ClearQueuedAudio(audio);
    SDL_QueueAudio(audio, data, (Uint32)(n * sizeof(int16_t)));
    SDL_PauseAudioDevice(audio, 0);
    quiet_since =
        Clock::now() + std::chrono::microseconds((long long)(1e6 * (double)n / audio_rate));
}

} // namespace

void PlaySound(const int16_t *samples, size_t count, int rate) {
    sound_count++;
    if (Headless() || !samples || count == 0 || rate <= 0 || !Open()) return;
    Queue(samples, count, rate);
}

void StopSound() {
    if (!audio) return;
    SDL_ClearQueuedAudio(audio);
    SDL_PauseAudioDevice(audio, 1);
    quiet_since = Clock::now();
}

bool SoundDeviceOpen() {
    return audio != 0;
}

void detail::SoundIdle() {
    if (audio && Clock::now() - quiet_since >= sound_close_after &&
        SDL_GetQueuedAudioSize(audio) == 0)
        Close();
}

void detail::AudioTone(int hz, double seconds) {
    if (hz <= 0 || seconds <= 0 || !Open()) return;
    // A square wave, as the speaker gives it, at a modest volume.
    std::vector<int16_t> wave((size_t)(seconds * audio_rate));
    const double half = audio_rate / (2.0 * hz);
    for (size_t i = 0; i < wave.size(); i++) wave[i] = ((long)(i / half) & 1) ? -3000 : 3000;
    Queue(wave.data(), wave.size(), audio_rate);
}

} // namespace plat
