// A small static file server on the loopback address, for playing the page locally and for its tests.
//
//   node web/tools/serve.mjs [FOLDER] [PORT]
//
// FOLDER defaults to build/web; PORT defaults to 8080, and when that one is
// taken any free port will do (0 asks for a free one straight away).
import { createServer } from "node:http";
import { readFile, stat } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
  ".webmanifest": "application/manifest+json",
};

async function answer(root, request, response) {
  if (request.method !== "GET" && request.method !== "HEAD") {
    response.writeHead(405).end();
    return;
  }
  let wanted;
  try {
    wanted = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
  } catch {
    response.writeHead(400).end();
    return;
  }
  const file = path.join(root, path.normalize(wanted.endsWith("/") ? `${wanted}index.html` : wanted));
  if (!file.startsWith(root + path.sep)) {
    response.writeHead(403).end();
    return;
  }
  let info;
  try {
    info = await stat(file);
  } catch {
    info = null;
  }
  if (!info?.isFile()) {
    response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
    return;
  }
  // Always asked again, so a rebuilt page shows at once; unchanged files
  // (a second game's packed pictures and sounds) come from the cache.
  const modified = new Date(Math.floor(info.mtimeMs / 1000) * 1000);
  const headers = { "Cache-Control": "no-cache", "Last-Modified": modified.toUTCString() };
  const since = Date.parse(request.headers["if-modified-since"] ?? "");
  if (!Number.isNaN(since) && modified.getTime() <= since) {
    response.writeHead(304, headers).end();
    return;
  }
  const body = await readFile(file);
  response.writeHead(200, {
    ...headers,
    "Content-Type": TYPES[path.extname(file)] ?? "application/octet-stream",
    "Content-Length": body.length,
  });
  response.end(request.method === "HEAD" ? undefined : body);
}

// Serves the files of one folder on 127.0.0.1; resolves to the running server
// once it listens, with its address in `url`.
export function serve(folder, port = 0) {
  const root = path.resolve(folder);
  const server = createServer((request, response) => {
    answer(root, request, response).catch(() => {
      if (!response.headersSent) {
        response.writeHead(500);
      }
      response.end();
    });
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => {
      server.url = `http://127.0.0.1:${server.address().port}/`;
      resolve(server);
    });
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const here = path.dirname(fileURLToPath(import.meta.url));
  const folder = process.argv[2] ?? path.join(here, "..", "..", "build", "web");
  const port = process.argv[3];
  let server;
  try {
    server = await serve(folder, port === undefined ? 8080 : Number(port));
  } catch (error) {
    if (error.code !== "EADDRINUSE" || port !== undefined) {
      throw error;
    }
    server = await serve(folder, 0);
  }
  console.log(`Serving ${path.resolve(folder)} at ${server.url} (Ctrl+C stops it)`);
}
