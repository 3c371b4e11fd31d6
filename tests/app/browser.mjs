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
// options.body(path), where it gives something, is the answer for that path instead of the
// file's (a file that arrived damaged).
export function serve(folder, options = {}) {
  const server = createServer(async (request, response) => {
    await options.before?.(request);
    const path = decodeURIComponent(new URL(request.url, "http://x").pathname);
    const instead = options.body?.(path);
    if (instead !== undefined) {
      response.writeHead(200, { "Content-Type": types[extname(path)] || "application/octet-stream" });
      return response.end(instead);
    }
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

// Waits until the page has loaded all it loads by itself: its load event, the window, and the
// experiments' section, which joins last. (A reload before then cuts off what is still on its
// way, which the browser reports as the page's errors.)
export async function settled(page) {
  await page.waitForFunction(() => document.readyState === "complete" &&
    document.querySelector(".vcl-form:not([hidden])") && document.getElementById("run-experiment"));
}

// Clicks the element once it stands still in view: the page's sections below the window are
// laid out only once scrolled to (content-visibility), and laid out, they move what follows
// them. Resolves to the element.
export async function steadyClick(page, selector) {
  const element = await page.waitForSelector(selector);
  await element.evaluate((e) => e.scrollIntoView({ block: "center" }));
  await page.waitForFunction((e) => new Promise((done) => {
    const place = () => JSON.stringify(e.getBoundingClientRect());
    const before = place();
    requestAnimationFrame(() => requestAnimationFrame(() => done(place() === before)));
  }), {}, element);
  await element.click();
  return element;
}

// Keeps each Blob the page hands to a download (an <a download> clicked with its URL),
// newest last, in window.__downloads. Blobs shown or run (the charts' images, the workers'
// scripts) are not downloads, however late they come.
export function captureDownloads(page) {
  return page.evaluate(() => {
    window.__downloads = [];
    const blobs = new Map();
    const make = URL.createObjectURL;
    URL.createObjectURL = (blob) => {
      const url = make(blob);
      blobs.set(url, blob);
      return url;
    };
    const click = HTMLAnchorElement.prototype.click;
    HTMLAnchorElement.prototype.click = function () {
      if (this.download && blobs.has(this.href)) window.__downloads.push(blobs.get(this.href));
      return click.call(this);
    };
  });
}

// Puts the text in at the focused field's caret as one input, as a paste or an input method
// does: Chromium's own text input; Firefox's WebDriver sends one character a key, so there
// the page's editing command inserts it.
export async function insertText(page, text) {
  if (!inFirefox) return page.keyboard.sendCharacter(text);
  await page.evaluate((t) => document.execCommand("insertText", false, t), text);
}

// Pastes the text into the focused field from the clipboard, as Ctrl+V does. Chromium: a
// paste event carrying it (its headless clipboard keys do nothing); Firefox: the real
// clipboard (its paste events made by a script carry none), the text copied from a text box
// of its own (where "\r\n" becomes "\n"). Resolves to the field's text after it.
export async function paste(page, text) {
  if (!inFirefox) {
    return page.evaluate((t) => {
      const e = document.activeElement, data = new DataTransfer();
      data.setData("text/plain", t);
      e.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true,
        cancelable: true }));
      return e.value;
    }, text);
  }
  const field = await page.evaluateHandle(() => document.activeElement);
  const [start, end] = await field.evaluate((e) => [e.selectionStart, e.selectionEnd]);
  const box = await page.evaluateHandle((t) => {
    const box = document.createElement("textarea");
    box.value = t;
    document.body.append(box);
    box.focus();
    box.select();
    return box;
  }, text);
  await chord(page, "KeyC");
  await box.evaluate((b) => b.remove());
  await field.evaluate((e, start, end) => { e.focus(); e.setSelectionRange(start, end); }, start, end);
  await chord(page, "KeyV");
  return field.evaluate((e) => e.value);
}

// The clipboard's text: read by the page where Chromium lets it (the test grants the
// permission), pasted into a text box of the test's own in Firefox (which asks the user
// before a page reads it).
export async function clipboardText(page) {
  if (!inFirefox) return page.evaluate(() => navigator.clipboard.readText());
  const box = await page.evaluateHandle(() => {
    const box = document.createElement("textarea");
    document.body.append(box);
    box.focus();
    return box;
  });
  await chord(page, "KeyV");
  const text = await box.evaluate((b) => b.value);
  await box.evaluate((b) => b.remove());
  return text;
}

async function chord(page, key) {
  await page.keyboard.down("Control");
  await page.keyboard.press(key);
  await page.keyboard.up("Control");
}

