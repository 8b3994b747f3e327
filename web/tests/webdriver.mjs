// WebKit for the page's tests: MiniBrowser driven by WebKitWebDriver over W3C WebDriver classic, in an X server of its own from tests/with-x, through a small client over HTTP.
import { execFileSync, spawn } from "node:child_process";
import { createServer } from "node:net";
import { fileURLToPath } from "node:url";

// WebKitGTK's driver and its browser; the library package that ships the
// browser has the same name on Debian 12 and 13.
const DRIVER = "WebKitWebDriver";
const BROWSER_PACKAGE = "libwebkit2gtk-4.1-0";
const USER_AGENT = "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.0 Safari/605.1.15";
// Big enough for the largest window the tests ask for, with the browser's toolbar.
const SCREEN_SIZE = "1600x1200x24";
// The suite's one way to an X server of its own, on a display the server picked.
const WITH_X = fileURLToPath(new URL("../../tests/with-x", import.meta.url));

export function miniBrowserPath() {
  const files = execFileSync("dpkg", ["-L", BROWSER_PACKAGE], { encoding: "utf8" }).split("\n");
  const found = files.find((file) => file.endsWith("/MiniBrowser"));
  if (!found) {
    throw new Error(`${BROWSER_PACKAGE} ships no MiniBrowser`);
  }
  return found;
}

// The last lines a child wrote to standard error, for the message when it fails.
function keepTail(stream) {
  const tail = [];
  stream.setEncoding("utf8");
  stream.on("data", (text) => {
    tail.push(...text.split("\n").filter((line) => line.trim() !== ""));
    tail.splice(0, Math.max(0, tail.length - 20));
  });
  return tail;
}

// Whether a child has ended, and a promise that it will.
function watchExit(child) {
  const state = { exited: false };
  state.done = new Promise((resolve) => {
    child.once("exit", (code, signal) => {
      Object.assign(state, { exited: true, code, signal });
      resolve();
    });
  });
  return state;
}

async function stop(child, exit) {
  if (!exit.exited) {
    child.kill("SIGTERM");
    const late = setTimeout(() => child.kill("SIGKILL"), 3000);
    await exit.done;
    clearTimeout(late);
  }
}

async function freePort() {
  return new Promise((resolve, reject) => {
    const probe = createServer();
    probe.once("error", reject);
    probe.listen(0, "127.0.0.1", () => {
      const { port } = probe.address();
      probe.close(() => resolve(port));
    });
  });
}

// One command to the driver; a WebDriver error becomes a thrown one.
async function command(base, method, path, body) {
  const response = await fetch(base + path, {
    method,
    headers: body === undefined ? {} : { "Content-Type": "application/json; charset=utf-8" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const answer = await response.json();
  if (!response.ok || answer.value?.error) {
    throw new Error(`WebDriver ${method} ${path}: ${answer.value?.error}: ${answer.value?.message}`);
  }
  return answer.value;
}

// The driver, in an X server of its own, on a free port of the loopback
// address only, once it answers. Stopping with-x stops the driver and the server.
async function startDriver() {
  for (let attempt = 1; ; attempt += 1) {
    const port = await freePort();
    const child = spawn(WITH_X, ["-screen", "0", SCREEN_SIZE, "--", DRIVER, `--port=${port}`, "--host=127.0.0.1"], {
      stdio: ["ignore", "ignore", "pipe"],
    });
    const tail = keepTail(child.stderr);
    const exit = watchExit(child);
    const base = `http://127.0.0.1:${port}`;
    const deadline = Date.now() + 10000;
    while (!exit.exited && Date.now() < deadline) {
      try {
        if ((await command(base, "GET", "/status")).ready) {
          return { child, exit, base, tail };
        }
      } catch {
        // not listening yet
      }
      await new Promise((resolve) => setTimeout(resolve, 50));
    }
    await stop(child, exit);
    // Another program may have taken the port between the probe and the start.
    if (attempt === 3) {
      throw new Error(`${DRIVER} did not answer on 127.0.0.1: ${tail.join(" | ")}`);
    }
  }
}

// The X server and the driver for a run of tests; each page gets a browser
// of its own, as a session.
export async function launchWebKit() {
  const binary = miniBrowserPath();
  const driver = await startDriver();
  // Should the test process end without closing, neither is left behind:
  // with-x stops both on SIGTERM, where SIGKILL would leave them.
  const orphans = () => {
    driver.child.kill("SIGTERM");
  };
  process.once("exit", orphans);
  const sessions = new Set();
  return {
    binary,
    sessions,
    driver,
    async newSession() {
      let created;
      try {
        created = await command(driver.base, "POST", "/session", {
          capabilities: {
            alwaysMatch: {
              "webkitgtk:browserOptions": { binary, args: ["--automation", `--user-agent=${USER_AGENT}`] },
            },
          },
        });
      } catch (error) {
        throw new Error(`${error.message}; ${DRIVER} wrote: ${driver.tail.join(" | ")}`);
      }
      const path = `/session/${created.sessionId}`;
      sessions.add(path);
      return {
        version: created.capabilities.browserVersion,
        send: (method, what = "", body = undefined) => command(driver.base, method, path + what, body),
        async close() {
          sessions.delete(path);
          await command(driver.base, "DELETE", path);
        },
      };
    },
    async close() {
      for (const path of sessions) {
        await command(driver.base, "DELETE", path).catch(() => {});
      }
      process.removeListener("exit", orphans);
      await stop(driver.child, driver.exit);
    },
  };
}

// WebDriver's codes for the keys the tests press.
const KEYS = { Escape: "\uE00C", Tab: "\uE004", Enter: "\uE007", Space: " " };

export function keyActions(key) {
  const value = KEYS[key] ?? key;
  return [{ type: "key", id: "keyboard", actions: [{ type: "keyDown", value }, { type: "keyUp", value }] }];
}

const BUTTONS = { left: 0, middle: 1, right: 2 };

// A press and release at a point of the viewport, by a mouse button or a pen.
export function pressActions(x, y, { pointerType = "mouse", button = "left" } = {}) {
  return [{
    type: "pointer",
    id: pointerType,
    parameters: { pointerType },
    actions: [
      { type: "pointerMove", origin: "viewport", x, y, duration: 0 },
      { type: "pointerDown", button: BUTTONS[button] },
      { type: "pointerUp", button: BUTTONS[button] },
    ],
  }];
}
