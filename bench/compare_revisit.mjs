#!/usr/bin/env node
// A revisit of the page on a congested network against the same revisit offline. The page
// folder is served from 127.0.0.1 and visited once in headless chromium, so that its service
// worker keeps the files; then, in alternating rounds, the page is opened again while the
// server delays every answer by --delay ms, and while it drops every connection (offline).
// Timed inside the page, the same way for both: from navigation start to the first frame
// that shows the window with its font in. Between rounds, the worker's background refresh
// (which the congested round starts) is let finish.
// Prints the median of the per-round ratios with their quartiles, and the medians of the times,
// and appends them to bench/results-history.md.
// Usage: bench/compare_revisit.mjs [--rounds N] [--delay MS] [--page FOLDER] [--stats COMMAND]
// (after the web preset's build; FOLDER is the program's page, build-web/web by default;
// COMMAND is bench's round_stats, from build-bench/ or build/ by default)
import { execFileSync } from "node:child_process";
import { cpus, loadavg } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { launch, serve } from "../tests/app/browser.mjs";
import { roundStats } from "./round_stats.mjs";

const root = join(dirname(fileURLToPath(import.meta.url)), "..");
const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at < 0 ? fallback : process.argv[at + 1];
};
const rounds = Number(option("--rounds", 11)), delay = Number(option("--delay", 2000));
const folder = option("--page", join(root, "build-web/web"));

// Every median and quartile comes from bench's one rule, the round_stats command.
const { compare } = roundStats(option("--stats"));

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

const perRound = [];  // [congested, offline]
for (let round = 0; round < rounds; ++round) {
  const order = round % 2 ? ["offline", "congested"] : ["congested", "offline"];
  const result = {};
  for (const how of order) result[how] = await revisit(how);
  perRound.push([result.congested, result.offline]);
}
network = "fast";
while (pending > 0) await new Promise((done) => setTimeout(done, 50));
await chromium.close();
await server.close();

// Printed, and appended to the results file (bench/record).
const [congested, offline, ratio, q1, q3] = compare(perRound);
const out = [];
out.push(`machine: ${cpus().length} cores, load average ${loadavg().map((x) => x.toFixed(2)).join(" ")}; ` +
  `${rounds} rounds, ${delay} ms per answer on the congested network`);
out.push("| figure | congested / offline (median) | quartiles | congested | offline |");
out.push("|---|---|---|---|---|");
out.push(`| revisit to the shown window | ${ratio.toFixed(3)} | ${q1.toFixed(3)} – ` +
  `${q3.toFixed(3)} | ${congested.toFixed(1)} ms | ${offline.toFixed(1)} ms |`);
execFileSync(join(root, "bench/record"), ["bench/compare_revisit.mjs"],
  { input: out.join("\n") + "\n", stdio: ["pipe", "inherit", "inherit"] });
