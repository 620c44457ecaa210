/*
 * Plays clips through OpenAL on a system, silent or loopback output. Opening has two halves:
 * OpenAl opens the device and context and only collects messages, so it can run on a worker
 * thread; Finish logs them and builds the DeviceState for the caller. Each voice is a slot with
 * one main source, acquired at its first Play, and a list of one-shots, all drawn from a shared
 * pool, while buffers are cached by clip id. Update has to be called regularly: it moves the
 * silent clock, returns finished one-shots to the pool and deletes buffers whose clips are gone.
 */
#include "platform/audio/AudioDevice.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioLog.h"
#include "platform/audio/detail/DeviceState.h"
#include "platform/audio/detail/QuietLibraries.h"

namespace ringfall::platform {

namespace detail {

namespace {
// Far more than the game ever sounds at once; bounds a runaway of one-shots.
constexpr std::size_t SourceLimit = 128;

// Gives null for a function the library lacks, so the result needs a test before it is called. A
// null device asks for functions that belong to no particular device.
template <typename Fn>
Fn AlcFunction(ALCdevice* device, const char* name) {
  return reinterpret_cast<Fn>(alcGetProcAddress(device, name));
}

// Paused counts as active, so a paused one-shot is not recycled. The state starts as stopped, so a
// query that fails reads as inactive.
bool IsActive(ALuint source) {
  ALint state = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING || state == AL_PAUSED;
}

// OpenAL refuses a negative gain and would keep the previous one, so the value is brought into
// range first.
float ClampGain(float g) { return std::clamp(g, 0.f, 1.f); }
}  // namespace

// Tears down in dependency order: sources are stopped and detached first, because a buffer still
// attached to a source cannot be deleted, then buffers, context and device.
DeviceState::~DeviceState() {
  if (context) {
    MakeCurrent();
    for (VoiceSlot& s : slots) {
      // Adding the sources in use to the free pool gives one list of all sources, each in it once,
      // since a source is either in the pool or owned by a slot.
      if (s.main) freeSources.push_back(s.main);
      for (OneShot& o : s.oneShots) freeSources.push_back(o.source);
    }
    for (ALuint source : freeSources) {
      alSourceStop(source);
      alSourcei(source, AL_BUFFER, 0);
      alDeleteSources(1, &source);
    }
    for (auto& [id, cached] : buffers) alDeleteBuffers(1, &cached.buffer);
    // A context must not be current when it is destroyed.
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
  }
  if (device) alcCloseDevice(device);
}

// OpenAL calls act on whichever context is current, so operations select this device's context
// before touching sources or buffers. Testing first avoids a needless switch.
void DeviceState::MakeCurrent() const {
  if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
}

// Voices refer to their slot by index, so slots are never removed from the list; a freed index is
// handed out again before the list grows.
std::uint32_t DeviceState::NewSlot() {
  std::uint32_t slot;
  if (!freeSlots.empty()) {
    slot = freeSlots.back();
    freeSlots.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(slots.size());
    slots.emplace_back();
  }
  slots[slot] = VoiceSlot{};
  slots[slot].used = true;
  return slot;
}

// The sources go back to the pool before the slot is cleared; the other way round their names
// would be lost and the pool would shrink for good.
void DeviceState::FreeSlot(std::uint32_t slot) {
  MakeCurrent();
  VoiceSlot& s = slots[slot];
  if (s.main) ReleaseSource(s.main);
  for (OneShot& o : s.oneShots) ReleaseSource(o.source);
  s = VoiceSlot{};
  freeSlots.push_back(slot);
}

// Tries the pool, then a new source while under the limit, then the oldest one-shot. Returns 0,
// which is not a valid source name, when all three fail; the caller then drops the sound.
ALuint DeviceState::AcquireSource() {
  ALuint source = 0;
  if (!freeSources.empty()) {
    source = freeSources.back();
    freeSources.pop_back();
  } else if (sourceCount < maxSources) {
    // Clears any earlier error, so that the check below speaks only of alGenSources.
    alGetError();
    alGenSources(1, &source);
    if (alGetError() == AL_NO_ERROR) {
      ++sourceCount;
      // Sounds are not placed in space: every source plays at the listener.
      alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(source, AL_POSITION, 0.f, 0.f, 0.f);
    } else {
      // Lowering the limit stops further attempts: if the 33rd source fails, the limit becomes 32
      // and later calls go straight to stealing.
      maxSources = sourceCount;  // the device has fewer sources than it reported
      source = 0;
    }
  }
  if (!source) source = StealOldestOneShot();
  // Warns once per device, not for every dropped sound.
  if (!source && !warnedNoSource) {
    warnedNoSource = true;
    AudioLog(AudioLogLevel::Warning, "all sound sources are busy; a sound was dropped");
  }
  return source;
}

// Order numbers rise with every one-shot started, so the lowest is the oldest: of 7, 3 and 9, the
// one with 3 goes. Main sources are never taken, so the result is 0 when no one-shot exists.
ALuint DeviceState::StealOldestOneShot() {
  VoiceSlot* owner = nullptr;
  std::size_t index = 0;
  std::uint64_t oldest = std::numeric_limits<std::uint64_t>::max();
  for (VoiceSlot& s : slots)
    for (std::size_t i = 0; i < s.oneShots.size(); ++i)
      if (s.oneShots[i].order < oldest) {
        oldest = s.oneShots[i].order;
        owner = &s;
        index = i;
      }
  if (!owner) return 0;
  ALuint source = owner->oneShots[index].source;
  // The source passes straight to the caller without entering the pool. It keeps its old pitch and
  // gain, so the caller has to set both.
  owner->oneShots.erase(owner->oneShots.begin() + static_cast<std::ptrdiff_t>(index));
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, 0);
  return source;
}

// Puts the defaults back so the next user inherits nothing, and detaches the buffer so that it can
// be deleted. An entry in silentPlays may stay behind; the next silent advance drops it because
// the source no longer plays.
void DeviceState::ReleaseSource(ALuint source) {
  alSourceStop(source);
  alSourcei(source, AL_BUFFER, 0);
  alSourcei(source, AL_LOOPING, AL_FALSE);
  alSourcef(source, AL_PITCH, 1.f);
  alSourcef(source, AL_GAIN, 1.f);
  freeSources.push_back(source);
}

// Uploads a clip at its first use and answers from the cache afterwards. Returns 0 after logging
// when that fails; failures are not cached, so the next play tries again.
ALuint DeviceState::BufferFor(const std::shared_ptr<const AudioClip>& clip) {
  if (auto it = buffers.find(clip->Id()); it != buffers.end()) return it->second.buffer;

  const bool stereo = clip->Channels() == 2;
  // Float samples go up unchanged only when the library takes them; otherwise they are converted
  // to 16 bits below.
  const bool asFloat = clip->Format() == SampleFormat::Float32 && floatBuffers;
  std::vector<std::int16_t> converted;
  const void* data = nullptr;
  std::size_t bytes = 0;
  ALenum format;
  if (clip->Format() == SampleFormat::Int16) {
    data = clip->Int16Samples().data();
    bytes = clip->Int16Samples().size_bytes();
    format = stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  } else if (asFloat) {
    data = clip->FloatSamples().data();
    bytes = clip->FloatSamples().size_bytes();
    format = stereo ? AL_FORMAT_STEREO_FLOAT32 : AL_FORMAT_MONO_FLOAT32;
  } else {
    // Samples beyond full scale are clamped, as they would overflow 16 bits. For example 1 becomes
    // 32767, -1 becomes -32767, and 0.5 gives 16383.5, rounded to 16384.
    for (float s : clip->FloatSamples())
      converted.push_back(static_cast<std::int16_t>(std::lround(std::clamp(s, -1.f, 1.f) * 32767.f)));
    data = converted.data();
    bytes = converted.size() * sizeof(std::int16_t);
    format = stereo ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  }
  // alBufferData takes the size as a signed ALsizei, so a larger count would not survive the cast.
  if (bytes > static_cast<std::size_t>(std::numeric_limits<ALsizei>::max())) {
    AudioLog(AudioLogLevel::Error, "audio clip \"" + clip->Name() + "\" is too long to play");
    return 0;
  }

  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  if (alGetError() != AL_NO_ERROR) {
    AudioLog(AudioLogLevel::Error, "no sound buffer left for audio clip \"" + clip->Name() + "\"");
    return 0;
  }
  // OpenAL copies the samples during this call, so the converted vector may go out of scope
  // afterwards.
  alBufferData(buffer, format, data, static_cast<ALsizei>(bytes), clip->SampleRate());
  if (ALenum err = alGetError(); err != AL_NO_ERROR) {
    // The name was already generated and would leak if the failed upload left it behind.
    alDeleteBuffers(1, &buffer);
    AudioLog(AudioLogLevel::Error,
             "audio clip \"" + clip->Name() + "\" could not be uploaded (OpenAL error " + std::to_string(err) + ")");
    return 0;
  }
  // The cache does not keep the clip alive; FreeUnusedBuffers deletes the buffer once the clip has
  // expired.
  buffers.emplace(clip->Id(), CachedBuffer{clip, buffer});
  return buffer;
}

// Only detaches the old clip from the main source; the next Play attaches the new one. One-shots
// already sounding carry on.
void DeviceState::SetClip(std::uint32_t slot) {
  MakeCurrent();
  VoiceSlot& s = slots[slot];
  if (!s.main) return;
  // OpenAL refuses to change the buffer of a playing or paused source, so the stop comes first.
  alSourceStop(s.main);
  alSourcei(s.main, AL_BUFFER, 0);
  s.attached.reset();
}

void DeviceState::Apply(std::uint32_t slot, float pitch, float volume) {
  MakeCurrent();
  VoiceSlot& s = slots[slot];
  if (s.main) {
    alSourcef(s.main, AL_PITCH, pitch);
    alSourcef(s.main, AL_GAIN, ClampGain(volume));
  }
  // Each one-shot keeps its own scale, so a volume change preserves their balance: volume 0.5 with
  // scale 0.5 gives gain 0.25. The product is clamped, not the factors.
  for (OneShot& o : s.oneShots) {
    alSourcef(o.source, AL_PITCH, pitch);
    alSourcef(o.source, AL_GAIN, ClampGain(volume * o.volumeScale));
  }
}

void DeviceState::SetLoop(std::uint32_t slot, bool loop) {
  MakeCurrent();
  // One-shots do not loop. Without a main source there is nothing to set, as Play is given the
  // loop flag itself.
  if (ALuint main = slots[slot].main) alSourcei(main, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void DeviceState::Play(std::uint32_t slot, const std::shared_ptr<const AudioClip>& clip, float pitch, float volume,
                       bool loop) {
  MakeCurrent();
  // The buffer is fetched before a source is acquired and before anything is stopped, so an
  // unplayable clip costs no source and leaves the current sound running.
  ALuint buffer = BufferFor(clip);
  if (!buffer) return;
  // Acquiring may steal a one-shot of this very voice, so the slot is looked up after.
  if (!slots[slot].main) {
    ALuint source = AcquireSource();
    if (!source) return;
    slots[slot].main = source;
  }
  VoiceSlot& s = slots[slot];
  alSourceStop(s.main);
  // Replaying the same clip skips the attach. Its buffer is still the cached one, because the slot
  // holds the clip and so keeps the buffer from being deleted.
  if (s.attached != clip) {
    alSourcei(s.main, AL_BUFFER, static_cast<ALint>(buffer));
    s.attached = clip;
  }
  alSourcei(s.main, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  alSourcef(s.main, AL_PITCH, pitch);
  alSourcef(s.main, AL_GAIN, ClampGain(volume));
  alSourceRewind(s.main);
  alSourcePlay(s.main);
  StartSilentPlay(s.main, *clip);
}

// The main source stays with the slot, clip attached, ready for another Play; the one-shots are
// over for good and give their sources back.
void DeviceState::Stop(std::uint32_t slot) {
  MakeCurrent();
  VoiceSlot& s = slots[slot];
  if (s.main) alSourceStop(s.main);
  for (OneShot& o : s.oneShots) ReleaseSource(o.source);
  s.oneShots.clear();
}

// Every call gets a source of its own, so one-shots of a voice overlap each other and its main
// sound.
void DeviceState::PlayOneShot(std::uint32_t slot, const std::shared_ptr<const AudioClip>& clip, float pitch,
                              float volume, float volumeScale) {
  MakeCurrent();
  ALuint buffer = BufferFor(clip);
  if (!buffer) return;
  ALuint source = AcquireSource();
  if (!source) return;
  // Every property is set, since a stolen source still carries the values of its last sound.
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcei(source, AL_LOOPING, AL_FALSE);
  alSourcef(source, AL_PITCH, pitch);
  alSourcef(source, AL_GAIN, ClampGain(volume * volumeScale));
  alSourcePlay(source);
  StartSilentPlay(source, *clip);
  // The record is added last, because acquiring may have erased an entry from this very list. It
  // holds the clip, which keeps the buffer alive while it sounds.
  slots[slot].oneShots.push_back(OneShot{source, clip, volumeScale, nextOrder++});
}

bool DeviceState::IsPlaying(std::uint32_t slot) const {
  MakeCurrent();
  const VoiceSlot& s = slots[slot];
  if (s.main && IsActive(s.main)) return true;
  return std::any_of(s.oneShots.begin(), s.oneShots.end(), [](const OneShot& o) { return IsActive(o.source); });
}

void DeviceState::RecycleFinishedOneShots() {
  for (VoiceSlot& s : slots) {
    // A partition leaves the finished records intact at the end, where their sources can still be
    // read; remove_if would leave unspecified values there.
    auto finished = std::stable_partition(s.oneShots.begin(), s.oneShots.end(),
                                          [](const OneShot& o) { return IsActive(o.source); });
    for (auto it = finished; it != s.oneShots.end(); ++it) ReleaseSource(it->source);
    s.oneShots.erase(finished, s.oneShots.end());
  }
}

void DeviceState::FreeUnusedBuffers() {
  // Every source that has a buffer attached also holds its clip, so a clip
  // nobody holds any more has no source playing it.
  for (auto it = buffers.begin(); it != buffers.end();) {
    if (it->second.clip.expired()) {
      alDeleteBuffers(1, &it->second.buffer);
      it = buffers.erase(it);
    } else {
      ++it;
    }
  }
}

// `out` must have room for frames times channels floats: 100 stereo frames fill 200. While paused
// it gets silence and no position moves.
void DeviceState::RenderInto(float* out, int frames) {
  if (paused) {
    std::fill(out, out + static_cast<std::ptrdiff_t>(frames) * channels, 0.f);
    return;
  }
  // A loopback device's clock is driven by the rendering itself, so no positions need restoring.
  if (output != AudioOutput::Silent) {
    renderSamples(device, out, frames);
    return;
  }
  // A silent device's sources stand at the start of their clips as far as OpenAL
  // knows: put them where they are, mix, and keep the clock from there.
  for (auto& [source, play] : silentPlays) alSourcef(source, AL_SEC_OFFSET, static_cast<float>(play.position));
  renderSamples(device, out, frames);
  for (auto it = silentPlays.begin(); it != silentPlays.end();) {
    // The sound ended during this mix, so its clock is dropped.
    if (!IsActive(it->first)) {
      it = silentPlays.erase(it);
      continue;
    }
    ALfloat offset = 0.f;
    alGetSourcef(it->first, AL_SEC_OFFSET, &offset);
    it->second.position = offset;
    ++it;
  }
}

void DeviceState::StartSilentPlay(ALuint source, const AudioClip& clip) {
  // Assigning replaces an entry left over from an earlier sound on the same source, so the clock
  // starts again at 0.
  if (output == AudioOutput::Silent) silentPlays[source] = SilentPlay{0.0, static_cast<double>(clip.Length())};
}

// Nothing renders a silent device regularly, so its sounds would never end by themselves. This
// keeps a position for each source and stops the source when its clip has run out.
void DeviceState::AdvanceSilentPlays(double seconds) {
  for (auto it = silentPlays.begin(); it != silentPlays.end();) {
    const ALuint source = it->first;
    SilentPlay& play = it->second;
    ALint state = AL_STOPPED, looping = AL_FALSE;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    if (state != AL_PLAYING) {
      // Stopped or handed back to the pool since; a paused source keeps its place.
      if (state == AL_PAUSED) {
        ++it;
      } else {
        it = silentPlays.erase(it);
      }
      continue;
    }
    ALfloat pitch = 1.f;
    alGetSourcef(source, AL_PITCH, &pitch);
    alGetSourcei(source, AL_LOOPING, &looping);
    // Pitch scales the speed: half a second at pitch 2 moves the position by one second of the
    // clip.
    play.position += seconds * static_cast<double>(pitch);
    if (play.position < play.length) {
      ++it;
    } else if (looping && play.length > 0) {
      play.position = std::fmod(play.position, play.length);
      ++it;
    } else {
      // From here on IsPlaying reports false for the source, and a one-shot can be recycled.
      alSourceStop(source);
      it = silentPlays.erase(it);
    }
  }
}

void DeviceState::Update(float deltaSeconds) {
  MakeCurrent();
  // A paused device's clock stands still. One update advances at most a second, so a 5 second
  // stall does not run through every sound at once.
  if (output == AudioOutput::Silent && !paused && deltaSeconds > 0.f)
    AdvanceSilentPlays(std::min(static_cast<double>(deltaSeconds), 1.0));
  if (output == AudioOutput::System && canCheckConnection && !warnedDisconnected) {
    // Starts as connected, so a query that yields nothing raises no false warning.
    ALCint connected = ALC_TRUE;
    alcGetIntegerv(device, ALC_CONNECTED, 1, &connected);
    if (!connected) {
      warnedDisconnected = true;
      AudioLog(AudioLogLevel::Warning, "the sound output was disconnected; sound is off until restart");
    }
  }
  // Recycling comes first: a finished one-shot holds its clip until then, and in the other order
  // the buffer would last one update longer.
  RecycleFinishedOneShots();
  FreeUnusedBuffers();
}

// Counts records, so a one-shot that has ended is still included until the next Update.
std::size_t DeviceState::ActiveOneShots() const {
  std::size_t n = 0;
  for (const VoiceSlot& s : slots) n += s.oneShots.size();
  return n;
}

namespace {

// Messages are stored, not logged, because opening may be running on the worker thread; Finish
// logs them later.
void Say(OpenedDevice& opened, AudioLogLevel level, std::string text) {
  opened.messages.push_back({level, std::move(text)});
}

// The context of an open ALC device, or none (then the device is closed).
ALCcontext* CreateContext(ALCdevice* device, const ALCint* attributes) {
  // The game sends no sound to effects: without effect sends, every voice the
  // library keeps (one for each of its 256 sources) is much smaller.
  std::vector<ALCint> all;
  // Attributes are key and value pairs ended by a 0. The pairs are copied without that end so that
  // more can follow, and a null list simply adds none.
  for (const ALCint* a = attributes; a && a[0] != 0; a += 2) all.insert(all.end(), {a[0], a[1]});
#ifdef ALC_MAX_AUXILIARY_SENDS  // not in the browser's OpenAL, which has no effects
  all.insert(all.end(), {ALC_MAX_AUXILIARY_SENDS, 0});
#endif
  all.push_back(0);
  ALCcontext* context = alcCreateContext(device, all.data());
  if (!context) alcCloseDevice(device);
  return context;
}

bool HasLoopback() { return alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_TRUE; }

// The device is stored only at the very end, so a null device in the result tells the caller that
// opening failed. Each early exit leaves a message saying why.
OpenedDevice OpenLoopbackAl(int sampleRate, int channels, AudioOutput output) {
  OpenedDevice opened;
  opened.output = output;
  opened.channels = channels;
  if (!HasLoopback()) {
    Say(opened, AudioLogLevel::Error, "OpenAL has no loopback device");
    return opened;
  }
  auto open = AlcFunction<LPALCLOOPBACKOPENDEVICESOFT>(nullptr, "alcLoopbackOpenDeviceSOFT");
  ALCdevice* device = open ? open(nullptr) : nullptr;
  if (!device) {
    Say(opened, AudioLogLevel::Error, "the loopback sound device cannot be opened");
    return opened;
  }
  const ALCenum layout = channels == 2 ? ALC_STEREO_SOFT : ALC_MONO_SOFT;
  // Asked before the context is made, as that is created with exactly this format.
  auto supported = AlcFunction<LPALCISRENDERFORMATSUPPORTEDSOFT>(device, "alcIsRenderFormatSupportedSOFT");
  if (!supported || !supported(device, sampleRate, layout, ALC_FLOAT_SOFT)) {
    alcCloseDevice(device);
    Say(opened, AudioLogLevel::Error,
        "the loopback sound device cannot mix " + std::to_string(channels) + " channel(s) at " +
            std::to_string(sampleRate) + " Hz");
    return opened;
  }
  // Tested here so that RenderInto can call the function without a check of its own.
  if (!AlcFunction<LPALCRENDERSAMPLESSOFT>(device, "alcRenderSamplesSOFT")) {
    alcCloseDevice(device);
    Say(opened, AudioLogLevel::Error, "the loopback sound device cannot render");
    return opened;
  }
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                               layout,
                               ALC_FORMAT_TYPE_SOFT,
                               ALC_FLOAT_SOFT,
                               ALC_FREQUENCY,
                               sampleRate,
                               ALC_HRTF_SOFT,
                               ALC_FALSE,
                               0};
  // No close is needed on failure, because CreateContext has already closed the device.
  opened.context = CreateContext(device, attributes);
  if (!opened.context) {
    Say(opened, AudioLogLevel::Error, "the loopback sound device has no context");
    return opened;
  }
  opened.device = device;
  return opened;
}

// Falls back to a silent device when either the device or its context fails. The result then says
// Silent, so later code treats it as such although System was asked for.
OpenedDevice OpenSystemAl() {
  if (ALCdevice* device = alcOpenDevice(nullptr)) {
    if (ALCcontext* context = CreateContext(device, nullptr)) {
      OpenedDevice opened;
      opened.device = device;
      opened.context = context;
      opened.output = AudioOutput::System;
      opened.channels = 2;
      return opened;
    }
  }
  OpenedDevice silent = OpenLoopbackAl(44100, 1, AudioOutput::Silent);
  // Put in front so that the log gives the fallback before any errors the silent device ran into.
  silent.messages.insert(silent.messages.begin(),
                         {AudioLogLevel::Warning, "no sound output could be opened; playing silently"});
  return silent;
}

// The rest of a device whose ALC device and context are open: limits, extensions.
std::shared_ptr<DeviceState> MakeState(const OpenedDevice& opened) {
  auto state = std::make_shared<DeviceState>();
  ALCdevice* device = opened.device;
  state->device = device;
  state->context = opened.context;
  state->output = opened.output;
  state->channels = opened.channels;
  // The AL calls below need this context to be current.
  state->MakeCurrent();
  alDistanceModel(AL_NONE);
  // Reads the rate the device really runs at, which need not be the one asked for.
  alcGetIntegerv(device, ALC_FREQUENCY, 1, &state->sampleRate);
  ALCint mono = 0, stereo = 0;
  alcGetIntegerv(device, ALC_MONO_SOURCES, 1, &mono);
  alcGetIntegerv(device, ALC_STEREO_SOURCES, 1, &stereo);
  // Summed wide: the browser's OpenAL reports INT_MAX of each, whose int sum would wrap.
  const std::int64_t sources = static_cast<std::int64_t>(mono) + static_cast<std::int64_t>(stereo);
  // Reported counts of 255 and 1 make 256 and are cut to 128; a report of none still allows one
  // attempt.
  state->maxSources = static_cast<std::size_t>(std::clamp<std::int64_t>(sources, 1, SourceLimit));
  state->floatBuffers = alIsExtensionPresent("AL_EXT_FLOAT32") == AL_TRUE;
  // Only a library with loopback devices has the function (the browser's OpenAL
  // reports an error for a name it does not know).
  if (HasLoopback()) state->renderSamples = AlcFunction<LPALCRENDERSAMPLESSOFT>(device, "alcRenderSamplesSOFT");
  // Without the extension both pointers are left unset, and SetPaused tests them before calling.
  if (alcIsExtensionPresent(device, "ALC_SOFT_pause_device")) {
    state->devicePause = AlcFunction<LPALCDEVICEPAUSESOFT>(device, "alcDevicePauseSOFT");
    state->deviceResume = AlcFunction<LPALCDEVICERESUMESOFT>(device, "alcDeviceResumeSOFT");
  }
  state->canCheckConnection = alcIsExtensionPresent(device, "ALC_EXT_disconnect") == ALC_TRUE;
  alGetError();
  return state;
}

}  // namespace

// The rate and channel count apply only to the loopback kinds; the system output uses its own.
OpenedDevice OpenAl(AudioOutput output, int sampleRate, int channels) {
  return output == AudioOutput::System ? OpenSystemAl() : OpenLoopbackAl(sampleRate, channels, output);
}

// Logs first, so that a failed opening is reported too. On success the state takes over the device
// and context and closes them in its destructor.
std::shared_ptr<DeviceState> Finish(OpenedDevice opened) {
  for (const OpenedDevice::Message& m : opened.messages) AudioLog(m.level, m.text);
  if (!opened.device) return nullptr;
  return MakeState(opened);
}

// For a device that was opened but never became a DeviceState. The pointers are cleared so that a
// second call does nothing.
void Close(OpenedDevice& opened) {
  if (opened.context) alcDestroyContext(opened.context);
  if (opened.device) alcCloseDevice(opened.device);
  opened.context = nullptr;
  opened.device = nullptr;
}

}  // namespace detail

AudioDevice::AudioDevice(std::shared_ptr<detail::DeviceState> state_) : state(std::move(state_)) {}

AudioDevice::~AudioDevice() = default;

std::unique_ptr<AudioDevice> AudioDevice::Made(std::shared_ptr<detail::DeviceState> state) {
  if (!state) return nullptr;
  return std::unique_ptr<AudioDevice>(new AudioDevice(std::move(state)));
}

std::unique_ptr<AudioDevice> AudioDevice::Open() {
  detail::QuietSoundLibraries();
  return Made(detail::Finish(detail::OpenAl(AudioOutput::System)));
}

std::unique_ptr<AudioDevice> AudioDevice::OpenSilent() {
  detail::QuietSoundLibraries();
  return Made(detail::Finish(detail::OpenAl(AudioOutput::Silent)));
}

std::unique_ptr<AudioDevice> AudioDevice::OpenLoopback(int sampleRate, int channels) {
  // Only the channels are checked here; an unsuitable rate is turned down by the format test
  // during opening.
  if (channels != 1 && channels != 2) {
    AudioLog(AudioLogLevel::Error, "a loopback sound device mixes 1 or 2 channels");
    return nullptr;
  }
  detail::QuietSoundLibraries();
  return Made(detail::Finish(detail::OpenAl(AudioOutput::Loopback, sampleRate, channels)));
}

// ---- opening on a thread of its own ----

PendingAudioDevice::PendingAudioDevice(AudioOutput output) : opened(std::make_unique<detail::OpenedDevice>()) {
  // The environment is set here, before the other thread can read it.
  detail::QuietSoundLibraries();
  // The worker writes through this pointer, so the object it points to must stay in place, and
  // nobody may read it until the thread has been joined.
  detail::OpenedDevice* into = opened.get();
  auto work = [into, output] { *into = detail::OpenAl(output); };
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  // No threads in the browser build: the browser's OpenAL opens at once.
  work();
#else
  try {
    worker = std::thread(work);
  } catch (const std::system_error&) {
    work();  // no thread to be had: opened here and now
  }
#endif
}

// Joins first, as the worker may still be writing. A device nobody took is closed here; after Take
// there is nothing left to close.
PendingAudioDevice::~PendingAudioDevice() {
  if (worker.joinable()) worker.join();
  if (opened) detail::Close(*opened);
}

// Waits until the opening has finished. A second call returns null, because the first has moved
// the result out, which also keeps the destructor from closing a device in use.
std::unique_ptr<AudioDevice> PendingAudioDevice::Take() {
  if (worker.joinable()) worker.join();
  if (!opened) return nullptr;
  std::unique_ptr<detail::OpenedDevice> done = std::move(opened);
  return AudioDevice::Made(detail::Finish(std::move(*done)));
}

std::unique_ptr<PendingAudioDevice> AudioDevice::OpenInBackground(AudioOutput output) {
  return std::unique_ptr<PendingAudioDevice>(new PendingAudioDevice(output));
}

AudioOutput AudioDevice::Output() const { return state->output; }
int AudioDevice::SampleRate() const { return state->sampleRate; }
int AudioDevice::OutputChannels() const { return state->channels; }

Voice AudioDevice::CreateVoice() { return Voice(state, state->NewSlot()); }

void AudioDevice::Update(float deltaSeconds) { state->Update(deltaSeconds); }

void AudioDevice::SetPaused(bool paused) {
  if (state->paused == paused) return;
  state->paused = paused;
  // Only the system output is paused through the library. The silent and loopback ones read the
  // flag in Update and RenderInto.
  if (state->output == AudioOutput::System) {
    auto fn = paused ? state->devicePause : state->deviceResume;
    if (fn) fn(state->device);
  }
}

bool AudioDevice::Paused() const { return state->paused; }

std::vector<float> AudioDevice::Render(int frames) {
  // The system output is mixed by the library itself and cannot be rendered on request. Refusing
  // counts below 1 also keeps a negative one from turning into a huge size below.
  if (state->output == AudioOutput::System || frames <= 0) return {};
  std::vector<float> out(static_cast<std::size_t>(frames) * static_cast<std::size_t>(state->channels));
  state->MakeCurrent();
  state->RenderInto(out.data(), frames);
  return out;
}

std::size_t AudioDevice::ActiveOneShots() const { return state->ActiveOneShots(); }
std::size_t AudioDevice::CachedBuffers() const { return state->buffers.size(); }

}  // namespace ringfall::platform
