// Decodes the pack's sounds before the click, and hands each decoding to the game's SDL_mixer by the path it loads the sound from.
import { loads } from "./loads.js";

// A FLAC stream's own sample rate, from its first metadata block, so that
// the decoder hands the samples over as they are, not resampled; bytes that
// are no FLAC stream get the rate the game opens its sound at, and most
// likely fail.
const GAME_RATE = 44100;
function sampleRate(bytes) {
  const flac = bytes.length >= 21 && String.fromCharCode(...bytes.subarray(0, 4)) === "fLaC";
  return flac ? (bytes[18] << 12) | (bytes[19] << 4) | (bytes[20] >> 4) : GAME_RATE;
}

// An offline context decodes without the gesture that a sounding one
// waits for; one for each sample rate.
const decoders = new Map();
function decodeEarly(file) {
  let decoded;
  try {
    const rate = sampleRate(file.bytes);
    if (!decoders.has(rate)) {
      decoders.set(rate, new OfflineAudioContext(2, 1, rate));
    }
    decoded = decoders.get(rate).decodeAudioData(file.bytes.slice().buffer);
  } catch (error) {
    decoded = Promise.reject(error);
  }
  // The game hears of a failure when it loads the sound, not before.
  decoded.catch(() => {});
  return { path: file.path, bytes: file.bytes, decoded };
}

// Starts the decoding of every sound the pack holds as FLAC, all at the same
// time, once (loads.sounds, a promise of {path, bytes, decoded}). The page
// starts it once the first game is ready for the click: earlier, the
// decoding would only hold up the module and the page on a busy machine.
export function decodeSounds() {
  if (loads.sounds === null) {
    loads.sounds = loads.assets.then((files) => files.filter((file) => file.encoding === "flac").map(decodeEarly));
    loads.sounds.catch(() => {});
  }
  return loads.sounds;
}

// The decoded sound for this path of the pack ("sounds/intro.wav"): its
// AudioBuffer, once the decoding started early is done, or its failure;
// null when the page decodes no sound of that path.
export async function decodedSound(path) {
  const sounds = await decodeSounds().catch(() => []);
  return sounds.find((sound) => sound.path === path)?.decoded ?? null;
}
