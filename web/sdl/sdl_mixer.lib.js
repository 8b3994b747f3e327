// The page's side of SDL_mixer (web/sdl/sdl_mixer.cpp): the AudioContext, the sounds made or decoded in it, and their playing, linked into the module as an emscripten library.

mergeInto(LibraryManager.library, {
  // The page calls main after the player's first click, so the context may
  // start. Some browsers make it suspended all the same, or run it only a
  // moment later; as the desktop's mixer has its device open once this
  // returns, the first cue waits until the context runs. A browser without a
  // sound device may never run it, so the wait is bounded and the game then
  // goes on as it would, its cues sounding once the context runs, if ever.
  // The game's stack is unwound meanwhile (ASYNCIFY, which the link is told
  // of in web/make/CMakeLists.txt).
  page_open_audio__deps: ["$Asyncify"],
  page_open_audio: function () {
    return Asyncify.handleAsync(async () => {
      let context;
      try {
        context = new AudioContext();
      } catch (error) {
        return 0;
      }
      Module["sdlAudio"] = { context: context, sounds: [], playing: [] };
      const AUDIO_START_WAIT_MS = 1000;
      await Promise.race([
        context.resume().catch(() => {}),
        new Promise((resolve) => setTimeout(resolve, AUDIO_START_WAIT_MS)),
      ]);
      return 1;
    });
  },

  page_close_audio: function () {
    const audio = Module["sdlAudio"];
    if (!audio) {
      return;
    }
    for (const source of audio.playing) {
      if (source) {
        source.stop();
      }
    }
    audio.context.close().catch(() => {});
    delete Module["sdlAudio"];
  },

  // The samples straight into an AudioBuffer at the file's own rate, with no
  // wait and no resampling: the browser's decoder would hand them back only
  // after a trip to another thread, once for each sound, after the click.
  // The samples come as floats, a channel after the other. The number of the
  // sound, or -1 when the context takes no buffer of that rate.
  page_make_sound: function (channels, rate, samples, frames) {
    const audio = Module["sdlAudio"];
    let buffer;
    try {
      buffer = audio.context.createBuffer(channels, frames, rate);
    } catch (error) {
      return -1;
    }
    for (let channel = 0; channel < channels; channel += 1) {
      buffer.copyToChannel(new Float32Array(HEAPU8.buffer, samples + 4 * channel * frames, frames), channel);
    }
    audio.sounds.push(buffer);
    return audio.sounds.length - 1;
  },

  // Any other sound the browser decodes if it knows it; the number of the
  // decoded sound, or -1 when the bytes are no sound it can read. The game's
  // stack is unwound meanwhile, as for page_open_audio.
  page_decode_sound__deps: ["$Asyncify"],
  page_decode_sound: function (bytes, size) {
    return Asyncify.handleAsync(async () => {
      const audio = Module["sdlAudio"];
      try {
        const decoded = await audio.context.decodeAudioData(HEAPU8.slice(bytes, bytes + size).buffer);
        audio.sounds.push(decoded);
        return audio.sounds.length - 1;
      } catch (error) {
        return -1;
      }
    });
  },

  // Starts a sound once on a channel, stopping whatever was started there
  // before, as the desktop mixer halts a channel it plays on anew; stopping a
  // sound that has ended already does nothing.
  page_play_sound: function (channel, sound) {
    const audio = Module["sdlAudio"];
    const before = audio.playing[channel];
    if (before) {
      before.stop();
    }
    const source = audio.context.createBufferSource();
    source.buffer = audio.sounds[sound];
    source.connect(audio.context.destination);
    source.start();
    audio.playing[channel] = source;
  },
});
