// What each engine's driver cannot do for the page's tests, and why: the one table that decides which tests and parts run where, printed before a run.
//
//   node web/tests/gaps.mjs    prints the rows for the engines NOUGHTS_ENGINES names (all three unless it names some)
import { fileURLToPath } from "node:url";

// engine, what the tests would need, why the engine's driver here lacks it.
export const ENGINE_GAPS = [
  ["firefox", "pen", "Firefox's WebDriver BiDi has no pen input (input.performActions: Unimplemented pointerMove for pointerType pen)"],
  ["firefox", "installability", "Firefox has no installability check"],
  ["firefox", "hostMapping", "its driver here (WebDriver BiDi through puppeteer) has no way to map a host name"],
  // Seen with Firefox ESR 153: the test passed on Debian 12 and once timed out on Debian 13.
  ["firefox", "newBuild", "in one run on Debian 13 Firefox did not ask for the new build within 10 s of the reload, and it has not been run there since the test's own fault of that kind was mended"],
  ["firefox", "phone", "its driver here (WebDriver BiDi through puppeteer) emulates no touch screen: with hasTouch and isMobile set, navigator.maxTouchPoints stays 0 and the pointer stays fine"],
  ["webkit", "scriptBeforePage", "WebDriver classic cannot run a script before the page's own; the tests' scripts start once the page has loaded"],
  ["webkit", "consoleFromStart", "WebDriver classic reports no console messages; the tests' own record of them starts once the page has loaded"],
  ["webkit", "pixelRatio", "WebDriver classic cannot set the device pixel ratio"],
  ["webkit", "finger", "WebKitGTK's WebDriver delivers touch actions as mouse pointer events"],
  ["webkit", "pen", "WebKitGTK's WebDriver pen loses its pointerup once the page cancels its pointerdown, as the game does, and later pen presses then never reach the page"],
  // Seen as events in the page: after a right click, WebKit reports no
  // pointerup and keeps that button held, so each later press comes twice,
  // as a chord's moves.
  ["webkit", "otherButtons", "WebKitGTK's WebDriver never lets go of a right or middle button, and every press after one comes twice, as moves of a chord"],
  ["webkit", "failedRequests", "WebDriver classic reports no requests; the tests see only the answers their own server gave"],
  ["webkit", "installability", "WebDriver classic has no installability check"],
  ["webkit", "hostMapping", "WebDriver classic has no way to map a host name"],
  ["webkit", "offline", "the tests' own WebDriver client has no reload, which offline play is tried with"],
  ["webkit", "newBuild", "the tests' own WebDriver client has no reload, which a new build is tried with"],
  ["webkit", "phone", "WebDriver classic emulates no touch screen, mobile user agent, coarse pointer or pixel ratio"],
].map(([engine, what, why]) => ({ engine, what, why }));

// Why the engine (by its id) cannot do what, or null where it can.
export function gap(engine, what) {
  return ENGINE_GAPS.find((row) => row.engine === engine && row.what === what)?.why ?? null;
}

// The engine's gaps as what -> why.
export function gapsOf(engine) {
  return Object.fromEntries(ENGINE_GAPS.filter((row) => row.engine === engine).map((row) => [row.what, row.why]));
}

// The table as text, one row a line, for the engines given by id.
export function gapsTable(engines) {
  const rows = ENGINE_GAPS.filter((row) => engines.includes(row.engine));
  if (rows.length === 0) {
    return "No engine gaps: every test runs in every engine chosen.";
  }
  const width = (key) => Math.max(...rows.map((row) => row[key].length));
  const [engineWidth, whatWidth] = [width("engine"), width("what")];
  return ["Engine gaps (what the tests leave out where, and why):",
    ...rows.map((row) => `  ${row.engine.padEnd(engineWidth)}  ${row.what.padEnd(whatWidth)}  ${row.why}`)].join("\n");
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  // Not awaited at the top: browser.mjs imports this module, which must have run first.
  import("./browser.mjs").then(({ chosenEngines }) => console.log(gapsTable(chosenEngines().map((engine) => engine.id))));
}
