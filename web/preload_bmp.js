// Appended to the module: decodes the packed BMP pictures into canvases while the page loads, so the game's start-up only copies them.

// The emulation's SDL_LoadBMP takes a picture it finds decoded beforehand, as
// a canvas under its path in Module.preloadedImages, and otherwise decodes the
// file itself there and then (stb_image), which is the slow part of start-up.
// The browser would decode BMPs for us too, but more slowly than this loop.
// Only what the desktop's SDL_LoadBMP reads exactly alike is decoded here:
// uncompressed 24-bit pictures. Any other file stays for the emulation's own
// decoder, which also fails on damaged ones just as the desktop does.
function decodePlainBmp(bytes) {
  var view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  if (bytes.length < 54 || bytes[0] !== 0x42 || bytes[1] !== 0x4d) return null;
  var offset = view.getUint32(10, true);
  var headerSize = view.getUint32(14, true);
  if (headerSize < 40) return null;
  var width = view.getInt32(18, true);
  var storedHeight = view.getInt32(22, true);
  var planes = view.getUint16(26, true);
  var depth = view.getUint16(28, true);
  var compression = view.getUint32(30, true);
  if (planes !== 1 || depth !== 24 || compression !== 0 || width <= 0 || storedHeight === 0) return null;
  var height = Math.abs(storedHeight);
  var stride = Math.ceil(width * 3 / 4) * 4;
  if (offset + stride * height > bytes.length) return null;

  var canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  var context = canvas.getContext("2d");
  var image = context.createImageData(width, height);
  // One store a pixel: opaque, blue, green, red from the top byte down, which
  // a little-endian machine (as the emulation takes every one to be) lays out
  // as the canvas's red, green, blue, alpha.
  var pixels = new Uint32Array(image.data.buffer);
  for (var y = 0; y < height; y++) {
    var from = offset + stride * (storedHeight > 0 ? height - 1 - y : y);
    var to = y * width;
    for (var x = 0; x < width; x++, from += 3) {
      pixels[to + x] = 0xff000000 | bytes[from] << 16 | bytes[from + 1] << 8 | bytes[from + 2];
    }
  }
  context.putImageData(image, 0, 0);
  return canvas;
}

Module["preloadPlugins"] = Module["preloadPlugins"] || [];
Module["preloadPlugins"].push({
  "canHandle": function(name) {
    return /\.bmp$/i.test(name);
  },
  "handle": function(bytes, name, onload) {
    var canvas = decodePlainBmp(bytes);
    if (canvas) {
      Module["preloadedImages"][name] = canvas;
    }
    // The file itself is kept either way.
    onload(bytes);
  },
});
