// The game's life in the page: one module per game on a canvas of its own, from loading behind the cover to the end or failure notice.
import { loads } from "./loads.js";
import { showEnded, showFailure, showGame } from "./notices.js";
import { SCREEN_HEIGHT, SCREEN_WIDTH } from "./stage.js";

// What the page is doing, for whoever looks from outside (the browser tests
// and the measurements); times are milliseconds since navigation.
const status = window.noughtsPage = {
  state: "loading",       // loading, running, ended or failed
  games: 0,               // games started in this page
  readyAt: null,          // the first module ready to run
  clickAt: null,          // the first click on the cover
  firstPresentAt: null,   // the first game's first present
  lastPresentAt: null,    // the latest present of any game
  presents: 0,            // presents of all games
};

function fail(text) {
  status.state = "failed";
  showFailure(text);
}

// One game is one module on a canvas of its own: the module keeps its
// state to itself and its pointer listeners on the canvas, and takes them
// all away when the game quits. Resolves once the module is ready for main.
export function loadGame() {
  const canvas = document.createElement("canvas");
  canvas.width = SCREEN_WIDTH;
  canvas.height = SCREEN_HEIGHT;
  canvas.setAttribute("aria-label", "The game's board and panel");
  // The right button plays like the left one, so it must not open a menu.
  canvas.addEventListener("contextmenu", (event) => event.preventDefault());
  const errorLines = [];
  let failure = null;
  const settings = {
    canvas,
    instantiateWasm: (imports, receiveInstance) => {
      loads.module
        .then((module) => WebAssembly.instantiate(module, imports).then((instance) => receiveInstance(instance, module)))
        .catch((error) => fail(String(error)));
      return {};
    },
    // The game's files, which the layer's SDL_RWFromFile opens by path
    // (web/sdl/sdl_core.cpp), the module having no file system of its own:
    // the pictures and the sounds, each set as it comes, so that main need
    // not wait for the sounds to start. A pack or a making that fails
    // leaves its set empty, and the game then fails at its first picture
    // or sound, as the desktop does.
    files: [loads.pictures, loads.sounds.then((made) => made.files)].map((set) => set
      .catch((error) => {
        console.error(String(error));
        return [];
      })
      .then((files) => new Map(files.map(({ path, bytes }) => [path, bytes])))),
    print: (line) => console.log(line),
    printErr: (line) => {
      errorLines.push(line);
      console.error(line);
    },
    // Only a failed start-up ends the process; a quit returns from main.
    onExit: (code) => {
      if (code !== 0) {
        failure = errorLines.join("\n") || `exit status ${code}`;
      }
    },
    onAbort: (what) => fail(errorLines.join("\n") || String(what)),
    // The module's SDL_Flip calls this once the frame is on the canvas.
    onPresent: () => {
      const now = performance.now();
      status.presents += 1;
      status.lastPresentAt = now;
      if (status.firstPresentAt === null) {
        status.firstPresentAt = now;
      }
    },
  };
  const ready = createGame(settings).then((game) => {
    if (status.readyAt === null) {
      status.readyAt = performance.now();
    }
    // What standard error said, when the game wrote anything there.
    const written = () => (errorLines.length > 0 ? errorLines.join("\n") : null);
    return { game, canvas, failedWith: () => failure ?? written() };
  });
  ready.catch((error) => fail(String(error)));
  return ready;
}

// Puts a loaded game on the stage and runs its main to the end notice, or
// to the failure notice with what the game said.
export async function play(loading) {
  let loaded;
  try {
    loaded = await loading;
  } catch {
    return;  // already shown by loadGame
  }
  const { game, canvas, failedWith } = loaded;
  document.getElementById("screen").replaceWith(canvas);
  canvas.id = "screen";
  showGame();
  status.state = "running";
  status.games += 1;
  let code;
  try {
    code = await game.ccall("main", "number", ["number", "number"], [0, 0], { async: true });
  } catch (error) {
    // A failed start-up leaves main through exit, which the runtime throws.
    // Once the game has waited for the browser (while a sound decodes), the
    // runtime stays alive through that exit and onExit is never called; the
    // line on standard error tells the failure all the same.
    code = error;
  }
  if (code === 0) {
    status.state = "ended";
    showEnded();
  } else {
    fail(failedWith() ?? String(code));
  }
}

// The first click is the gesture that lets the page make sound: the game
// and its audio start only then, so the opening screen and its cue come
// together. The click itself stays on the cover and never reaches the game.
export function begin(loading) {
  status.clickAt = performance.now();
  play(loading);
}
