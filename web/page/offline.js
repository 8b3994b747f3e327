// The app shell: registers the service worker (sw.js) that keeps this build's files, so that after one visit the game plays with no network.
import { loads } from "./loads.js";

// Browsers run a worker only over HTTPS or from this machine; elsewhere the
// page plays from the network as before.
export function keepForOffline() {
  if (!("serviceWorker" in navigator)) {
    return;
  }
  const loaded = Promise.allSettled([loads.module, loads.pictures, loads.sounds]);
  navigator.serviceWorker.register("sw.js").then((registration) => {
    // A new build's worker, its whole set cached, waits until this page
    // holds everything of its own build; this page goes on with the build
    // it began with, and the next visit is the new one.
    const handOver = () => loaded.then(() => registration.waiting?.postMessage("take over"));
    handOver();
    registration.addEventListener("updatefound", () => {
      const worker = registration.installing;
      worker.addEventListener("statechange", () => {
        if (worker.state === "installed") {
          handOver();
        }
      });
    });
  }).catch((error) => console.info(`The game is not kept for offline play: ${error.message}`));
}
