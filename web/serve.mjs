// A small static file server on the loopback address, for playing the page locally and for its tests.
//
//   node web/serve.mjs [FOLDER] [PORT]
//
// FOLDER defaults to build/web; PORT defaults to 8080, and when that one is
// taken any free port will do (0 asks for a free one straight away).
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".png": "image/png",
};

// Serves the files of one folder on 127.0.0.1; resolves to the running server
// once it listens, with its address in `url`.
export function serve(folder, port = 0) {
  const root = path.resolve(folder);
  const server = createServer(async (request, response) => {
    const { pathname } = new URL(request.url, "http://127.0.0.1");
    const wanted = pathname.endsWith("/") ? `${pathname}index.html` : pathname;
    const file = path.join(root, path.normalize(decodeURIComponent(wanted)));
    if (request.method !== "GET" && request.method !== "HEAD") {
      response.writeHead(405).end();
      return;
    }
    if (!file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, {
        "Content-Type": TYPES[path.extname(file)] ?? "application/octet-stream",
        "Content-Length": body.length,
        "Cache-Control": "no-cache",
      });
      response.end(request.method === "HEAD" ? undefined : body);
    } catch {
      response.writeHead(404, { "Content-Type": "text/plain" }).end("not found\n");
    }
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
  const folder = process.argv[2] ?? path.join(here, "..", "build", "web");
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
