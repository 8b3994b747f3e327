// The page's start: the stage fitted, the first game loading while the cover waits for its click, and the page kept for offline play.
import { begin, loadGame, play } from "./game.js";
import { offerAgain, waitOnCover } from "./notices.js";
import { keepForOffline } from "./offline.js";
import { keepStageFitted } from "./stage.js";

keepStageFitted();
// Everything is fetched and compiled while the cover waits.
const loading = loadGame();
waitOnCover(() => begin(loading));
offerAgain(() => play(loadGame()));
window.addEventListener("load", keepForOffline);
