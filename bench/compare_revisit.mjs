#!/usr/bin/env node
// A revisit of the page on a congested network against the same revisit offline. The page
// folder is served from 127.0.0.1 and visited once in headless chromium, so that its service
// worker keeps the files; then, in alternating rounds, the page is opened again while the
// server delays every answer by --delay ms, and while it drops every connection (offline).
// Timed inside the page, the same way for both: from navigation start to the first frame
// that shows the window with its font in. Between rounds, the worker's background refresh
// (which the congested round starts) is let finish.
// Prints the median of the per-round ratios with their quartiles, and the medians of the times.
// Usage: bench/compare_revisit.mjs [--rounds N] [--delay MS] [--page FOLDER]
// (after the web preset's build; FOLDER is the program's page, build-web/web by default)
import { cpus, loadavg } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { launch, serve } from "../tests/app/browser.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at < 0 ? fallback : process.argv[at + 1];
};
const rounds = Number(option("--rounds", 11)), delay = Number(option("--delay", 2000));
const folder = option("--page", join(root, "build-web/web"));

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[(s.length - 1) >> 1]; };
const quartiles = (xs) => { const s = [...xs].sort((a, b) => a - b);
  return [s[Math.floor((s.length - 1) / 4)], s[Math.ceil(3 * (s.length - 1) / 4)]]; };

// The time of the first frame that shows the window, its font loaded.
const harness = () => {
  const tick = () => {
    if (document.querySelector(".vcl-form:not([hidden])") && document.fonts.status === "loaded") {
      window.__shown = performance.now();
    } else {
      requestAnimationFrame(tick);
    }
  };
  requestAnimationFrame(tick);
};

let network = "fast", pending = 0;
const server = await serve(folder, {
  before: (request) => {
    if (network === "offline") {
      request.socket.destroy();
      return new Promise(() => {});
    }
    if (network === "fast") return null;
    ++pending;
    return new Promise((go) => setTimeout(go, delay)).finally(() => --pending);
  },
});
const chromium = await launch();
const page = await chromium.browser.newPage();
await page.setViewport({ width: 800, height: 600 });
await page.evaluateOnNewDocument(harness);
await page.goto(server.url);
await page.evaluate(() => navigator.serviceWorker.ready);
await page.reload();
await page.waitForFunction(() => navigator.serviceWorker.controller);

async function revisit(how) {
  while (pending > 0) await new Promise((done) => setTimeout(done, 50));
  network = how;
  await page.goto(server.url, { waitUntil: "domcontentloaded" });
  await page.waitForFunction(() => window.__shown !== undefined, { timeout: 60000 });
  const shown = await page.evaluate(() => window.__shown);
  if (!(await page.evaluate(() => navigator.serviceWorker.controller))) {
    throw new Error("the page was not under its service worker");
  }
  return shown;
}

const ratios = [], times = { congested: [], offline: [] };
for (let round = 0; round < rounds; ++round) {
  const order = round % 2 ? ["offline", "congested"] : ["congested", "offline"];
  const result = {};
  for (const how of order) result[how] = await revisit(how);
  ratios.push(result.congested / result.offline);
  for (const how of order) times[how].push(result[how]);
}
network = "fast";
while (pending > 0) await new Promise((done) => setTimeout(done, 50));
await chromium.close();
await server.close();

const [q1, q3] = quartiles(ratios);
console.log(`machine: ${cpus().length} cores, load average ${loadavg().map((x) => x.toFixed(2)).join(" ")}; ` +
  `${rounds} rounds, ${delay} ms per answer on the congested network`);
console.log("| figure | congested / offline (median) | quartiles | congested | offline |");
console.log("|---|---|---|---|---|");
console.log(`| revisit to the shown window | ${median(ratios).toFixed(3)} | ${q1.toFixed(3)} – ` +
  `${q3.toFixed(3)} | ${median(times.congested).toFixed(1)} ms | ${median(times.offline).toFixed(1)} ms |`);
