// Shared by the browser build's tests: a static web server on 127.0.0.1 for a page folder,
// and a headless browser driven by puppeteer-core: Debian's chromium (over CDP) or Firefox
// ESR (over WebDriver BiDi), as DETERRENCE_BROWSER says ("chromium", the default, or
// "firefox"). useBrowser() starts and stops both around a test file.
import { after, before } from "node:test";
import { createServer } from "node:http";
import { mkdtempSync, readFileSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { extname, join, normalize } from "node:path";
import puppeteer from "puppeteer-core";

export const browserName = process.env.DETERRENCE_BROWSER || "chromium";
if (!["chromium", "firefox"].includes(browserName)) {
  throw new Error(`DETERRENCE_BROWSER=${browserName}: give chromium or firefox`);
}
export const inFirefox = browserName === "firefox";
// For a test (or a part of one) that needs what only Chromium's DevTools protocol offers
// (the accessibility tree, request interception of a service worker's fetches, PDF, touch,
// clipboard permissions): node:test's `skip` option, with the reason, in Firefox.
export const chromiumOnly = (what) => (inFirefox ? `${what}: Chromium's DevTools protocol only` : false);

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

// The browser, headless, with a fresh profile and without the background connections this
// machine's closed network refuses. Resolves to { browser, close }.
export async function launch() {
  if (inFirefox) {
    const browser = await puppeteer.launch({
      browser: "firefox",
      executablePath: process.env.FIREFOX || "/usr/bin/firefox-esr",
      headless: true,
      extraPrefsFirefox: {
        "app.update.enabled": false, "browser.safebrowsing.malware.enabled": false,
        "browser.safebrowsing.phishing.enabled": false, "network.captive-portal-service.enabled": false,
        "network.connectivity-service.enabled": false, "extensions.getAddons.cache.enabled": false,
        "browser.region.network.url": "", "browser.search.geoip.url": "",
        // The file a page saves goes to the profile's folder without asking.
        "browser.download.useDownloadDir": true, "browser.download.always_ask_before_handling_new_types": false,
      },
    });
    return { browser, close: () => browser.close() };
  }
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

// The set-up of a test file: the page folder served and the browser started before its
// tests, both stopped after them. Returns an object whose url (the server's) and browser
// are set once the tests run.
export function useBrowser(folder) {
  const shared = { url: null, browser: null };
  let server, launched;
  before(async () => {
    server = await serve(folder);
    launched = await launch();
    Object.assign(shared, { url: server.url, browser: launched.browser });
  });
  after(async () => {
    await launched?.close();
    await server?.close();
  });
  return shared;
}

// A new tab of the browser (or of a context of it), whose waits have no time limit: a wait
// ends when what it waits for comes, however loaded the machine, and a test that hangs is
// ended by ctest's own timeout.
export async function newPage(browser) {
  const page = await browser.newPage();
  page.setDefaultTimeout(0);
  return page;
}

// Opens the page and waits until the program has shown its form (or its start-up box), the
// web font is in, and one frame has been painted since. page.errors collects the page's
// uncaught errors, and what its Content-Security-Policy refused.
export async function open(browser, url) {
  const page = await newPage(browser);
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  // Whatever the page's Content-Security-Policy refuses is an error of the page's.
  await page.evaluateOnNewDocument(() => {
    document.addEventListener("securitypolicyviolation", (e) => setTimeout(() => {
      throw new Error(`refused by the page's policy (${e.violatedDirective}): ${e.blockedURI}`);
    }));
  });
  await page.setViewport({ width: 800, height: 600 });
  await page.goto(url);
  await page.waitForFunction(() => document.querySelector(".vcl-form:not([hidden]), dialog[open]"));
  await page.evaluate(() => document.fonts.ready.then(() => new Promise(requestAnimationFrame)));
  page.errors = errors;
  return page;
}

// Keeps each Blob the page makes a URL of (what it hands to a download), newest last, in
// window.__downloads.
export function captureDownloads(page) {
  return page.evaluate(() => {
    window.__downloads = [];
    const make = URL.createObjectURL;
    URL.createObjectURL = (blob) => { window.__downloads.push(blob); return make(blob); };
  });
}
