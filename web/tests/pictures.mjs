// The game's pictures read straight from images/, the screens composed from them, and the comparison with what the canvas shows.
import { readFileSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

import { gameFiles, layoutConstant as layout } from "../make/game_header.mjs";

export { gameConstant } from "../make/game_header.mjs";

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..", "..");

// The screen's layout, from the game's presentation header.
export const WIDTH = layout("SCREEN_WIDTH");
export const HEIGHT = layout("SCREEN_HEIGHT");
export const PITCH = layout("CELL_PITCH");
export const FACE = layout("CELL_FACE");
export const PANEL_X = layout("PANEL_X");
export const BUTTON_1P_Y = layout("BUTTON_1P_Y");
export const BUTTON_2P_Y = layout("BUTTON_2P_Y");
export const STATUS_Y = layout("STATUS_Y");
const SHADE_PERIOD = layout("SHADE_PERIOD");
const SHADE_BAR = layout("SHADE_BAR");
const STRIPE_PERIOD = layout("STRIPE_PERIOD");

// In load order, each by its field: the game's own names for them.
export const PICTURES = gameFiles("ImageSet");
export const SOUNDS = gameFiles("SoundSet");

function byField(list, field) {
  const found = list.find((entry) => entry.field === field);
  if (!found) {
    throw new Error(`the game's tables have no ${field}`);
  }
  return found;
}
export const pictureFile = (field) => byField(PICTURES, field);
export const soundFile = (field) => byField(SOUNDS, field);

// The screen is 16 bits deep (RGB565): red and blue keep their top 5 bits,
// green its top 6. A plain tolerance for that round trip would have to be 7
// in red and blue and 3 in green, room enough to hide a fault in the way
// the bits come back (248 for a full 255, say). So the check allows no
// difference at all, against the picture's colour as the screen holds it
// and shows it: the kept bits, widened again by repeating their top bits
// below them (full stays full: 5-bit 31 shows as 255), as the layer's
// SDL_Flip does.
export const SCREEN_BITS = [5, 6, 5];

export function throughScreen(value, bits) {
  const kept = value >> (8 - bits);
  return (kept << (8 - bits)) | (kept >> (2 * bits - 8));
}

// An uncompressed 24-bit BMP, as our generator writes them: rows padded to four
// bytes, bottom row first unless the height is negative.
export function readBmp(file) {
  const bytes = readFileSync(file);
  if (bytes.toString("latin1", 0, 2) !== "BM") {
    throw new Error(`${file}: not a BMP`);
  }
  const offset = bytes.readUInt32LE(10);
  const width = bytes.readInt32LE(18);
  const storedHeight = bytes.readInt32LE(22);
  const depth = bytes.readUInt16LE(28);
  const compression = bytes.readUInt32LE(30);
  if (depth !== 24 || compression !== 0) {
    throw new Error(`${file}: ${depth}-bit, compression ${compression}; only plain 24-bit is read here`);
  }
  const height = Math.abs(storedHeight);
  const stride = Math.ceil((width * 3) / 4) * 4;
  const rgb = new Uint8Array(width * height * 3);
  for (let y = 0; y < height; y += 1) {
    const row = offset + stride * (storedHeight > 0 ? height - 1 - y : y);
    for (let x = 0; x < width; x += 1) {
      const from = row + x * 3;
      const to = (y * width + x) * 3;
      rgb[to] = bytes[from + 2];
      rgb[to + 1] = bytes[from + 1];
      rgb[to + 2] = bytes[from];
    }
  }
  return { width, height, rgb };
}

const pictureCache = new Map();

// A picture by its ImageSet field.
export function picture(name) {
  if (!pictureCache.has(name)) {
    pictureCache.set(name, readBmp(path.join(ROOT, pictureFile(name).path)));
  }
  return pictureCache.get(name);
}

// A screen as the desktop game would draw it: black to begin with, like a new
// window, then the pictures and black fills the game draws.
export class Screen {
  constructor() {
    this.rgb = new Uint8Array(WIDTH * HEIGHT * 3);
  }

  clone() {
    const copy = new Screen();
    copy.rgb.set(this.rgb);
    return copy;
  }

  blit(name, left, top) {
    const { width, height, rgb } = picture(name);
    for (let y = 0; y < height; y += 1) {
      const from = y * width * 3;
      this.rgb.set(rgb.subarray(from, from + width * 3), ((top + y) * WIDTH + left) * 3);
    }
    return this;
  }

  black(left, top, width, height) {
    for (let y = top; y < top + height; y += 1) {
      this.rgb.fill(0, (y * WIDTH + left) * 3, (y * WIDTH + left + width) * 3);
    }
    return this;
  }

  // Black lines on every second row of the panel, from top while at most bottom.
  stripe(top, bottom) {
    for (let y = top; y <= bottom; y += STRIPE_PERIOD) {
      this.black(PANEL_X, y, WIDTH - PANEL_X, 1);
    }
    return this;
  }

  // Rows offset and offset + 1 of each three of a cell's face turn black.
  shade(row, col) {
    for (let offset = 0; offset < FACE; offset += SHADE_PERIOD) {
      this.black(col * PITCH, row * PITCH + offset, FACE, SHADE_BAR);
    }
    return this;
  }

  mark(name, row, col) {
    return this.blit(name, col * PITCH, row * PITCH);
  }

  status(name) {
    return this.blit(name, PANEL_X, STATUS_Y);
  }
}

export function openingScreen() {
  return new Screen()
    .blit("grid", 0, 0)
    .blit("title", PANEL_X, 0)
    .blit("start_1ply", PANEL_X, BUTTON_1P_Y)
    .blit("start_2ply", PANEL_X, BUTTON_2P_Y)
    .stripe(BUTTON_1P_Y, STATUS_Y - 1);
}

export function newGameScreen(onePlayer) {
  const screen = new Screen()
    .blit("grid", 0, 0)
    .blit("title", PANEL_X, 0)
    .status("turn_x")
    .blit("start_1ply", PANEL_X, BUTTON_1P_Y)
    .blit("start_2ply", PANEL_X, BUTTON_2P_Y);
  return onePlayer ? screen.stripe(BUTTON_2P_Y, STATUS_Y - 1) : screen.stripe(BUTTON_1P_Y, BUTTON_2P_Y - 1);
}

// Where the canvas (RGBA bytes) differs from the expected screen as the
// 16-bit screen shows it, or is not opaque: how many pixels, and the first few.
export function differences(rgba, expected) {
  let count = 0;
  const first = [];
  for (let y = 0; y < HEIGHT; y += 1) {
    for (let x = 0; x < WIDTH; x += 1) {
      const at = y * WIDTH + x;
      const seen = rgba.subarray(at * 4, at * 4 + 4);
      const wanted = [0, 1, 2].map((c) => throughScreen(expected.rgb[at * 3 + c], SCREEN_BITS[c]));
      const off = seen[3] !== 255 || [0, 1, 2].some((c) => seen[c] !== wanted[c]);
      if (off) {
        count += 1;
        if (first.length < 5) {
          first.push(`(${x},${y}) is ${[...seen].join(",")}, wanted ${[...wanted].join(",")},255`);
        }
      }
    }
  }
  return { count, first };
}

export function matches(rgba, expected) {
  return differences(rgba, expected).count === 0;
}
