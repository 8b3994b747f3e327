// The cover and the notices over the stage: the cover's words and its gesture, the end notice and the failure notice, one shown at a time.

const cover = document.getElementById("cover");
const coverText = document.getElementById("cover-text");
const ended = document.getElementById("ended");
const failed = document.getElementById("failed");

let chosen = false;

function showOnly(notice) {
  for (const each of [cover, ended, failed]) {
    each.hidden = each !== notice;
  }
}

// The cover names what the main pointer does: a finger taps, a mouse
// clicks. A tablet may gain or lose its mouse while the cover waits.
const coarsePointer = matchMedia("(pointer: coarse)");
function nameGesture() {
  if (!chosen) {
    coverText.textContent = coarsePointer.matches ? "Tap to play" : "Click to play";
  }
}

// Calls begin once, on the first click of the cover or Enter or Space on it;
// the cover then says it is loading.
export function waitOnCover(begin) {
  coarsePointer.addEventListener("change", nameGesture);
  nameGesture();
  const choose = () => {
    if (chosen) {
      return;
    }
    chosen = true;
    coverText.textContent = "Loading\u2026";
    begin();
  };
  cover.addEventListener("click", choose);
  cover.addEventListener("keydown", (event) => {
    if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      choose();
    }
  });
}

// No notice: the game is on the stage.
export function showGame() {
  showOnly(null);
}

// Calls again on each click of the end notice's button.
export function offerAgain(again) {
  document.getElementById("again").addEventListener("click", () => {
    showOnly(null);
    again();
  });
}

// The end notice, its button focused.
export function showEnded() {
  showOnly(ended);
  document.getElementById("again").focus();
}

export function showFailure(text) {
  document.getElementById("failure").textContent = text;
  showOnly(failed);
}
