#pragma once
// The OpenAL Soft extension names the sound code uses, for emscripten's OpenAL,
// which ships al.h and alc.h only. Its device has no loopback rendering (the
// function lookups for it give null), but it pauses and resumes (ALC_SOFT_pause_device).
#include <AL/al.h>
#include <AL/alc.h>

#ifndef AL_FORMAT_MONO_FLOAT32
#define AL_FORMAT_MONO_FLOAT32 0x10010
#define AL_FORMAT_STEREO_FLOAT32 0x10011
#endif
#ifndef ALC_CONNECTED
#define ALC_CONNECTED 0x313
#endif
#define ALC_FORMAT_CHANNELS_SOFT 0x1990
#define ALC_FORMAT_TYPE_SOFT 0x1991
#define ALC_MONO_SOFT 0x1500
#define ALC_STEREO_SOFT 0x1501
#define ALC_FLOAT_SOFT 0x1406
#define ALC_HRTF_SOFT 0x1992

#ifdef __cplusplus
extern "C" {
#endif
typedef ALCdevice* (*LPALCLOOPBACKOPENDEVICESOFT)(const ALCchar* deviceName);
typedef ALCboolean (*LPALCISRENDERFORMATSUPPORTEDSOFT)(ALCdevice* device, ALCsizei freq, ALCenum channels,
                                                       ALCenum type);
typedef void (*LPALCRENDERSAMPLESSOFT)(ALCdevice* device, ALCvoid* buffer, ALCsizei samples);
typedef void (*LPALCDEVICEPAUSESOFT)(ALCdevice* device);
typedef void (*LPALCDEVICERESUMESOFT)(ALCdevice* device);
#ifdef __cplusplus
}
#endif
