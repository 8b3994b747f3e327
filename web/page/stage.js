// Fits the stage to the window: the game's screen at the largest whole-number scale, every game pixel a square of whole device pixels.

// The game's screen size, which the build stamps into the page's first canvas.
const first = document.getElementById("screen");
export const SCREEN_WIDTH = first.width;
export const SCREEN_HEIGHT = first.height;

const stage = document.getElementById("stage");

function fitStage() {
  const ratio = window.devicePixelRatio || 1;
  const fit = Math.min(window.innerWidth * ratio / SCREEN_WIDTH,
                       window.innerHeight * ratio / SCREEN_HEIGHT);
  const scale = Math.max(1, Math.floor(fit)) / ratio;
  stage.style.width = `${SCREEN_WIDTH * scale}px`;
  stage.style.height = `${SCREEN_HEIGHT * scale}px`;
}

// A new pixel ratio (a zoom, another monitor) need not resize the window.
function watchRatio() {
  matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener("change", () => {
    fitStage();
    watchRatio();
  }, { once: true });
}

// Fits it now and whenever the window or its pixel ratio changes.
export function keepStageFitted() {
  window.addEventListener("resize", fitStage);
  fitStage();
  watchRatio();
}
