// Shared by the browser build's tests: a static web server on 127.0.0.1 for a page folder,
// and Debian's chromium, headless, driven by puppeteer-core.
import { createServer } from "node:http";
import { mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { extname, join, normalize } from "node:path";
import puppeteer from "puppeteer-core";

const types = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
  ".css": "text/css",
  ".ttf": "font/ttf", ".svg": "image/svg+xml", ".png": "image/png",
  ".webmanifest": "application/manifest+json", ".txt": "text/plain; charset=utf-8",
};

// Serves the folder's files on a free port of 127.0.0.1 only. Resolves to { url, close }.
// Where options.before is given, each answer waits for the promise it returns (a slow or
// congested network); options.headers are added to every answer.
export function serve(folder, options = {}) {
  const server = createServer(async (request, response) => {
    await options.before?.(request);
    const path = decodeURIComponent(new URL(request.url, "http://x").pathname);
    let file = normalize(join(folder, path));
    if (!file.startsWith(normalize(folder))) return response.writeHead(403).end();
    try {
      if (statSync(file).isDirectory()) file = join(file, "index.html");
      const body = readFileSync(file);
      response.writeHead(200, { "Content-Type": types[extname(file)] || "application/octet-stream",
        ...options.headers });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve({
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((done) => { server.closeAllConnections(); server.close(done); }),
  })));
}

// Headless chromium with a fresh profile, without the background connections this machine's
// closed network refuses. Resolves to { browser, close }.
export async function launch() {
  const profile = mkdtempSync(join(tmpdir(), "deterrence-chromium-"));
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args: ["--no-sandbox", "--disable-gpu", "--disable-background-networking",
      "--disable-component-update", "--disable-sync", "--no-first-run", "--disable-quic",
      `--user-data-dir=${profile}`, "--font-render-hinting=none"],
  });
  return {
    browser,
    close: async () => { await browser.close(); rmSync(profile, { recursive: true, force: true }); },
  };
}

// Opens the page and waits until the program has shown its form (or its start-up box), the
// web font is in, and one frame has been painted since.
export async function open(browser, url) {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.setViewport({ width: 800, height: 600 });
  await page.goto(url);
  await page.waitForFunction(() => document.querySelector(".vcl-form:not([hidden]), dialog[open]"));
  await page.evaluate(() => document.fonts.ready.then(() => new Promise(requestAnimationFrame)));
  page.errors = errors;
  return page;
}
